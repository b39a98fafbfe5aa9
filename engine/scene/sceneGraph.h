#pragma once
// z2dSceneGraph: one 2D scene. It holds the scene objects that live in it in a processing ring
// (the order they joined), advances them on the fixed 32 ms tick in three passes, interpolates
// them between ticks, and deletes objects queued with safeDelete at the start of a tick, outside
// the passes. Its set membership holds the scene's top-level members; the ring holds every object.
//
// Script callbacks run inside the passes may remove or delete any object, this graph's own
// included: every walk over the ring goes through a cursor that removal moves past the leaving
// object, and the safe-delete queue keeps ids that are looked up again before each use.

#include "scene/baseDatablock.h"
#include "scene/debugStats.h"
#include "scene/sceneContainer.h"
#include "scene/object/sceneObject.h"
#include "core/iTickable.h"
#include "sim/simSet.h"

#include <string>
#include <unordered_map>
#include <vector>

class z2dBaseDatablock;
class z2dSceneObjectGroup;
class z2dSceneView;

class z2dSceneGraph : public SimSet, public ITickable
{
   typedef SimSet Parent;
   friend class z2dSceneObject;

public:
   enum : U32
   {
      MaxDebugMode = 7,
      // The grid holds the count squared list heads: 1024 per axis is 8 MB of heads, cleared and
      // walked whole when the scene is re-initialised or cleared, which scripts and scene files
      // can ask for at will. 4096 would be 128 MB, and about as long to clear as a frame lasts.
      MaxContainerBinCount = 1024,
      DefaultContainerBinCount = 256,
   };
   static constexpr F32 DefaultContainerBinSize = 20.0f;

   z2dSceneGraph();
   ~z2dSceneGraph() override;

   DECLARE_CONOBJECT(z2dSceneGraph);
   static void registerPersistentFields();

   bool onAdd() override;
   void onRemove() override;
   /// Adding an object to the graph as to any set puts it in the scene.
   void addObject(SimObject* object) override;
   /// Plain set removal: the object stays in the ring and in the scene.
   void removeObject(SimObject* object) override;
   /// Numbers every ring object's "mountID" for the members' "mountToID", writes the graph with
   /// its members, and clears both fields again (scene/sceneGraphMounts.cpp).
   void write(Stream& stream, U32 depth, U32 flags = 0) override;
   /// After a written scene was executed: every object mounts again from its fields, then the
   /// fields are cleared.
   void performPostInit();
   /// A scene object joins (addToScene), a z2dSceneObjectGroup joins with all its members; the
   /// same for leaving (scene/sceneGraphGroups.cpp).
   void addToSceneRecursive(SimObject* object);
   void removeFromSceneRecursive(SimObject* object);
   void addGroupToScene(z2dSceneObjectGroup* group);
   void removeGroupFromScene(z2dSceneObjectGroup* group);
   /// Moves a ring object to just after anchor (mounting keeps parents before their children).
   void relinkAfter(z2dSceneObject* object, z2dSceneObject* anchor);
   /// Moves the ring's run first..last (anchor not in it) to just after anchor in one step; false,
   /// with nothing moved, while a walk is under way (its cursor must step past each mover in turn).
   bool relinkRunAfter(z2dSceneObject* first, z2dSceneObject* last, z2dSceneObject* anchor);
   /// Changes whenever the ring's order or a mount between its objects may have changed: a subtree
   /// run recorded under the current value is still whole and in order.
   U64 getMountLayoutStamp() const { return mMountLayoutStamp; }
   void invalidateMountLayout() { ++mMountLayoutStamp; }
   /// The first ring object whose "mountID" field holds this text, or null.
   z2dSceneObject* findObjectByMountId(const char* mountId);

