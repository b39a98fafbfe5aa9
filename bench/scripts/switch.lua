-- switch$ over strings (an if chain: the same comparisons, one after the other).
function switches()
   local name = { [0] = "apple", "banana", "cherry", "date", "elder" }
   local t = 0
   for i = 0, 999999 do
      local s = name[i % 5]
      if s == "apple" then
         t = t + 1
      elseif s == "banana" then
         t = t + 2
      elseif s == "cherry" then
         t = t + 3
      elseif s == "date" then
         t = t + 4
      else
         t = t + 5
      end
   end
   return t % 1000003
end

function benchRun()
   return switches()
end
