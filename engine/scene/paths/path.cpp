// The path's nodes and attachments: adding and removing nodes keeps the segment lengths and the
// bounds current, attaching and detaching keeps the objects' attachedPath and the deletion
// watches in step with the records.
#include "scene/paths/path.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CONOBJECT(z2dPath);

namespace
{
   // The first entry doubles as the fallback of valueFromName, so reordering this table changes
   // what an unknown path type name means. The count in the table below must match the number of
   // entries.
   const FieldEnumTable::Entry kPathTypeEntries[] = {
      {z2dPath::LINEAR, "LINEAR"},
      {z2dPath::BEZIER, "BEZIER"},
      {z2dPath::CATMULL, "CATMULL"},
      {z2dPath::CUSTOM, "CUSTOM"},
   };
   const FieldEnumTable kPathTypeTable = {4, kPathTypeEntries};

   // WRAP comes first and is therefore the result for an unknown follow mode name.
   const FieldEnumTable::Entry kFollowModeEntries[] = {
      {z2dPath::WRAP, "WRAP"},
      {z2dPath::REVERSE, "REVERSE"},
      {z2dPath::RESTART, "RESTART"},
   };
   const FieldEnumTable kFollowModeTable = {3, kFollowModeEntries};

   // Matches without regard to case. A null or unknown name gives the first entry's value and no
   // error.
   S32 valueFromName(const FieldEnumTable& table, const char* name)
   {
      for (S32 i = 0; i < table.count; ++i)
         if (name && Str::equalNoCase(name, table.entries[i].label))
            return table.entries[i].value;
      return table.entries[0].value;
   }

   // An unknown value gives an empty string, unlike the name lookup, which falls back to the first
   // entry.
   const char* nameFromValue(const FieldEnumTable& table, S32 value)
   {
      for (S32 i = 0; i < table.count; ++i)
         if (table.entries[i].value == value)
            return table.entries[i].label;
      return "";
   }

   // A Bezier control point at distance weight from the node, a quarter turn to one side of its
   // rotation. For a node at (10, 0) with rotation 0 and weight 5, side 1 gives (10, 5) and side
   // -1 gives (10, -5).
   Point2F handle(const z2dPathNode& node, S32 side)
   {
      const F32 angle = (F32(side) * 90.0f + node.rotation) * F32(M_PI / 180.0);
      return Point2F(node.position.x + node.weight * std::cos(angle), node.position.y + node.weight * std::sin(angle));
   }
}

// Frees whatever records remain. It does not touch the objects; releasing them is the work of
// onRemove, which runs detachAll.
z2dPath::~z2dPath()
{
   for (z2dPathObject* record : mObjects)
      delete record;
}

void z2dPath::registerPersistentFields()
{
   // Goes through a setter so that a written path type takes the same route as a setPathType call,
   // while the follow mode below is stored directly.
   addProtectedField("pathType", TypeEnum, Offset(mPathType, z2dPath), &setPathTypeField, &defaultProtectedGetFunction, 1,
                     &kPathTypeTable);
   addField("pathModeEnum", TypeEnum, Offset(mPathModeEnum, z2dPath), 1, &kFollowModeTable);
   Parent::registerPersistentFields();
}

bool z2dPath::setPathTypeField(void* object, const char* data)
{
   static_cast<z2dPath*>(object)->setPathType(pathTypeFromName(data));
   // False tells the console that the value has been dealt with, so it does not also write the
   // text into the field.
   return false;
}

S32 z2dPath::pathTypeFromName(const char* name)
{
   return valueFromName(kPathTypeTable, name);
}

const char* z2dPath::pathTypeName(S32 type)
{
   return nameFromValue(kPathTypeTable, type);
}

S32 z2dPath::followModeFromName(const char* name)
{
   return valueFromName(kFollowModeTable, name);
}

const char* z2dPath::followModeName(S32 mode)
{
   return nameFromValue(kFollowModeTable, mode);
}

void z2dPath::onRemove()
{
   // The objects are released before the parent's removal, or they would keep an attachedPath to a
   // path that is going away.
   detachAll();
   Parent::onRemove();
}

// Finds the record by the id saved at attachment, so the search does not depend on the record's
// object reference still resolving. The object is going away, so its velocity and attachedPath are
// not touched. A deletion that matches no record is passed to the parent.
void z2dPath::onWatchedObjectDeleted(SimObject* object)
{
   for (U32 i = 0; i < mObjects.size(); ++i)
      if (mObjects[i]->objectId == object->getId())
      {
         dropRecord(i);
         return;
      }
   Parent::onWatchedObjectDeleted(object);
}

