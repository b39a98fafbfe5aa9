-- Memory of tables standing for script objects: creates arg[1] tables with three fields each, kept
-- in a table by index (as the engine keeps its objects by id).
local count = tonumber(arg[1])
local objects = {}
for i = 0, count - 1 do
   objects[i] = { x = i, y = i * 2, label = "item" .. i }
end
print("OBJECTS " .. count)
