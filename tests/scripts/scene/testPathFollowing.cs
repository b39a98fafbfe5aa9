// Paths in a ticking scene: which nodes "onReachNode" reports with which end flag, when
// "onPathFinished" comes, how WRAP, REVERSE and RESTART continue at the end node, and what the
// per-object setters and node edits do to attached objects. Every case runs side by side in one
// scene; each path logs its callbacks as "node:flag" words, "F<node>" for a finish.
exec("../lib/check.cs");

$timeAdvance = 32;

$Graph = new z2dSceneGraph() { class = "PathClock"; };

function PathLog::onReachNode(%this, %object, %node, %flag)
{
   checkEqual("onReachNode names the attached object", %object, %this.rider);
   %this.log = trim(%this.log SPC %node @ ":" @ %flag);
   if (%flag)
      %this.endPositions = trim(%this.endPositions SPC "(" @ %object.getPosition() @ ")");
}

function PathLog::onPathFinished(%this, %object, %node)
{
   %this.log = trim(%this.log SPC "F" @ %node);
}

function PathLog::onUpdatePath(%this, %object, %from, %to)
{
   %this.updates++;
   %this.lastUpdate = %object SPC "|" SPC %from SPC "|" SPC %to;
}

// A path over the nodes (a list of "x y" separated by tabs) carrying one new object.
function newPath(%nodes, %type)
{
   %path = new z2dPath() { class = "PathLog"; };
   %path.addToScene($Graph);
   %path.setPathType(%type);
   for (%i = 0; %i < getFieldCount(%nodes); %i++)
      %path.addNode(getField(%nodes, %i));
   %rider = new z2dSceneObject();
   %rider.addToScene($Graph);
   %path.rider = %rider;
   return %path;
}

$Line = "0 0\t100 0";
$Square = "0 0\t10 0\t10 10\t0 10";

// Defaults with sendToStart: the start is the end, so the first tick reports (0, "1").
$Loop = newPath($Line, "LINEAR");
$Loop.attachObject($Loop.rider, 10, 1, 0, 0, "WRAP", 0, true);
checkEqual("getAttachedToPath names the path", $Loop.rider.getAttachedToPath(), $Loop.getId());
checkEqual("the getters show the attachment", $Loop.getStartNode($Loop.rider) SPC $Loop.getEndNode($Loop.rider) SPC
           $Loop.getSpeed($Loop.rider) SPC $Loop.getLoops($Loop.rider) SPC $Loop.getFollowMode($Loop.rider) SPC
           $Loop.getOrient($Loop.rider), "0 0 10 0 WRAP 1");

// One loop from 0 to 1: a single finish, then the object rests.
$Once = newPath($Line, "LINEAR");
$Once.attachObject($Once.rider, 10, 1, 0, 1, "WRAP", 1, true);

// Start and end both 0 with one loop: finished in the first tick.
$AtOnce = newPath($Line, "LINEAR");
$AtOnce.attachObject($AtOnce.rider, 10, 1, 0, 0, "WRAP", 1, true);

// REVERSE over four nodes between 0 and 2: start and end swap at each end.
$Back = newPath($Square, "LINEAR");
$Back.attachObject($Back.rider, 100, 1, 0, 2, "REVERSE", 0, true);

// RESTART: the end node sends the object back to its start.
$Again = newPath($Square, "LINEAR");
$Again.attachObject($Again.rider, 100, 1, 0, 2, "RESTART", 0, true);

// The curve kinds reach every node in order too.
$Curve = newPath($Square, "BEZIER");
$Curve.attachObject($Curve.rider, 100, 1, 0, 3, "WRAP", 0, true);
$Spline = newPath($Square, "CATMULL");
$Spline.attachObject($Spline.rider, 100, 1, 0, 3, "WRAP", 0, true);

// CUSTOM leaves the moving to the script.
$Custom = newPath($Line, "CUSTOM");
$Custom.attachObject($Custom.rider, 10, 1, 0, 0, "WRAP", 0, true);

// Start equal to end with REVERSE stores the direction negated.
$Flip = newPath($Square, "LINEAR");
$Flip.attachObject($Flip.rider, 10, 1, 1, 1, "REVERSE");
checkFalse("start = end with REVERSE runs backwards", $Flip.getMoveForward($Flip.rider));

// An object on one path stays there when attached to another.
$Other = newPath($Line, "LINEAR");
$Other.attachObject($Loop.rider, 10);
checkEqual("a second attach does nothing", $Other.getAttachedObjectCount() SPC $Loop.rider.getAttachedToPath(),
           "0" SPC $Loop.getId());

// Out-of-range node numbers are brought into range, so the object can be ticked at all.
$Clamped = newPath($Line, "LINEAR");
$Clamped.attachObject($Clamped.rider, 10, 1, 7, 9);
checkEqual("start and end clamped into range", $Clamped.getStartNode($Clamped.rider) SPC $Clamped.getEndNode($Clamped.rider), "0 1");

