-- A particle update loop: a list of particle tables, positions and velocities in fixed point,
-- moved and bounced off the walls of a square every step.
local function particles()
   local list = {}
   for i = 0, 999 do
      list[i + 1] = { x = (i * 7919) % 100000, y = (i * 104729) % 100000, vx = i % 200 - 100, vy = (i * 3) % 200 - 100 }
   end
   for step = 0, 99 do
      for _, p in ipairs(list) do
         local x = p.x + p.vx
         if x < 0 or x >= 100000 then
            p.vx = -p.vx
            x = p.x + p.vx
         end
         p.x = x
         local y = p.y + p.vy
         if y < 0 or y >= 100000 then
            p.vy = -p.vy
            y = p.y + p.vy
         end
         p.y = y
      end
   end
   local total = 0
   for _, p in ipairs(list) do
      total = (total + p.x + p.y) % 1000003
   end
   return total
end

function benchRun()
   return particles()
end
