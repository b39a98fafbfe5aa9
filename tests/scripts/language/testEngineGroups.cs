// The engine's own groups and sets: scripts cannot delete them, and one that leaves with a group
// a script deletes is forgotten, so nothing reaches freed memory afterwards.
exec("../lib/check.cs");

%names = "RootGroup DataBlockGroup ActiveActionMapSet GhostAlwaysSet LightSet WayPointSet fxReplicatorSet" SPC
         "fxFoliageSet ActionMapGroup ClientGroup GuiGroup GuiDataGroup TCPGroup ClientConnectionGroup" SPC
         "ChunkFileGroup BehaviorSet";
for (%i = 0; %i < getWordCount(%names); %i++)
{
   %name = getWord(%names, %i);
   %name.delete();
   checkTrue(%name @ " survives delete", isObject(%name));
}

datablock SimDataBlock(KeptBlock) { a = 1; };
checkEqual("a datablock still joins its group", KeptBlock.getGroup(), DataBlockGroup.getId());
%object = new ScriptObject();
checkEqual("a new object still joins the root group", %object.getGroup(), RootGroup.getId());
%object.delete();

// Moved into a script's group, an engine group goes when that group does.
%holder = new SimGroup();
%holder.add(DataBlockGroup);
%holder.delete();
checkFalse("the moved group went with its holder", isObject(DataBlockGroup));
datablock SimDataBlock(LateBlock) { a = 2; };
checkEqual("a datablock is still made", LateBlock.a, 2);
LateBlock.delete();

checkDone();
