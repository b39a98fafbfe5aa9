-- A function call with three arguments in a loop.
function add3(a, b, c)
   return (a + b - c) % 1000000
end

function calls()
   local t = 0
   for i = 0, 299999 do
      t = add3(t, i, 1)
   end
   return t
end

function benchRun()
   return calls()
end