// ---- attachments -----------------------------------------------------------------------------------

z2dPathObject* z2dPath::findRecord(const z2dSceneObject* object)
{
   // Without this test a null argument would match a record whose object reference has become
   // empty.
   if (!object)
      return nullptr;
   for (z2dPathObject* record : mObjects)
      if (record->object.get() == object)
         return record;
   return nullptr;
}

// The object must not be null. True means the object is on a path, which includes one that was
// already attached; in that case none of the arguments take effect.
bool z2dPath::attachObject(z2dSceneObject* object, F32 speed, S32 direction, bool orient, S32 startNode, S32 endNode,
                           S32 followMode, S32 loops, bool sendToStart)
{
   if (object == this)
   {
      Con::warn("z2dPath::attachObject - Can't attach to self!");
      return false;
   }
   // Already on a path (this one or another): left as it is, its run undisturbed.
   if (object->getAttachedToPath())
      return true;
   if (mNodes.empty())
   {
      Con::warn("z2dPath::attachObject - The path has no nodes to attach to!");
      return false;
   }
   // Node numbers out of range would index past the nodes in the first tick: they are brought
   // into range as they are after a node is removed.
   if (!isValidNode(startNode))
      startNode = 0;
   // An endNode of -1 is let through unchanged. With four nodes, 9 becomes 3 and -1 stays -1.
   if (endNode != -1 && !isValidNode(endNode))
      endNode = getNodeCount() - 1;

   if (sendToStart)
      object->setPosition(mNodes[startNode].position);
   // Done before the record is filled, so the turned direction is also the initial one and
   // resetObject brings it back.
   if (startNode == endNode && followMode == REVERSE)
      direction = -direction;

   object->setAttachedToPath(this);
   // Motion from before the attachment is stopped so that it does not add to the path's. The
   // gravitic flag is passed back in, so only the force itself changes.
   object->getPhysics().setConstantForce(Point2F(0.0f, 0.0f), object->getPhysics().isConstantForceGravitic());
   object->getPhysics().setGrossLinearVelocity(Point2F(0.0f, 0.0f));
   // Leads to onWatchedObjectDeleted, which drops the record. Both detach routines end the watch
   // again.
   watchForDeletion(object);

   z2dPathObject* record = new z2dPathObject;
   record->path = this;
   record->object = object;
   // Equal from and to nodes mean that no segment has been started yet, the same state resetObject
   // restores.
   record->fromNode = record->toNode = record->startNode = startNode;
   record->endNode = endNode;
   record->speed = speed;
   record->initialDirection = record->direction = direction;
   record->orient = orient;
   record->loops = loops;
   record->followMode = followMode;
   record->objectId = object->getId();
   mObjects.push_back(record);
   return true;
}

// Fills the gap with the last record, so the order changes: dropping index 1 of A, B, C, D leaves
// A, D, C. A loop over indices must stop or look at the same index again afterwards. Releasing the
// object is up to the caller.
void z2dPath::dropRecord(U32 index)
{
   delete mObjects[index];
   mObjects[index] = mObjects.back();
   mObjects.pop_back();
}

// Does nothing if the object is not on this path. The object is stopped and unlinked before its
// record goes.
void z2dPath::detachObject(z2dSceneObject* object)
{
   for (U32 i = 0; i < mObjects.size(); ++i)
   {
      if (mObjects[i]->object.get() != object)
         continue;
      object->getPhysics().setGrossLinearVelocity(Point2F(0.0f, 0.0f));
      object->setAttachedToPath(nullptr);
      stopWatchingDeletion(object);
      dropRecord(i);
      return;
   }
}

void z2dPath::detachAll()
{
   while (!mObjects.empty())
   {
      z2dSceneObject* object = mObjects.back()->object.get();
      // A record may outlast its object; then there is nothing to release and just the record is
      // freed.
      if (object)
      {
         object->getPhysics().setGrossLinearVelocity(Point2F(0.0f, 0.0f));
         object->setAttachedToPath(nullptr);
         stopWatchingDeletion(object);
      }
      delete mObjects.back();
      mObjects.pop_back();
   }
   // The nodes go too, so this empties the whole path. To release one object and keep the path,
   // use detachObject.
   mNodes.clear();
}

