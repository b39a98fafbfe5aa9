// The script methods of link points and mounting, with their argument forms.
#include "scene/object/sceneObject.h"
#include "scene/object/sceneObjectScriptArguments.h"
#include "scene/words.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "sim/simManager.h"

#include <cstdio>
#include <cstring>

namespace
{
   /// "%d " per id while the text stays below limit characters; false when some did not fit.
   template <class Ids>
   const char* idListText(const Ids& ids, U32 limit, bool& complete)
   {
      complete = true;
      char* buffer = Con::allocReturnBuffer(limit + 16);
      U32 used = 0;
      buffer[0] = '\0';
      for (S32 id : ids)
      {
         char item[16];
         const U32 length = U32(std::snprintf(item, sizeof(item), "%d ", id));
         // A text of exactly limit characters still passes; the terminator copied with each item
         // then lands in the 16 spare bytes of the buffer. An id that does not fit is left out
         // whole, so the list never ends in a cut number.
         if (used + length > limit)
         {
            complete = false;
            break;
         }
         std::memcpy(buffer + used, item, length + 1);
         used += length;
      }
      return buffer;
   }

   /// The optional mount values starting at argv[first].
   struct MountOptions
   {
      F32 force;
      bool trackRotation, sendToMount, owned, inheritAttributes;
      MountOptions(S32 argc, const char** argv, S32 first)
      {
         using namespace z2dScriptArguments;
         // The five options take consecutive slots: with first at 4, force comes from argv[4] and
         // inheritAttributes from argv[8]. The slots may lie beyond argc, so each reader gets argc
         // and a default.
         force = floatAt(argc, argv, first, 0.0f);
         trackRotation = boolAt(argc, argv, first + 1, true);
         sendToMount = boolAt(argc, argv, first + 2, true);
         owned = boolAt(argc, argv, first + 3, true);
         inheritAttributes = boolAt(argc, argv, first + 4, true);
      }
   };
}

CONSOLE_METHOD(z2dSceneObject, mount, S32, 3, 10,
               "(object, [offset], [force], [trackRotation], [sendToMount], [owned], [inheritAttributes]) - "
               "Mounts to a link point at that offset on the object; the link point's id or -1.")
{
   z2dSceneObject* parent = dynamic_cast<z2dSceneObject*>(Sim::findObject(argv[2]));
   if (!parent)
   {
      Con::warn("z2dSceneObject::mount() - Couldn't find/Invalid object '%s'.", argv[2]);
      return -1;
   }
   Point2F offset(0.0f, 0.0f);
   S32 first = 3;
   if (argc > 3)
   {
      // The offset is either one "x y" argument or two separate numbers, and the word count of
      // argv[3] tells which. In the first form the options end at argv[8], so a tenth argument is
      // refused; in the second they end at argv[9]. A lone number without its partner is refused
      // too.
      const U32 words = getWordElementCount(argv[3]);
      if (words == 2 && argc < 10)
      {
         offset = getWordElementPoint2F(argv[3], 0);
         first = 4;
      }
      else if (words == 1 && argc >= 5)
      {
         offset.set(Str::toFloat(argv[3]), Str::toFloat(argv[4]));
         first = 5;
      }
      else
      {
         Con::warn("z2dSceneObject::mount() - Invalid number of parameters!");
         return -1;
      }
   }
   const MountOptions options(argc, argv, first);
   // This overload finds or makes the link point at the offset. A point it makes keeps one
   // reference beyond the mount's own, so it outlives a later dismount.
   const S32 id = object->mount(parent, offset, options.force, options.trackRotation, options.sendToMount,
                                options.owned, options.inheritAttributes);
   if (id >= 0)
   {
      parent->updateSpatialConfig(true);
      object->updateSpatialConfig(true);
   }
   return id;
}

