// The path's script methods. Methods that act on one attached object look it up by name or id and
// do nothing when it is no scene object on this path.
#include "scene/paths/path.h"
#include "scene/words.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "sim/simManager.h"

#include <cstdio>

namespace
{
   // Null covers both a name or id that finds nothing and an object of another class, since the
   // cast fails for the latter. The methods below can't tell the two apart.
   z2dSceneObject* sceneObjectArgument(const char* text)
   {
      return dynamic_cast<z2dSceneObject*>(Sim::findObject(text));
   }

   /// The record of the named object on this path, or null.
   z2dPathObject* attachedRecord(z2dPath* path, const char* text)
   {
      // A failed lookup hands null to findRecord, so findRecord has to accept null. The record
      // returned is the path's own: setters write to it in place and the next tick sees the
      // change.
      return path->findRecord(sceneObjectArgument(text));
   }
}

CONSOLE_METHOD(z2dPath, setPathType, void, 3, 3, "(type) - LINEAR, BEZIER, CATMULL or CUSTOM.")
{
   object->setPathType(z2dPath::pathTypeFromName(argv[2]));
}

CONSOLE_METHOD(z2dPath, getPathType, const char*, 2, 2, "() - The path type's name.")
{
   return z2dPath::pathTypeName(object->getPathType());
}

// Script arguments start at argv[2], so the minimum argc of 4 means object and speed. Each
// optional argument is read only when argc reaches past its index.
CONSOLE_METHOD(z2dPath, attachObject, void, 4, 10,
               "(object, speed, [direction], [startNode], [endNode], [pathMode], [loops], [sendToStart]) - Attaches an object.")
{
   z2dSceneObject* target = sceneObjectArgument(argv[2]);
   if (!target)
   {
      Con::warn("Invalid z2dSceneObject passed to Path::attachObject.");
      return;
   }
   const F32 speed = Str::toFloat(argv[3]);
   // The whole && test picks the sign: a missing direction gives 1, "5" gives 1, and "0" or "-3"
   // gives -1.
   const S32 direction = argc > 4 && Str::toInt(argv[4]) <= 0 ? -1 : 1;
   const S32 startNode = argc > 5 ? Str::toInt(argv[5]) : 0;
   // The default end is node 0, not the last node. The tick counts a loop on reaching the end
   // node, so with both defaults a loop closes back at node 0. The tick reads a stored end of -1
   // as the last node.
   const S32 endNode = argc > 6 ? Str::toInt(argv[6]) : 0;
   const S32 mode = argc > 7 ? z2dPath::followModeFromName(argv[7]) : z2dPath::WRAP;
   const S32 loops = argc > 8 ? Str::toInt(argv[8]) : 0;
   const bool sendToStart = argc > 9 && Str::toBool(argv[9]);
   object->attachObject(target, speed, direction, true, startNode, endNode, mode, loops, sendToStart);
}

CONSOLE_METHOD(z2dPath, getAttachedObjectCount, S32, 2, 2, "() - The number of attached objects.")
{
   return S32(object->getAttachedCount());
}

CONSOLE_METHOD(z2dPath, getAttachedObject, S32, 3, 3, "(index) - The id of an attached object, 0 when none.")
{
   const S32 index = Str::toInt(argv[2]);
   if (index < 0 || U32(index) >= object->getAttachedCount())
      return 0;
   // The record can outlive its object, so the reference may be null even for a valid index. The
   // script then gets 0, as it does for an index out of range.
   z2dSceneObject* attached = object->getAttached(U32(index)).object.get();
   return attached ? S32(attached->getId()) : 0;
}

CONSOLE_METHOD(z2dPath, detachObject, void, 3, 3, "(object) - Detaches the object.")
{
   z2dSceneObject* target = sceneObjectArgument(argv[2]);
   if (!target)
   {
      Con::warn("Invalid object passed to z2dPath::detachObject.");
      return;
   }
   object->detachObject(target);
}

