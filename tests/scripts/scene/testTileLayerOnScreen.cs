// needs: display
// A tile layer drawn by a scene window: 10 x 10 tiles of 1 x 1 over (0, 0) to (10, 10), the camera
// showing exactly that area on 200 x 200 pixels, each column's tile one of the strip's four colours
// (column mod 4). Screenshots of panned, wrapped and turned layers go where $TileShots::dir says
// (the Z2D test program compares them with pictures drawn from the same geometry). Tile scripts
// are announced once as their tiles come into view, after the frame; callbacks that clear their
// tile, delete their layer or delete their map leave the frame whole. Last come the editor overlays
// (grid lines, a cursor cell with and without icons) and a layer of another scene drawn fitted into
// a GUI object control, whose scripted tile stays silent.
exec("../lib/check.cs");

$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;

new GuiControlProfile(GuiDefaultProfile) { opaque = false; modal = true; };
new GuiControlProfile(TileShotBackground : GuiDefaultProfile) { opaque = true; fillColor = "0 0 0 255"; };

checkTrue("createCanvas opens the window", createCanvas("Zemora tile layer test", 640, 480));

datablock z2dImageMapDatablock(TileShotStrip)
{
   imageName = "data/strip4"; imageMode = CELL; cellWidth = 16; cellHeight = 16; filterMode = NONE;
};

new z2dSceneGraph(TileShotScene);
$Map = TileShotScene.getGlobalTileMap();
$Layer = $Map.createTileLayer("10 10 1 1");
$Layer.setArea(0, 0, 10, 10);
for (%y = 0; %y < 10; %y++)
   for (%x = 0; %x < 10; %x++)
      $Layer.setStaticTile(%x, %y, TileShotStrip, %x % 4);
$Layer.setTileScript(7, 0, "seven");
$Layer.setTileScript(1, 0, "clear");

// Two icon frames, red and green: the cursor asks for frame 3 and gets the last one, green.
datablock z2dImageMapDatablock(TileShotIcons)
{
   imageName = "data/strip4"; imageMode = CELL; cellWidth = 16; cellHeight = 16; cellCountX = 2; filterMode = NONE;
};

// A scene no window shows, its layer drawn stretched over a GUI object control: red, green, blue
// and yellow quarters, the red one scripted.
new z2dSceneGraph(TileShotFitScene);
$FitLayer = TileShotFitScene.getGlobalTileMap().createTileLayer("2 2 1 1");
$FitLayer.setArea(0, 0, 2, 2);
for (%y = 0; %y < 2; %y++)
   for (%x = 0; %x < 2; %x++)
      $FitLayer.setStaticTile(%x, %y, TileShotStrip, %x + 2 * %y);
$FitLayer.setTileScript(0, 0, "fitted");

// A second map in the same scene with a layer off to the side; its tiles' callbacks delete things.
$Map2 = new z2dTileMap();
TileShotScene.addToScene($Map2);
$Doomed = $Map2.createTileLayer("2 1 1 1");
$Doomed.setArea(20, 20, 22, 21);
$Doomed.setStaticTile(0, 0, TileShotStrip, 0);
$Doomed.setStaticTile(1, 0, TileShotStrip, 1);
$Doomed.setTileScript(0, 0, "deleteLayer");
$Doomed.setTileScript(1, 0, "never");
$Layer3 = $Map2.createTileLayer("1 1 1 1");
$Layer3.setArea(23, 20, 24, 21);
$Layer3.setStaticTile(0, 0, TileShotStrip, 2);
$Layer3.setTileScript(0, 0, "deleteMap");

$Heard = "";
function z2dTileMap::onTileScript(%this, %layer, %cell, %script)
{
   checkEqual("the layer named is the map's", isObject(%layer), true);
   $Heard = $Heard @ %script @ "@" @ %cell @ " ";
   $HeardLayer[%script] = %layer;
   if (%script $= "fitted")
      $HeardFitted = true;
   if (%script $= "clear")
      %layer.clearTile(%cell);
   else if (%script $= "deleteLayer")
      %layer.delete();
   else if (%script $= "deleteMap")
      %this.delete();
}

