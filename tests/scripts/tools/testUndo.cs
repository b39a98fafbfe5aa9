// The undo manager driven from script: stack depth, undo and redo with their callbacks, what
// deletes which action, the default manager, actions that outlive their manager, and actions
// whose undo comes from a class or superclass namespace.
exec("../lib/check.cs");

// Every callback appends a word to $log.
function note(%text) { $log = trim($log SPC %text); }

function Mgr::onAddUndo(%this) { note("add"); }
function Mgr::onUndo(%this) { note("onUndo"); if ($deleteManagerOnUndo) %this.delete(); }
function Mgr::onRedo(%this) { note("onRedo"); }
function Mgr::onRemoveUndo(%this) { note("removeUndo"); }
function Mgr::onClear(%this) { note("clear"); }

function Step::undo(%this) { note("undo:" @ %this.actionName); }
function Step::redo(%this) { note("redo:" @ %this.actionName); }
function Step::onRemove(%this) { note("gone:" @ %this.actionName); }

// A fresh manager named Mgr with that depth, and an empty log.
function freshManager(%levels)
{
   if (isObject(Mgr))
      Mgr.delete();
   new UndoManager(Mgr) { numLevels = %levels; };
   $log = "";
   $deleteManagerOnUndo = false;
}

function step(%name)
{
   return new UndoScriptAction() { actionName = %name; class = "Step"; };
}

// The undo stack from the bottom, names joined by blanks.
function undoNames(%manager)
{
   %names = "";
   for (%i = 0; %i < %manager.getUndoCount(); %i++)
      %names = trim(%names SPC %manager.getUndoName(%i));
   return %names;
}

// ---- depth ---------------------------------------------------------------------------------------
freshManager(2);
%first = step("first");
%first.addToManager(Mgr);
step("second").addToManager(Mgr);
step("third").addToManager(Mgr);
checkEqual("depth 2 keeps the last two", undoNames(Mgr), "second third");
checkTrue("the dropped action lives on", isObject(%first));
checkEqual("three additions", $log, "add add add");
checkEqual("out of range", Mgr.getUndoName(2) @ "|" @ Mgr.getUndoName(-1) @ "|" @ Mgr.getRedoName(0), "||");
// Deleting the dropped action is no business of the manager any more.
$log = "";
%first.delete();
checkEqual("dropped action deleted quietly", $log, "gone:first");
checkEqual("stack unchanged", undoNames(Mgr), "second third");

// ---- undo and redo -------------------------------------------------------------------------------
freshManager(10);
Mgr.undo();
Mgr.redo();
checkEqual("undo and redo on an empty manager raise nothing", $log, "");
step("move").addToManager(Mgr);
step("resize").addToManager(Mgr);
$log = "";
Mgr.undo();
checkEqual("onUndo, then the action's undo", $log, "onUndo undo:resize");
checkEqual("redo name 0", Mgr.getRedoName(0), "resize");
checkEqual("next redo name", Mgr.getNextRedoName(), "resize");
checkEqual("next undo name", Mgr.getNextUndoName(), "move");
Mgr.undo();
checkEqual("redo stack counted from the top", Mgr.getRedoName(0) SPC Mgr.getRedoName(1), "move resize");
$log = "";
Mgr.redo();
checkEqual("onRedo, then the action's redo", $log, "onRedo redo:move");
checkEqual("counts after redo", Mgr.getUndoCount() SPC Mgr.getRedoCount(), "1 1");

// A new action empties the redo stack, deleting what was there.
$log = "";
step("paint").addToManager(Mgr);
checkEqual("redo stack emptied", Mgr.getRedoCount(), 0);
checkEqual("its action deleted without onRemoveUndo", $log, "add gone:resize");
checkEqual("undo stack", undoNames(Mgr), "move paint");

// ---- removal and clearing ------------------------------------------------------------------------
freshManager(10);
%keep = step("keep");
%keep.addToManager(Mgr);
%drop = step("drop");
%drop.addToManager(Mgr);
$log = "";
%drop.delete();
checkEqual("a deleted script action leaves the stack", undoNames(Mgr), "keep");
checkEqual("the manager hears of it first", $log, "removeUndo gone:drop");

