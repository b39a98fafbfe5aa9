// Scene files and object copies from script: a scene saved, loaded into another graph and
// re-mounted, objects cloned and copied, copies through files, and the refusals with their
// messages.
exec("../lib/check.cs");

$Graph = new z2dSceneGraph(SceneFilesLevel) { };

function newObject(%x, %y)
{
   %o = new z2dSceneObject() { scenegraph = $Graph; };
   %o.setSize(4, 4);
   %o.setPosition(%x, %y);
   return %o;
}

// ---- a scene saved and loaded ---------------------------------------------------------------------
%parent = newObject(10, 20);
%child = newObject(12, 20);
%child.mount(%parent, 0.5, 0, 0, true, false, false, true);
%parent.setLayer(6);
checkTrue("the scene saves", $Graph.saveScene("saved/level.2dsg"));

%other = new z2dSceneGraph() { };
checkTrue("and loads into another graph", %other.loadScene("saved/level.2dsg"));
// The graph's own tile map is a scene object too, saved first.
checkEqual("with both objects and the tile map", %other.getSceneObjectCount(), 3);
%loadedParent = %other.getSceneObject(1);
%loadedChild = %other.getSceneObject(2);
checkEqual("the loaded tile map is the graph's global map", %other.getGlobalTileMap(), %other.getSceneObject(0).getId());
checkEqual("the parent's layer", %loadedParent.getLayer(), 6);
checkEqual("the child mounted again", %loadedChild.getMountedParent(), %loadedParent.getId());
%other.performPostInit();
checkEqual("post-init keeps the mount", %loadedChild.getMountedParent(), %loadedParent.getId());
checkFalse("a missing file", %other.loadScene("saved/noSuchLevel.2dsg"));
checkEqual("leaves the graph as it was", %other.getSceneObjectCount(), 3);
%other.delete();

// ---- clones and copies -----------------------------------------------------------------------------
%source = newObject(5, 5);
%source.setRotation(30);
%clone = %source.clone();
checkTrue("a clone", isObject(%clone));
checkEqual("of the same class", %clone.getClassName(), "z2dSceneObject");
checkEqual("in the same scene", %clone.getSceneGraph(), $Graph.getId());
checkEqual("at the same place", %clone.getPosition(), %source.getPosition());
checkEqual("turned the same way", %clone.getRotation(), %source.getRotation());
checkTrue("with a draw order of its own", %clone.getId() != %source.getId());

%source.setEnabled(false);
checkEqual("cloneWithBehaviors answers an enabled clone", %source.cloneWithBehaviors().isEnabled(), 1);
checkEqual("or keeps the copied state when asked", %source.cloneWithBehaviors(true).isEnabled(), 0);

%trigger = new z2dTrigger() { scenegraph = $Graph; };
checkFalse("copy between kinds fails", %trigger.copy(%source));
checkFalse("copy from nothing fails", %trigger.copy("NoSuchObject"));

%target = newObject(0, 0);
checkTrue("copy of the same kind", %target.copy(%source));
checkEqual("takes the rotation", %target.getRotation(), %source.getRotation());

checkTrue("saveCopy", %source.saveCopy("saved/copy.2dso"));
%fromFile = newObject(-5, -5);
checkTrue("loadCopy", %fromFile.loadCopy("saved/copy.2dso"));
checkEqual("takes the position", %fromFile.getPosition(), %source.getPosition());
checkFalse("loadCopy of a missing file", %fromFile.loadCopy("saved/none.2dso"));

$Graph.delete();
checkDone();
