-- Records in text: each record a line of words ("name quantity price"), a batch of them joined
-- by tabs, split again with string patterns.
local function records()
   local total = 0
   for round = 0, 4999 do
      local parts = {}
      for i = 0, 19 do
         parts[#parts + 1] = "item" .. i .. " " .. (i * 3 + round % 11) .. " " .. (i % 7 + 1)
      end
      local list = table.concat(parts, "\t")
      for record in string.gmatch(list, "[^\t]+") do
         local name, quantity, price = string.match(record, "(%S+) (%S+) (%S+)")
         total = (total + tonumber(quantity) * tonumber(price) + #name) % 1000003
      end
   end
   return total
end

function benchRun()
   return records()
end
