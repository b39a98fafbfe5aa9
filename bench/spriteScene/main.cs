// 10,000 static sprites sharing one 32 x 32 image map, each moving at its own velocity inside a
// BOUNCE world limit, in one 1024 x 768 scene window (one world unit a pixel), vertical sync off.
// Prints the median frame time (real time between consecutive scene renders, in groups of ten)
// over 1,000 frames after 100 untimed ones, and the OpenGL calls of one frame (the call log's
// gl_log.txt, counted by runSpriteBench.sh), saves the window after the warm-up as screen.png,
// then quits. bench/spriteScene/love/main.lua is its peer, and both do the same work: the same
// generator gives the same 10,000 start positions and velocities in the same order, each side
// moves every sprite by its velocity each frame and turns it back at the window's edges, and
// draws all 10,000 from one image into the same 1024 x 768 window, cleared to black; both time
// frames the same way (the median of ten-frame means). The runner compares the lit pixels of
// both sides' windows after the warm-up: the sprites must cover the window alike.

$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "1024 768 32";
$pref::Video::fullScreen = false;
$pref::Video::disableVerticalSync = true;
$pref::Z2D::imageMapFixedMaxTextureSize = 512;

$Sprites = 10000;
$Warmup = 100;
$Timed = 1000;

new GuiControlProfile(GuiDefaultProfile) { opaque = false; modal = true; };
new GuiControlProfile(BenchBackground : GuiDefaultProfile) { opaque = true; fillColor = "0 0 0 255"; };
createCanvas("Zemora sprite benchmark", 1024, 768);
setVerticalSync(false);

datablock z2dImageMapDatablock(BenchSpriteMap) { imageName = "sprite32"; imageMode = FULL; filterMode = NONE; };
new z2dSceneGraph(BenchScene) { class = "BenchClock"; };

// The same generator as the peer's: a linear congruence modulo 2^16, whose every step stays
// below 2^31, so the script's 32-bit integer remainder and the peer's Lua numbers (doubles) give
// the very same values. Its high part scaled to the range spreads the sprites over the window.
$Seed = 12345;
function nextValue(%range)
{
   $Seed = ($Seed * 25173 + 13849) % 65536;
   return mFloor($Seed * %range / 65536);
}

for (%i = 0; %i < $Sprites; %i++)
{
   %s = new z2dStaticSprite() { scenegraph = BenchScene; Size = "32 32"; };
   %s.setImageMap(BenchSpriteMap);
   %s.setPosition(nextValue(1024 - 32) - 512 + 16, nextValue(768 - 32) - 384 + 16);
   %s.setLinearVelocity(nextValue(200) - 100, nextValue(200) - 100);
   %s.setWorldLimit(BOUNCE, "-512 -384 512 384");
}

exec("sceneFrameClock.cs");
$LogOneFrame = true;
$ShotFile = "screen.png";
showBenchScene(1024, 768);