   // ---- scene files (scene/sceneFile.cpp) ------------------------------------------------------------
   static constexpr U32 StreamHeaderId = z2dStreamId("2DSG");
   /// Replaces the scene with the one in the file (directories and zip archives); a failed load
   /// leaves the scene empty. Mounts are made again by performPostInit afterwards.
   bool loadScene(const char* fileName);
   /// Writes the scene; the previous file stays whole unless the whole scene was written.
   bool saveScene(const char* fileName);
   /// The "2DSG" stream with its objects.
   virtual bool loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy);
   virtual bool saveStream(Stream& stream, U32 key, U32 serial);
   /// The next serialise key. The counter is shared by every graph: an object that moved from
   /// one graph to another must never meet a key it was already written with, or its stream
   /// would be left out of a file that counted it.
   U32 nextSerialiseKey() { return z2dNextSerialiseKey(); }
   /// The draw-order serial the next object joining gets.
   S32 getDrawOrderCounter() const { return mDrawOrderCounter; }

   void interpolateTick(F32 fraction) override;
   void processTick() override;
   void advanceTime(F32) override {}

   // ---- membership ------------------------------------------------------------------------------
   /// Joins the scene, leaving any scene the object is in first (this one included).
   void addToScene(z2dSceneObject* object, bool raiseCallback = true);
   void removeFromScene(z2dSceneObject* object);
   /// Takes the last object of the ring out until none is left; deletes them when asked.
   void clearScene(bool deleteObjects);
   /// Bins of the container; a scene that had bins loses every object first. Out-of-range bin
   /// sizes and counts are refused with a warning and the defaults used.
   void initialise(F32 binSize, S32 binCount, bool useLayerSorting, bool lastInFrontSorting);
   /// Re-bins an enabled object in the container when its bins changed (adds one not listed yet).
   void requestRebin(z2dSceneObject* object) { mContainer.BinRelocation(object); }
   z2dSceneContainer& getContainer() { return mContainer; }
   /// The statistics the container counts its relocations and bin visits into.
   z2dDebugStats& getContainerDebugStats() { return mDebugStats; }

   // ---- picks (scene/scenePicks.cpp): each leaves its result, front to back, in the pick list -------
   U32 pickPointObjects(const Point2F& point, U32 groupMask, U32 layerMask, bool showInvisible,
                        z2dSceneObject* exclude = nullptr);
   /// Nearest hit to the start first.
   bool pickLineObjects(const Point2F& start, const Point2F& end, U32 groupMask, U32 layerMask, bool showInvisible,
                        z2dSceneObject* exclude = nullptr);
   U32 pickRectObjects(const Point2F& corner1, const Point2F& corner2, U32 groupMask, U32 layerMask,
                       bool showInvisible, z2dSceneObject* exclude = nullptr);
   /// A radius of zero or less warns and picks nothing.
   U32 pickRadiusObjects(const Point2F& centre, F32 radius, U32 groupMask, U32 layerMask, bool showInvisible,
                         z2dSceneObject* exclude = nullptr);
   const Vector<z2dSceneObject*>& getPickList() const { return mPickList; }
   void clearPickList();

   // ---- deferred deletion -----------------------------------------------------------------------
   void addDeleteRequest(z2dSceneObject* object);
   void processSafeDeletes(bool forceAll);

   // ---- scene state -----------------------------------------------------------------------------
   void setConstantForce(const Point2F& force, bool gravitic);
   const Point2F& getConstantForce() const { return mConstantForce; }
   bool isConstantForceActive() const { return mConstantForceActive; }
   bool isConstantForceGravitic() const { return mConstantForceGravitic; }
   F32 getSceneTime() const { return mSceneTime; }
   void setScenePause(bool paused) { mScenePaused = paused; }
   bool getScenePause() const { return mScenePaused; }
   U32 getSceneObjectCount() const { return mObjectCount; }
   /// The object at that ring position (0 the first), null outside the ring.
   z2dSceneObject* getSceneObject(S32 index) const;
   void setDebugOn(U32 mask) { mSceneDebugMask |= mask; }
   void setDebugOff(U32 mask) { mSceneDebugMask &= ~mask; }
   bool getDebugOn(U32 mode) const { return (mSceneDebugMask & (1u << (mode % 32u))) != 0; }
   U32 getDebugMask() const { return mSceneDebugMask; }
   const z2dDebugStats& getDebugStats() const { return mDebugStats; }
   F32 getMinFps() const { return mMinFps; }
   F32 getMaxFps() const { return mMaxFps; }
   U32 getPeakBinRelocations() const { return mPeakBinRelocations; }
   U32 getPeakBinCollisions() const { return mPeakBinCollisions; }
   U32 getTickSerial() const { return mTickSerial; }
   bool getLoadingScene() const { return mLoadingScene; }
   z2dSceneObject* getGlobalTileMap() const { return mGlobalTileMap; }
   bool getContainerInitialised() const { return mContainerInitialised; }
   F32 getContainerBinSize() const { return mContainerBinSize; }
   U32 getContainerBinCount() const { return mContainerBinCount; }
   bool getUseLayerSorting() const { return mUseLayerSorting; }
   bool getLastInFrontSorting() const { return mLastInFrontSorting; }
   // ---- mouse lock (scene/sceneGraphMouseLock.cpp) --------------------------------------------------
   /// The objects that get mouse events wherever the cursor is; an object leaves the set when it
   /// leaves the scene or is deleted.
   void addMouseLock(z2dSceneObject* object);
   void removeMouseLock(z2dSceneObject* object);
   bool isMouseLocked(const z2dSceneObject* object) const;
   const std::vector<z2dSceneObject*>& getMouseLockedObjects() const { return mMouseLocks; }

   /// The first object of the ring, or null; next answers null after the last.
   z2dSceneObject* firstObject() const;
   z2dSceneObject* nextObject(z2dSceneObject* object) const;

   // ---- drawing (scene/sceneRender.cpp, scene/drawOrder.cpp) ------------------------------------------
   enum DrawOrderCommand : S32
   {
      DrawOrderFront = 0,
      DrawOrderBack = 1,
      DrawOrderForward = 2,
      DrawOrderBackward = 3,
   };
   /// Draws the objects of the view on the given layers and graph groups, layer 31 first and
   /// layer 0 last, each layer in its sort mode; fills the render counters of stats.
   void renderView(const RectF& view, U32 layerMask, U32 groupMask, z2dDebugStats& stats);
   /// The object's raiseDrawCallbacks runs when the current renderView has drawn every object
   /// (scene/sceneGraphDrawCallbacks.cpp); an object deleted before then is skipped.
   void deferDrawCallbacks(z2dSceneObject* object);
   void raiseDeferredDrawCallbacks();
   /// The objects a view shows on those layers and groups, each appended to its layer's list.
   void gatherRenderObjects(const RectF& view, U32 layerMask, U32 groupMask);
   /// Moves the object within its layer; false when nothing changed.
   bool setLayerDrawOrder(z2dSceneObject* object, S32 command);
   /// Moves the object within and across layers; false when nothing changed.
   bool setSceneDrawOrder(z2dSceneObject* object, S32 command);
   z2dDebugStats& getDebugStatsForRender() { return mDebugStats; }
   /// The scene window drawing this graph right now (null outside its drawing): kinds that size
   /// their picture in screen pixels read its camera.
   z2dSceneView* getRenderingWindow() const { return mRenderingWindow; }
   void setRenderingWindow(z2dSceneView* window) { mRenderingWindow = window; }
   S32 getLayerSortMode(U32 layer) const { return layer < 32 ? mLayerSortModes[layer] : 0; }
   void setLayerSortMode(U32 layer, S32 mode)
   {
      if (layer < 32)
         mLayerSortModes[layer] = mode;
   }

