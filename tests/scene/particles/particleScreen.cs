// Particle effects drawn by a real scene window, for the pixel test (scene/particles/particlePixelTest.cpp).
// Each effect holds two particles of a plain white image at its position, made by fast-forward
// and then held still: the older one (life fraction 0.5) and the newer one (life fraction 0),
// their sizes and colours set by the life graphs. The camera frames 160 x 120 world units over
// 640 x 480 pixels, 4 pixels a unit. $ParticleShot names the screenshot file.
//   Layered   (-40, 0): newer red 4 units wide over older green 8 units wide (the default order)
//   InFront   (0, 0):   the same with firstInFrontOrder: the older green covers the newer red
//   Intense   (40, 0):  two 8-unit particles added (SRC_ALPHA, ONE) over black

$timeAdvance = 32;
$pref::Video::allowOpenGL = true;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = "640 480 32";
$pref::Video::fullScreen = false;

new GuiControlProfile(GuiDefaultProfile) { opaque = false; modal = true; };
new GuiControlProfile(ShotBackground : GuiDefaultProfile) { opaque = true; fillColor = "0 0 0 255"; };
checkTrue("createCanvas opens the window", createCanvas("Zemora particle test", 640, 480));

datablock z2dImageMapDatablock(WhiteMap) { imageName = "white8"; imageMode = FULL; filterMode = NONE; };
new z2dSceneGraph(ShotScene) { class = "ShotClock"; };

/// Keys a graph: "time value" pairs separated by tabs, the first replacing the key at time 0.
function keyGraph(%object, %graph, %pairs)
{
   %object.selectGraph(%graph);
   %object.clearDataKeys();
   %count = getFieldCount(%pairs);
   for (%i = 0; %i < %count; %i++)
   {
      %pair = getField(%pairs, %i);
      if (%i == 0)
         %object.setDataKeyValue(0, getWord(%pair, 1));
      else
         %object.addDataKey(getWord(%pair, 0), getWord(%pair, 1));
   }
}

function newShotEffect(%name, %x)
{
   %effect = new z2dParticleEffect(%name) { scenegraph = ShotScene; Position = %x SPC "0"; };
   %emitter = %effect.addEmitter();
   checkTrue(%name @ " shows the white image", %emitter.setImageMap(WhiteMap));
   keyGraph(%emitter, "quantity_base", "0 2");
   keyGraph(%emitter, "particlelife_base", "0 1");
   keyGraph(%emitter, "speed_base", "0 0");
   keyGraph(%emitter, "sizex_base", "0 4");
   return %effect;
}

function holdStill(%effect)
{
   // Two steps of 0.5 s at 2 particles a second: one particle at 0.5 s, one more at 1 s.
   checkEqual(%effect.getName() @ " made two particles", getWords(%effect.moveEffectTo(1, 0.5), 0, 1), "true 2");
   %effect.setPaused(true);
}

$Layered = newShotEffect("Layered", -40);
$InFront = newShotEffect("InFront", 0);
for (%i = 0; %i < 2; %i++)
{
   %emitter = getWord($Layered SPC $InFront, %i).getEmitterObject(0);
   keyGraph(%emitter, "sizex_life", "0 1\t0.5 2");
   keyGraph(%emitter, "red_life", "0 1\t0.4 1\t0.5 0");
   keyGraph(%emitter, "green_life", "0 0\t0.4 0\t0.5 1");
   keyGraph(%emitter, "blue_life", "0 0");
}
$InFront.getEmitterObject(0).setFirstInFrontOrder(true);

$Intense = newShotEffect("Intense", 40);
%emitter = $Intense.getEmitterObject(0);
%emitter.setIntenseParticles(true);
keyGraph(%emitter, "sizex_base", "0 8");
keyGraph(%emitter, "red_life", "0 0.25\t0.5 0.5");
keyGraph(%emitter, "green_life", "0 0.5\t0.5 0.25");
keyGraph(%emitter, "blue_life", "0 0.125\t0.5 0.5");

holdStill($Layered);
holdStill($InFront);
holdStill($Intense);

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
   if ($ShotTicks == 5)
      schedule(100, 0, "takeShot");
}

function takeShot()
{
   checkTrue("held effects still play", $Layered.getIsEffectPlaying() && $Intense.getIsEffectPlaying());
   Canvas.repaint();
   screenShot($ParticleShot, "PNG");
   checkTrue("the screenshot is written", fileSize($ParticleShot) > 100);
   checkDone();
}