CONSOLE_METHOD(z2dPath, addNode, S32, 3, 6, "(\"x y\", [location], [weight], [rotation]) - Adds a node; the node count.")
{
   const Point2F position = getWordElementPoint2F(argv[2], 0);
   const S32 location = argc > 3 ? Str::toInt(argv[3]) : -1;
   const F32 weight = argc > 4 ? Str::toFloat(argv[4]) : 10.0f;
   const F32 rotation = argc > 5 ? Str::toFloat(argv[5]) : 0.0f;
   // The order changes here: script gives location, weight, rotation, while addNode takes
   // rotation, weight, location. All three are numbers, so a mix-up would still compile.
   return object->addNode(position, rotation, weight, location);
}

CONSOLE_METHOD(z2dPath, removeNode, S32, 3, 3, "(index) - Removes a node; the node count.")
{
   return object->removeNode(Str::toInt(argv[2]));
}

CONSOLE_METHOD(z2dPath, clear, void, 2, 2, "() - Detaches every object and drops every node.")
{
   object->detachAll();
}

CONSOLE_METHOD(z2dPath, setStartNode, void, 4, 4, "(object, node) - Sets the object's start node.")
{
   z2dPathObject* record = attachedRecord(object, argv[2]);
   const S32 node = Str::toInt(argv[3]);
   // The node must be checked before it is stored: in RESTART mode the tick indexes the node list
   // with startNode without a check of its own.
   if (!record || !object->isValidNode(node))
      return;
   record->startNode = node;
   object->resetObject(*record);
}

CONSOLE_METHOD(z2dPath, setEndNode, void, 4, 4, "(object, node) - Sets the object's end node.")
{
   z2dPathObject* record = attachedRecord(object, argv[2]);
   const S32 node = Str::toInt(argv[3]);
   if (!record || !object->isValidNode(node))
      return;
   record->endNode = node;
   object->resetObject(*record);
}

CONSOLE_METHOD(z2dPath, setSpeed, void, 4, 4, "(object, speed) - Sets the object's speed.")
{
   if (z2dPathObject* record = attachedRecord(object, argv[2]))
   {
      // The tick compares speed * elapsed with the distance left: at speed 10 and a 0.1 s tick, a
      // node counts as reached from less than 1 unit away.
      record->speed = Str::toFloat(argv[3]);
      object->resetObject(*record);
   }
}

CONSOLE_METHOD(z2dPath, setMoveForward, void, 4, 4, "(object, forward) - Sets the object's direction.")
{
   if (z2dPathObject* record = attachedRecord(object, argv[2]))
   {
      // This writes the initial direction, not the current one. A REVERSE turn flips only the
      // current one, which getMoveForward reads.
      record->initialDirection = Str::toBool(argv[3]) ? 1 : -1;
      object->resetObject(*record);
   }
}

CONSOLE_METHOD(z2dPath, setOrient, void, 4, 4, "(object, orient) - Whether the object turns with its movement.")
{
   if (z2dPathObject* record = attachedRecord(object, argv[2]))
   {
      record->orient = Str::toBool(argv[3]);
      object->resetObject(*record);
   }
}

CONSOLE_METHOD(z2dPath, setRotationOffset, void, 4, 4, "(object, offset) - Sets the object's rotation offset.")
{
   if (z2dPathObject* record = attachedRecord(object, argv[2]))
   {
      // Degrees, subtracted from the heading and used only while orient is set. On a LINEAR path,
      // an object moving along +x has heading 90, so an offset of 30 turns it to 60.
      record->rotationOffset = Str::toFloat(argv[3]);
      object->resetObject(*record);
   }
}

CONSOLE_METHOD(z2dPath, setLoops, void, 4, 4, "(object, loops) - Sets the object's loop count (0 endless).")
{
   if (z2dPathObject* record = attachedRecord(object, argv[2]))
   {
      // The tick compares this with its count of arrivals at the end node: from a count of zero, 2
      // stops the object on the second arrival.
      record->loops = Str::toInt(argv[3]);
      object->resetObject(*record);
   }
}

