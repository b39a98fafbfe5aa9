// Scene graphs and scene objects as a game script uses them: joining and leaving with their
// callbacks, the object list, clearing, the constant force, debug modes, and the one-tick table
// (paused or not x queued for deletion or not x disabled or not), every tick one time event.
exec("../lib/check.cs");

$timeAdvance = 32;

function SceneLog::onAddToScene(%this, %graph) { $SceneLog = $SceneLog @ "add " @ %this.getName() @ " "; }
function SceneLog::onRemoveFromScene(%this, %graph) { $SceneLog = $SceneLog @ "remove " @ %this.getName() @ " "; }
function SceneLogGraph::onSafeDelete(%this, %id) { $SafeDeleted = $SafeDeleted @ %id.getName() @ " "; }

// ---- membership and callbacks ----------------------------------------------------------------------
%graph = new z2dSceneGraph() { class = "SceneLogGraph"; };
// A new graph holds its global tile map, first in its list.
%tileMap = %graph.getGlobalTileMap();
checkEqual("a new graph holds its global tile map", %graph.getSceneObjectCount(), 1);
checkEqual("the global tile map is a tile map", %tileMap.getClassName(), "z2dTileMap");
checkEqual("in this graph", %tileMap.getSceneGraph(), %graph.getId());

$SceneLog = "";
new z2dSceneObject(LogA) { class = "SceneLog"; };
new z2dSceneObject(LogB) { class = "SceneLog"; };
new z2dSceneObject(LogC) { class = "SceneLog"; };
checkEqual("outside z2dBeginScene objects join nothing", LogA.getSceneGraph(), 0);
LogA.addToScene(%graph);
%graph.addToScene(LogB);
%graph.add(LogC);
checkEqual("three joined", %graph.getSceneObjectCount(), 4);
checkEqual("list with a blank after each id", %graph.getSceneObjectList(), %tileMap @ " " @ LogA.getId() @ " " @ LogB.getId() @ " " @ LogC.getId() @ " ");
checkEqual("object at 2", %graph.getSceneObject(2), LogB.getId());
checkEqual("joining raised onAddToScene", $SceneLog, "add LogA add LogB add LogC ");

$SceneLog = "";
%graph.addToScene(LogA);
checkEqual("re-adding leaves and joins again", $SceneLog, "remove LogA add LogA ");
checkEqual("and moves to the end", %graph.getSceneObject(3), LogA.getId());

LogB.removeFromScene();
checkEqual("removed", LogB.getSceneGraph(), 0);
checkEqual("two left beside the tile map", %graph.getSceneObjectCount(), 3);

z2dBeginScene(%graph);
new z2dSceneObject(LogD) { class = "SceneLog"; };
z2dEndScene();
checkEqual("the default scene takes new objects", LogD.getSceneGraph(), %graph.getId());

%graph.clearScene(false);
checkEqual("cleared", %graph.getSceneObjectCount(), 0);
checkTrue("clearScene(false) keeps the objects", isObject(LogA) && isObject(LogD));
LogA.addToScene(%graph);
LogD.addToScene(%graph);
%graph.clearScene();
checkFalse("clearScene() deletes them", isObject(LogA) || isObject(LogD));

// ---- refusals --------------------------------------------------------------------------------------
checkEqual("index out of range answers 0", %graph.getSceneObject(5), 0);
LogB.removeFromScene();
%graph.addToScene(NoSuchObject);
%graph.removeFromScene(NoSuchObject);
LogB.addToScene(NoSuchGraph);
checkEqual("nothing joined", %graph.getSceneObjectCount(), 0);

// ---- constant force and debug modes -------------------------------------------------------------
%graph.setConstantForcePolar(0, 5);
checkEqual("polar 0", %graph.getConstantForce(), "0.000000 -5.000000");
%graph.setConstantForcePolar(450, 5);
checkEqual("polar 450 is polar 90", %graph.getConstantForce(), "5.000000 0.000000");
%graph.setConstantForce("1 2", true);
checkEqual("vector form", %graph.getConstantForce(), "1.000000 2.000000");
%graph.setConstantForce(3, 4);
checkEqual("two numbers", %graph.getConstantForce(), "3.000000 4.000000");
%graph.setConstantForce("1 2 3");
checkEqual("three words refused", %graph.getConstantForce(), "3.000000 4.000000");
%graph.stopConstantForce();
checkEqual("stopped", %graph.getConstantForce(), "0.000000 0.000000");

