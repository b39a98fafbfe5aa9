// Line picks far from the origin and many thousand times longer than the scene's wrapped grid end
// promptly (a hang would run into the test's time-out) and still answer nearest first.
exec("../lib/check.cs");

%graph = new z2dSceneGraph(FarGraph);
function farBox(%name, %x, %y)
{
   %object = new z2dSceneObject(%name);
   FarGraph.addToScene(%object);
   %object.setSize(200, 200);
   %object.setPosition(%x, %y);
   return %object;
}
farBox(FarWest, -500000000, 0);
farBox(FarMiddle, 0, 0);
farBox(FarEast, 700000000, 0);
farBox(FarAbove, 0, 100000);

%west = FarWest.getId();
%middle = FarMiddle.getId();
%east = FarEast.getId();

checkEqual("along x from -1e9 to 1e9, nearest first", FarGraph.pickLine("-1e9 0 1e9 0"), %west @ " " @ %middle @ " " @ %east @ " ");
checkEqual("and back", FarGraph.pickLine(1e9, 0, -1e9, 0), %east @ " " @ %middle @ " " @ %west @ " ");
checkEqual("a diagonal of the same length meets the middle only", FarGraph.pickLine("-1e9 -1e9", "1e9 1e9"), %middle @ " ");
checkEqual("a vertical line at x = 1e9 meets nothing", FarGraph.pickLine("1e9 -1e9 1e9 1e9"), "");
checkEqual("a vertical line through the middle", FarGraph.pickLine("0 1e9 0 -1e9"), FarAbove.getId() @ " " @ %middle @ " ");
checkEqual("near the float limit every box is met", getWordCount(FarGraph.pickLine("-3e38 0 3e38 0")), 3);
checkEqual("a line of one point far away", FarGraph.pickLine("7e8 0 7e8 0"), %east @ " ");

// On the finest grid the walk is bounded as well.
FarGraph.initialise(1, 4096, true, true);
farBox(FineWest, -500000000, 0);
farBox(FineEast, 700000000, 0);
checkEqual("the finest grid", FarGraph.pickLine("-1e9 0 1e9 0"), FineWest.getId() @ " " @ FineEast.getId() @ " ");

FarGraph.delete();
checkDone();
