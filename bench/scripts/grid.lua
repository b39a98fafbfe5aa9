-- A 200 x 200 grid in nested tables: filled, then smoothed in place a few times, each cell taking
-- the sum of its four neighbours.
local function grid()
   local cells = {}
   for x = 0, 199 do
      cells[x] = {}
   end
   for y = 0, 199 do
      for x = 0, 199 do
         cells[x][y] = (x * 7 + y * 13) % 10
      end
   end
   local total = 0
   for pass = 0, 4 do
      for y = 1, 198 do
         for x = 1, 198 do
            local sum = cells[x - 1][y] + cells[x + 1][y] + cells[x][y - 1] + cells[x][y + 1]
            cells[x][y] = sum % 10
            total = (total + sum) % 1000003
         end
      end
   end
   return total
end

function benchRun()
   return grid()
end
