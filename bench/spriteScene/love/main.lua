-- 10,000 sprites of one 32 x 32 image, each moving at its own velocity and bouncing off the
-- window's edges, one love.graphics.draw per sprite: the peer of bench/spriteScene/main.cs, with
-- the same generator, positions and velocities. Prints the median frame time (real time between
-- consecutive frames, the median of ten-frame means as the engine's clock takes it) over 1,000
-- frames after 100 untimed ones, and the lit pixels of the window after the warm-up, then quits.
local count, side, width, height = 10000, 32, 1024, 768
-- SPRITE_BENCH_WARMUP and SPRITE_BENCH_FRAMES shorten a run (runSpriteBench.sh passes them).
local warmup = tonumber(os.getenv("SPRITE_BENCH_WARMUP") or "") or 100
local timed = tonumber(os.getenv("SPRITE_BENCH_FRAMES") or "") or 1000
local image
local x, y, vx, vy = {}, {}, {}, {}
local stamps, frame = {}, 0
local groupFrames = 10

function love.load()
   -- The engine's sprite32.png, pixel for pixel (runSpriteBench.sh writes that one with Pillow).
   local data = love.image.newImageData(side, side)
   for py = 0, side - 1 do
      for px = 0, side - 1 do
         data:setPixel(px, py, (px * 8 % 256) / 255, (py * 8 % 256) / 255, 128 / 255, (px + py < 40) and 1 or 128 / 255)
      end
   end
   image = love.graphics.newImage(data)
   image:setFilter("nearest", "nearest")
   local seed = 12345
   local function nextValue(range)
      seed = (seed * 25173 + 13849) % 65536
      return math.floor(seed * range / 65536)
   end
   for i = 1, count do
      x[i] = nextValue(width - side)
      y[i] = nextValue(height - side)
      vx[i] = nextValue(200) - 100
      vy[i] = nextValue(200) - 100
   end
end

function love.update(dt)
   for i = 1, count do
      local nx, ny = x[i] + vx[i] * dt, y[i] + vy[i] * dt
      if nx < 0 or nx > width - side then vx[i] = -vx[i] else x[i] = nx end
      if ny < 0 or ny > height - side then vy[i] = -vy[i] else y[i] = ny end
   end
end

function love.draw()
   for i = 1, count do
      love.graphics.draw(image, x[i], y[i])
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
      love.update(love.timer.step())
      love.graphics.origin()
      love.graphics.clear(0, 0, 0, 1)
      love.draw()
      love.graphics.present()
      local now = love.timer.getTime()
      frame = frame + 1
      -- Captured as the next (untimed) frame ends, when the callback's counting costs no timed frame.
      if frame == warmup - 1 then
         love.graphics.captureScreenshot(function(shot)
            local lit = 0
            for py = 0, shot:getHeight() - 1 do
               for px = 0, shot:getWidth() - 1 do
                  local r, g, b = shot:getPixel(px, py)
                  if r + g + b > 0 then lit = lit + 1 end
               end
            end
            print(string.format("love lit pixels %d", lit))
         end)
      end
      if frame > warmup then stamps[#stamps + 1] = now end
      if #stamps == timed + 1 then
         local means = {}
         for g = 0, math.floor(timed / groupFrames) - 1 do
            means[#means + 1] = (stamps[(g + 1) * groupFrames + 1] - stamps[g * groupFrames + 1]) / groupFrames
         end
         table.sort(means)
         print(string.format("love frame median %.3f ms over %d frames", means[math.floor(#means / 2) + 1] * 1000, timed))
         return 0
      end
   end
end
