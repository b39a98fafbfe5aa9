// Targets armed by moveTo and rotateTo arrive through the scene's own tick: each callback comes
// once, and the object rests on its target afterwards.
exec("../lib/check.cs");

$timeAdvance = 32;
$Graph = new z2dSceneGraph() { };

function Seeker::onPositionTarget(%this) { %this.arrived++; %this.arrivedAt = $Clock.ticks; }
function Seeker::onRotationTarget(%this) { %this.turned++; %this.turnedAt = $Clock.ticks; }

$Mover = new z2dSceneObject() { class = "Seeker"; };
$Mover.addToScene($Graph);
// 10 units at 100 per second: 6.4 units after two ticks, past the target within four.
$Mover.moveTo("10 0", 100, true, true);
$Turner = new z2dSceneObject() { class = "Seeker"; };
$Turner.addToScene($Graph);
// 90 degrees at 900 per second: about three ticks.
$Turner.rotateTo(90, 900, true, true);

function TargetClock::onUpdateSceneTick(%this)
{
   %this.ticks++;
   if (%this.ticks == 2)
   {
      checkEqual("not there after two ticks", $Mover.arrived + 0, 0);
      checkEqual("not turned after two ticks", $Turner.turned + 0, 0);
   }
   else if (%this.ticks == 10)
   {
      checkEqual("onPositionTarget came once", $Mover.arrived, 1);
      checkTrue("it came by the fourth tick", $Mover.arrivedAt <= 4);
      checkEqual("the mover rests on its target", $Mover.getPosition(), "10.000000 0.000000");
      checkEqual("auto stop left no velocity", $Mover.getLinearVelocity(), "0.000000 0.000000");
      checkEqual("onRotationTarget came once", $Turner.turned, 1);
      checkTrue("it came by the fourth tick", $Turner.turnedAt <= 4);
      checkTrue("the turner rests on its target", mAbs($Turner.getRotation() - 90) < 0.0001);
      checkDone();
   }
}
$Clock = new z2dSceneGraph() { class = "TargetClock"; };
