-- Method calls that read and write a field of their object.
local BenchAccount = {}
BenchAccount.__index = BenchAccount

function BenchAccount:deposit(v)
   self.total = self.total + v
end

function methodField()
   local o = setmetatable({}, BenchAccount)
   o.total = 0
   for i = 0, 199999 do
      o:deposit(i % 10)
   end
   return o.total
end

function benchRun()
   return methodField()
end