// Node queries.
$Nodes = newPath("0 0\t5 0\t5 5", "LINEAR");
checkEqual("getNode out of range answers node 0", $Nodes.getNode(5), $Nodes.getNode(0));
checkEqual("a node reads x y rotation weight", $Nodes.getNode(1), "5.000000 0.000000 0.000000 10.000000");
$Empty = newPath("", "LINEAR");
checkEqual("getNode on a path without nodes answers nothing", $Empty.getNode(0), "");
$Empty.attachObject($Empty.rider, 10);
checkEqual("a path without nodes takes no object", $Empty.getAttachedObjectCount() SPC $Empty.rider.getAttachedToPath(), "0 0");
checkEqual("an unknown type reads as LINEAR", $Empty.getPathType(), "LINEAR");
$Empty.pathType = "catmull";
checkEqual("the field sets the type by name", $Empty.getPathType(), "CATMULL");

// Moving and scaling the path carries the nodes.
$Moved = newPath("0 0\t10 0\t10 10\t0 10", "LINEAR");
checkEqual("the bounds centre the path", $Moved.getPosition() SPC $Moved.getSize(), "5.000000 5.000000 10.000000 10.000000");
$Moved.setPosition("15 5");
checkEqual("setPosition moves the nodes", $Moved.getNode(2), "20.000000 10.000000 0.000000 10.000000");
$Moved.setSize("20 40");
checkEqual("setSize scales them about the position", $Moved.getNode(0), "5.000000 -15.000000 0.000000 10.000000");

// Removing every node warns and detaches.
$Emptied = newPath($Line, "LINEAR");
$Emptied.attachObject($Emptied.rider, 10);
$Emptied.removeNode(0);
checkEqual("one node left, still attached", $Emptied.getAttachedObjectCount(), 1);
$Emptied.removeNode(0);
checkEqual("no node left, detached", $Emptied.getAttachedObjectCount() SPC $Emptied.rider.getAttachedToPath(), "0 0");

// A deleted rider leaves the path.
$Gone = newPath($Line, "LINEAR");
$Gone.attachObject($Gone.rider, 10);
$Gone.rider.delete();
checkEqual("a deleted object's record is dropped", $Gone.getAttachedObjectCount(), 0);

function PathClock::onUpdateSceneTick(%this)
{
   $Ticks++;
   if ($Ticks == 1)
   {
      checkEqual("first tick: start node reached as the end", $Loop.log, "0:1");
      checkEqual("heading for node 1", $Loop.rider.getLinearVelocity(), "10.000000 0.000000");
      checkEqual("one loop from 0 to 1 starts with (0, 0)", $Once.log, "0:0");
      checkEqual("start = end with one loop finishes at once", $AtOnce.log, "F0");
      checkEqual("CUSTOM reports both nodes", $Custom.lastUpdate, $Custom.rider.getId() @ " | 0.000000 0.000000 | 100.000000 0.000000");
   }
   if ($Ticks == 40)
   {
      // setSpeed sends the object back to its start node.
      $Flip.setSpeed($Flip.rider, 20);
      checkEqual("setSpeed places the object on its start", $Flip.rider.getPosition(), "10.000000 0.000000");
   }
   if ($Ticks == 320)
   {
      checkEqual("about 10 s later node 1, then back to 0", $Loop.log, "0:1 1:0");
      checkEqual("heading back", $Loop.rider.getLinearVelocity(), "-10.000000 0.000000");
      checkEqual("finished once at node 1", $Once.log, "0:0 F1");
      checkEqual("and at rest there", $Once.rider.getLinearVelocity(), "0.000000 0.000000");
      checkEqual("REVERSE goes 0 1 2 1 0 1 2", getWords($Back.log, 0, 6), "0:0 1:0 2:1 1:0 0:1 1:0 2:1");
      checkEqual("RESTART jumps back to the start, reported from there", getWords($Again.log, 0, 4), "0:0 1:0 0:1 1:0 0:1");
      checkEqual("placed on the start node at the end", getWords($Again.endPositions, 0, 1), "(0.000000 0.000000)");
      checkEqual("BEZIER visits the nodes in order", getWords($Curve.log, 0, 4), "0:0 1:0 2:0 3:1 0:0");
      checkEqual("CATMULL visits the nodes in order", getWords($Spline.log, 0, 4), "0:0 1:0 2:0 3:1 0:0");
      checkTrue("CUSTOM asked every tick", $Custom.updates >= 319);
   }
   if ($Ticks == 640)
   {
      checkEqual("node 0 again as the end", $Loop.log, "0:1 1:0 0:1");
      checkEqual("the finish is reported once", $Once.log, "0:0 F1");
      checkDone();
   }
}
