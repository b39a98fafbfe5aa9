// Frame times of the 2D scene's text objects and 3D shapes, for runSceneKindsBench.sh: 100 text
// objects of 40 characters in DejaVu Sans, or 100 z2dShape3D objects of the shape writer's cube
// (cube.dts beside this file), in one scene window over a 640 x 480 canvas. $Bench::kind picks
// "text", "shapes" or "plain" (as many scene objects that draw nothing, the scene's own cost). Frames are drawn back to back; the median of 20 blocks of 10 frames (each
// block timed with the millisecond clock) is printed after 50 untimed frames, then the game quits.
$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;
new GuiControlProfile(GuiDefaultProfile) { opaque = true; fillColor = "0 0 0 255"; fontType = "DejaVu Sans"; fontSize = 14; };
createCanvas("Zemora scene kinds benchmark", 640, 480);

new z2dSceneGraph(BenchScene);
// 640 x 480 world units: one unit a pixel, (0, 0) the top-left corner.
for (%i = 0; %i < 100; %i++)
{
   %x = (%i % 10) * 64 + 32;
   %y = mFloor(%i / 10) * 48 + 24;
   if ($Bench::kind $= "plain")
   {
      %o = new z2dSceneObject();
      %o.setSize(40, 40);
   }
   else if ($Bench::kind $= "shapes")
   {
      %o = new z2dShape3D();
      %o.setShape("cube.dts");
      %o.setSize(40, 40);
      %o.setShapeRotation(30, 20 + %i, 0);
   }
   else
   {
      %o = new z2dTextObject();
      %o.font = "DejaVu Sans";
      %o.fontSizes = 16;
      %o.lineHeight = 16;
      %o.text = getSubStr("The quick brown fox jumps over the lazy dog, " @ %i @ " times over", 0, 40);
   }
   %o.setPosition(%x, %y);
   BenchScene.addToScene(%o);
}
new GuiControl(BenchContent)
{
   profile = "GuiDefaultProfile";
   position = "0 0";
   extent = "640 480";
   new z2dSceneWindow(BenchWindow) { position = "0 0"; extent = "640 480"; };
};
Canvas.setContent(BenchContent);
BenchWindow.setSceneGraph(BenchScene);
BenchWindow.setCurrentCameraPosition(320, 240, 640, 480);

function Bench::run()
{
   for (%i = 0; %i < 50; %i++)
      Canvas.repaint();
   for (%b = 0; %b < 20; %b++)
   {
      %start = getRealTime();
      for (%i = 0; %i < 10; %i++)
         Canvas.repaint();
      %block[%b] = (getRealTime() - %start) / 10;
   }
   // Insertion sort of the block times; the median is the mean of the middle two.
   for (%i = 1; %i < 20; %i++)
      for (%j = %i; %j > 0 && %block[%j - 1] > %block[%j]; %j--)
      {
         %t = %block[%j];
         %block[%j] = %block[%j - 1];
         %block[%j - 1] = %t;
      }
   echo("zemora " @ $Bench::kind @ " frame median " @ (%block[9] + %block[10]) / 2 @ " ms");
   quit();
}
schedule(100, 0, "Bench::run");
