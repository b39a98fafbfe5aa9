// 10,000 static sprites sharing one 32 x 32 image map, each moving at its own velocity inside a
// BOUNCE world limit, in one 1024 x 768 scene window (one world unit a pixel), vertical sync off.
// Prints the median frame time (real time between consecutive scene renders) over 1,000 frames
// after 100 untimed ones, and the OpenGL calls of one frame (the call log's gl_log.txt, counted
// by runSpriteBench.sh), then quits. bench/spriteScene/love/main.lua is its peer.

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

// The same generator as the peer's: a 32-bit linear congruence.
$Seed = 12345;
function nextValue(%range)
{
   $Seed = ($Seed * 1664525 + 1013904223) % 4294967296;
   return mFloor($Seed / 256) % %range;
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
showBenchScene(1024, 768);
