// Link points and mounts in a running scene: reused centre points, refused cycles, rigid and
// force mounts over ticks, rotation tracking, flipped link points, removed points, parents
// deleted with owned and free children, the tick filter for owned children, the processing order
// of a chain mounted child first, and a level written with save, executed again and re-mounted.
exec("../lib/check.cs");

$timeAdvance = 32;
$Graph = new z2dSceneGraph(MountLevel) { };

function near(%a, %b) { return mAbs(%a - %b) < 0.0005; }
function nearPoint(%p, %x, %y) { return near(getWord(%p, 0), %x) && near(getWord(%p, 1), %y); }
function newObject(%x, %y)
{
   %o = new z2dSceneObject() { scenegraph = $Graph; };
   %o.setSize(10, 10);
   %o.setPosition(%x, %y);
   return %o;
}

// ---- link points ---------------------------------------------------------------------------------
%p = newObject(0, 0);
checkEqual("first id", %p.addLinkPoint(-1, -1), 1);
checkEqual("second id", %p.addLinkPoint("1 1"), 2);
checkEqual("third id", %p.addLinkPoint(1, -1), 3);
checkEqual("an equal offset reuses its point", %p.addLinkPoint("1.00001 1"), 2);
%p.removeLinkPoint(2);
%p.removeLinkPoint(2);
checkEqual("the smallest free id is taken again", %p.addLinkPoint(0.5, 0.5), 2);
checkEqual("with 1, 2, 3 present the next is 4", %p.addLinkPoint(0.25, 0.25), 4);
checkEqual("ids in storage order", %p.getAllLinkpointIDs(), "1 3 2 4 ");
checkEqual("the field lists offsets", %p.LinkPoints, "-1.000 -1.000 1.000 -1.000 0.500 0.500 0.250 0.250");
checkTrue("world position of a link point", nearPoint(%p.getLinkPoint(3), 5, -5));
checkEqual("an unknown id answers zeros", %p.getLinkPoint(9), "0.000000 0.000000");
%p.setLinkPoint(3, "0 1");
checkTrue("a moved point", nearPoint(%p.getLinkPoint(3), 0, 5));
%p.LinkPoints = "0 0 1 0";
checkEqual("the field replaces every point", %p.getAllLinkpointIDs(), "1 2 ");
%p.removeAllLinkPoints();
checkEqual("none left", %p.getLinkCount(), 0);
checkEqual("and no ids", %p.getAllLinkpointIDs(), "");

// ---- mount at the centre; the point outlives the mount --------------------------------------------
%c = newObject(30, 30);
%id = %c.mount(%p);
checkEqual("mount with no offset makes a centre point", %id, 1);
checkTrue("sent to the mount at once", nearPoint(%c.getPosition(), 0, 0));
checkEqual("the parent", %c.getMountedParent(), %p.getId());
checkEqual("the children", %p.getAllMountedChildren(), %c.getId() @ " ");
checkEqual("the children of that point", %p.getChildrenOfLinkpoint(1), %c.getId() @ " ");
checkTrue("dismount", %c.dismount());
checkFalse("dismount twice", %c.dismount());
checkEqual("the point stays on the parent", %p.getLinkCount(), 1);
checkEqual("mounting again reuses it", %c.mount(%p, "0 0"), 1);
checkEqual("still one point", %p.getLinkCount(), 1);
checkEqual("the getters while mounted", %c.getMountOwned() SPC %c.getMountTrackRotation() SPC %c.getMountForce(), "1 1 0");
%c.dismount();
checkEqual("the getters when not mounted", %c.getMountOwned() SPC %c.getMountTrackRotation(), "0 0");

