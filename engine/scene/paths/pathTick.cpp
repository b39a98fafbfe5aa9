// The path's share of the scene tick: every attached object, in list order, checks whether it
// passes its destination node within this tick, raises the node callbacks, and moves.
//
// Callbacks may detach or delete objects, remove nodes or delete the path itself, so each record
// is looked up again by its object's id after every callback and the path checks it still exists.
#include "scene/paths/path.h"

#include "console/console.h"
#include "platform/profiler.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
   /// Degrees of an angle given in radians.
   F32 degrees(F32 radians)
   {
      return radians * F32(180.0 / M_PI);
   }
}

void z2dPath::preIntegrate(F32 sceneTime, F32 elapsed, z2dDebugStats& stats)
{
   PROFILE_SCOPE(Z2D_z2dPath_preIntegrate);
   Parent::preIntegrate(sceneTime, elapsed, stats);
   if (mObjects.empty())
      return;
   std::vector<SimObjectId> ids;
   ids.reserve(mObjects.size());
   for (const z2dPathObject* record : mObjects)
      ids.push_back(record->objectId);
   for (size_t i = 0; i < ids.size(); ++i)
      if (!tickRecord(ids[i], U32(i), elapsed))
         return;
}

bool z2dPath::tickRecord(SimObjectId objectId, U32 hint, F32 elapsed)
{
   // The record is where it was unless a callback moved records about: look there first.
   auto find = [this, objectId, hint]() -> z2dPathObject* {
      if (hint < mObjects.size() && mObjects[hint]->objectId == objectId && mObjects[hint]->object)
         return mObjects[hint];
      for (z2dPathObject* record : mObjects)
         if (record->objectId == objectId && record->object)
            return record;
      return nullptr;
   };
   z2dPathObject* record = find();
   if (!record || mNodes.empty())
      return true;
   z2dSceneObject* object = record->object.get();
   const Point2F position = object->getPhysics().getPosition();
   const Point2F target = mNodes[record->toNode].position;
   const F32 distance = std::sqrt((target.x - position.x) * (target.x - position.x) +
                                  (target.y - position.y) * (target.y - position.y));

   if (record->speed * elapsed > distance)
   {
      record->segmentDistance = 0.0f;
      const S32 reached = record->toNode;
      const S32 end = record->endNode == -1 ? getNodeCount() - 1 : record->endNode;
      const char* flag = "0";
      char objectText[16];
      std::snprintf(objectText, sizeof(objectText), "%u", U32(objectId));
      if (reached == end)
      {
         ++record->loopCounter;
         if (record->loops > 0 && record->loopCounter >= record->loops)
         {
            // Finished: the object rests on its end node, and so finishes again every tick.
            object->getPhysics().setGrossLinearVelocity(Point2F(0.0f, 0.0f));
            if (!mPathFinishedRaised)
            {
               mPathFinishedRaised = true;
               char nodeText[16];
               std::snprintf(nodeText, sizeof(nodeText), "%d", reached);
               WatchedObjectPtr<z2dPath> self(this);
               Con::executeArgs(this, 3, "onPathFinished", objectText, nodeText);
               if (!self)
                  return false;
            }
            return true;
         }
         switch (record->followMode)
         {
            case REVERSE:
               record->direction = -record->direction;
               record->fromNode = reached;
               std::swap(record->startNode, record->endNode);
               record->toNode = reached + record->direction;
               break;
            case RESTART:
               object->setPosition(mNodes[record->startNode].position);
               if (record->orient)
                  object->setRotation(mNodes[record->startNode].rotation);
               record->fromNode = record->startNode;
               record->toNode = record->startNode + record->direction;
               break;
            default:
               record->fromNode = reached;
               record->toNode = reached + record->direction;
               break;
         }
         flag = "1";
      }
      else
      {
         record->fromNode = reached;
         record->toNode = reached + record->direction;
      }
      record->toNode = wrapIndex(record->toNode);
      // An end of -1 (the last node) swapped into the start by REVERSE means the last node too.
      if (record->startNode == -1)
         record->startNode = getNodeCount() - 1;
      mPathFinishedRaised = false;
      char nodeText[16];
      std::snprintf(nodeText, sizeof(nodeText), "%d", record->fromNode);
      WatchedObjectPtr<z2dPath> self(this);
      Con::executeArgs(this, 4, "onReachNode", objectText, nodeText, flag);
      if (!self)
         return false;
      record = find();
      if (!record || mNodes.empty())
         return true;
   }

   switch (mPathType)
   {
      case LINEAR:
         moveLinear(*record);
         break;
      case BEZIER:
      case CATMULL:
         moveCurve(*record, elapsed);
         break;
      case CUSTOM:
      {
         char objectText[16], fromText[64], toText[64];
         std::snprintf(objectText, sizeof(objectText), "%u", U32(objectId));
         const Point2F& from = mNodes[record->fromNode].position;
         const Point2F& to = mNodes[record->toNode].position;
         std::snprintf(fromText, sizeof(fromText), "%f %f", from.x, from.y);
         std::snprintf(toText, sizeof(toText), "%f %f", to.x, to.y);
         WatchedObjectPtr<z2dPath> self(this);
         Con::executeArgs(this, 4, "onUpdatePath", objectText, fromText, toText);
         if (!self)
            return false;
         break;
      }
      default:
         break;
   }
   return true;
}

void z2dPath::moveLinear(z2dPathObject& record)
{
   z2dSceneObject* object = record.object.get();
   const Point2F position = object->getPhysics().getPosition();
   const Point2F node = mNodes[record.toNode].position;
   Point2F towards(node.x - position.x, node.y - position.y);
   const F32 length = std::sqrt(towards.x * towards.x + towards.y * towards.y);
   Point2F velocity(0.0f, 0.0f);
   if (length > 0.0f)
      velocity.set(towards.x / length * record.speed, towards.y / length * record.speed);
   object->getPhysics().setGrossLinearVelocity(velocity);
   if (record.orient)
      object->setRotation(-degrees(std::atan2(position.x - node.x, position.y - node.y)) - record.rotationOffset);
}

void z2dPath::moveCurve(z2dPathObject& record, F32 elapsed)
{
   z2dSceneObject* object = record.object.get();
   // The length of the segment is stored at the node where it starts in path order.
   const z2dPathNode& first = mNodes[record.direction > 0 ? record.fromNode : record.toNode];
   const bool bezier = mPathType == BEZIER;
   const F32 length = bezier ? first.bezierLength : first.catmullLength;
   record.segmentDistance += record.speed * elapsed;
   const F32 t = z2dSegmentFraction(record.segmentDistance, length);
   const Point2F point = bezier ? bezierSegment(record.fromNode, record.toNode, record.direction).pointAt(t)
                                : catmullSegment(record.fromNode, record.toNode, record.direction).pointAt(t);
   const Point2F old = object->getPhysics().getPosition();
   object->setPosition(point);
   if (record.orient)
      object->setRotation(-degrees(std::atan2(point.x - old.x, point.y - old.y)) + 180.0f - record.rotationOffset);
}
