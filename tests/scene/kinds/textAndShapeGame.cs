// A text object and a 3D shape on a real window, for the Z2D screen test that reads the
// screenshot $TextShapeShot::path. The camera shows 64 x 48 world units on 640 x 480 pixels, so a
// world unit is ten pixels and world (0, 0) is pixel (320, 240).
//
// - The cube "Cube" (cube.dts beside this file, its texture rock.png) fills a 10 x 10 box at (-15, 0), turned and
//   scaled up so that it would reach far outside the box if it were not held inside it.
// - "Clipped" and "Whole" show the same wide "W" centred in a box 2 units wide, 10 units apart;
//   only "Clipped" hides what lies outside its box.
exec("lib/check.cs");

$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;

new GuiControlProfile(GuiDefaultProfile)
{
   opaque = false;
   fontType = "DejaVu Sans";
   fontSize = 14;
   fontColor = "255 255 255 255";
   modal = true;
};
new GuiControlProfile(TextShapeBackground : GuiDefaultProfile)
{
   opaque = true;
   fillColor = "0 0 0 255";
};

checkTrue("createCanvas opens the window", createCanvas("Zemora text and shape test", 640, 480));

new z2dSceneGraph(TextShapeScene);

new z2dShape3D(Cube);
checkTrue("the cube loads", Cube.setShape("cube.dts"));
Cube.setPosition(-15, 0);
Cube.setSize(10, 10);
checkTrue("the cube turns", Cube.setShapeRotation(30, 40, 0));
checkTrue("the cube grows", Cube.setShapeScale(2));
TextShapeScene.addToScene(Cube);
Cube.setRotation(30);

function TextShape::glyph(%name, %x, %hide)
{
   %text = new z2dTextObject(%name);
   %text.setPosition(%x, -10);
   %text.setSize(2, 6.4);
   %text.wordWrap = true;
   %text.aspectRatio = 1;
   %text.textAlign = "Center";
   // 6.4 units are 64 pixels: the 64-pixel font draws one font pixel to a screen pixel.
   %text.lineHeight = 6.4;
   %text.hideOverflow = %hide;
   %text.font = "DejaVu Sans";
   %text.fontSizes = "16 64";
   %text.text = "W";
   TextShapeScene.addToScene(%text);
   checkEqual(%name @ " keeps its box", %text.getSize(), "2.000000 6.400000");
   checkEqual(%name @ " sizes", %text.fontSizes, "16 64");
}
TextShape::glyph(Clipped, 10, true);
TextShape::glyph(Whole, 20, false);

new GuiControl(TextShapeContent)
{
   profile = "TextShapeBackground";
   position = "0 0";
   extent = "640 480";
   new z2dSceneWindow(TextShapeWindow) { position = "0 0"; extent = "640 480"; };
};
Canvas.setContent(TextShapeContent);
TextShapeWindow.setSceneGraph(TextShapeScene);
TextShapeWindow.setCurrentCameraPosition(0, 0, 64, 48);

$TextShape::frames = 0;
function TextShape::frame()
{
   Canvas.repaint();
   $TextShape::frames++;
   // A few frames drawn, and at least one tick of the scene since the cube was turned in the
   // plane (the tick puts it back); the check's watchdog bounds the wait.
   if ($TextShape::frames < 6 || Cube.getRotation() != 0)
   {
      schedule(30, 0, "TextShape::frame");
      return;
   }
   checkEqual("the plane rotation is put back to 0", Cube.getRotation(), "0");
   %shot = $TextShapeShot::path !$= "" ? $TextShapeShot::path : "/tmp/zemoraTextShape-" @ getRealTime() @ ".png";
   screenShot(%shot, "PNG");
   checkTrue("the screenshot is written", fileSize(%shot) > 100);
   if ($TextShapeShot::path $= "")
      fileDelete(%shot);
   checkDone();
}
schedule(30, 0, "TextShape::frame");
