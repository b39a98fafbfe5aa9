-- Reading a field the object's class declares: found through the class table.
local ScriptObjectClass = { canSaveDynamicFields = 1 }
ScriptObjectClass.__index = ScriptObjectClass

function staticField()
   local o = setmetatable({}, ScriptObjectClass)
   local n = 0
   for i = 0, 199999 do
      n = n + o.canSaveDynamicFields
   end
   return n
end

function benchRun()
   return staticField()
end
