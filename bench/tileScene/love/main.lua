-- The peer of bench/tileScene/main.cs: the same three layers of 32 x 32 tiles from the same
-- 256 x 32 sheet (TILE_BENCH_IMAGE, written by runTileBench.sh), each a SpriteBatch of quads: a
-- static 64 x 36 grid, an animated 64 x 36 grid whose cells all show one of frames 0-3 (a quarter
-- second each; the batch is set again when the frame changes) and a 72 x 50 grid turned by 15
-- degrees about the window's centre on top. Prints the median frame time (real time between
-- consecutive frames) over the timed frames after the warm-up ones and the draw calls of a frame,
-- then quits.
local width, height, tile = 1920, 1080, 32
local warmup = tonumber(os.getenv("TILE_BENCH_WARMUP") or "") or 20
local timed = tonumber(os.getenv("TILE_BENCH_FRAMES") or "") or 100
local quads = {}
local staticBatch, animatedBatch, turnedBatch
local animatedIds = {}
local shownFrame, clock = 0, 0
local times, frame, last, drawcalls = {}, 0, nil, 0

local function grid(image, columns, rows, frameOf)
   local batch = love.graphics.newSpriteBatch(image, columns * rows, "static")
   local ids = {}
   for y = 0, rows - 1 do
      for x = 0, columns - 1 do
         ids[#ids + 1] = batch:add(quads[frameOf(x, y)], x * tile, y * tile)
      end
   end
   return batch, ids
end

function love.load()
   local path = assert(os.getenv("TILE_BENCH_IMAGE"), "TILE_BENCH_IMAGE names the sheet")
   local file = assert(io.open(path, "rb"))
   local bytes = file:read("*a")
   file:close()
   local image = love.graphics.newImage(love.image.newImageData(love.filesystem.newFileData(bytes, "tiles32.png")))
   image:setFilter("nearest", "nearest")
   for i = 0, 7 do
      quads[i] = love.graphics.newQuad(i * tile, 0, tile, tile, image:getDimensions())
   end
   staticBatch = grid(image, 64, 36, function(x, y) return (x + y) % 8 end)
   animatedBatch, animatedIds = grid(image, 64, 36, function() return 0 end)
   turnedBatch = grid(image, 72, 50, function(x, y) return (x * 3 + y) % 8 end)
end

function love.update(dt)
   clock = clock + dt
   local now = math.floor(clock / 0.25) % 4
   if now ~= shownFrame then
      shownFrame = now
      local quad = quads[now]
      for i, id in ipairs(animatedIds) do
         local x, y = (i - 1) % 64, math.floor((i - 1) / 64)
         animatedBatch:set(id, quad, x * tile, y * tile)
      end
   end
end

function love.draw()
   -- The 64 x 36 grids are centred like the engine's layers (2048 x 1152 over 1920 x 1080).
   love.graphics.draw(staticBatch, (width - 64 * tile) / 2, (height - 36 * tile) / 2)
   love.graphics.draw(animatedBatch, (width - 64 * tile) / 2, (height - 36 * tile) / 2)
   love.graphics.draw(turnedBatch, width / 2, height / 2, math.rad(15), 1, 1, 72 * tile / 2, 50 * tile / 2)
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
      if frame == warmup then drawcalls = love.graphics.getStats().drawcalls end
      love.graphics.present()
      local now = love.timer.getTime()
      frame = frame + 1
      if last and frame > warmup + 1 then times[#times + 1] = now - last end
      last = now
      if #times == timed then
         table.sort(times)
         print(string.format("love frame median %.3f ms over %d frames, %d draw calls a frame",
            times[math.max(1, math.floor(timed / 2))] * 1000, timed, drawcalls))
         return 0
      end
   end
end

-- An error ends the run with its message instead of LOVE's error screen, which waits for a key.
function love.errorhandler(message)
   print("love error: " .. tostring(message) .. "\n" .. debug.traceback())
end
