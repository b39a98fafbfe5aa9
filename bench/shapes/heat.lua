-- Heat spreading over a 180 x 180 plate kept in global nested tables: each pass every inner cell
-- becomes the mean of itself and its four neighbours, written to a second table and copied back.
function heat()
   Plate, Spread = {}, {}
   for r = 0, 179 do
      Plate[r], Spread[r] = {}, {}
      for c = 0, 179 do
         Plate[r][c] = (r * c) % 97
      end
   end
   for pass = 0, 3 do
      for r = 1, 178 do
         for c = 1, 178 do
            Spread[r][c] = (Plate[r][c] + Plate[r - 1][c] + Plate[r + 1][c] + Plate[r][c - 1] + Plate[r][c + 1]) // 5
         end
      end
      for r = 1, 178 do
         for c = 1, 178 do
            Plate[r][c] = Spread[r][c]
         end
      end
   end
   local sum = 0
   for r = 0, 179 do
      for c = 0, 179 do
         sum = sum + Plate[r][c]
      end
   end
   return sum % 1000003
end

function benchRun()
   return heat()
end