CONSOLE_METHOD(z2dSceneObject, mountToLinkpoint, S32, 3, 10,
               "(object, [linkpointID], [force], [trackRotation], [sendToMount], [owned], [inheritAttributes]) - "
               "Mounts to an existing link point of the object; its id or -1.")
{
   z2dSceneObject* parent = dynamic_cast<z2dSceneObject*>(Sim::findObject(argv[2]));
   if (!parent)
   {
      Con::warn("z2dSceneObject::mountToLinkpoint() - Couldn't find/Invalid object '%s'.", argv[2]);
      return -1;
   }
   // The options start at argv[4], so a script must give the id before it can give a force. A
   // missing id becomes 0, while addLinkPoint hands out ids from 1.
   const S32 id = argc > 3 ? Str::toInt(argv[3]) : 0;
   // Returning here keeps the present mount, and options passed with the repeated call are not
   // applied. Going on would dismount first, which deletes the point if this mount holds its last
   // reference, and the new mount would then fail with -1.
   if (object->getMountParent() == parent && object->getMountNodeId() == id)
   {
      Con::warn("z2dSceneObject::mountToLinkpoint() - Already mounted to %s at linkpoint %d", argv[2], id);
      return id;
   }
   if (!parent->findLinkPoint(id))
   {
      Con::warn("z2dSceneObject::mountToLinkpoint() - Couldn't find linkpointID %d on object %s", id, argv[2]);
      return -1;
   }
   const MountOptions options(argc, argv, 4);
   const S32 result = object->mount(parent, id, options.force, options.trackRotation, options.sendToMount,
                                    options.owned, options.inheritAttributes);
   if (result >= 0)
   {
      parent->updateSpatialConfig(true);
      object->updateSpatialConfig(true);
   }
   return result;
}

CONSOLE_METHOD(z2dSceneObject, dismount, bool, 2, 2, "() - Leaves the mount parent.")
{
   // False means either that the object is in no scene, which also warns, or that it had no
   // parent. Success gives back the mount's reference to the link point.
   return object->dismount();
}

CONSOLE_METHOD(z2dSceneObject, getIsMounted, bool, 2, 2, "() - Whether the object is mounted.")
{
   return object->getIsMounted();
}

CONSOLE_METHOD(z2dSceneObject, getMountedParent, S32, 2, 2, "() - The mount parent's id, 0 when not mounted.")
{
   return object->getMountParent() ? S32(object->getMountParent()->getId()) : 0;
}

