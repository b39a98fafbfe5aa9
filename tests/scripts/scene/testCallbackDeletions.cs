// Callbacks raised inside a tick that delete objects: the other object of a collision, the
// object itself, the sender while it walks a list of contacts, the object from "onWorldLimit",
// "onTimer", "onUpdate" and "onPositionTarget" (reached by an object that sends no collisions),
// and an object further along the scene's list. Every case must finish
// the tick without touching a deleted object (the sanitizer build runs this too).
exec("../lib/check.cs");

$timeAdvance = 32;
$Graph = new z2dSceneGraph() { };

function newBox(%class, %x, %y, %send, %receive)
{
   %o = new z2dSceneObject() { class = %class; };
   %o.addToScene($Graph);
   %o.setPosition(%x, %y);
   %o.setCollisionActive(%send, %receive);
   %o.setCollisionCallback(true);
   return %o;
}

// The sender deletes the object it hit.
function KillsOther::onCollision(%this, %other) { %other.delete(); }
$HitVictim = newBox("", 10.5, 0, false, true);
$Hitter = newBox("KillsOther", 0, 0, true, false);
$Hitter.setLinearVelocity(100, 0);
$Hitter.setCollisionResponse(RIGID);
$HitVictimId = $HitVictim.getId();

// The sender deletes itself; the receiver still hears of it by id.
function KillsSelf::onCollision(%this, %other) { %this.delete(); }
function HearsGone::onCollision(%this, %other) { %this.heardFrom = %other; }
$SelfVictim = newBox("KillsSelf", 0, 100, true, false);
$SelfWall = newBox("HearsGone", 10.5, 100, false, true);
$SelfVictim.setLinearVelocity(100, 0);
$SelfVictimId = $SelfVictim.getId();

// The receiver deletes the sender from the mirrored callback.
function KillsSender::onCollision(%this, %other) { %other.delete(); }
$Sender = newBox("", 0, 200, true, false);
$Receiver = newBox("KillsSender", 10.5, 200, false, true);
$Sender.setLinearVelocity(100, 0);
$SenderId = $Sender.getId();

// A sender without physics over three receivers deletes itself at the first report.
$Reporter = newBox("KillsSelf", 0, 300, true, false);
$Reporter.setCollisionPhysicsSend(false);
$Reporter.setSize(30, 30);
$ReporterId = $Reporter.getId();
for (%i = 0; %i < 3; %i++)
   $Reported[%i] = newBox("KillsOther", -10 + %i * 10, 300, false, true);

// onWorldLimit, onTimer and onUpdate deleting their object.
function GoneAtLimit::onWorldLimit(%this) { %this.delete(); }
$AtLimit = newBox("GoneAtLimit", -2, 400, false, false);
$AtLimit.setWorldLimit(CLAMP, "0 350 100 450", true);
$AtLimitId = $AtLimit.getId();

function GoneAtTimer::onTimer(%this) { %this.delete(); }
$AtTimer = newBox("GoneAtTimer", 0, 500, false, false);
$AtTimer.setTimerOn(10);
$AtTimerId = $AtTimer.getId();

// Reaching its position target without collisions to send, an object deletes itself.
function GoneAtTarget::onPositionTarget(%this) { %this.delete(); }
$AtTarget = newBox("GoneAtTarget", 0, 700, false, false);
$AtTarget.moveTo(2, 700, 100, true, true);
$AtTargetId = $AtTarget.getId();

// The first object's onUpdate deletes the next one in the scene's list, then itself.
function KillsNext::onUpdate(%this) { $NextInLine.delete(); %this.delete(); }
$Updater = newBox("KillsNext", 0, 600, false, false);
$Updater.enableUpdateCallback();
$NextInLine = newBox("", 0, 600, false, false);
$NextInLine.enableUpdateCallback();
$UpdaterId = $Updater.getId();
$NextId = $NextInLine.getId();

function DeletionClock::onUpdateSceneTick(%this)
{
   %this.ticks++;
   if (%this.ticks < 2)
      return;
   checkFalse("the hit object is gone", isObject($HitVictimId));
   checkTrue("the hitter went on", isObject($Hitter));
   checkFalse("the self-deleting sender is gone", isObject($SelfVictimId));
   checkEqual("its wall heard it by id", $SelfWall.heardFrom, $SelfVictimId);
   checkFalse("the sender deleted by the receiver is gone", isObject($SenderId));
   checkFalse("the reporter is gone", isObject($ReporterId));
   checkFalse("deleted at its world limit", isObject($AtLimitId));
   checkFalse("deleted by its timer", isObject($AtTimerId));
   checkFalse("deleted at its position target", isObject($AtTargetId));
   checkFalse("the updater is gone", isObject($UpdaterId));
   checkFalse("and the next in line", isObject($NextId));
   checkDone();
}
new z2dSceneGraph() { class = "DeletionClock"; };
