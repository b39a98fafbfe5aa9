// Sets move, size, rotate, flip and re-layer their objects as one; groups refuse cycles, move
// members between groups and scenes, and leave no member pointing at a deleted group.
exec("../lib/check.cs");

$Graph = new z2dSceneGraph() { };
function near(%a, %b) { return mAbs(%a - %b) < 0.001; }
function nearPoint(%p, %x, %y) { return near(getWord(%p, 0), %x) && near(getWord(%p, 1), %y); }
function box(%x, %y, %graph)
{
   %o = new z2dSceneObject() { scenegraph = %graph $= "" ? $Graph : %graph; };
   %o.setSize(10, 10);
   %o.setPosition(%x, %y);
   return %o;
}

// ---- geometry ------------------------------------------------------------------------------------------
%a = box(0, 0);
%b = box(20, 0);
%set = new z2dSceneObjectSet();
%set.add(%a, %b);
checkTrue("the centre", nearPoint(%set.getPosition(), 10, 0));
checkTrue("the size", nearPoint(%set.getSize(), 30, 10));
%set.setPositionX(0);
checkTrue("moved: first", nearPoint(%a.getPosition(), -10, 0));
checkTrue("moved: second", nearPoint(%b.getPosition(), 10, 0));
%set.setPositionX(10);
%set.setWidth(60);
checkTrue("wider: first size", nearPoint(%a.getSize(), 20, 10));
checkTrue("wider: second size", nearPoint(%b.getSize(), 20, 10));
checkTrue("wider: first place", nearPoint(%a.getPosition(), -10, 0));
checkTrue("wider: second place", nearPoint(%b.getPosition(), 30, 0));
checkTrue("the centre is kept", nearPoint(%set.getPosition(), 10, 0));
checkFalse("not flipped yet", %set.getFlipX());
%set.setFlipX(0);
checkTrue("the argument is ignored: flipped", %set.getFlipX());
checkTrue("each object flipped", %a.getFlipX() && %b.getFlipX());
checkTrue("mirrored about the centre", nearPoint(%a.getPosition(), 30, 0));
%set.setRotation(90);
checkTrue("the set's rotation", near(%set.getRotation(), 90));
%c = box(100, 100);
%set.add(%c);
checkEqual("adding resets the rotation", %set.getRotation(), 0);
%single = new z2dSceneObjectSet();
%single.add(%c);
%c.setRotation(33);
checkTrue("one scene object answers its own rotation", near(%single.getRotation(), 33));
%set.setLayer(4);
checkEqual("a common layer", %set.getLayer(), 4);
%c.setLayer(7);
checkEqual("differing layers answer 0", %set.getLayer(), 0);
%set.setGraphGroup(3);
checkEqual("a common graph group", %set.getGraphGroup(), 3);
// An object in no scene has no clip, so the set's area has no width: resizing leaves it alone.
%flat = new z2dSceneObjectSet();
%loose = new z2dSceneObject();
%loose.removeFromScene();
%loose.setSize(10, 10);
%flat.add(%loose);
checkEqual("an area without width", %flat.getWidth(), 0);
%flat.setWidth(40);
checkEqual("a set of zero width does not resize", %loose.getSize(), "10.000000 10.000000");

// ---- groups -----------------------------------------------------------------------------------------------
%g1 = new z2dSceneObjectGroup();
%g2 = new z2dSceneObjectGroup();
%g1.add(%g2);
%g1.add(%g1);
%g2.add(%g1);
checkFalse("a group never holds itself", %g1.isMember(%g1));
checkFalse("nor its parent", %g2.isMember(%g1));
%m = box(0, 900);
%g1.add(%m);
%g2.add(%m);
checkFalse("moved from group A", %g1.isMember(%m));
checkTrue("to group B", %g2.isMember(%m));
$Other = new z2dSceneGraph() { };
%gs = new z2dSceneObjectGroup();
$Other.addToScene(%gs);
%n = box(0, 950);
%gs.add(%n);
checkEqual("joined the group's scene", %n.getSceneGraph(), $Other.getId());
checkFalse("left its old scene's set", $Graph.isMember(%n));

// A group's class and superclass name script namespaces, as a script object's do.
function Squad::onAdd(%this) { %this.added = true; }
function Squad::strength(%this) { return "squad " @ %this.getCount(); }
function Unit::strength(%this) { return "unit"; }
function Unit::kind(%this) { return "unit kind"; }
%squad = new z2dSceneObjectGroup() { class = "Squad"; superclass = "Unit"; };
checkTrue("the class's onAdd ran", %squad.added);
%squad.add(box(0, 970));
checkEqual("the class's method", %squad.strength(), "squad 1");
checkEqual("the superclass's method", %squad.kind(), "unit kind");
%plainSet = new z2dSceneObjectSet() { class = "Squad"; };
checkFalse("a plain set links no class", %plainSet.added);

// Deleting a group with members, then moving a former member and saving it.
%doomed = new z2dSceneObjectGroup();
$Graph.addToScene(%doomed);
%kept = box(0, 990);
%doomed.add(%kept);
%doomed.delete();
$Other.addToScene(%kept);
checkEqual("the former member moved", %kept.getSceneGraph(), $Other.getId());
checkTrue("and saves", $Other.save("saved/afterGroupDeleted.cs"));
checkDone();
