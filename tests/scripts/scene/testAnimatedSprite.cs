// Animated sprites in a ticking scene: when "onAnimationStart", "onFrameChange" and
// "onAnimationEnd" come, auto-restore, and the field and method forms of playing.
exec("../lib/check.cs");

$timeAdvance = 32;

datablock z2dImageMapDatablock(StripMap) { imageName = "data/strip4"; imageMode = CELL; cellWidth = 16; cellHeight = 16; };
datablock z2dAnimationDatablock(WalkAnim) { imageMap = "StripMap"; animationTime = 1; };
datablock z2dAnimationDatablock(OnceAnim) { imageMap = "StripMap"; animationTime = 1; animationCycle = false; };
datablock z2dAnimationDatablock(BackAnim) { imageMap = "StripMap"; animationFrames = "3 2"; animationTime = 0.5; };

$Graph = new z2dSceneGraph() { class = "SpriteClock"; };

function Recorder::onAnimationStart(%this) { %this.starts++; }
// $Ticks counts the ticks completed: a callback during tick n sees n - 1.
function Recorder::onAnimationEnd(%this) { %this.ends++; %this.endTick = $Ticks + 1; }
function Recorder::onFrameChange(%this, %frame) { %this.changes = trim(%this.changes SPC %frame); }

function newSprite(%animation)
{
   %s = new z2dAnimatedSprite() { class = "Recorder"; };
   %s.addToScene($Graph);
   if (%animation !$= "")
      %s.playAnimation(%animation);
   return %s;
}

// The method forms and their results.
$Plain = newSprite("");
checkFalse("an unknown animation is refused", $Plain.playAnimation("NoSuchAnim"));
checkEqual("and starts nothing", $Plain.starts + 0, 0);
checkTrue("a known one plays", $Plain.playAnimation("WalkAnim", false, 2));
checkEqual("onAnimationStart once", $Plain.starts, 1);
checkEqual("from the frame asked for", $Plain.getAnimationFrame(), 2);
checkEqual("getAnimation names it", $Plain.getAnimation(), "WalkAnim");
$Plain.animationName = "BackAnim";
checkEqual("the field plays through the sprite", $Plain.getAnimationName() SPC $Plain.starts, "BackAnim 2");
checkEqual("and reads the controller's name", $Plain.animationName, "BackAnim");
$Plain.setAnimation("WalkAnim");
$Plain.setAnimationFrame(3);
checkEqual("setAnimationFrame jumps", $Plain.getAnimationFrame() SPC $Plain.getAnimationTime(), "3 0.75");
$Plain.setAnimationFrame(4);
checkEqual("a frame past the list is refused", $Plain.getAnimationFrame(), 3);

// Frame changes: the start is not reported, the first move reports position 1.
$Changing = newSprite("");
$Changing.setFrameChangeCallback(true);
$Changing.playAnimation("WalkAnim");

// A single pass: its end comes once, on the tick after the one it finished in.
$Once = newSprite("OnceAnim");

// Auto-restore: back to the cycling animation, with no end reported.
$Restoring = newSprite("BackAnim");
checkTrue("a name and true means auto-restore", $Restoring.playAnimation("OnceAnim", true));

function SpriteClock::onUpdateSceneTick(%this)
{
   $Ticks++;
   if ($Once.getIsAnimationFinished() && $OnceFinishedTick $= "")
      $OnceFinishedTick = $Ticks;
   if ($Ticks == 8)
      checkEqual("0.256 s in: one frame change, to 1", $Changing.changes, "1");
   if ($Ticks == 40)
   {
      checkEqual("every change in order, 1.28 s in", $Changing.changes, "1 2 3 0 1");
      checkEqual("the pass ends at 1 s (tick 32)", $OnceFinishedTick, 32);
      checkEqual("its end reported on the next tick", $Once.endTick, 33);
      checkEqual("and only once", $Once.ends, 1);
      checkEqual("on its last frame", $Once.getAnimationFrame(), 3);
      checkEqual("auto-restore plays the previous animation again", $Restoring.getAnimationName(), "BackAnim");
      checkFalse("which cycles", $Restoring.getIsAnimationFinished());
      checkEqual("so no end is reported", $Restoring.ends + 0, 0);
      $Once.playAnimation("OnceAnim");
   }
   if ($Ticks == 80)
   {
      checkEqual("a replay owes one more end", $Once.ends, 2);
      checkDone();
   }
}