%graph.setDebugOn("1 3 9");
checkTrue("bit 1", %graph.getDebugOn(1));
checkTrue("bit 3", %graph.getDebugOn(3));
checkTrue("33 is bit 1", %graph.getDebugOn(33));
checkEqual("the field shows the bits", %graph.DebugRendering, 10);
%graph.setDebugOff(1, 3);
checkEqual("cleared bits", %graph.DebugRendering, 0);
%graph.setDebugOn(1, 3);
checkEqual("two arguments set the same bits", %graph.DebugRendering, 10);

%graph.setScenePause(true);
checkTrue("paused", %graph.getScenePause());
%graph.setScenePause(false);
checkFalse("running", %graph.getScenePause());

// ---- behaviours, path, mount rotation ---------------------------------------------------------------
new BehaviorTemplate(SceneMover) { };
new z2dSceneObject(WithBehavior) { };
%instance = SceneMover.createInstance();
WithBehavior.addBehavior(%instance);
checkEqual("behavior finds the instance by template", WithBehavior.behavior(SceneMover), %instance.getId());
checkEqual("behavior of another name", WithBehavior.behavior(SceneOther), 0);
checkEqual("no path moves it", WithBehavior.getAttachedToPath(), 0);
WithBehavior.setMountRotation(725);
checkEqual("mount rotation kept modulo 360", WithBehavior.getMountRotation(), 5);
WithBehavior.setPosition(3, 4);
checkEqual("the render position jumps with the position", WithBehavior.getRenderPosition(), "3.000000 4.000000");
WithBehavior.delete();

// ---- the one-tick table ----------------------------------------------------------------------------
function SceneTickGraph::onUpdateSceneTick(%this) { %this.ticks++; }

// paused, queued, disabled; then whether the object's new width shows after the tick.
$Row[0] = "0 0 0"; $Row[1] = "0 0 1"; $Row[2] = "0 1 0"; $Row[3] = "0 1 1";
$Row[4] = "1 0 0"; $Row[5] = "1 0 1"; $Row[6] = "1 1 0"; $Row[7] = "1 1 1";
for (%i = 0; %i < 8; %i++)
{
   %g = new z2dSceneGraph() { class = "SceneTickGraph"; };
   %o = new z2dSceneObject() { };
   %o.addToScene(%g);
   %g.setScenePause(getWord($Row[%i], 0));
   %o.setEnabled(!getWord($Row[%i], 2));
   %o.setSizeX(20);
   if (getWord($Row[%i], 1))
      %o.safeDelete();
   $RowGraph[%i] = %g;
   $RowObject[%i] = %o;
}
checkTrue("queued objects wait for the tick", isObject($RowObject[2]));

// Created last, so in every tick it runs after the table's graphs.
function SceneClock::onUpdateSceneTick(%this)
{
   %this.ticks++;
   if (%this.ticks != 1)
      return;
   for (%i = 0; %i < 8; %i++)
   {
      %paused = getWord($Row[%i], 0);
      %queued = getWord($Row[%i], 1);
      %disabled = getWord($Row[%i], 2);
      %g = $RowGraph[%i];
      checkEqual("row " @ %i @ ": scene time", %g.getSceneTime(), %paused ? 0 : 0.032);
      checkEqual("row " @ %i @ ": onUpdateSceneTick", %g.ticks + 0, %paused ? 0 : 1);
      checkEqual("row " @ %i @ ": queued object deleted", !isObject($RowObject[%i]), %queued);
      if (!%queued)
         checkEqual("row " @ %i @ ": width shown after the tick", getWord($RowObject[%i].getArea(), 2),
                    (%paused || %disabled) ? "5.000000" : "10.000000");
   }

   // Queued twice, deleted once; an object deleted after queueing drops out silently.
   $SafeDeleted = "";
   %graph = SceneLogGraphInstance;
   new z2dSceneObject(Twice) { };
   new z2dSceneObject(Meanwhile) { };
   Twice.addToScene(%graph);
   Meanwhile.addToScene(%graph);
   Twice.safeDelete();
   Twice.safeDelete();
   Meanwhile.safeDelete();
   Meanwhile.delete();
   schedule(64, 0, "afterQueue");
}

function afterQueue()
{
   checkEqual("onSafeDelete once, only for the object still there", $SafeDeleted, "Twice ");
   checkFalse("deleted", isObject(Twice));
   checkDone();
}

%graph.setName("SceneLogGraphInstance");
new z2dSceneGraph(SceneClockGraph) { class = "SceneClock"; };