// The mount's settings change only while mounted: a new mount sets them all anyway.
CONSOLE_METHOD(z2dSceneObject, setMountForce, void, 3, 3, "(force) - The pull towards the link point; 0 is rigid.")
{
   // The force scales how much of the gap one update closes: at distance 10, force 5 and elapsed
   // 0.1 the step is 10 * 5 * 0.1 = 5, half the way. A step that reaches the distance lands on the
   // point instead of passing it.
   if (object->getIsMounted())
      object->setMountForce(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getMountForce, F32, 2, 2, "() - The mount force, 0 when not mounted.")
{
   // A rigid mount also reports 0, so only getIsMounted tells the two cases apart.
   return object->getIsMounted() ? object->getMountForce() : 0.0f;
}

CONSOLE_METHOD(z2dSceneObject, setMountTrackRotation, void, 3, 3, "(track) - Whether the rotation follows the parent.")
{
   // While tracking, updateMount adds the rotation offset recorded at mounting to the parent's
   // rotation and mount rotation: an object mounted at 30 degrees turns to 120 under a parent at
   // 90 with no mount rotation.
   if (object->getIsMounted())
      object->setMountTrackRotation(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getMountTrackRotation, bool, 2, 2, "() - Rotation tracking; false when not mounted.")
{
   return object->getIsMounted() && object->getMountTrackRotation();
}

CONSOLE_METHOD(z2dSceneObject, setMountOwned, void, 3, 3, "(owned) - Whether the object goes with its parent.")
{
   // The flag is read when the parent releases its children: an owned child is deleted with
   // safeDelete, any other is only detached and stays.
   if (object->getIsMounted())
      object->setMountOwned(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getMountOwned, bool, 2, 2, "() - Ownership by the mount; false when not mounted.")
{
   return object->getIsMounted() && object->getMountOwned();
}

CONSOLE_METHOD(z2dSceneObject, setMountInheritAttributes, void, 3, 3,
               "(inherit) - Whether enabled, visible, paused and flips follow the parent.")
{
   // While this is on, updateMount copies the parent's values over the child's, so values a script
   // sets on the child itself do not last.
   if (object->getIsMounted())
      object->setMountInheritAttributes(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getMountInheritAttributes, bool, 2, 2,
               "() - Attribute inheritance; false when not mounted.")
{
   return object->getIsMounted() && object->getMountInheritAttributes();
}

CONSOLE_METHOD(z2dSceneObject, addLinkPoint, S32, 2, 4, "([offset]) - Adds a link point; its id or -1.")
{
   Point2F offset(0.0f, 0.0f);
   S32 next = 2;
   if (argc > 2 && !z2dScriptArguments::readVector(argc, argv, 2, 3, offset, next))
   {
      Con::warn("z2dSceneObject::addLinkPoint() - Invalid number of parameters!");
      return -1;
   }
   // Offsets are in half sizes: (1, 0) on an unrotated object 10 wide lies 5 to the right of its
   // position. An offset within 0.0001 of an existing point on both axes returns that point's id
   // and adds a reference, so each add needs its own remove.
   return object->addLinkPoint(offset);
}

CONSOLE_METHOD(z2dSceneObject, setLinkPoint, void, 4, 5, "(id, offset) - Moves an existing link point.")
{
   Point2F offset;
   S32 next = 3;
   if (!z2dScriptArguments::readVector(argc, argv, 3, 4, offset, next))
   {
      Con::warn("z2dSceneObject::setLinkPoint() - Invalid number of parameters!");
      return;
   }
   // An unknown id changes nothing and gives no warning, as the result is dropped. Mounted
   // children take up the new place when they next follow.
   object->setLinkPoint(Str::toInt(argv[2]), offset);
}

CONSOLE_METHOD(z2dSceneObject, removeLinkPoint, void, 3, 3, "(id) - Drops one reference to a link point.")
{
   // The point disappears only when its count reaches zero, and the last stored point then moves
   // into its slot.
   object->removeMountNode(Str::toInt(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, removeAllLinkPoints, void, 2, 2, "() - Removes every link point.")
{
   // Reference counts are ignored here. A child still mounted finds its point gone at its next
   // updateMount and detaches itself.
   object->removeAllLinkPoints();
}

CONSOLE_METHOD(z2dSceneObject, getLinkPoint, const char*, 3, 3, "(id) - A link point's world position.")
{
   // An unknown id yields the zero vector, which a script cannot tell from a point at the world
   // origin.
   const z2dLinkPoint* point = object->findLinkPoint(Str::toInt(argv[2]));
   return vectorReturnText(point ? point->worldPosition : Point2F(0.0f, 0.0f));
}

CONSOLE_METHOD(z2dSceneObject, getLinkCount, S32, 2, 2, "() - The number of link points.")
{
   return S32(object->getLinkPoints().size());
}

CONSOLE_METHOD(z2dSceneObject, getAllLinkpointIDs, const char*, 2, 2, "() - The link point ids, in storage order.")
{
   Vector<S32> ids;
   // Storage order is not id order: after ids 1, 2, 3 lose 1, the list reads 3, 2.
   for (const z2dLinkPoint& point : object->getLinkPoints())
      ids.push_back(point.id);
   bool complete = true;
   const char* text = idListText(ids, 4095, complete);
   if (!complete)
      Con::warn("z2dSceneObject::getAllLinkpointIDs() - Too many linkpoint IDs to return to scripts!");
   return text;
}

namespace
{
   const char* childrenText(const z2dSceneObject& parent, S32 linkPointId)
   {
      Vector<z2dSceneObject*> children;
      // Entries of former children can remain in the parent's list with a count of zero;
      // getMountedChildren skips them, so only current mounts are listed.
      parent.getMountedChildren(children, linkPointId);
      Vector<S32> ids;
      for (z2dSceneObject* child : children)
         ids.push_back(S32(child->getId()));
      bool complete = true;
      const char* text = idListText(ids, 4095, complete);
      if (!complete)
         Con::warn("z2dSceneObject::getAllMountedChildren() - Too many children to return to scripts!");
      return text;
   }
}

CONSOLE_METHOD(z2dSceneObject, getAllMountedChildren, const char*, 2, 2, "() - The objects mounted to this one.")
{
   return childrenText(*object, 0);
}

CONSOLE_METHOD(z2dSceneObject, getChildrenOfLinkpoint, const char*, 3, 3,
               "(id) - The objects mounted to this one at that link point.")
{
   const S32 id = Str::toInt(argv[2]);
   // Id 0 names no link point: it would otherwise read as "every child".
   if (id == 0)
      return "";
   return childrenText(*object, id);
}
