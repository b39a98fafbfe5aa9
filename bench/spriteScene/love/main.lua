-- 10,000 sprites of one 32 x 32 image, each moving at its own velocity and bouncing off the
-- window's edges, one love.graphics.draw per sprite: the peer of bench/spriteScene/main.cs, with
-- the same generator, positions and velocities. Prints the median frame time (real time between
-- consecutive frames) over 1,000 frames after 100 untimed ones, then quits.
local count, side, width, height = 10000, 32, 1024, 768
-- SPRITE_BENCH_WARMUP and SPRITE_BENCH_FRAMES shorten a run (runSpriteBench.sh passes them).
local warmup = tonumber(os.getenv("SPRITE_BENCH_WARMUP") or "") or 100
local timed = tonumber(os.getenv("SPRITE_BENCH_FRAMES") or "") or 1000
local image
local x, y, vx, vy = {}, {}, {}, {}
local times, frame, last = {}, 0, nil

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
      seed = (seed * 1664525 + 1013904223) % 4294967296
      return math.floor(seed / 256) % range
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
      if last and frame > warmup + 1 then times[#times + 1] = now - last end
      last = now
      if #times == timed then
         table.sort(times)
         print(string.format("love frame median %.3f ms over %d frames", times[math.max(1, math.floor(timed / 2))] * 1000, timed))
         return 0
      end
   end
end
