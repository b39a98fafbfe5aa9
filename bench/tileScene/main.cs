// Three tile layers of 32 x 32 tiles filling one 1920 x 1080 scene window (one world unit a pixel),
// vertical sync off: a static layer (64 x 36 tiles, each cell one of the sheet's eight frames), an
// animated layer over it (64 x 36 cells sharing one four-frame animation) and a layer turned by 15
// degrees on top (72 x 50 tiles, so the turned grid still covers every pixel), all from one
// 256 x 32 sheet. Prints the median frame time (real time between consecutive scene renders) over
// the timed frames after the warm-up ones, and writes the OpenGL call log of one frame
// (gl_log.txt, counted by runTileBench.sh), then quits. bench/tileScene/love/main.lua is its peer.

$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "1920 1080 32";
$pref::Video::fullScreen = false;
$pref::Video::disableVerticalSync = true;

$Warmup = 20;
$Timed = 100;

new GuiControlProfile(GuiDefaultProfile) { opaque = false; modal = true; };
new GuiControlProfile(BenchBackground : GuiDefaultProfile) { opaque = true; fillColor = "0 0 0 255"; };
createCanvas("Zemora tile benchmark", 1920, 1080);
setVerticalSync(false);

datablock z2dImageMapDatablock(BenchTiles)
{
   imageName = "tiles32"; imageMode = CELL; cellWidth = 32; cellHeight = 32; filterMode = NONE;
};
datablock z2dAnimationDatablock(BenchTileWave) { imageMap = BenchTiles; animationFrames = "0 1 2 3"; animationTime = 1; };

new z2dSceneGraph(BenchScene) { class = "BenchClock"; };
$Map = BenchScene.getGlobalTileMap();

$Static = $Map.createTileLayer("64 36 32 32");
$Static.setArea(-1024, -576, 1024, 576);
$Animated = $Map.createTileLayer("64 36 32 32");
$Animated.setArea(-1024, -576, 1024, 576);
for (%y = 0; %y < 36; %y++)
   for (%x = 0; %x < 64; %x++)
   {
      $Static.setStaticTile(%x, %y, BenchTiles, (%x + %y) % 8);
      $Animated.setAnimatedTile(%x, %y, BenchTileWave);
   }
$Turned = $Map.createTileLayer("72 50 32 32");
$Turned.setArea(-1152, -800, 1152, 800);
for (%y = 0; %y < 50; %y++)
   for (%x = 0; %x < 72; %x++)
      $Turned.setStaticTile(%x, %y, BenchTiles, (%x * 3 + %y) % 8);
$Turned.setRotation(15);
// Back to front in the order of the peer's batches.
$Static.setLayer(3);
$Animated.setLayer(2);
$Turned.setLayer(1);

exec("sceneFrameClock.cs");
$LogOneFrame = true;
showBenchScene(1920, 1080);
