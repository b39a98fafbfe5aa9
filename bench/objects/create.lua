-- Creating and dropping 50,000 tables that stand for objects (registered in a table by id).
local registry = {}
local nextId = 1

function createDelete()
   local n = 0
   for i = 0, 49999 do
      local id = nextId
      nextId = nextId + 1
      local o = { id = id }
      registry[id] = o
      if o.id > 0 then n = n + 1 end
      registry[id] = nil
   end
   return n
end

function benchRun()
   return createDelete()
end
