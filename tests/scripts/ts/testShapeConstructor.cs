// The shape constructor datablock from script: a base shape with a sequence file preloads; a
// missing or refused sequence file fails the preload and leaves no datablock. The data files
// were written by tests/ts/dtsWriter.py (box.dts and other.dts are its cube, run.seq and
// ghost.seq its sequence files of those names).
exec("../lib/check.cs");

datablock TSShapeConstructor(ScriptBox)
{
   baseShape = "data/box.dts";
   sequence0 = "data/run.seq sprint";
};
checkTrue("a shape with a sequence file preloads", isObject(ScriptBox));
checkEqual("the fields read back", ScriptBox.sequence0, "data/run.seq sprint");

datablock TSShapeConstructor(ScriptMissing)
{
   baseShape = "data/other.dts";
   sequence0 = "data/nowhere.seq";
};
checkFalse("a missing sequence file fails the preload", isObject(ScriptMissing));

datablock TSShapeConstructor(ScriptRefused)
{
   baseShape = "data/other.dts";
   sequence0 = "data/ghost.seq";
};
checkFalse("a sequence file naming an unknown node fails the preload", isObject(ScriptRefused));

datablock TSShapeConstructor(ScriptGhost)
{
   baseShape = "data/box.dts";
   sequence0 = "data/ghost.seq";
};
checkTrue("once constructed, a shape takes no more sequences", isObject(ScriptGhost));

datablock TSShapeConstructor(ScriptNoShape)
{
   baseShape = "data/nothing.dts";
};
checkFalse("a missing base shape fails the preload", isObject(ScriptNoShape));

checkDone();
