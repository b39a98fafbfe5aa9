-- A table field read and written in a loop.
function fieldAccess()
   local o = {}
   o.count = 0
   for i = 0, 499999 do
      o.count = o.count + 1
   end
   return o.count
end

function benchRun()
   return fieldAccess()
end
