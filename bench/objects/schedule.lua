-- 10,000 scheduled calls, each with an argument, all due at once: an event queue ordered by due
-- time and sequence (a binary heap), each event calling a global function found by its name.
local heap, count, sequence = {}, 0, 0
local fired, sum = 0, 0
local result

local function before(a, b)
   return a.time < b.time or (a.time == b.time and a.seq < b.seq)
end

local function post(time, name, arg)
   sequence = sequence + 1
   count = count + 1
   local event = { time = time, seq = sequence, name = name, arg = arg }
   local i = count
   heap[i] = event
   while i > 1 do
      local parent = i // 2
      if not before(heap[i], heap[parent]) then break end
      heap[i], heap[parent] = heap[parent], heap[i]
      i = parent
   end
end

local function pop()
   local top = heap[1]
   heap[1] = heap[count]
   heap[count] = nil
   count = count - 1
   local i = 1
   while true do
      local l, r, m = i * 2, i * 2 + 1, i
      if l <= count and before(heap[l], heap[m]) then m = l end
      if r <= count and before(heap[r], heap[m]) then m = r end
      if m == i then break end
      heap[i], heap[m] = heap[m], heap[i]
      i = m
   end
   return top
end

function benchTick(v)
   fired = fired + 1
   sum = (sum + v) % 1000003
   if fired == 10000 then result = sum end
end

function benchRun()
   for i = 0, 9999 do
      post(0, "benchTick", i)
   end
   while count > 0 do
      local event = pop()
      _G[event.name](event.arg)
   end
   return result
end
