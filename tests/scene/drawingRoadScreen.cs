// Every kind the scene draws, on a real window, photographed twice: once with the drawing
// library's queue and once with $pref::OpenGL::noBatching, for the pixel test that compares the two
// (drawingRoadPixelTest.cpp). The camera frames 160 x 120 world units over 640 x 480 pixels.
// Each kind has its own part of the window (the test reads the regions named below):
//   shapes   (-80, -60)-(-20, -10): filled and outlined polygons, turned, one translucent
//   text     (-20, -60)-( 80, -30): two text objects, one turned
//   scroller (-80,  -5)-(-40,  35): a checker repeated and scrolled
//   chunked  (-35,  -5)-( 35,  35): a 600 x 300 image in chunks, repeated twice
//   tiles    ( 40,  -5)-( 80,  35): a tile layer with its grid and a cursor cell
//   debug    (-80,  40)-(  0,  60): bounding boxes, collision bounds and contact marks
//   shape 3D (  5,  38)-( 30,  60): a turned cube
// $RoadShot::batched and $RoadShot::immediate name the two screenshots.

$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;
$pref::Z2D::imageMapFixedMaxTextureSize = 512;

new GuiControlProfile(GuiDefaultProfile) { opaque = false; modal = true; };
new GuiControlProfile(RoadBackground : GuiDefaultProfile) { opaque = true; fillColor = "20 30 40 255"; };
checkTrue("createCanvas opens the window", createCanvas("Zemora drawing road test", 640, 480));

datablock z2dImageMapDatablock(RoadChecker) { imageName = "checker64"; imageMode = FULL; filterMode = SMOOTH; };
datablock z2dImageMapDatablock(RoadStrip)
{
   imageName = "strip4"; imageMode = CELL; cellWidth = 16; cellHeight = 16; filterMode = NONE;
};
datablock z2dChunkedImageDatablock(RoadBig) { imageName = "big600x300"; };

new z2dSceneGraph(RoadScene);

// Shapes: a filled hexagon turned, an outline-only triangle, a translucent square over both.
new z2dShapeVector(RoadHexagon) { scenegraph = RoadScene; Position = "-65 -45"; Size = "20 20"; };
RoadHexagon.setPolyPrimitive(6);
RoadHexagon.setFillMode(true);
RoadHexagon.setFillColor("0.2 0.8 0.3");
RoadHexagon.setLineColor("1 1 0");
RoadHexagon.setRotation(17);
new z2dShapeVector(RoadTriangle) { scenegraph = RoadScene; Position = "-40 -45"; Size = "24 18"; };
RoadTriangle.setPolyCustom(3, "-1 1 1 1 0 -1");
RoadTriangle.setLineColor("1 0.3 0.3");
RoadTriangle.setRotation(-33);
new z2dShapeVector(RoadVeil) { scenegraph = RoadScene; Position = "-52 -30"; Size = "30 14"; Layer = 0; };
RoadVeil.setPolyPrimitive(4);
RoadVeil.setFillMode(true);
RoadVeil.setFillColor("0.3 0.4 1 0.5");
RoadVeil.setLineColor("1 1 1 0.7");
RoadVeil.setRotation(8);

// Text: a straight line and a turned one, in blend colours.
function RoadText::make(%name, %x, %y, %text, %rotation)
{
   %object = new z2dTextObject(%name);
   %object.setPosition(%x, %y);
   %object.setSize(60, 8);
   %object.lineHeight = 8;
   %object.font = "DejaVu Sans";
   %object.fontSizes = "16 32";
   %object.text = %text;
   %object.setRotation(%rotation);
   RoadScene.addToScene(%object);
   return %object;
}
RoadText::make(RoadWords, 30, -52, "Zemora draws text", 0).setBlendColor("1 0.9 0.2 1");
RoadText::make(RoadTurned, 30, -38, "turned 12 degrees", 12).setBlendColor("0.6 0.9 1 0.8");

new z2dScroller(RoadBelt) { scenegraph = RoadScene; Position = "-60 15"; Size = "40 40"; imageMap = "RoadChecker"; };
RoadBelt.setRepeat(2, 1.5);
RoadBelt.setScrollPosition(0.3, 0.1);

new z2dChunkedSprite(RoadBackdrop) { scenegraph = RoadScene; Position = "0 15"; Size = "70 35"; };
RoadBackdrop.setChunkedImage(RoadBig);
RoadBackdrop.setRepeat(2, 1);
RoadBackdrop.setBlendColor("1 1 1 0.8");

$RoadMap = RoadScene.getGlobalTileMap();
$RoadLayer = $RoadMap.createTileLayer("8 8 5 5");
$RoadLayer.setArea(40, -5, 80, 35);
for (%y = 0; %y < 8; %y++)
   for (%x = 0; %x < 8; %x++)
      if ((%x + %y) % 3 != 0)
         $RoadLayer.setStaticTile(%x, %y, RoadStrip, (%x + %y) % 4);
$RoadLayer.setGridActive(true);
$RoadLayer.setCursorIconActive(true, 0);
$RoadLayer.setCursorPosition(3, 4);

// Debug overlays: two shapes in contact with their boxes, collision bounds and contact history.
new z2dShapeVector(RoadLeft) { scenegraph = RoadScene; Position = "-70 50"; Size = "12 12"; };
RoadLeft.setPolyPrimitive(5);
RoadLeft.setLineColor("0.5 0.5 0.5");
RoadLeft.setCollisionActive(true, true);
RoadLeft.setCollisionPolyPrimitive(5);
RoadLeft.setDebugOn(1, 2, 5, 6, 7);
new z2dShapeVector(RoadRight) { scenegraph = RoadScene; Position = "-58 50"; Size = "20 10"; };
RoadRight.setPolyPrimitive(4);
RoadRight.setLineColor("0.5 0.5 0.5");
RoadRight.setCollisionCircleSuperscribed(true);
RoadRight.setCollisionActive(true, true);
RoadRight.setRotation(25);
RoadRight.setDebugOn(1, 2, 5, 7);

new z2dShape3D(RoadCube) { scenegraph = RoadScene; Position = "17 49"; Size = "20 20"; };
checkTrue("the cube loads", RoadCube.setShape("cube.dts"));
checkTrue("the cube turns", RoadCube.setShapeRotation(30, 40, 0));

new GuiControl(RoadContent) { profile = "RoadBackground"; position = "0 0"; extent = "640 480";
   new z2dSceneWindow(RoadWindow) { position = "0 0"; extent = "640 480"; };
};
Canvas.setContent(RoadContent);
Canvas.cursorOff();
RoadWindow.setSceneGraph(RoadScene);
RoadWindow.setCurrentCameraArea(-80, -60, 80, 60);

// A few frames with the scene running, then the scene stands still for both pictures.
$RoadFrames = 0;
function RoadShot::frame()
{
   Canvas.repaint();
   $RoadFrames++;
   if ($RoadFrames < 4)
   {
      schedule(30, 0, "RoadShot::frame");
      return;
   }
   RoadScene.setScenePause(true);
   RoadShot::take(false, $RoadShot::batched);
   RoadShot::take(true, $RoadShot::immediate);
   $pref::OpenGL::noBatching = false;
   checkDone();
}

function RoadShot::take(%noBatching, %path)
{
   $pref::OpenGL::noBatching = %noBatching;
   // The switch is read when a frame is handed over: the second frame is drawn the new way.
   Canvas.repaint();
   Canvas.repaint();
   screenShot(%path, "PNG");
   checkTrue("the screenshot is written", fileSize(%path) > 100);
}
schedule(30, 0, "RoadShot::frame");