// ---- cycles and self --------------------------------------------------------------------------------
%a = newObject(100, 0);
%b = newObject(120, 0);
checkTrue("A on B", %a.mount(%b) > 0);
checkEqual("B on A is refused", %b.mount(%a), -1);
checkEqual("A on itself is refused", %a.mount(%a), -1);
checkEqual("A stays on B", %a.getMountedParent(), %b.getId());
checkEqual("B stays free", %b.getIsMounted(), 0);
checkEqual("an unknown link point", %a.mountToLinkpoint(%b, 7), -1);
checkEqual("A still on B", %a.getMountedParent(), %b.getId());
checkEqual("not an object", %a.mount("noSuchObject"), -1);
checkEqual("a one-word offset alone is refused", %a.mount(%b, 3), -1);
checkEqual("A still on B after bad forms", %a.getMountedParent(), %b.getId());

// Moving to another point of the same parent, when leaving the old point removes it: the point
// removed is replaced by the last one in storage, and the new mount still reads its own.
%base = newObject(0, 150);
%base.addLinkPoint(0, 0);
%base.addLinkPoint(1, 0);
%rider = newObject(0, 150);
%rider.mountToLinkpoint(%base, 1);
%base.removeLinkPoint(1);
checkEqual("to the second point", %rider.mountToLinkpoint(%base, 2), 2);
checkEqual("the first point went with the old mount", %base.getAllLinkpointIDs(), "2 ");
checkEqual("the mount's offset is the second point's", %rider.MountOffset, "1.000 0.000");
checkTrue("and the rider sits there", nearPoint(%rider.getPosition(), 5, 150));

// ---- rigid, force, tracking, flips -----------------------------------------------------------------------
$Rigid = newObject(0, 200);
$RigidParent = newObject(0, 200);
$Rigid.mount($RigidParent, 1, 0);
$RigidParent.setPosition(50, 200);
checkTrue("a rigid child is on its link point at once", nearPoint($Rigid.getPosition(), 55, 200));

$Pulled = newObject(0, 300);
$Puller = newObject(0, 300);
$Puller.addLinkPoint(0, 0);
$Pulled.mountToLinkpoint($Puller, 1, 0.5, false, false);
$Puller.setPosition(10, 300);

$Tracker = newObject(0, 400);
$Tracker.setRotation(10);
$Turner = newObject(0, 400);
$Turner.setRotation(30);
$Turner.setMountRotation(5);
$Tracker.mount($Turner, "0 0", 0, true);

%flipped = newObject(0, 500);
%flipped.addLinkPoint(1, 0);
%flipped.setFlipX(true);
%flipped.setPosition(0, 500);
checkTrue("a flipped link point lies on the left edge", nearPoint(%flipped.getLinkPoint(1), -5, 500));

// ---- a removed point used by a mount; all points removed ---------------------------------------------------
$Holder = newObject(0, 600);
$Hung = newObject(0, 600);
%hungId = $Hung.mount($Holder, "1 0");
$Holder.removeLinkPoint(%hungId);
checkEqual("the mount's reference keeps the point", $Holder.getLinkCount(), 1);
$Holder.setPosition(10, 600);
checkTrue("and the mount keeps working", nearPoint($Hung.getPosition(), 15, 600));
$Stripped = newObject(0, 700);
$Orphan = newObject(0, 700);
$Orphan.mount($Stripped, "1 0");
$Stripped.removeAllLinkPoints();

// ---- parents deleted ------------------------------------------------------------------------------------------
$Doomed = newObject(0, 800);
$Owned = newObject(0, 800);
$Owned.mount($Doomed, "0 0", 0, true, true, true);
$OwnedId = $Owned.getId();
$Free = newObject(0, 800);
$Free.mount($Doomed, "1 0", 0, true, true, false);

// ---- the tick filter: a disabled owned child of an enabled parent ticks ---------------------------------------
function Counter::onUpdate(%this) { %this.updates++; }
$FilterParent = newObject(0, 900);
$OwnedChild = new z2dSceneObject() { scenegraph = $Graph; class = Counter; };
$OwnedChild.mount($FilterParent, "0 0", 0, true, true, true, false);
$OwnedChild.enableUpdateCallback();
$OwnedChild.setEnabled(false);
$FreeChild = new z2dSceneObject() { scenegraph = $Graph; class = Counter; };
$FreeChild.mount($FilterParent, "0 0", 0, true, true, false, false);
$FreeChild.enableUpdateCallback();
$FreeChild.setEnabled(false);

