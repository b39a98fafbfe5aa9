// The sprite kinds drawn by a real scene window, for the pixel test (scene/kinds/spritePixelTest.cpp): a
// static sprite and its flipped twin, a scroller after ten ticks of scrolling, a filled triangle
// and a 600 x 300 chunked image repeated twice. The camera frames 160 x 120 world units over
// 640 x 480 pixels, 4 pixels a unit; spriteScreenExpected.py draws the same geometry with Pillow.
// $SpriteShot names the screenshot file.

$timeAdvance = 32;
$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;
$pref::Z2D::imageMapFixedMaxTextureSize = 512;

new GuiControlProfile(GuiDefaultProfile) { opaque = false; modal = true; };
new GuiControlProfile(ShotBackground : GuiDefaultProfile) { opaque = true; fillColor = "0 0 0 255"; };
checkTrue("createCanvas opens the window", createCanvas("Zemora sprite test", 640, 480));

datablock z2dImageMapDatablock(QuartersMap) { imageName = "quarters32"; imageMode = FULL; filterMode = NONE; };
datablock z2dImageMapDatablock(CheckerMap) { imageName = "checker64"; imageMode = FULL; filterMode = NONE; };
datablock z2dChunkedImageDatablock(BigImage) { imageName = "big600x300"; };

new z2dSceneGraph(ShotScene) { class = "ShotClock"; };

new z2dStaticSprite(Plain) { scenegraph = ShotScene; Position = "-66 -40"; Size = "16 16"; };
Plain.setImageMap(QuartersMap);
new z2dStaticSprite(Mirrored) { scenegraph = ShotScene; Position = "-42 -40"; Size = "16 16"; FlipX = true; };
Mirrored.setImageMap(QuartersMap);

// 12.5 units a second over 32 units at repeat 1: 0.0125 of the texture a tick, so ten ticks move
// it 0.125, one checker square.
new z2dScroller(Belt) { scenegraph = ShotScene; Position = "-10 -40"; Size = "32 32"; imageMap = "CheckerMap"; scrollX = 12.5; };

new z2dShapeVector(Triangle) { scenegraph = ShotScene; Position = "40 -40"; Size = "32 32"; };
Triangle.setPolyCustom(3, "-1 -1 1 -1 -1 1");
Triangle.setFillMode(true);
Triangle.setFillColor("1 0 0");
Triangle.setLineColor("1 0 0");

new z2dChunkedSprite(Backdrop) { scenegraph = ShotScene; Position = "0 30"; Size = "150 37.5"; };
Backdrop.setChunkedImage(BigImage);
Backdrop.setRepeat(2, 1);

new GuiControl(ShotContent) { profile = "ShotBackground"; position = "0 0"; extent = "640 480";
   new z2dSceneWindow(ShotWindow) { position = "0 0"; extent = "640 480"; };
};
Canvas.setContent(ShotContent);
Canvas.cursorOff();
ShotWindow.setSceneGraph(ShotScene);
ShotWindow.setCurrentCameraArea(-80, -60, 80, 60);

function ShotClock::onUpdateSceneTick(%this)
{
   $ShotTicks++;
   if ($ShotTicks == 10)
   {
      Belt.setScroll(0, 0);
      checkTrue("ten ticks moved the belt one checker square", mAbs(Belt.getScrollPositionX() - 0.125) < 0.0001);
      schedule(100, 0, "takeShot");
   }
}

function takeShot()
{
   Canvas.repaint();
   screenShot($SpriteShot, "PNG");
   checkTrue("the screenshot is written", fileSize($SpriteShot) > 100);
   checkDone();
}