new GuiControl(TileShotContent)
{
   profile = "TileShotBackground";
   position = "0 0";
   extent = "640 480";
   new z2dSceneWindow(TileShotWindow) { position = "0 0"; extent = "200 200"; };
   new guiZ2DObjectCtrl(TileShotFitted) { position = "300 0"; extent = "100 100"; };
};
Canvas.setContent(TileShotContent);
TileShotWindow.setSceneGraph(TileShotScene);
TileShotWindow.setCurrentCameraPosition(5, 5, 10, 10);
TileShotFitted.setSceneObject($FitLayer);

function TileShot::take(%name)
{
   if ($TileShots::dir $= "")
      return;
   %shot = $TileShots::dir @ "/" @ %name @ ".png";
   screenShot(%shot, "PNG");
   checkTrue("the screenshot " @ %name @ " is written", fileSize(%shot) > 100);
}

// Each step sets the layer up, lets a few frames draw, then checks and shoots.
$Step = 0;
$Frames = 0;
function TileShot::setUp(%step)
{
   switch (%step)
   {
   case 0:
      // Columns 0 to 4 at the right half; the scripted column 7 stays out of view.
      $Layer.setPanPosition(-5, 0);
   case 1:
      checkEqual("only the visible scripted tile spoke, after the frame", $Heard, "clear@1 0 ");
      checkEqual("a callback cleared its tile", $Layer.getTileType(1, 0), "");
      checkEqual("the layer's id", $HeardLayer["clear"], $Layer.getId());
      $Heard = "";
      $Layer.setPanPosition(2.5, 0);
   case 2:
      checkEqual("scrolling in announces once", $Heard, "seven@7 0 ");
      TileShot::take("pan2_5");
      $Heard = "";
      $Layer.setPanPosition(-2.5, 0);
   case 3:
      checkEqual("nothing again while it stays in view", $Heard, "");
      TileShot::take("panMinus2_5");
      $Layer.setWrapX(true);
   case 4:
      TileShot::take("panMinus2_5Wrapped");
      $Layer.setPanPosition(-22.5, 0);
   case 5:
      TileShot::take("panMinus22_5Wrapped");
      $Layer.setPanPosition(-3, 0);
      $Layer.setWrapX(false);
   case 6:
      TileShot::take("panMinus3");
      $Layer.resetLayer();
      $Layer.setPanPosition(-2.5, 0);
      $Layer.setRotation(90);
      // The other map comes into view: its callbacks delete a layer and then the map.
      TileShotWindow.setCurrentCameraPosition(12, 12, 30, 30);
   case 7:
      checkEqual("resetLayer makes the tile due again", strstr($Heard, "seven@7 0") >= 0, true);
      checkEqual("the deleting callbacks ran", strstr($Heard, "deleteLayer@0 0") >= 0 && strstr($Heard, "deleteMap@0 0") >= 0, true);
      checkEqual("a deleted layer announces nothing more", strstr($Heard, "never"), -1);
      checkFalse("the map deleted itself", isObject($Map2));
      TileShotWindow.setCurrentCameraPosition(5, 5, 10, 10);
   case 8:
      TileShot::take("turned90");
      $Layer.setRotation(0);
      $Layer.setPanPosition(0, 0);
      $Layer.setGridActive(true);
      // A long blink keeps the cursor shown for every frame of the test.
      $Layer.setCursorIconActive(true, 1000);
      $Layer.setCursorPosition(2, 2);
   case 9:
      // The cursor is on but there are no icons to draw it with.
      TileShot::take("gridNoIcons");
      $Layer.setGridActive(false);
      $Layer.setTileIcons(TileShotIcons);
   case 10:
      TileShot::take("cursorIcon");
      checkFalse("a layer drawn fitted by a GUI control raises no tile script", $HeardFitted);
   }
}

function TileShot::frame()
{
   Canvas.repaint();
   $Frames++;
   if ($Frames % 4 == 1)
   {
      TileShot::setUp($Step);
      $Step++;
   }
   if ($Step <= 10)
   {
      schedule(30, 0, "TileShot::frame");
      return;
   }
   checkDone();
}
TileShot::frame();