step("undone").addToManager(Mgr);
Mgr.undo();
$log = "";
Mgr.clearAll();
checkEqual("clearAll deletes both stacks' actions", $log, "gone:keep gone:undone clear");
checkEqual("both stacks empty", Mgr.getUndoCount() SPC Mgr.getRedoCount(), "0 0");
checkFalse("the action is gone", isObject(%keep));

// A plain action made by script leaves its stack when deleted as well.
%plain = new UndoAction() { actionName = "plain"; };
%plain.addToManager(Mgr);
%plain.delete();
checkEqual("plain action left the stack", Mgr.getUndoCount(), 0);

// The same action added twice sits in the stack once (clearing deletes it once).
%twice = step("twice");
%twice.addToManager(Mgr);
%twice.addToManager(Mgr);
checkEqual("added twice, held once", undoNames(Mgr), "twice");
Mgr.clearAll();
checkFalse("deleted by clearAll", isObject(%twice));

// ---- names and the default manager ---------------------------------------------------------------
%blank = new UndoScriptAction();
checkEqual("new script actions start with one blank", %blank.actionName, " ");
%blank = new UndoAction();
checkEqual("new plain actions too", %blank.actionName, " ");

if (isObject(DefaultUndoManager))
   DefaultUndoManager.delete();
new ScriptObject(NotAManager);
%toDefault = step("to default");
%toDefault.addToManager(NotAManager);
checkTrue("the default manager was made", isObject(DefaultUndoManager));
checkEqual("its depth", DefaultUndoManager.numLevels, 100);
checkEqual("it holds the action", DefaultUndoManager.getNextUndoName(), "to default");
step("no argument").addToManager();
step("unknown name").addToManager("NoSuchObjectAnywhere");
checkEqual("the same manager each time", undoNames(DefaultUndoManager), "to default no argument unknown name");
%manager = new UndoManager();
checkEqual("script managers have 100 levels too", %manager.numLevels, 100);

// ---- namespaces ----------------------------------------------------------------------------------
function BaseStep::undo(%this) { note("base undo"); }
function BaseStep::redo(%this) { note("base redo"); }
function ClassStep::onAdd(%this) { note("class onAdd"); }
function ClassStep::undo(%this) { note("class undo"); }
freshManager(10);
%based = new UndoScriptAction() { superClass = "BaseStep"; };
%based.addToManager(Mgr);
Mgr.undo();
Mgr.redo();
checkEqual("undo and redo from the superclass namespace", $log, "add onUndo base undo onRedo base redo");
$log = "";
%classed = new UndoScriptAction() { class = "ClassStep"; superClass = "BaseStep"; };
%classed.addToManager(Mgr);
Mgr.undo();
Mgr.redo();
checkEqual("the class namespace first, then the superclass", $log, "class onAdd add onUndo class undo onRedo base redo");

// ---- managers that go first ----------------------------------------------------------------------
// A manager deleted before an action it dropped: deleting that action later touches nothing freed.
freshManager(1);
%early = step("early");
%early.addToManager(Mgr);
%late = step("late");
%late.addToManager(Mgr);
Mgr.delete();
checkFalse("the manager's own action went with it", isObject(%late));
checkTrue("the dropped action did not", isObject(%early));
$log = "";
%early.delete();
checkEqual("deleting it afterwards", $log, "gone:early");

// An action moved to a second manager leaves the first.
new UndoManager(OtherMgr);
freshManager(10);
%moved = step("moved");
%moved.addToManager(Mgr);
%moved.addToManager(OtherMgr);
checkEqual("left the first manager", Mgr.getUndoCount() SPC OtherMgr.getUndoCount(), "0 1");
OtherMgr.delete();
checkFalse("deleted with the second", isObject(%moved));
Mgr.clearAll();

// A manager deleted by its own onUndo callback: the action it held went with it and is not run.
step("doomed").addToManager(Mgr);
$log = "";
$deleteManagerOnUndo = true;
Mgr.undo();
checkEqual("only the callback ran", $log, "onUndo gone:doomed");
checkFalse("manager gone", isObject(Mgr));

// Actions still in a manager at shutdown go with it.
freshManager(10);
step("left at exit").addToManager(Mgr);
checkDone();
