-- 10,000 quads of one 32 x 32 image, each with its own colour, one love.graphics.draw per quad:
-- the peer of bench/drawBench.cpp's DglTintedQuads. Prints the median frame time over 200 frames
-- after 50 untimed ones, then quits. Beside the wall-clock time it prints the median of the
-- process's processor time (os.clock), which a machine busy with other work does not inflate.
local quads, side, width, height = 10000, 32, 640, 480
local image, positions, times, cpuTimes = nil, {}, {}, {}
local frame, last = 0, nil
-- ZEMORA_LOVE_FRAMES shortens the run (untimed frames are a quarter of it) on a busy machine.
local timedFrames = tonumber(os.getenv("ZEMORA_LOVE_FRAMES") or "") or 200
local untimedFrames, middle = math.floor(timedFrames / 4), math.max(1, math.floor(timedFrames / 2))

function love.load()
   local data = love.image.newImageData(side, side)
   for y = 0, side - 1 do
      for x = 0, side - 1 do
         data:setPixel(x, y, (x * 8 % 256) / 255, (y * 8 % 256) / 255, 128 / 255, (x + y < 40) and 1 or 128 / 255)
      end
   end
   image = love.graphics.newImage(data)
   image:setFilter("nearest", "nearest")
   local seed = 12345
   local function nextValue(range)
      seed = (seed * 1664525 + 1013904223) % 4294967296
      return math.floor(seed / 256) % range
   end
   for i = 1, 5000 do
      positions[i] = {nextValue(width - side), nextValue(height - side)}
   end
end

function love.draw()
   for i = 0, quads - 1 do
      local p = positions[i % #positions + 1]
      love.graphics.setColor((i % 7) / 6, (i % 5) / 4, (i % 3) / 2, 1)
      love.graphics.draw(image, (p[1] + i) % (width - side), p[2])
   end
end

function love.run()
   love.load()
   return function()
      love.event.pump()
      for name in love.event.poll() do
         if name == "quit" then return 0 end
      end
      local start, cpuStart = love.timer.getTime(), os.clock()
      love.graphics.origin()
      love.graphics.clear(0, 0, 0, 1)
      love.draw()
      love.graphics.present()
      local elapsed, cpuElapsed = love.timer.getTime() - start, os.clock() - cpuStart
      frame = frame + 1
      if frame > untimedFrames then
         times[#times + 1] = elapsed
         cpuTimes[#cpuTimes + 1] = cpuElapsed
      end
      if #times == timedFrames then
         table.sort(times)
         table.sort(cpuTimes)
         print(string.format("love frame median %.3f ms, processor %.3f ms", times[middle] * 1000, cpuTimes[middle] * 1000))
         return 0
      end
   end
end
