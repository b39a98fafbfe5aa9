-- A method call on a table in a loop.
local BenchCounter = {}
BenchCounter.__index = BenchCounter

function BenchCounter:step(x)
   return x + 1
end

function methodCalls()
   local o = setmetatable({}, BenchCounter)
   local t = 0
   for i = 0, 99999 do
      t = o:step(t)
   end
   return t
end

function benchRun()
   return methodCalls()
end