// Puts the run back to its beginning: start node, no distance, no loops counted, initial
// direction. Speed, loop limit and follow mode stay as they are. The rotation is taken from the
// start node just for records that orient their object.
void z2dPath::resetObject(z2dPathObject& record)
{
   z2dSceneObject* object = record.object.get();
   if (!object || mNodes.empty())
      return;
   if (!isValidNode(record.startNode))
      record.startNode = 0;
   const z2dPathNode& start = mNodes[record.startNode];
   object->setPosition(start.position);
   if (record.orient)
      object->setRotation(start.rotation);
   record.segmentDistance = 0.0f;
   record.loopCounter = 0;
   record.fromNode = record.toNode = record.startNode;
   record.direction = record.initialDirection;
}

// Brings node numbers back into range after a removal: a bad start becomes 0, the others become
// the last node. Going from five nodes to four, a toNode of 4 becomes 3. Numbers still in range
// are kept, even if they now name the following node.
void z2dPath::validateAttachments()
{
   if (mNodes.empty())
   {
      Con::warn("z2dPath has no nodes. Detaching all objects.");
      detachAll();
      return;
   }
   const S32 last = getNodeCount() - 1;
   for (z2dPathObject* record : mObjects)
   {
      if (!isValidNode(record->startNode))
         record->startNode = 0;
      if (!isValidNode(record->endNode))
         record->endNode = last;
      if (!isValidNode(record->fromNode))
         record->fromNode = last;
      if (!isValidNode(record->toNode))
         record->toNode = last;
   }
}

// ---- nodes -----------------------------------------------------------------------------------------

S32 z2dPath::wrapIndex(S32 index) const
{
   const S32 count = getNodeCount();
   if (count == 0)
      return 0;
   // The remainder keeps the sign of the index, hence the correction below. With five nodes, 7
   // gives 2 and -1 gives 4.
   index %= count;
   return index < 0 ? index + count : index;
}

z2dBezierSegment z2dPath::bezierSegment(S32 from, S32 to, S32 direction) const
{
   // The curve is built in path order and walked backwards by objects moving backwards, so both
   // directions travel the same curve and its lengths (stored at the segment's first node) fit.
   const S32 first = direction < 0 ? wrapIndex(to) : wrapIndex(from);
   const S32 second = direction < 0 ? wrapIndex(from) : wrapIndex(to);
   // With three nodes the closing segment runs from 2 to 0. Its side is 1, the same side node 0
   // uses for its outgoing handle, so endSide becomes -1 to keep the two handles opposite.
   const S32 side = (first % 2) ? -1 : 1;
   // Sides alternate from segment to segment, so a node's incoming and outgoing handles point
   // opposite ways; an odd count would break that at node 0, so the closing segment turns its end.
   const S32 endSide = (second == 0 && getNodeCount() % 2) ? -side : side;
   z2dBezierSegment segment;
   segment.start = mNodes[first].position;
   segment.control1 = handle(mNodes[first], side);
   segment.control2 = handle(mNodes[second], endSide);
   segment.end = mNodes[second].position;
   // Moving from node 3 to node 2 builds the curve from 2 to 3, then swaps ends and controls so
   // that it starts at 3.
   if (direction < 0)
   {
      std::swap(segment.start, segment.end);
      std::swap(segment.control1, segment.control2);
   }
   return segment;
}

// The outer points are the neighbours in the direction of travel. From 1 to 2 with direction 1 the
// nodes are 0, 1, 2, 3; from 2 to 1 with direction -1 they are 3, 2, 1, 0, which is the same curve
// reversed. The path must have at least one node.
z2dCatmullSegment z2dPath::catmullSegment(S32 from, S32 to, S32 direction) const
{
   z2dCatmullSegment segment;
   segment.p0 = mNodes[wrapIndex(from - direction)].position;
   segment.p1 = mNodes[wrapIndex(from)].position;
   segment.p2 = mNodes[wrapIndex(to)].position;
   segment.p3 = mNodes[wrapIndex(to + direction)].position;
   return segment;
}

// Stores both lengths at the segment's first node, measured forwards. The index may lie outside
// the range, as it is wrapped, and the last node's segment is the one closing back to node 0.
void z2dPath::recalculateSegment(S32 index)
{
   const S32 first = wrapIndex(index);
   const S32 second = wrapIndex(first + 1);
   mNodes[first].bezierLength = z2dSampledLength(bezierSegment(first, second, 1));
   mNodes[first].catmullLength = z2dSampledLength(catmullSegment(first, second, 1));
}

