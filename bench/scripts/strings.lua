-- Building strings by concatenation and cutting pieces out of them.
function strings()
   local total = 0
   for i = 0, 19999 do
      local s = ""
      for j = 0, 9 do
         s = s .. "ab" .. j
      end
      total = total + #string.sub(s, 4, 13)
   end
   return total
end

function benchRun()
   return strings()
end
