-- The peer's window: the size of the scene kinds benchmark's, no vertical sync, nothing but graphics.
function love.conf(t)
   t.window.width = 640
   t.window.height = 480
   t.window.vsync = 0
   t.modules.audio = false
   t.modules.sound = false
   t.modules.joystick = false
   t.modules.physics = false
end
