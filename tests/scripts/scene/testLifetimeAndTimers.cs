// The per-tick clocks of a scene object: lifetime, the periodic timer, the update callback, the
// mount rotation's spin, and motion from the first tick (a non-sender passing through others).
exec("../lib/check.cs");

$timeAdvance = 32;
$Graph = new z2dSceneGraph() { };

function near(%a, %b) { return mAbs(%a - %b) < 0.0001; }
function newObject(%class)
{
   %o = new z2dSceneObject() { class = %class; };
   %o.addToScene($Graph);
   return %o;
}

%o = new z2dSceneObject() { };
%o.setLifetime(3);
%o.setLifetime(0);
checkEqual("zero stops the countdown", %o.getLifetime(), 0);
%o.setLifetime(-2);
checkEqual("below zero stops it too", %o.getLifetime(), 0);
%o.Lifetime = 4;
checkEqual("the field counts down from its value", %o.getLifetime(), 4);
%o.delete();

$Short = newObject("");
$Short.setLifetime(0.01);
$ShortId = $Short.getId();
$Long = newObject("");
$Long.setLifetime(1);
$Stopped = newObject("");
$Stopped.setLifetime(0.01);
$Stopped.setLifetime(0);

function Ticker::onTimer(%this) { %this.fired++; }
function StopsItself::onTimer(%this) { %this.fired++; %this.setTimerOff(); }
$Periodic = newObject("Ticker");
$Periodic.setTimerOn(100);
$OneShot = newObject("StopsItself");
$OneShot.setTimerOn(50);
$TooShort = newObject("Ticker");
$TooShort.setTimerOn(0.5);
$TooShort.setTimerOn(-4);
$Replaced = newObject("Ticker");
$Replaced.setTimerOn(40);
$Replaced.setTimerOn(1000);

function Counter::onUpdate(%this) { %this.updates++; }
$Updating = newObject("Counter");
$Updating.enableUpdateCallback();
$Quiet = newObject("Counter");
$Quiet.enableUpdateCallback();
$Quiet.disableUpdateCallback();

$Spinner = newObject("");
$Spinner.setAutoMountRotation(-90);

// Velocity before joining: joining integrates once with no time, so the first tick moves it.
$Mover = new z2dSceneObject() { };
$Mover.setLinearVelocity(10, 0);
$Mover.addToScene($Graph);
$Mover.setPosition(0, 1000);
// Not sending: the whole step at once, straight through a receiver in the way.
$Ghost = newObject("");
$Ghost.setPosition(0, 2000);
$Ghost.setLinearVelocity(1000, 0);
$Block = newObject("");
$Block.setPosition(15, 2000);
$Block.setCollisionActive(false, true);

function TimerClock::onUpdateSceneTick(%this)
{
   %this.ticks++;
   if (%this.ticks == 1)
   {
      checkTrue("run out in tick 1, still there until the next tick starts", isObject($ShortId));
      checkEqual("nothing left of it", $Short.getLifetime(), 0);
      checkTrue("a second lifetime counted down by one tick", near($Long.getLifetime(), 0.968));
      checkTrue("a stopped lifetime never deletes", isObject($Stopped));
      checkEqual("one update per tick", $Updating.updates, 1);
      checkEqual("a disabled update callback stays quiet", $Quiet.updates + 0, 0);
      checkTrue("the mount rotation spun by its rate", near($Spinner.getMountRotation(), -2.88));
      checkEqual("moved from the first tick", $Mover.getPosition(), "0.320000 1000.000000");
      checkEqual("the non-sender passed through", $Ghost.getPosition(), "32.000000 2000.000000");
   }
   else if (%this.ticks == 2)
      checkFalse("deleted at the start of tick 2", isObject($ShortId));
   else if (%this.ticks == 10)
   {
      checkEqual("a 100 ms timer fired three times in 320 ms", $Periodic.fired, 3);
      checkEqual("a timer stopped in onTimer fired once", $OneShot.fired, 1);
      checkEqual("periods below a millisecond are refused", $TooShort.fired + 0, 0);
      checkEqual("a new period replaces the pending one", $Replaced.fired + 0, 0);
      checkEqual("ten updates", $Updating.updates, 10);
      checkDone();
   }
}
new z2dSceneGraph() { class = "TimerClock"; };
