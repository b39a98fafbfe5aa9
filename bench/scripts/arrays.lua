-- Global array elements: BenchCell[i] written once, then read and summed in a loop.
function arrays()
   BenchCell = {}
   for i = 0, 999 do
      BenchCell[i] = i * 7
   end
   local total = 0
   for round = 0, 499 do
      for i = 0, 999 do
         total = (total + BenchCell[i]) % 1000003
      end
   end
   return total
end

function benchRun()
   return arrays()
end
