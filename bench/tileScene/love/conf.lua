-- The peer's window: the size of the engine's tile scene, no vertical sync, nothing but graphics.
function love.conf(t)
   t.window.width = 1920
   t.window.height = 1080
   t.window.vsync = 0
   t.modules.audio = false
   t.modules.sound = false
   t.modules.joystick = false
   t.modules.physics = false
end
