-- 100 strings of 40 characters with love.graphics.printf in DejaVu Sans, placed as
-- bench/sceneKinds/main.cs places its 100 text objects: the peer of its "text" kind. LÖVE sizes a
-- font by its em square; 14 gives the 16-pixel line (ascent plus descent) the engine's size 16
-- means. Prints the median of 20 blocks of 10 frames after 50 untimed ones, then quits.
local font, strings, blocks = nil, {}, {}

function love.load()
   -- The system's face, read outside LÖVE's own file system (which sees only the game's folder).
   local file = assert(io.open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb"))
   local bytes = file:read("*a")
   file:close()
   font = love.graphics.newFont(love.filesystem.newFileData(bytes, "DejaVuSans.ttf"), 14)
   for i = 0, 99 do
      strings[i + 1] = string.sub("The quick brown fox jumps over the lazy dog, " .. i .. " times over", 1, 40)
   end
end

function love.draw()
   love.graphics.setFont(font)
   for i = 0, 99 do
      local x, y = (i % 10) * 64 + 32, math.floor(i / 10) * 48 + 24
      love.graphics.printf(strings[i + 1], x - 150, y - 8, 300, "left")
   end
end

local function frame()
   love.event.pump()
   love.graphics.origin()
   love.graphics.clear(0, 0, 0, 1)
   love.draw()
   love.graphics.present()
end

function love.run()
   love.load()
   return function()
      for _ = 1, 50 do frame() end
      for b = 1, 20 do
         local start = love.timer.getTime()
         for _ = 1, 10 do frame() end
         blocks[b] = (love.timer.getTime() - start) / 10
      end
      table.sort(blocks)
      print(string.format("love text frame median %.3f ms", (blocks[10] + blocks[11]) / 2 * 1000))
      return 0
   end
end
