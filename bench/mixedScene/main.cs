// A mixed scene drawn at 800 x 600 (one world unit a pixel), vertical sync off: one 64 x 64 tile
// layer over the whole window with its grid overlay on (layer 31, at the back), 4 scrollers
// (layer 30), 500 static sprites (layer 20), 200 hexagons filled and outlined (layer 10) and 100
// text objects of 20 characters (layer 5), all of the 32 x 32 image the runner writes. Prints the
// median frame time over 1,000 frames after 100 untimed ones and writes the OpenGL calls of one
// frame to gl_log.txt, then quits. Run by bench/runScenePair.sh beside bench/mixedScene/love, its
// peer: the same generator places the same things in the same order, back to front, so that
// both draw the same picture's work (the peer through love.graphics' own batching, a sprite batch
// for the tiles, polygon fills and lines, print calls and wrapped quads).

$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "800 600 32";
$pref::Video::fullScreen = false;
$pref::Video::disableVerticalSync = true;
$pref::Z2D::imageMapFixedMaxTextureSize = 512;

$Warmup = 100;
$Timed = 1000;

new GuiControlProfile(GuiDefaultProfile) { opaque = false; modal = true; };
new GuiControlProfile(BenchBackground : GuiDefaultProfile) { opaque = true; fillColor = "0 0 0 255"; };
createCanvas("Zemora mixed scene benchmark", 800, 600);
setVerticalSync(false);

datablock z2dImageMapDatablock(MixedSpriteMap) { imageName = "sprite32"; imageMode = FULL; filterMode = NONE; };
datablock z2dImageMapDatablock(MixedScrollMap) { imageName = "sprite32"; imageMode = FULL; filterMode = SMOOTH; };
datablock z2dImageMapDatablock(MixedTileMap)
{
   imageName = "sprite32"; imageMode = CELL; cellWidth = 16; cellHeight = 16; filterMode = NONE;
};
new z2dSceneGraph(BenchScene) { class = "BenchClock"; };

// The same generator as the peer's: a 32-bit linear congruence.
$Seed = 12345;
function nextValue(%range)
{
   $Seed = ($Seed * 1664525 + 1013904223) % 4294967296;
   return mFloor($Seed / 256) % %range;
}

// The tiles: 64 x 64 cells of 12.5 x 9.375 units cover the window; cell (x, y) shows frame
// (x + y) mod 4.
%layer = BenchScene.getGlobalTileMap().createTileLayer("64 64 12.5 9.375");
%layer.setArea(-400, -300, 400, 300);
%layer.setLayer(31);
for (%y = 0; %y < 64; %y++)
   for (%x = 0; %x < 64; %x++)
      %layer.setStaticTile(%x, %y, MixedTileMap, (%x + %y) % 4);
%layer.setGridActive(true);

// Four scrollers of 200 x 150 in the window's corners, the image repeated 4 x 3 times, scrolling.
for (%i = 0; %i < 4; %i++)
{
   %s = new z2dScroller() { scenegraph = BenchScene; Size = "200 150"; imageMap = "MixedScrollMap"; };
   %s.setPosition((%i % 2) * 600 - 300, mFloor(%i / 2) * 450 - 225);
   %s.setRepeat(4, 3);
   %s.setScroll(20 + 10 * %i, 15);
   %s.setLayer(30);
}

for (%i = 0; %i < 500; %i++)
{
   %s = new z2dStaticSprite() { scenegraph = BenchScene; Size = "32 32"; };
   %s.setImageMap(MixedSpriteMap);
   %s.setPosition(nextValue(800 - 32) - 400 + 16, nextValue(600 - 32) - 300 + 16);
   %s.setLayer(20);
}

for (%i = 0; %i < 200; %i++)
{
   %s = new z2dShapeVector() { scenegraph = BenchScene; Size = "24 24"; };
   %s.setPolyPrimitive(6);
   %s.setFillMode(true);
   %s.setFillColor((%i % 5) / 4 SPC (%i % 3) / 2 SPC 0.6 SPC 1);
   %s.setLineColor("1 1 1 1");
   %s.setPosition(nextValue(800 - 24) - 400 + 12, nextValue(600 - 24) - 300 + 12);
   %s.setLayer(10);
}

for (%i = 0; %i < 100; %i++)
{
   %t = new z2dTextObject() { scenegraph = BenchScene; };
   %t.font = "DejaVu Sans";
   %t.fontSizes = "12";
   %t.lineHeight = 14;
   %t.setSize(160, 14);
   // Twenty characters each.
   %t.text = "mixed scene text #" @ (%i < 10 ? "0" @ %i : %i);
   %t.setPosition(nextValue(800 - 160) - 400 + 80, nextValue(600 - 14) - 300 + 7);
   %t.setLayer(5);
}

exec("sceneFrameClock.cs");
$LogOneFrame = true;
showBenchScene(800, 600);
