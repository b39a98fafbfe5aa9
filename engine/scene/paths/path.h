#pragma once
// z2dPath: a scene object that moves other scene objects along a closed chain of nodes (the
// segment after the last node leads back to the first). Each attached object keeps its own start
// and end node, speed, direction, follow mode, loop limit and orientation. Every tick the path
// steers LINEAR objects by their velocity, places BEZIER and CATMULL objects on the curve, or
// hands CUSTOM objects to the script ("onUpdatePath"); it raises "onReachNode" and
// "onPathFinished".
//
// Attached objects are held through watched pointers: an object deleted while attached drops its
// record, so nothing is ever moved through a stale pointer.

#include "scene/paths/pathCurves.h"
#include "scene/object/sceneObject.h"

#include <vector>

class z2dPath;

struct z2dPathNode
{
   Point2F position;
   F32 rotation = 0.0f;
   F32 weight = 0.0f;
   /// Lengths of the segment that starts at this node, per curve kind.
   F32 bezierLength = 0.0f;
   F32 catmullLength = 0.0f;
};

struct z2dPathObject
{
   z2dPath* path = nullptr;
   WatchedObjectPtr<z2dSceneObject> object;
   S32 fromNode = 0;
   S32 toNode = 0;
   S32 startNode = 0;
   S32 endNode = 0;
   F32 speed = 0.0f;
   S32 initialDirection = 1;
   S32 direction = 1;
   bool orient = true;
   S32 loopCounter = 0;
   S32 loops = 0;
   F32 segmentDistance = 0.0f;
   S32 followMode = 0;
   F32 rotationOffset = 0.0f;
   SimObjectId objectId = 0;
};

class z2dPath : public z2dSceneObject
{
   typedef z2dSceneObject Parent;

public:
   enum PathType : S32
   {
      LINEAR = 0,
      BEZIER = 1,
      CATMULL = 2,
      CUSTOM = 3,
   };
   enum FollowMode : S32
   {
      WRAP = 0,
      REVERSE = 1,
      RESTART = 2,
   };

   z2dPath() = default;
   ~z2dPath() override;
   DECLARE_CONOBJECT(z2dPath);
   static void registerPersistentFields();

   /// Detaches everything before leaving the simulation.
   void onRemove() override;
   void onWatchedObjectDeleted(SimObject* object) override;
   /// Moves every node with the path.
   void setPosition(const Point2F& position) override;
   /// Scales every node's offset from the path's position.
   void setSize(const Point2F& size) override;
   /// Moves the attached objects (scene/paths/pathTick.cpp).
   void preIntegrate(F32 sceneTime, F32 elapsed, z2dDebugStats& stats) override;
   void renderObject(const RectF& view, const RectF& clip) override;

   // ---- level files (scene/paths/pathFile.cpp) -------------------------------------------------------------
   /// Writes the nodes and attachments as dynamic fields around the inherited writer.
   void writeFields(Stream& stream, U32 depth) override;
   /// Rebuilds the nodes and attachments a loaded level file carries.
   void performPostInit() override;

   // ---- types by name -----------------------------------------------------------------------------
   static S32 pathTypeFromName(const char* name);
   /// "" for a value without a name.
   static const char* pathTypeName(S32 type);
   static S32 followModeFromName(const char* name);
   static const char* followModeName(S32 mode);

   void setPathType(S32 type) { mPathType = type; }
   S32 getPathType() const { return mPathType; }

   // ---- attachments -------------------------------------------------------------------------------
   /// False (with a warning) for the path itself or a path without nodes; true when attached or
   /// already on a path (which is left unchanged).
   bool attachObject(z2dSceneObject* object, F32 speed, S32 direction, bool orient, S32 startNode, S32 endNode,
                     S32 followMode, S32 loops, bool sendToStart);
   void detachObject(z2dSceneObject* object);
   /// Every object detached and every node dropped.
   void detachAll();
   /// The record of an object attached to this path, or null.
   z2dPathObject* findRecord(const z2dSceneObject* object);
   /// Places the object on its start node and starts its run over.
   void resetObject(z2dPathObject& record);
   U32 getAttachedCount() const { return U32(mObjects.size()); }
   z2dPathObject& getAttached(U32 index) { return *mObjects[index]; }

   // ---- nodes -------------------------------------------------------------------------------------
   /// Appends (location outside the list) or inserts; the node count.
   S32 addNode(const Point2F& position, F32 rotation, F32 weight, S32 location);
   /// The node count after the removal.
   S32 removeNode(S32 index);
   S32 getNodeCount() const { return S32(mNodes.size()); }
   const z2dPathNode& getNode(S32 index) const { return mNodes[index]; }
   bool isValidNode(S32 index) const { return index >= 0 && index < S32(mNodes.size()); }

   /// The curve of segment from -> to for an object moving in direction (used by the tick, the
   /// lengths and the debug drawing alike).
   z2dBezierSegment bezierSegment(S32 from, S32 to, S32 direction) const;
   z2dCatmullSegment catmullSegment(S32 from, S32 to, S32 direction) const;

   F32 getNodeMarkerSize() const { return mNodeMarkerSize; }

private:
   static bool setPathTypeField(void* object, const char* data);
   /// An index taken round the closed chain.
   S32 wrapIndex(S32 index) const;
   void recalculateSegment(S32 index);
   void recalculateAround(S32 index);
   void updateBounds();
   void validateAttachments();
   /// Drops the record at index; the last one takes its place.
   void dropRecord(U32 index);

   void moveLinear(z2dPathObject& record);
   void moveCurve(z2dPathObject& record, F32 elapsed);
   /// One record's tick (hint: where the record stood when the tick began); false when a
   /// callback deleted the path.
   bool tickRecord(SimObjectId objectId, U32 hint, F32 elapsed);

   S32 mPathModeEnum = WRAP;
   S32 mPathType = LINEAR;
   bool mPathFinishedRaised = false;
   F32 mNodeMarkerSize = 2.0f;
   std::vector<z2dPathObject*> mObjects;
   std::vector<z2dPathNode> mNodes;
};