private:
   z2dSceneView* mRenderingWindow = nullptr;
   /// While performPostInit runs: each "mountID" text to its first ring object, so every object
   /// finds its parent at once rather than by a walk of the ring (quadratic in a large scene).
   std::unordered_map<std::string, SimObjectId> mMountIdIndex;
   bool mMountIdIndexed = false;
   std::vector<SimObjectId> mDeferredDrawCallbacks;
   /// The objects of one layer being drawn this frame; capacity kept from frame to frame.
   std::vector<z2dSceneObject*> mRenderLayerLists[32];

   struct SafeDeleteEntry
   {
      SimObjectId id;
      bool ready;
   };
   enum PassKind
   {
      PrePass,
      IntegratePass,
      UpdatePass,
      InterpolatePass,
   };

   /// Calls one pass on every ring object that passes the filter; false when a callback deleted
   /// the graph itself (nothing of it may be touched then).
   bool runPass(PassKind kind, F32 fraction);
   /// Empties the pick lists and gathers the rectangle's pickable candidates by layer.
   void gatherPickCandidates(const RectF& area, U32 groupMask, U32 layerMask, bool showInvisible,
                             z2dSceneObject* exclude);
   /// Walks the gathered layers front to back, appending the candidates that pass the test.
   template <class PreciseTest>
   U32 takePickCandidates(PreciseTest test);
   void removeFromScene(z2dSceneObject* object, bool raiseCallback);
   void unlink(z2dSceneObject* object);
   void applyConfiguration();

   bool mContainerInitialised = false;
   F32 mContainerBinSize = DefaultContainerBinSize;
   U32 mContainerBinCount = DefaultContainerBinCount;
   U32 mObjectCount = 0;
   F32 mSceneTime = 0.0f;
   bool mScenePaused = false;
   Point2F mConstantForce;
   bool mConstantForceActive = false;
   bool mConstantForceGravitic = false;
   F32 mMinFps = 10000.0f;
   F32 mMaxFps = 0.0f;
   U32 mSceneDebugMask = 0;
   U32 mPeakBinRelocations = 0;
   U32 mPeakBinCollisions = 0;
   /// Heads the ring; bare, never registered; created by onAdd.
   z2dSceneObject* mSceneHead = nullptr;
   U64 mMountLayoutStamp = 1;
   U32 mTickSerial = 1;
   WatchedObjectPtr<z2dSceneObject> mGlobalTileMap;
   S32 mDrawOrderCounter = 0;
   bool mUseLayerSorting = true;
   bool mLastInFrontSorting = true;
   bool mLoadingScene = false;
   z2dStreamKey mStreamKey;
   /// The scene stream's reader restores what the graph has no public setter for.
   friend struct z2dSceneFileAccess;
   S32 mLayerSortModes[32] = {};
   z2dDebugStats mDebugStats;
   DatablockPtr<z2dBaseDatablock> mConfigDatablock; ///< weak: a deleted configuration is none
   std::vector<SafeDeleteEntry> mSafeDeleteQueue;
   /// The walks under way: removing an object moves each cursor that points at it to its successor.
   std::vector<z2dSceneObject**> mCursors;
   std::vector<z2dSceneObject*> mMouseLocks;
   z2dSceneContainer mContainer;
   Vector<z2dSceneObject*> mPickList;
   Vector<z2dSceneObject*> mPickLayerLists[z2dSceneObject::MaxLayers];
};

/// The configuration a graph applies when it registers.
class z2dSceneGraphDatablock : public z2dBaseDatablock
{
   typedef z2dBaseDatablock Parent;

public:
   z2dSceneGraphDatablock() = default;
   DECLARE_CONOBJECT(z2dSceneGraphDatablock);
   static void registerPersistentFields();

   F32 containerBinSize = z2dSceneGraph::DefaultContainerBinSize;
   S32 containerBinCount = z2dSceneGraph::DefaultContainerBinCount;
   bool useLayerSorting = true;
   bool lastInFrontSorting = true;
};

/// The graph most recently registered; cleared by that graph's post-load set-up.
extern WatchedObjectPtr<z2dSceneGraph> gLoadingSceneGraph;
