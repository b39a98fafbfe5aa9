// Paths in level files: a scene with a path and its riders is saved, executed again and rebuilt
// by performPostInit; the path gets back every node once and every rider by its "mountID",
// including a path of 1,500 nodes (past any three-digit numbering of the entries). Then hostile
// entries: counts far above the entries present, long follow-mode words, unknown mount numbers
// and entries that do not scan.
exec("../lib/check.cs");

$Graph = new z2dSceneGraph(PathLevel);

$Path = new z2dPath() { tag = "path"; };
$Path.addToScene($Graph);
$Path.setPathType("BEZIER");
$Path.addNode("0 0", -1, 3, 10);
$Path.addNode("50 0", -1, 4, 20);
$Path.addNode("50 50", -1, 5, 30);
$Rider = new z2dSceneObject() { tag = "rider"; };
$Rider.addToScene($Graph);
$Path.attachObject($Rider, 12.5, 0, 1, 2, "REVERSE", 3, true);
$Path.setRotationOffset($Rider, 45);

$Long = new z2dPath() { tag = "long"; };
$Long.addToScene($Graph);
for (%i = 0; %i < 1500; %i++)
   $Long.addNode(%i SPC (%i % 7), -1, %i % 11, %i % 13);
$LongRider = new z2dSceneObject() { tag = "longRider"; };
$LongRider.addToScene($Graph);
$Long.attachObject($LongRider, 3, 1, 1499, 1234, "RESTART", 0, true);
$LongNodes = "";
for (%i = 0; %i < 1500; %i++)
   $LongNodes = $LongNodes @ $Long.getNode(%i) @ ";";

checkTrue("the scene saves", $Graph.save("saved/pathLevel.cs"));
checkEqual("the node entries are cleared after writing", $Path.nodeCount @ $Path.node0 @ $Long.node1499, "");
$Graph.delete();

exec("saved/pathLevel.cs");
PathLevel.performPostInit();
for (%i = 0; %i < PathLevel.getSceneObjectCount(); %i++)
{
   %o = PathLevel.getSceneObject(%i);
   %found[%o.tag] = %o;
}
%path = %found["path"];
%rider = %found["rider"];
checkEqual("three nodes, none doubled", %path.getNodeCount(), 3);
checkEqual("the node values come back", %path.getNode(2), "50.000000 50.000000 30.000000 5.000000");
checkEqual("the type comes back", %path.getPathType(), "BEZIER");
checkEqual("the rider is attached again", %path.getAttachedObject(0) SPC %rider.getAttachedToPath(), %rider.getId() SPC %path.getId());
checkEqual("with its start, end, speed and loops", %path.getStartNode(%rider) SPC %path.getEndNode(%rider) SPC
           %path.getSpeed(%rider) SPC %path.getLoops(%rider), "1 2 12.5 3");
checkEqual("its mode and rotation offset", %path.getFollowMode(%rider) SPC %path.getRotationOffset(%rider), "REVERSE 45");
checkFalse("and its direction", %path.getMoveForward(%rider));
checkEqual("placed on its start node", %rider.getPosition(), "50.000000 0.000000");

%long = %found["long"];
checkEqual("all 1,500 nodes come back", %long.getNodeCount(), 1500);
%nodes = "";
for (%i = 0; %i < 1500; %i++)
   %nodes = %nodes @ %long.getNode(%i) @ ";";
checkTrue("each one as written", %nodes $= $LongNodes);
checkEqual("the rider of node 1499 comes back", %long.getStartNode(%found["longRider"]) SPC %long.getEndNode(%found["longRider"]) SPC
           %long.getFollowMode(%found["longRider"]), "1499 1234 RESTART");

// Running performPostInit again adds nothing: the entries were cleared when read.
PathLevel.performPostInit();
checkEqual("a second rebuild changes nothing", %path.getNodeCount() SPC %path.getAttachedObjectCount(), "3 1");

// Hostile entries, as a file could carry them.
%hostile = new z2dPath() { tag = "hostile"; };
%hostile.addToScene(PathLevel);
%target = new z2dSceneObject();
%target.addToScene(PathLevel);
%target.mountID = 77;
%hostile.nodeCount = 2000000000;
%hostile.node0 = "1 2 3 4";
%hostile.node1 = "not a node";
%hostile.node2 = "1 2 3 4";
%hostile.node3 = "5 6 nan 0";
%hostile.objectCount = 999999999;
%word = "X";
for (%i = 0; %i < 12; %i++)
   %word = %word @ %word;
%hostile.object0 = "77 0 0 5 1 1 0 " @ %word;
%hostile.object1 = "12345 0 0 5 1 1 0 0 WRAP";
%hostile.object2 = "77 0";
PathLevel.performPostInit();
checkEqual("the valid node once, the rest refused", %hostile.getNodeCount(), 1);
checkEqual("a long mode word reads as WRAP", %hostile.getAttachedObject(0) SPC %hostile.getFollowMode(%target), %target.getId() SPC "WRAP");
checkEqual("the counts and entries are cleared", %hostile.nodeCount @ %hostile.objectCount @ %hostile.node1 @ %hostile.object1, "");
checkDone();