CONSOLE_METHOD(z2dPath, setFollowMode, void, 4, 4, "(object, pathMode) - WRAP, REVERSE or RESTART.")
{
   if (z2dPathObject* record = attachedRecord(object, argv[2]))
   {
      // At the end node WRAP carries on to the next node, REVERSE turns back and swaps start and
      // end, and RESTART puts the object on its start node.
      record->followMode = z2dPath::followModeFromName(argv[3]);
      object->resetObject(*record);
   }
}

// The value is live: each REVERSE turn swaps the start and end nodes, so this may return what was
// set as the end.
CONSOLE_METHOD(z2dPath, getStartNode, S32, 3, 3, "(object) - The object's start node, -1 when not attached.")
{
   const z2dPathObject* record = attachedRecord(object, argv[2]);
   return record ? record->startNode : -1;
}

CONSOLE_METHOD(z2dPath, getEndNode, S32, 3, 3, "(object) - The object's end node, -1 when not attached.")
{
   const z2dPathObject* record = attachedRecord(object, argv[2]);
   // An attached object can also hold -1, the mark for the last node, so -1 alone does not prove
   // that it is detached.
   return record ? record->endNode : -1;
}

CONSOLE_METHOD(z2dPath, getSpeed, F32, 3, 3, "(object) - The object's speed.")
{
   const z2dPathObject* record = attachedRecord(object, argv[2]);
   return record ? record->speed : 0.0f;
}

CONSOLE_METHOD(z2dPath, getRotationOffset, F32, 3, 3, "(object) - The object's rotation offset.")
{
   const z2dPathObject* record = attachedRecord(object, argv[2]);
   return record ? record->rotationOffset : 0.0f;
}

CONSOLE_METHOD(z2dPath, getMoveForward, bool, 3, 3, "(object) - Whether the object now moves forward.")
{
   const z2dPathObject* record = attachedRecord(object, argv[2]);
   return record && record->direction == 1;
}

CONSOLE_METHOD(z2dPath, getOrient, bool, 3, 3, "(object) - Whether the object turns with its movement.")
{
   const z2dPathObject* record = attachedRecord(object, argv[2]);
   return record && record->orient;
}

CONSOLE_METHOD(z2dPath, getLoops, S32, 3, 3, "(object) - The object's loop count, -1 when not attached.")
{
   const z2dPathObject* record = attachedRecord(object, argv[2]);
   // This is the limit that was set, not the number of loops done, which the record counts
   // separately.
   return record ? record->loops : -1;
}

CONSOLE_METHOD(z2dPath, getFollowMode, const char*, 3, 3, "(object) - The object's follow mode.")
{
   const z2dPathObject* record = attachedRecord(object, argv[2]);
   // An object that is not attached reads as WRAP, the same as one that really follows in that
   // mode.
   return z2dPath::followModeName(record ? record->followMode : z2dPath::WRAP);
}

CONSOLE_METHOD(z2dPath, getNodeCount, S32, 2, 2, "() - The number of nodes.")
{
   return object->getNodeCount();
}

CONSOLE_METHOD(z2dPath, getNode, const char*, 3, 3, "(index) - \"x y rotation weight\"; node 0 for an index out of range.")
{
   // This must come before the fallback below, which needs a node 0 to exist.
   if (object->getNodeCount() == 0)
      return "";
   S32 index = Str::toInt(argv[2]);
   if (!object->isValidNode(index))
      index = 0;
   const z2dPathNode& node = object->getNode(index);
   char* buffer = Con::allocReturnBuffer(128);
   // Rotation comes before weight here, the reverse of addNode's arguments, so the words must be
   // reordered before a node is added from them. The size must match the buffer's; longer text is
   // cut off.
   std::snprintf(buffer, 128, "%f %f %f %f", node.position.x, node.position.y, node.rotation, node.weight);
   return buffer;
}
