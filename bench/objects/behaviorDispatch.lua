-- 10,000 objects as tables holding three behaviour tables, each defining onTick, ticked 10 times:
-- the method is looked up in each behaviour and called, as the engine routes it.
local ticks = 0
local function onTick(self) ticks = ticks + 1 end
local templates = {{onTick = onTick}, {onTick = onTick}, {onTick = onTick}}

local function dispatch(object, method)
   for _, behaviour in ipairs(object.behaviours) do
      local f = behaviour[method]
      if f then f(behaviour) end
   end
   local own = object[method]
   if own then own(object) end
end

function benchRun()
   local objects = {}
   for i = 1, 10000 do
      local behaviours = {}
      for b = 1, 3 do behaviours[b] = setmetatable({}, {__index = templates[b]}) end
      objects[i] = {behaviours = behaviours}
   end
   ticks = 0
   for t = 1, 10 do
      for i = 1, 10000 do dispatch(objects[i], "onTick") end
   end
   return ticks
end