// ---- a chain mounted child first: C on P, then P on Q -------------------------------------------------------
function Order::onUpdate(%this) { $TickOrder = $TickOrder @ %this.tag; }
$C = new z2dSceneObject() { scenegraph = $Graph; class = Order; tag = "C"; };
$P = new z2dSceneObject() { scenegraph = $Graph; class = Order; tag = "P"; };
$Q = new z2dSceneObject() { scenegraph = $Graph; class = Order; tag = "Q"; };
$C.setPosition(1000, 0);
$P.setPosition(1000, 0);
$Q.setPosition(1000, 0);
$C.mount($P, "1 0");
$P.mount($Q, "0 1");
$C.enableUpdateCallback();
$P.enableUpdateCallback();
$Q.enableUpdateCallback();

function Clock::onUpdateSceneTick(%this)
{
   %this.ticks++;
   if (%this.ticks == 1)
   {
      checkEqual("parents tick before their children", $TickOrder, "QPC");
      checkTrue("the force mount moved 0.16", nearPoint($Pulled.getPosition(), 0.16, 300));
      checkTrue("tracking: parent 30 + mount rotation 5 + own 10", near($Tracker.getRotation(), 45));
      checkFalse("a child whose point was removed dismounts", $Orphan.getIsMounted());
      checkTrue("the owned disabled child ticks", $OwnedChild.updates >= 1);
      checkEqual("the free disabled child does not", $FreeChild.updates + 0, 0);
      $Doomed.delete();
      checkFalse("the free child is dismounted", $Free.getIsMounted());
      checkTrue("in place", nearPoint($Free.getPosition(), 5, 800));
      checkTrue("the owned child waits for a tick", isObject($OwnedId));
   }
   else if (%this.ticks == 2)
   {
      checkTrue("then the remaining gap x 0.5 x 0.032", nearPoint($Pulled.getPosition(), 0.16 + 9.84 * 0.016, 300));
      checkFalse("the owned child went with its parent", isObject($OwnedId));
      checkTrue("the free child lives", isObject($Free));
      saveAndReload();
   }
}

function saveAndReload()
{
   $Graph.setScenePause(true);
   %file = "saved/mountedLevel.cs";
   checkTrue("the scene saves", $Graph.save(%file));
   %offsetBefore = $C.MountOffset;
   checkEqual("the numbers are cleared after writing", $C.mountToID @ $P.mountID, "");
   %reader = new FileObject();
   %reader.openForRead(%file);
   %tags = "";
   while (!%reader.isEOF())
   {
      %line = trim(%reader.readLine());
      if (strstr(%line, "tag = ") == 0)
         %tags = %tags @ getSubStr(%line, 7, 1);
   }
   %reader.close();
   %reader.delete();
   checkEqual("the file lists parents first", %tags, "QPC");
   $Graph.delete();
   exec(%file);
   %graph = MountLevel;
   checkTrue("the level made a graph", isObject(%graph));
   %graph.performPostInit();
   %c = 0; %p = 0; %q = 0;
   for (%i = 0; %i < %graph.getSceneObjectCount(); %i++)
   {
      %o = %graph.getSceneObject(%i);
      if (%o.tag $= "C") %c = %o;
      if (%o.tag $= "P") %p = %o;
      if (%o.tag $= "Q") %q = %o;
      %order = %order @ %o.tag;
   }
   checkEqual("the written ring lists parents first", strstr(%order, "QPC") >= 0, 1);
   checkEqual("C is on P again", %c.getMountedParent(), %p.getId());
   checkEqual("P is on Q again", %p.getMountedParent(), %q.getId());
   checkEqual("at the same offset", %c.MountOffset, %offsetBefore);
   checkEqual("the numbers are cleared after re-mounting", %c.mountToID @ %p.mountID, "");
   checkDone();
}
new z2dSceneGraph() { class = "Clock"; };
