#pragma once
// z2dSceneContainer: the spatial index of one scene graph. A grid of binCount x binCount square
// bins wraps around the plane, so that a finite grid covers unbounded worlds: a coordinate is
// taken modulo the grid's period (binSize x binCount) before it picks a bin. Every object of the
// scene is listed in each bin its collision clip touches; objects covering the whole grid on both
// axes go to one large-object list instead, and always-in-scope objects to a list of their own.
//
// Queries (rectangles, lines, the collision broad phase) walk the bins they touch and meet every
// object once thanks to a per-object stamp, so far-away objects that wrap onto the same bins are
// met but then dropped by the exact clip test. No query allocates, and no query may run inside
// another (the stamp is shared), so the callbacks must only collect.

#include "scene/sceneBinState.h"
#include "core/blockPool.h"
#include "core/tVector.h"
#include "math/mPoint2.h"
#include "math/mRect.h"
#include "platform/types.h"

#include <cstddef>

class z2dSceneGraph;
class z2dSceneObject;
struct z2dDebugStats;

/// Receives each object a query finds, with the caller's data.
typedef void (*z2dSceneQueryCallback)(z2dSceneObject* object, void* userData);

class z2dSceneContainer
{
public:
   enum : U32
   {
      ReferencesPerBlock = 4096,
   };

   z2dSceneContainer();
   virtual ~z2dSceneContainer();
   z2dSceneContainer(const z2dSceneContainer&) = delete;
   z2dSceneContainer& operator=(const z2dSceneContainer&) = delete;

   /// Empty bins of the size and count; the owner's debug statistics receive the counters.
   /// A container that had bins frees them first (see destroyBins).
   void initialise(z2dSceneGraph* owner, F32 binSize, U32 binCount);
   /// Frees the bins and every reference. Objects still listed are forgotten (their chains
   /// cleared), so nothing keeps pointing into freed references.
   void destroyBins();
   bool hasBins() const { return mBins != nullptr; }

   void addSceneObject(z2dSceneObject* object);
   void removeSceneObject(z2dSceneObject* object);
   /// Re-bins a moved object when its bins changed; adds one that is not listed yet.
   void BinRelocation(z2dSceneObject* object);

   /// Objects whose collision clip overlaps the area with positive extent (always-in-scope
   /// objects without that test); answers how many went to the callback.
   U32 findObjects(const RectF& area, U32 layerMask, U32 groupMask, bool showInvisible, bool pickableOnly,
                   z2dSceneQueryCallback callback, void* userData, z2dSceneObject* exclude = nullptr);
   /// Objects whose collision shape the segment meets (pickable ones only); each hit leaves its
   /// fraction and normal in the object. Answers whether anything was found.
   bool findObjectsAlongLine(const Point2F& start, const Point2F& end, U32 layerMask, U32 groupMask,
                             bool showInvisible, z2dSceneQueryCallback callback, void* userData,
                             z2dSceneObject* exclude = nullptr);
   /// The broad phase of one object's step: the objects its clip, swept by its velocity over the
   /// elapsed time, may meet, filtered by its collision groups and layers. The swept area is
   /// handed back. Answers the number of candidates.
   U32 findPotentialCollisions(z2dSceneObject* object, F32 elapsed, z2dSceneQueryCallback callback, void* userData,
                               RectF& sweptArea);
   U32 findObjectsInArea(const RectF& area, U32 layerMask, U32 groupMask, bool showInvisible,
                         z2dSceneQueryCallback callback, void* userData, z2dSceneObject* exclude = nullptr);

   /// First and last bin index of one axis over [min, max]; the last exceeds binCount - 1 where
   /// the range wraps. Callers pass finite values.
   void getBinRange(F32 min, F32 max, U32& first, U32& last) const;
   /// A coordinate taken into [0, totalSize).
   F32 wrapCoordinate(F32 value) const;

   F32 getBinSize() const { return mBinSize; }
   U32 getBinCount() const { return mBinCount; }
   F32 getTotalSize() const { return mTotalSize; }
   U32 getQueryStamp() const { return mQueryStamp; }
   /// References in use (for tests of the pool's reuse).
   U32 getReferencesInUse() const { return mReferences.getInUse(); }
   /// The objects of one bin, head first (for tests of the placement).
   U32 getBinObjectCount(U32 x, U32 y) const;
   bool isInBin(const z2dSceneObject* object, U32 x, U32 y) const;
   /// The object at the head of one bin's list, which queries of the bin meet first; null for none.
   z2dSceneObject* getBinHeadObject(U32 x, U32 y) const;
   bool isLargeObject(const z2dSceneObject* object) const;
   const Vector<z2dSceneObject*>& getAlwaysInScopeObjects() const { return mAlwaysInScopeObjects; }

private:
   struct BinRange
   {
      U32 firstX, firstY, lastX, lastY;
   };
   BinRange getBinRanges(const RectF& area) const;
   SceneBinReference*& binHead(U32 x, U32 y) const
   {
      return mBins[size_t(y % mBinCount) * mBinCount + (x % mBinCount)];
   }
   SceneBinReference* allocateSceneBinReference(z2dSceneObject* object);
   void freeSceneBinReference(SceneBinReference* reference);
   static void linkAtHead(SceneBinReference*& head, SceneBinReference* reference);
   static void unlink(SceneBinReference* reference);
   /// The first reference of the recycled chain, unlinked from its list, else a fresh one.
   SceneBinReference* takeReference(z2dSceneObject* object, SceneBinReference*& recycled);
   /// Lists the object in the bins of the range (or the large-object list), reusing the references
   /// of the recycled chain (its old placement) and freeing those left over; answers its chain.
   SceneBinReference* placeObject(z2dSceneObject* object, const BinRange& range, SceneBinReference* recycled);
   void freeChain(SceneBinReference* chain);
   /// False, with a warning the first time, for a clip that cannot be binned.
   bool acceptClip(z2dSceneObject* object, const char* method);
   /// The filter shared by rectangle and line queries, the stamp included.
   bool passesFilter(z2dSceneObject* object, U32 layerMask, U32 groupMask, bool showInvisible, bool pickableOnly,
                     z2dSceneObject* exclude);
   bool lineMeetsObject(z2dSceneObject* object, const Point2F& start, const Point2F& end);
   void visitLineBins(const Point2F& start, const Point2F& end, U32 layerMask, U32 groupMask, bool showInvisible,
                      z2dSceneQueryCallback callback, void* userData, z2dSceneObject* exclude, bool& found);
   void visitLineBin(U32 x, U32 y, const Point2F& start, const Point2F& end, U32 layerMask, U32 groupMask,
                     bool showInvisible, z2dSceneQueryCallback callback, void* userData, z2dSceneObject* exclude,
                     bool& found);
   z2dDebugStats& stats();

   z2dSceneGraph* mOwner = nullptr;
   F32 mBinSize = 0.0f;
   U32 mBinCount = 0;
   F32 mTotalSize = 0.0f;
   BlockPool<SceneBinReference> mReferences{S32(ReferencesPerBlock)};
   /// binCount x binCount list heads; bin (x, y) is entry binCount x y + x.
   SceneBinReference** mBins = nullptr;
   SceneBinReference* mLargeObjects = nullptr;
   Vector<z2dSceneObject*> mAlwaysInScopeObjects;
   /// Never in a list: always-in-scope objects point at it, so "in the container" stays a null test.
   SceneBinReference mAlwaysInScopeMarker;
   U32 mQueryStamp = 1;
};
