// The trigger over its three switches: an object overlaps each trigger in ticks 1 to 3 and has
// left by tick 4. Also two objects entering in one tick, and an "onEnter" that deletes the object
// entering, which is then reported as having left by its id.
exec("../lib/check.cs");

$timeAdvance = 32;
$Tick = 0;

function LogTrigger::onEnter(%this, %id) { %this.log = %this.log @ ($Tick + 1) @ ":enter" @ (%id == %this.watch ? "" : %id) @ " "; }
function LogTrigger::onStay(%this, %id) { %this.log = %this.log @ ($Tick + 1) @ ":stay "; }
function LogTrigger::onLeave(%this, %id) { %this.log = %this.log @ ($Tick + 1) @ ":leave" @ (%id == %this.watch ? "" : %id) @ " "; }

function DeletingTrigger::onEnter(%this, %id) { %this.entered = %id; %id.delete(); }
function DeletingTrigger::onLeave(%this, %id) { %this.left = %this.left @ %id @ " "; }

$Graph = new z2dSceneGraph() { };

function newVisitor(%x)
{
   %o = new z2dSceneObject() { };
   %o.addToScene($Graph);
   %o.setPosition(%x, 0);
   %o.setCollisionActive(false, true);
   return %o;
}

for (%row = 0; %row < 8; %row++)
{
   %t = new z2dTrigger() { class = "LogTrigger"; };
   %t.addToScene($Graph);
   %t.setPosition(%row * 100, 0);
   %t.setEnterCallback(%row & 4);
   %t.setStayCallback(%row & 2);
   %t.setLeaveCallback(%row & 1);
   %t.watch = newVisitor(%row * 100 + 3);
   $Row[%row] = %t;
}
checkTrue("switch defaults: enter", new z2dTrigger().getEnterCallback());
checkFalse("switch defaults: stay", new z2dTrigger().getStayCallback());
%t = new z2dTrigger();
%t.setStayCallback();
checkTrue("a switch without argument turns on", %t.getStayCallback());
checkTrue("a trigger sends and receives", %t.getCollisionActive() $= "1 1");

$Pair = new z2dTrigger() { class = "LogTrigger"; };
$Pair.addToScene($Graph);
$Pair.setPosition(1000, 0);
$PairA = newVisitor(997);
$PairB = newVisitor(1003);

$Deleting = new z2dTrigger() { class = "DeletingTrigger"; };
$Deleting.addToScene($Graph);
$Deleting.setPosition(2000, 0);
$Doomed = newVisitor(2002);
$DoomedId = $Doomed.getId();

function TriggerClock::onUpdateSceneTick(%this)
{
   $Tick++;
   if ($Tick == 3)
   {
      for (%row = 0; %row < 8; %row++)
         $Row[%row].watch.setPosition(%row * 100, 500);
      return;
   }
   if ($Tick < 4)
      return;
   for (%row = 0; %row < 8; %row++)
   {
      %expected = ((%row & 4) ? "1:enter " : "") @ ((%row & 2) ? "2:stay 3:stay " : "") @ ((%row & 1) ? "4:leave " : "");
      checkEqual("row enter=" @ ((%row & 4) != 0) @ " stay=" @ ((%row & 2) != 0) @ " leave=" @ (%row & 1),
                 $Row[%row].log, %expected);
   }
   // In no particular order: the container's.
   checkEqual("two objects entering in one tick: two calls", getWordCount($Pair.log), 2);
   checkTrue("one for each", strstr($Pair.log, "1:enter" @ $PairA.getId() @ " ") >= 0 &&
                             strstr($Pair.log, "1:enter" @ $PairB.getId() @ " ") >= 0);
   checkEqual("the deleting trigger heard the entry", $Deleting.entered, $DoomedId);
   checkFalse("and deleted the object", isObject($DoomedId));
   checkEqual("the deleted object left, named by its id", $Deleting.left, $DoomedId @ " ");
   checkDone();
}
new z2dSceneGraph() { class = "TriggerClock"; };
