-- Global variable reads and writes.
function globals()
   BenchCount = 0
   BenchTotal = 0
   for i = 0, 499999 do
      BenchCount = BenchCount + 1
      BenchTotal = (BenchTotal + BenchCount) % 1000003
   end
   return BenchTotal
end

function benchRun()
   return globals()
end
