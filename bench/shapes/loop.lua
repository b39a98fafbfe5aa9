-- A counting loop that keeps one integer and one float running side by side.
local function loop()
   local count = 0
   local level = 1.0
   for i = 0, 2999999 do
      count = count + i % 11
      level = level * 0.9999999 + 0.5
   end
   -- Reduced below a million, where every number prints alike in both languages.
   return count % 1000003 .. " " .. (level > 1000000 and 1 or 0)
end

function benchRun()
   return loop()
end
