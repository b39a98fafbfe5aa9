// Collision flags, masks and the look-ahead queries as scripts call them, and what "onCollision"
// passes: its seven arguments, the mirrored record on the other object, the preference that keeps
// it to the sender, and a sender without physics reporting every contact in time order.
exec("../lib/check.cs");

$timeAdvance = 32;

// ---- flags and masks -----------------------------------------------------------------------------------
%o = new z2dSceneObject() { };
checkEqual("a new object collides with every group", %o.getCollisionGroups(),
           "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31");
%o.setCollisionGroups("1 2 40");
checkEqual("40 is skipped, 1 and 2 kept", %o.getCollisionGroups(), "1 2");
%o.setCollisionGroups(3, 31, -1);
checkEqual("one number per argument", %o.getCollisionGroups(), "3 31");
%o.setCollisionGroups("");
checkEqual("an empty list clears the mask", %o.getCollisionGroups(), "");
%o.setCollisionLayers("0 5");
checkEqual("layers", %o.getCollisionLayers(), "0 5");
%o.setCollisionMasks(5);
checkEqual("masks: groups 0 and 2, every layer", %o.getCollisionMasks(), "5 -1");
checkEqual("groups of mask 5", %o.getCollisionGroups(), "0 2");
%other = new z2dSceneObject() { };
%other.setGraphGroup(4);
%other.setLayer(7);
%o.setCollisionAgainst(%other);
checkEqual("against adds the other's bits", %o.getCollisionMasks(), "21 -1");
%o.setCollisionAgainst(%other, true);
checkEqual("against with clearing keeps only them", %o.getCollisionMasks(), "16 128");
%o.setCollisionAgainst(NoSuchObject, true);
checkEqual("an unknown object changes nothing", %o.getCollisionMasks(), "16 128");

checkEqual("new objects neither send nor receive", %o.getCollisionActive(), "0 0");
%o.setCollisionActive(true, true);
%o.setCollisionSuppress(true);
checkEqual("suppressed: neither in effect", %o.getCollisionActive(), "0 0");
checkTrue("the flag stays stored", %o.CollisionActiveSend);
%o.setCollisionSuppress(false);
checkEqual("both again", %o.getCollisionActive(), "1 1");

checkEqual("physics flags on by default", %o.getCollisionPhysics(), "1 1");
%o.setPhysicsSuppress(true);
checkEqual("suppressed physics answers 0", %o.getCollisionPhysicsSend(), 0);
%o.setCollisionPhysicsReceive(1);
%o.setPhysicsSuppress(false);
checkEqual("setting receive stored the effective send, 0", %o.getCollisionPhysics(), "0 1");
%o.delete();
%other.delete();

// ---- look-ahead ---------------------------------------------------------------------------------------
%graph = new z2dSceneGraph() { };
%mover = new z2dSceneObject() { };
%wall = new z2dSceneObject() { };
%far = new z2dSceneObject() { };
%mover.addToScene(%graph);
%wall.addToScene(%graph);
%far.addToScene(%graph);
%mover.setPosition(0, 0);
%wall.setPosition(20, 0);
%far.setPosition(40, 0);
%mover.setCollisionActive(true, false);
%wall.setCollisionActive(false, true);
%far.setCollisionActive(false, true);
%mover.setLinearVelocity(100, 0);
checkEqual("nothing within a short time", %mover.castCollision(0.01), "");
checkEqual("the wall ahead: id, time, position then, normal", %mover.castCollision(1),
           %wall.getId() @ " 0.100000 10.000000 0.000000 -1.000000 -0.000000");
checkEqual("casting moves nothing", %mover.getPosition() SPC %mover.getLinearVelocity(),
           "0.000000 0.000000 100.000000 0.000000");
checkEqual("the list in time order", %mover.castCollisionList(1), %wall.getId() @ " " @ %far.getId() @ " ");
%far.setCollisionActive(false, false);
checkEqual("a receiver switched off drops out", %mover.castCollisionList(1), %wall.getId() @ " ");
%lone = new z2dSceneObject() { };
%lone.setCollisionActive(true, true);
checkEqual("outside a scene nothing is cast", %lone.castCollision(1), "");
%lone.delete();
%graph.delete();
%mover.delete(); %wall.delete(); %far.delete();

// ---- "onCollision" -----------------------------------------------------------------------------------
function Heard::onCollision(%this, %other, %srcRef, %dstRef, %time, %normal, %count, %contacts)
{
   hear(%this, %other, %srcRef, %dstRef, %time, %normal, %count, %contacts);
}

function HeardTrigger::onCollision(%this, %other, %srcRef, %dstRef, %time, %normal, %count, %contacts)
{
   hear(%this, %other, %srcRef, %dstRef, %time, %normal, %count, %contacts);
}

