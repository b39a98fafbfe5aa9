// The 2D utility functions as a game script calls them: version, bit masks, minimum and maximum,
// vector edge cases, and the default scene graph.
exec("../lib/check.cs");

checkEqual("version", getZ2DVersion(), "v1.7.4");

// Bit masks: the bit number wraps at 32, results are unsigned.
checkEqual("bit 3", bit(3), "8");
checkEqual("bit 32 wraps to bit 0", bit(32), "1");
checkEqual("bit 31", bit(31), "2147483648");
checkEqual("bit -1 wraps to bit 31", bit(-1), "2147483648");
checkEqual("inverse of bit 0", bitInverse(0), "4294967294");
checkEqual("add bit", addBitToMask(5, 1), 7);
checkEqual("remove bit", removeBitFromMask(7, 0), 6);
checkEqual("bits of a list", bits("0 2 4"), "21");
checkEqual("bits of a tabbed list", bits("1\t3"), "10");
checkEqual("bits of nothing", bits(""), "0");

// Vectors that are not two numbers are refused with an empty answer.
checkEqual("one-word vector", z2dVectorAdd("1 2", "3"), "");
checkEqual("empty vector", z2dVectorSub("", "1 1"), "");
checkEqual("NaN vector", z2dVectorAdd("nan 0", "1 1"), "");
checkEqual("infinite vector", z2dVectorSub("inf 0", "inf 0"), "");
checkEqual("NaN scale", z2dVectorScale("1 1", "nan"), "");
checkEqual("length of one word", z2dVectorLength("5"), 0);
checkFalse("compare of one word", z2dVectorCompare("0", "0 0"));

checkTrue("compare within the default epsilon", z2dVectorCompare("0 0", "0 0.00005"));
checkFalse("compare with epsilon 0", z2dVectorCompare("0 0", "0 0.00005", 0));
checkTrue("compare of equal points with epsilon 0", z2dVectorCompare("1 1", "1 1", 0));
checkEqual("angle to the right", z2dAngleToPoint("0 0", "1 0"), 90);
checkEqual("angle upwards", z2dAngleToPoint("0 0", "0 -1"), 0);
checkEqual("angle to the left", z2dAngleToPoint("0 0", "-1 0"), -90);
checkEqual("angle downwards", z2dAngleToPoint("0 0", "0 1"), 180);
checkEqual("rectangle", z2dRectNormalise("5 1", "2 7"), "2.000000 1.000000 5.000000 7.000000");
checkEqual("zero vector normalised", z2dVectorNormalise("0 0"), "0.000000 0.000000");

// Parallel vectors give 0 or 180 degrees, never NaN, whatever rounding does to the dot product.
checkEqual("angle between parallel vectors", z2dAngleBetween("3 3", "7 7"), 0);
checkEqual("angle between opposite vectors", z2dAngleBetween("0.1 0.3", "-0.2 -0.6"), 180);
checkEqual("angle with a zero vector", z2dAngleBetween("0 0", "1 0"), 90);

// Results are never cut: large components print whole.
%big = z2dVectorAdd("1e20 -1e20", "0 0");
checkEqual("large vector, x", getWord(%big, 0), "100000002004087734272.000000");
checkEqual("large vector, y", getWord(%big, 1), "-100000002004087734272.000000");
%rect = z2dRectNormalise("-3e38 3e38", "3e38 -3e38");
checkEqual("large rectangle has four words", getWordCount(%rect), 4);
checkEqual("large rectangle, max y", getWord(%rect, 3), "300000000549775575777803994281145270272.000000");
checkEqual("huge dot product is finite or infinite, never NaN", strstr(z2dVectorDot("3e38 3e38", "3e38 -3e38"), "nan"), -1);

// The default scene graph: a non-graph is refused; no argument ends the scene.
new ScriptObject(NotAGraph);
z2dBeginScene(NotAGraph);
z2dBeginScene("NoSuchObject");
z2dBeginScene();
z2dEndScene();
z2dAssert(false, "ignored");
z2dAssertISV(true, "a true condition raises nothing");

// Datablocks: the set appears with the first 2D datablock and keeps its id.
checkEqual("no datablock set yet", getZ2DDatablockSet(), 0);
datablock z2dBaseDatablock(FirstBlock) { defaultConfig = "SomeConfig"; };
%set = getZ2DDatablockSet();
checkTrue("datablock set made", %set > 0);
checkEqual("datablock in the set", %set.getCount(), 1);
datablock z2dBaseDatablock(SecondBlock) { defaultConfig = ""; };
checkEqual("the set keeps its id", getZ2DDatablockSet(), %set);
checkEqual("both datablocks in the set", %set.getCount(), 2);
checkTrue("valid after registration", FirstBlock.getIsValid());
checkEqual("class name", FirstBlock.getDatablockClassName(), "z2dBaseDatablock");
checkEqual("default config from the definition", FirstBlock.getDefaultConfigDatablock(), "SomeConfig");
SecondBlock.setDefaultConfigDatablock("NoObjectOfThisName");
checkEqual("default config names no object", SecondBlock.getDefaultConfigDatablock(), "NoObjectOfThisName");
checkEqual("default config field", SecondBlock.defaultConfig, "NoObjectOfThisName");
SecondBlock.delete();
checkEqual("a deleted datablock leaves the set", %set.getCount(), 1);
%set.delete();
checkTrue("the set belongs to the engine", isObject(%set));

checkDone();
