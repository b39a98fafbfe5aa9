-- A million iterations of integer and float arithmetic on local variables.
function arith()
   local sum = 0
   local x = 0.0
   for i = 0, 999999 do
      sum = (sum + i * 3) % 1000003
      x = x * 0.5 + i * 0.25
   end
   return sum
end

function benchRun()
   return arith()
end