void z2dPath::recalculateAround(S32 index)
{
   // A node shapes the Bezier segments touching it and the Catmull-Rom segments two either side.
   const S32 count = getNodeCount();
   if (count == 0)
      return;
   // With so few nodes the five-index window below would wrap round and measure some segment
   // twice, so each is measured once here.
   if (count <= 4)
   {
      for (S32 i = 0; i < count; ++i)
         recalculateSegment(i);
      return;
   }
   // Wrapping happens in recalculateSegment: with ten nodes and index 0 this covers 8, 9, 0, 1 and
   // 2.
   for (S32 i = index - 2; i <= index + 2; ++i)
      recalculateSegment(i);
}

void z2dPath::updateBounds()
{
   if (mNodes.empty())
      return;
   Point2F low = mNodes[0].position;
   Point2F high = low;
   for (const z2dPathNode& node : mNodes)
   {
      low.x = std::min(low.x, node.position.x);
      low.y = std::min(low.y, node.position.y);
      high.x = std::max(high.x, node.position.x);
      high.y = std::max(high.y, node.position.y);
   }
   // A lone node gets a 10 by 10 box, and otherwise neither side falls below 4. Nodes at (0, 0)
   // and (20, 0) give a size of (20, 4) centred on (10, 0).
   const Point2F size = mNodes.size() == 1 ? Point2F(10.0f, 10.0f)
                                           : Point2F(std::max(high.x - low.x, 4.0f), std::max(high.y - low.y, 4.0f));
   // The scene object's own setters: the nodes define the bounds and must not move with them.
   Parent::setSize(size);
   Parent::setPosition(Point2F((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f));
   updateSpatialConfig(true);
}

// Inserts before the given location, or appends when it is negative or not below the count. The
// result is the new number of nodes, not the index of the added one.
S32 z2dPath::addNode(const Point2F& position, F32 rotation, F32 weight, S32 location)
{
   z2dPathNode node;
   node.position = position;
   node.rotation = rotation;
   node.weight = weight;
   S32 index;
   if (location < 0 || location >= getNodeCount())
   {
      index = getNodeCount();
      mNodes.push_back(node);
   }
   else
   {
      index = location;
      mNodes.insert(mNodes.begin() + location, node);
   }
   recalculateAround(index);
   updateBounds();
   return getNodeCount();
}

S32 z2dPath::removeNode(S32 index)
{
   const bool valid = isValidNode(index);
   if (valid)
      mNodes.erase(mNodes.begin() + index);
   // Runs before the early return, so that removing the last node also releases the attached
   // objects. In that case the bounds keep their former values.
   validateAttachments();
   if (mNodes.empty())
      return 0;
   if (valid)
   {
      // After removing the final node this index equals the count; the wrapping in
      // recalculateSegment takes care of it.
      recalculateAround(index);
      updateBounds();
   }
   return getNodeCount();
}

// ---- moving and scaling the path -------------------------------------------------------------------

void z2dPath::setPosition(const Point2F& position)
{
   // Read before the parent moves, since the nodes shift by the difference. Shifting all nodes
   // alike leaves the segment lengths unchanged, so none are recalculated.
   const Point2F old = getPhysics().getPosition();
   const Point2F delta(position.x - old.x, position.y - old.y);
   for (z2dPathNode& node : mNodes)
   {
      node.position.x += delta.x;
      node.position.y += delta.y;
   }
   Parent::setPosition(position);
}

void z2dPath::setSize(const Point2F& size)
{
   const Point2F old = getPhysics().getSize();
   const Point2F wanted(std::max(size.x, 4.0f), std::max(size.y, 4.0f));
   Parent::setSize(wanted);
   // Read back rather than assumed, so the nodes scale by the size the parent really took.
   const Point2F applied = getPhysics().getSize();
   // A size of zero cannot be scaled from: the nodes then keep their offsets.
   const F32 scaleX = old.x > 0.0f ? applied.x / old.x : 1.0f;
   const F32 scaleY = old.y > 0.0f ? applied.y / old.y : 1.0f;
   const Point2F centre = getPhysics().getPosition();
   for (z2dPathNode& node : mNodes)
   {
      // Scales the offset from the centre: doubling the width moves a node 3 units right of the
      // centre to 6 units, and the centre stays put.
      node.position.x = centre.x + (node.position.x - centre.x) * scaleX;
      node.position.y = centre.y + (node.position.y - centre.y) * scaleY;
   }
   // The two axes may scale by different factors, so the stored lengths cannot simply be
   // multiplied and every segment is measured again.
   for (S32 i = 0; i < getNodeCount(); ++i)
      recalculateSegment(i);
}
