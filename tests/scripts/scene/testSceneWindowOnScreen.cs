// needs: display
// The scene window on a real window: a 10 x 10 object with its bounding-box overlay shown by the
// default camera (beside a window without a scene graph, which draws nothing, children included),
// then after moving the camera and zooming in; then the debug banner blended over
// the window, after an object the window left out was deleted (the render must not touch it). The
// screenshots go where $SceneWindowShots::first, ::second and ::banner say (the Z2D test program
// reads their pixels), else to scratch files that are removed again.
exec("../lib/check.cs");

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
new GuiControlProfile(SceneShotBackground : GuiDefaultProfile)
{
   opaque = true;
   fillColor = "0 0 0 255";
};

checkTrue("createCanvas opens the window", createCanvas("Zemora scene window test", 640, 480));

new z2dSceneGraph(SceneShotScene);
new z2dSceneObject(SceneShotBox);
SceneShotBox.setSize("10 10");
SceneShotBox.setPosition("0 0");
SceneShotScene.addToScene(SceneShotBox);
SceneShotBox.setDebugOn(1);

new GuiControlProfile(SceneShotRed : GuiDefaultProfile)
{
   opaque = true;
   fillColor = "255 0 0 255";
};

new GuiControl(SceneShotContent)
{
   profile = "SceneShotBackground";
   position = "0 0";
   extent = "640 480";
   new z2dSceneWindow(SceneShotWindow) { position = "0 0"; extent = "320 240"; };
   // A window without a scene graph draws nothing, its red child included.
   new z2dSceneWindow(SceneShotNoGraph)
   {
      position = "400 300";
      extent = "100 100";
      new GuiControl() { profile = "SceneShotRed"; position = "0 0"; extent = "50 50"; };
   };
};
Canvas.setContent(SceneShotContent);
SceneShotWindow.setSceneGraph(SceneShotScene);
checkEqual("the window shows the scene", SceneShotWindow.getSceneGraph(), SceneShotScene.getId());

function SceneShot::given(%name)
{
   if (%name $= "first")
      return $SceneWindowShots::first;
   return %name $= "second" ? $SceneWindowShots::second : $SceneWindowShots::banner;
}

function SceneShot::path(%name)
{
   %given = SceneShot::given(%name);
   return %given !$= "" ? %given : "/tmp/zemoraSceneWindow-" @ %name @ "-" @ getRealTime() @ "-" @ getRandom(1000000) @ ".png";
}

function SceneShot::take(%name)
{
   %shot = SceneShot::path(%name);
   screenShot(%shot, "PNG");
   checkTrue("the screenshot " @ %name @ " is written", fileSize(%shot) > 100);
   if (SceneShot::given(%name) $= "")
      fileDelete(%shot);
}

$SceneShot::frames = 0;
function SceneShot::frame()
{
   Canvas.repaint();
   $SceneShot::frames++;
   if ($SceneShot::frames == 4)
   {
      SceneShot::take("first");
      SceneShotWindow.setCurrentCameraPosition(10, 0);
      SceneShotWindow.setCurrentCameraZoom(2);
   }
   if ($SceneShot::frames == 8)
   {
      SceneShot::take("second");
      new z2dSceneObject(SceneShotHidden);
      SceneShotHidden.setSize("20 20");
      SceneShotScene.addToScene(SceneShotHidden);
      SceneShotHidden.setDebugOn(1);
      checkTrue("an object is left out", SceneShotWindow.setDontRenderObject(SceneShotHidden));
   }
   if ($SceneShot::frames == 10)
   {
      // Frames were drawn with the object left out; now it goes, and the frames after must not
      // reach it.
      SceneShotHidden.delete();
      checkEqual("the deleted object is no longer left out", SceneShotWindow.getDontRenderObject(), 0);
      SceneShotBackground.fillColor = "200 100 50 255";
      SceneShotScene.setDebugOn(0);
   }
   if ($SceneShot::frames < 14)
   {
      schedule(30, 0, "SceneShot::frame");
      return;
   }
   SceneShot::take("banner");
   checkDone();
}
schedule(30, 0, "SceneShot::frame");
