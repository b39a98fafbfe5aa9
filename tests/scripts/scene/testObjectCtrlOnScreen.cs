// needs: display
// The object view control on a real window: it shows a scene object letterboxed with its bounding
// box overlay, a margin that leaves no room draws nothing, a name that is no scene object shows
// nothing, and deleting the shown object blanks the control and clears its field at the next
// render. The screenshot goes where $ObjectCtrlShots::shot says (the Z2D test program reads its
// pixels), else to a scratch file that is removed again.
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
new GuiControlProfile(ObjectShotBackground : GuiDefaultProfile)
{
   opaque = true;
   fillColor = "0 0 0 255";
};

checkTrue("createCanvas opens the window", createCanvas("Zemora object control test", 640, 480));

%scene = new z2dSceneGraph(ObjectShotScene);
new z2dSceneObject(ObjectShotBox);
ObjectShotBox.setSize("40 10");
ObjectShotBox.setPosition("0 0");
ObjectShotScene.addToScene(ObjectShotBox);
ObjectShotBox.setDebugOn(1);
new z2dSceneObject(ObjectShotDoomed) { };
ObjectShotDoomed.setSize("10 10");
ObjectShotScene.addToScene(ObjectShotDoomed);

new GuiControl(ObjectShotContent)
{
   profile = "ObjectShotBackground";
   position = "0 0";
   extent = "640 480";

   // A square control: the wide object in a centred strip of the control's width.
   new guiZ2DObjectCtrl(ObjectShotCtrl) { position = "0 0"; extent = "200 200"; };
   // A margin of half the control leaves no area: nothing drawn, nothing divided by zero.
   new guiZ2DObjectCtrl(ObjectShotNoRoom) { position = "220 0"; extent = "200 200"; renderMargin = 100; };
   new guiZ2DObjectCtrl(ObjectShotNothing) { position = "440 0"; extent = "100 100"; };
   new guiZ2DObjectCtrl(ObjectShotDeleted) { position = "440 120"; extent = "100 100"; };
};
Canvas.setContent(ObjectShotContent);

ObjectShotCtrl.setSceneObject(ObjectShotBox);
checkEqual("getSceneObject answers the id", ObjectShotCtrl.getSceneObject(), ObjectShotBox.getId());
ObjectShotNoRoom.setSceneObject("ObjectShotBox");
checkEqual("by name too", ObjectShotNoRoom.getSceneObject(), ObjectShotBox.getId());
ObjectShotNothing.setSceneObject("ObjectShotContent");
checkEqual("a control is no scene object", ObjectShotNothing.getSceneObject(), "");
ObjectShotNothing.setSceneObject("NoSuchObjectAnywhere");
checkEqual("nor is a missing name", ObjectShotNothing.getSceneObject(), "");
ObjectShotDeleted.setSceneObject(ObjectShotDoomed);
ObjectShotDeleted.setCaption("Gone");
checkEqual("the field holds the name given", ObjectShotDeleted.sceneObject, "ObjectShotDoomed");
ObjectShotDoomed.delete();
checkEqual("deleting the object blanks the control", ObjectShotDeleted.getSceneObject(), "");

$ObjectShot::frames = 0;
function ObjectShot::frame()
{
   Canvas.repaint();
   $ObjectShot::frames++;
   if ($ObjectShot::frames < 5)
   {
      schedule(30, 0, "ObjectShot::frame");
      return;
   }
   checkEqual("the render cleared the deleted object's name", ObjectShotDeleted.sceneObject, "");
   checkEqual("a missing name is cleared as well", ObjectShotNothing.sceneObject, "");
   %keep = $ObjectCtrlShots::shot !$= "";
   %shot = %keep ? $ObjectCtrlShots::shot : "/tmp/zemoraObjectCtrl-" @ getRealTime() @ "-" @ getRandom(1000000) @ ".png";
   screenShot(%shot, "PNG");
   checkTrue("the screenshot is written", fileSize(%shot) > 100);
   if (!%keep)
      fileDelete(%shot);
   checkDone();
}
schedule(30, 0, "ObjectShot::frame");
