-- One ParticleSystem of about 10,000 live particles of one 32 x 32 image (5,000 a second, each
-- living 2 s, flying out at 50 pixels a second in every direction) at the window's centre: the
-- peer of bench/particleScene/main.cs. Prints the median frame time (real time between
-- consecutive frames) over 1,000 frames after 100 untimed ones, then quits.
local side, width, height = 32, 1024, 768
local warmup = tonumber(os.getenv("PARTICLE_BENCH_WARMUP") or "") or 100
local timed = tonumber(os.getenv("PARTICLE_BENCH_FRAMES") or "") or 1000
local system
local times, frame, last = {}, 0, nil

function love.load()
   -- The engine's sprite32.png, pixel for pixel (runParticleBench.sh writes that one with Pillow).
   local data = love.image.newImageData(side, side)
   for py = 0, side - 1 do
      for px = 0, side - 1 do
         data:setPixel(px, py, (px * 8 % 256) / 255, (py * 8 % 256) / 255, 128 / 255, (px + py < 40) and 1 or 128 / 255)
      end
   end
   local image = love.graphics.newImage(data)
   image:setFilter("nearest", "nearest")
   system = love.graphics.newParticleSystem(image, 12000)
   system:setEmissionRate(5000)
   system:setParticleLifetime(2, 2)
   system:setSpeed(50, 50)
   system:setSpread(2 * math.pi)
   system:setPosition(width / 2, height / 2)
   system:start()
end

function love.run()
   love.load()
   love.timer.step()
   return function()
      love.event.pump()
      for name in love.event.poll() do
         if name == "quit" then return 0 end
      end
      system:update(love.timer.step())
      love.graphics.origin()
      love.graphics.clear(0, 0, 0, 1)
      love.graphics.draw(system)
      love.graphics.present()
      local now = love.timer.getTime()
      frame = frame + 1
      if last and frame > warmup + 1 then times[#times + 1] = now - last end
      last = now
      if #times == timed then
         table.sort(times)
         print(string.format("love frame median %.3f ms over %d frames (%d particles)", times[math.max(1, timed // 2)] * 1000,
                             timed, system:getCount()))
         return 0
      end
   end
end