function hear(%this, %other, %srcRef, %dstRef, %time, %normal, %count, %contacts)
{
   %this.calls++;
   %this.heard = %other @ "|" @ %srcRef @ "|" @ %dstRef @ "|" @ %time @ "|" @ %normal @ "|" @ %count @ "|" @ %contacts;
   %this.contactWords = getWordCount(%contacts);
   $Order = $Order @ %this.tag @ ":" @ %other.tag @ " ";
   $Words[%this.tag, %other.tag] = getWordCount(%contacts);
}

// A box moving into a resting one: one contact after the response merged the pair, at the point
// where they meet; the receiver sees the normal turned round.
function newPair(%graph, %tag)
{
   %a = new z2dSceneObject() { class = "Heard"; tag = %tag @ "a"; };
   %b = new z2dSceneObject() { class = "Heard"; tag = %tag @ "b"; };
   %a.addToScene(%graph);
   %b.addToScene(%graph);
   %a.setPosition(0, 0);
   %b.setPosition(10.5, 0);
   %a.setCollisionActive(true, false);
   %b.setCollisionActive(false, true);
   %a.setCollisionCallback(true);
   %b.setCollisionCallback(true);
   %a.setCollisionResponse(CLAMP);
   %b.setImmovable(true);
   %a.setLinearVelocity(100, 0);
   return %a SPC %b;
}

$Graph = new z2dSceneGraph() { };
$Pair = newPair($Graph, "p");

// A trigger over a box and a circle: no physics, both reported, the deeper overlap (the circle's,
// the earlier time) first, each with its mirrored record, and the trigger never pushed.
$Trigger = new z2dTrigger() { class = "HeardTrigger"; tag = "t"; };
$Trigger.addToScene($Graph);
$Trigger.setPosition(100, 0);
$Trigger.setSize(20, 20);
$Trigger.setCollisionCallback(true);
$Box = new z2dSceneObject() { class = "Heard"; tag = "box"; };
$Box.addToScene($Graph);
$Box.setPosition(112, 0);
$Box.setCollisionActive(false, true);
$Box.setCollisionCallback(true);
$Circle = new z2dSceneObject() { class = "Heard"; tag = "circle"; };
$Circle.addToScene($Graph);
$Circle.setPosition(91, 0);
$Circle.setCollisionDetection(CIRCLE);
$Circle.setCollisionActive(false, true);
$Circle.setCollisionCallback(true);

// A sender without physics pushes a movable receiver and moves its whole step itself.
$Pusher = new z2dSceneObject() { };
$Pusher.addToScene($Graph);
$Pusher.setPosition(0, 500);
$Pusher.setCollisionActive(true, false);
$Pusher.setCollisionPhysics(false, false);
$Pusher.setLinearVelocity(100, 0);
$Pushed = new z2dSceneObject() { };
$Pushed.addToScene($Graph);
$Pushed.setPosition(10.5, 500);
$Pushed.setCollisionActive(false, true);
$Pushed.setCollisionResponse(CLAMP);

function CollisionClock::onUpdateSceneTick(%this)
{
   %this.ticks++;
   if (%this.ticks == 1)
   {
      %a = getWord($Pair, 0);
      %b = getWord($Pair, 1);
      checkEqual("the sender heard the receiver", getField(strreplace(%a.heard, "|", "\t"), 0), %b.getId());
      checkEqual("sender's record", %a.heard, %b.getId() @ "|||0.005000|-1.000000 -0.000000|1|5.500000 0.000000");
      checkEqual("one contact: two numbers", %a.contactWords, 2);
      checkEqual("the receiver's mirrored record", %b.heard, %a.getId() @ "|||0.005000|1.000000 0.000000|1|5.500000 0.000000");
      checkEqual("clamped at the contact", %a.getPosition(), "0.499000 0.000000");
      checkEqual("the sender without physics moved its whole step", $Pusher.getPosition(), "3.200000 500.000000");

      checkEqual("trigger: both, the deeper first", getSubStr($Order, strstr($Order, "t:"), 100), "t:circle circle:t t:box box:t ");
      checkEqual("trigger: never pushed", $Trigger.getPosition(), "100.000000 0.000000");
      checkEqual("box and trigger overlap on a face: four numbers", $Words["t", "box"], 4);
      checkEqual("the circle meets it in one point: two numbers", $Words["t", "circle"], 2);

      // Without the dual preference only the sender hears.
      $pref::Z2D::dualCollisionCallbacks = false;
      $Single = newPair($Graph, "s");
      $Trigger.delete();
   }
   else if (%this.ticks == 2)
   {
      checkEqual("sender heard", getWord($Single, 0).calls, 1);
      checkEqual("receiver did not", getWord($Single, 1).calls $= "" ? 0 : getWord($Single, 1).calls, 0);
      checkDone();
   }
}
new z2dSceneGraph() { class = "CollisionClock"; };
