-- The peer of bench/mixedScene/main.cs, the same work in the same order, back to front: a sprite
-- batch of 4,096 tiles (64 x 64 cells of 12.5 x 9.375 pixels, cell (x, y) showing quarter
-- (x + y) mod 4 of the image) with its 130 grid lines, 4 scrolling quads of a wrapped image,
-- 500 images, 200 hexagons filled and outlined, and 100 print calls of 20 characters in DejaVu
-- Sans. The same generator gives the same positions. Prints the median frame time (real time
-- between consecutive frames) over 1,000 frames after 100 untimed ones, then quits.
local side, width, height = 32, 800, 600
local warmup = tonumber(os.getenv("MIXED_BENCH_WARMUP") or "") or 100
local timed = tonumber(os.getenv("MIXED_BENCH_FRAMES") or "") or 1000
local image, scrollImage, tiles, font
local scrollQuads, scrollers, sprites, shapes, texts = {}, {}, {}, {}, {}
local times, frame, last, elapsed = {}, 0, nil, 0

function love.load()
   -- The engine's sprite32.png, pixel for pixel (the runner writes that one with Pillow).
   local data = love.image.newImageData(side, side)
   for py = 0, side - 1 do
      for px = 0, side - 1 do
         data:setPixel(px, py, (px * 8 % 256) / 255, (py * 8 % 256) / 255, 128 / 255, (px + py < 40) and 1 or 128 / 255)
      end
   end
   image = love.graphics.newImage(data)
   image:setFilter("nearest", "nearest")
   scrollImage = love.graphics.newImage(data)
   scrollImage:setWrap("repeat", "repeat")
   -- The engine's font, read from the system's folder (love.filesystem keeps to the game's own).
   local file = assert(io.open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb"))
   font = love.graphics.newFont(love.filesystem.newFileData(file:read("a"), "DejaVuSans.ttf"), 12)
   file:close()

   local cells = {}
   for i = 0, 3 do
      cells[i] = love.graphics.newQuad((i % 2) * 16, math.floor(i / 2) * 16, 16, 16, side, side)
   end
   tiles = love.graphics.newSpriteBatch(image, 4096, "static")
   for y = 0, 63 do
      for x = 0, 63 do
         tiles:add(cells[(x + y) % 4], x * 12.5, y * 9.375, 0, 12.5 / 16, 9.375 / 16)
      end
   end

   for i = 0, 3 do
      scrollers[i + 1] = {x = (i % 2) * 600, y = math.floor(i / 2) * 450, speedX = 20 + 10 * i, speedY = 15}
      scrollQuads[i + 1] = love.graphics.newQuad(0, 0, 4 * side, 3 * side, side, side)
   end

   local seed = 12345
   local function nextValue(range)
      seed = (seed * 1664525 + 1013904223) % 4294967296
      return math.floor(seed / 256) % range
   end
   for i = 1, 500 do
      sprites[i] = {nextValue(width - 32), nextValue(height - 32)}
   end
   for i = 0, 199 do
      local cx, cy = nextValue(width - 24) + 12, nextValue(height - 24) + 12
      local points = {}
      for k = 0, 5 do
         local a = k * math.pi / 3
         points[#points + 1] = cx + 12 * math.sin(a)
         points[#points + 1] = cy - 12 * math.cos(a)
      end
      shapes[i + 1] = {points = points, color = {(i % 5) / 4, (i % 3) / 2, 0.6, 1}}
   end
   for i = 0, 99 do
      texts[i + 1] = {string.format("mixed scene text #%02d", i), nextValue(width - 160), nextValue(height - 14)}
   end
end

function love.draw()
   love.graphics.setColor(1, 1, 1, 1)
   love.graphics.draw(tiles)
   love.graphics.setColor(0, 0, 0.5, 1)
   for k = 0, 64 do
      love.graphics.line(k * 12.5, 0, k * 12.5, height)
      love.graphics.line(0, k * 9.375, width, k * 9.375)
   end
   love.graphics.setColor(1, 1, 1, 1)
   for i, s in ipairs(scrollers) do
      -- The scroll offset in texels, wrapped by the image's repeat.
      scrollQuads[i]:setViewport(s.speedX * elapsed % side, s.speedY * elapsed % side, 4 * side, 3 * side, side, side)
      love.graphics.draw(scrollImage, scrollQuads[i], s.x, s.y, 0, 200 / (4 * side), 150 / (3 * side))
   end
   for _, p in ipairs(sprites) do
      love.graphics.draw(image, p[1], p[2])
   end
   for _, shape in ipairs(shapes) do
      love.graphics.setColor(shape.color)
      love.graphics.polygon("fill", shape.points)
      love.graphics.setColor(1, 1, 1, 1)
      love.graphics.polygon("line", shape.points)
   end
   love.graphics.setFont(font)
   for _, t in ipairs(texts) do
      love.graphics.print(t[1], t[2], t[3])
   end
end

function love.run()
   love.load()
   love.timer.step()
   return function()
      love.event.pump()
      for name in love.event.poll() do
         if name == "quit" then return 0 end
      end
      elapsed = elapsed + love.timer.step()
      love.graphics.origin()
      love.graphics.clear(0, 0, 0, 1)
      love.draw()
      love.graphics.present()
      local now = love.timer.getTime()
      frame = frame + 1
      if last and frame > warmup + 1 then times[#times + 1] = now - last end
      last = now
      if #times == timed then
         table.sort(times)
         print(string.format("love frame median %.3f ms over %d frames", times[math.max(1, math.floor(timed / 2))] * 1000, timed))
         return 0
      end
   end
end
