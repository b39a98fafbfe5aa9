-- A priority queue: a binary min-heap as a table with methods, filled with pseudo-random numbers
-- and emptied in order.
local Heap = {}
Heap.__index = Heap

function Heap.new()
   return setmetatable({ size = 0, items = {} }, Heap)
end

function Heap:push(value)
   local items = self.items
   local i = self.size
   self.size = i + 1
   while i > 0 do
      local parent = (i - 1) >> 1
      if items[parent] <= value then
         break
      end
      items[i] = items[parent]
      i = parent
   end
   items[i] = value
end

function Heap:pop()
   local items = self.items
   local top = items[0]
   local size = self.size - 1
   self.size = size
   local last = items[size]
   local i = 0
   while true do
      local child = i * 2 + 1
      if child >= size then
         break
      end
      if child + 1 < size and items[child + 1] < items[child] then
         child = child + 1
      end
      if last <= items[child] then
         break
      end
      items[i] = items[child]
      i = child
   end
   items[i] = last
   return top
end

local function pqueue()
   local heap = Heap.new()
   local seed = 12345
   for i = 0, 19999 do
      seed = (seed * 1103 + 12345) % 65536
      heap:push(seed)
   end
   local total, previous, ordered = 0, -1, 1
   for i = 0, 19999 do
      local value = heap:pop()
      if value < previous then
         ordered = 0
      end
      previous = value
      total = (total * 31 + value) % 1000003
   end
   return total * ordered
end

function benchRun()
   return pqueue()
end
