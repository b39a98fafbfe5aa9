// Graphs and objects left for the shutdown, interleaved in id order: the root group deletes them
// one by one whatever still uses them (a graph before its objects, objects before their graph, the
// default graph while it is still set). The test passes when the engine exits cleanly.
exec("../lib/check.cs");

function ShutdownObject::onRemoveFromScene(%this, %graph) { $Left++; }

%first = new z2dSceneGraph();
%a = new z2dSceneObject() { class = "ShutdownObject"; };
%a.addToScene(%first);
%second = new z2dSceneGraph();
%b = new z2dSceneObject() { class = "ShutdownObject"; };
%b.addToScene(%second);
%c = new z2dSceneObject() { class = "ShutdownObject"; };
%c.addToScene(%first);
z2dBeginScene(%second);
%d = new z2dSceneObject() { class = "ShutdownObject"; };
%d.safeDelete();
checkEqual("the default graph took the last object", %d.getSceneGraph(), %second.getId());
// Each graph holds its global tile map besides the objects.
checkEqual("first graph", %first.getSceneObjectCount(), 3);
checkEqual("second graph", %second.getSceneObjectCount(), 3);
checkDone();
