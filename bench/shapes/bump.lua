-- A method that adds to a field of its object, called many times; then many short-lived objects
-- made and dropped.
local Tally = {}
Tally.__index = Tally

function Tally:add(amount)
   self.total = self.total + amount
end

local function bump()
   local tally = setmetatable({ total = 0 }, Tally)
   for i = 0, 599999 do
      tally:add(1)
   end
   local sum = tally.total
   for i = 0, 59999 do
      local o = setmetatable({}, Tally)
      sum = sum + (o and 1 or 0)
   end
   return sum
end

function benchRun()
   return bump()
end
