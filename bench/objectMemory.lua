-- Memory of tables standing for script objects: creates arg[1] tables and keeps them in a table by
-- index (as the engine keeps its objects by id), each with three fields, or with none when arg[2]
-- is 0.
local count = tonumber(arg[1])
local withFields = arg[2] ~= "0"
local objects = {}
for i = 0, count - 1 do
   if withFields then
      objects[i] = { x = i, y = i * 2, label = "item" .. i }
   else
      objects[i] = {}
   end
end
print("OBJECTS " .. count)
