#include "scene/sceneContainer.h"

#include "scene/sceneGraph.h"
#include "scene/object/sceneObject.h"
#include "console/console.h"
#include "platform/profiler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace
{
   bool isFiniteClip(const RectF& clip)
   {
      // The far edges too: a finite corner plus a finite extent may still overflow.
      return std::isfinite(clip.point.x) && std::isfinite(clip.point.y) && std::isfinite(clip.extent.x) &&
             std::isfinite(clip.extent.y) && std::isfinite(clip.point.x + clip.extent.x) &&
             std::isfinite(clip.point.y + clip.extent.y);
   }

   /// Both boxes share an area of positive width and height.
   bool overlapsWithExtent(const RectF& a, const RectF& b)
   {
      const F32 left = std::max(a.point.x, b.point.x);
      const F32 right = std::min(a.point.x + a.extent.x, b.point.x + b.extent.x);
      const F32 top = std::max(a.point.y, b.point.y);
      const F32 bottom = std::min(a.point.y + a.extent.y, b.point.y + b.extent.y);
      return right - left > 0.0f && bottom - top > 0.0f;
   }

   /// Slab test in double precision; touching edges count as meeting.
   bool segmentMeetsBox(const Point2F& start, const Point2F& end, const RectF& box)
   {
      double enter = 0.0, leave = 1.0;
      const double s[2] = {start.x, start.y};
      const double e[2] = {end.x, end.y};
      const double low[2] = {box.point.x, box.point.y};
      const double high[2] = {double(box.point.x) + box.extent.x, double(box.point.y) + box.extent.y};
      for (int axis = 0; axis < 2; ++axis)
      {
         const double delta = e[axis] - s[axis];
         if (delta == 0.0)
         {
            if (s[axis] < low[axis] || s[axis] > high[axis])
               return false;
            continue;
         }
         double t1 = (low[axis] - s[axis]) / delta;
         double t2 = (high[axis] - s[axis]) / delta;
         if (t1 > t2)
            std::swap(t1, t2);
         enter = std::max(enter, t1);
         leave = std::min(leave, t2);
         if (enter > leave)
            return false;
      }
      return true;
   }

   /// The float at or below a double (at or above when up is set), so that float ranges built
   /// from double ones never lose an end.
   F32 toFloatOutward(double value, bool up)
   {
      F32 result = F32(value);
      if (up && double(result) < value)
         result = std::nextafter(result, std::numeric_limits<F32>::infinity());
      else if (!up && double(result) > value)
         result = std::nextafter(result, -std::numeric_limits<F32>::infinity());
      return result;
   }

   /// The largest float strictly below a double: the top of a half-open slice.
   F32 floatBelow(double value)
   {
      F32 result = F32(value);
      if (double(result) >= value)
         result = std::nextafter(result, -std::numeric_limits<F32>::infinity());
      return result;
   }

   z2dDebugStats gDetachedStats;
}

z2dSceneContainer::z2dSceneContainer() = default;

z2dSceneContainer::~z2dSceneContainer()
{
   destroyBins();
}

z2dDebugStats& z2dSceneContainer::stats()
{
   return mOwner ? mOwner->getContainerDebugStats() : gDetachedStats;
}

// ---- bins and references -------------------------------------------------------------------------

void z2dSceneContainer::initialise(z2dSceneGraph* owner, F32 binSize, U32 binCount)
{
   destroyBins();
   mOwner = owner;
   mBinSize = binSize;
   mBinCount = binCount;
   mTotalSize = binSize * F32(binCount);
   // Sized in 64 bits: binCount squared heads overflow 32-bit sizes long before memory runs out.
   const size_t headCount = size_t(binCount) * size_t(binCount);
   mBins = new SceneBinReference*[headCount]();
   mLargeObjects = nullptr;
}

void z2dSceneContainer::destroyBins()
{
   if (mBins)
   {
      // Objects still listed (the owner normally removed them all) forget their chains here, so
      // that none points into the references about to go.
      const size_t headCount = size_t(mBinCount) * size_t(mBinCount);
      for (size_t i = 0; i < headCount; ++i)
         for (SceneBinReference* reference = mBins[i]; reference; reference = reference->next)
            reference->object->mBinState.binReferences = nullptr;
      for (SceneBinReference* reference = mLargeObjects; reference; reference = reference->next)
         reference->object->mBinState.binReferences = nullptr;
      for (z2dSceneObject* object : mAlwaysInScopeObjects)
         object->mBinState.binReferences = nullptr;
      for (size_t i = 0; i < headCount; ++i)
         while (mBins[i])
            freeSceneBinReference(mBins[i]);
      while (mLargeObjects)
         freeSceneBinReference(mLargeObjects);
      delete[] mBins;
      mBins = nullptr;
   }
   mLargeObjects = nullptr;
   mAlwaysInScopeObjects.clear();
}

SceneBinReference* z2dSceneContainer::allocateSceneBinReference(z2dSceneObject* object)
{
   SceneBinReference* reference = mReferences.alloc();
   reference->object = object;
   return reference;
}

void z2dSceneContainer::freeSceneBinReference(SceneBinReference* reference)
{
   unlink(reference);
   mReferences.free(reference);
}

void z2dSceneContainer::linkAtHead(SceneBinReference*& head, SceneBinReference* reference)
{
   reference->next = head;
   reference->prevLink = &head;
   if (head)
      head->prevLink = &reference->next;
   head = reference;
}

void z2dSceneContainer::unlink(SceneBinReference* reference)
{
   if (!reference->prevLink)
      return;
   *reference->prevLink = reference->next;
   if (reference->next)
      reference->next->prevLink = reference->prevLink;
   reference->next = nullptr;
   reference->prevLink = nullptr;
}

void z2dSceneContainer::freeChain(SceneBinReference* chain)
{
   while (chain)
   {
      SceneBinReference* following = chain->nextForObject;
      freeSceneBinReference(chain);
      chain = following;
   }
}

// ---- bin arithmetic ------------------------------------------------------------------------------

F32 z2dSceneContainer::wrapCoordinate(F32 value) const
{
   // A moving object re-bins every tick and nearly always lies within one period of the origin,
   // where the remainder is the value itself (fmod is exact): the library call is skipped there.
   if (value >= 0.0f && value < mTotalSize)
      return value;
   F32 wrapped = value > -mTotalSize && value < 0.0f ? value : std::fmod(value, mTotalSize);
   if (wrapped < 0.0f)
   {
      wrapped += mTotalSize;
      // A tiny negative remainder rounds up to the period itself, which is no coordinate of the
      // grid: it belongs just below the period.
      if (wrapped == mTotalSize)
         wrapped = mTotalSize - F32(0.01);
   }
   return wrapped;
}

void z2dSceneContainer::getBinRange(F32 min, F32 max, U32& first, U32& last) const
{
   // The quotient of a value just below the period can round up to binCount; the last bin is
   // meant, and keeping it in range keeps the ranges monotonic. A wrapped value is never negative,
   // so the conversion's truncation is the floor, without the library call.
   auto binOf = [this](F32 wrapped) {
      const U32 index = U32(wrapped / mBinSize);
      return index < mBinCount ? index : mBinCount - 1;
   };
   const F32 wrappedMin = wrapCoordinate(min);
   first = binOf(wrappedMin);
   // A range as wide as the period covers every bin once. (Exactly the period counts too: both
   // ends would otherwise wrap to the same bin and the object would sit in one column only.)
   if (!(max - min < mTotalSize))
   {
      last = first + mBinCount - 1;
      return;
   }
   const F32 wrappedMax = wrapCoordinate(max);
   last = binOf(wrappedMax);
   if (max != min && wrappedMax < wrappedMin)
      last += mBinCount;
}

z2dSceneContainer::BinRange z2dSceneContainer::getBinRanges(const RectF& area) const
{
   BinRange range;
   getBinRange(area.point.x, area.point.x + area.extent.x, range.firstX, range.lastX);
   getBinRange(area.point.y, area.point.y + area.extent.y, range.firstY, range.lastY);
   return range;
}

// ---- membership ----------------------------------------------------------------------------------

bool z2dSceneContainer::acceptClip(z2dSceneObject* object, const char* method)
{
   if (isFiniteClip(object->getCollisionClip()))
   {
      object->mBinState.clipRefused = false;
      return true;
   }
   if (!object->mBinState.clipRefused)
      Con::warn("z2dSceneContainer::%s() - Object '%s' has a collision clip that is not finite; it is left out of the "
                "scene's bins until it is.",
                method, object->getIdString());
   object->mBinState.clipRefused = true;
   return false;
}

SceneBinReference* z2dSceneContainer::takeReference(z2dSceneObject* object, SceneBinReference*& recycled)
{
   // A moving object's old references serve its new bins: no pool traffic, and the object keeps
   // the same few cache lines of references from tick to tick.
   if (SceneBinReference* reference = recycled)
   {
      recycled = reference->nextForObject;
      unlink(reference);
      reference->nextForObject = nullptr;
      return reference;
   }
   return allocateSceneBinReference(object);
}

SceneBinReference* z2dSceneContainer::placeObject(z2dSceneObject* object, const BinRange& range,
                                                  SceneBinReference* recycled)
{
   // Each new reference goes to the head of its list, as a fresh one would, so the lists keep the
   // order they had when every move took new references: queries meet objects in the same order.
   SceneBinReference* chain = nullptr;
   if (range.lastX - range.firstX + 1 >= mBinCount && range.lastY - range.firstY + 1 >= mBinCount)
   {
      chain = takeReference(object, recycled);
      linkAtHead(mLargeObjects, chain);
   }
   else
   {
      SceneBinReference** tail = &chain;
      for (U32 y = range.firstY; y <= range.lastY; ++y)
         for (U32 x = range.firstX; x <= range.lastX; ++x)
         {
            SceneBinReference* reference = takeReference(object, recycled);
            linkAtHead(binHead(x, y), reference);
            *tail = reference;
            tail = &reference->nextForObject;
         }
   }
   // Only now, with the new chain in use, do the spare references go back: the pool returns its
   // blocks when nothing is in use, and a lone object that grew would otherwise allocate anew.
   freeChain(recycled);
   return chain;
}

void z2dSceneContainer::addSceneObject(z2dSceneObject* object)
{
   if (!object || !mBins || object->mBinState.binReferences)
      return;
   if (object->getAlwaysInScope())
   {
      mAlwaysInScopeObjects.push_back(object);
      object->mBinState.binReferences = &mAlwaysInScopeMarker;
      return;
   }
   if (!acceptClip(object, "addSceneObject"))
      return;
   const BinRange range = getBinRanges(object->getCollisionClip());
   S32* stored = object->mBinState.binRange;
   stored[0] = S32(range.firstX);
   stored[1] = S32(range.firstY);
   stored[2] = S32(range.lastX);
   stored[3] = S32(range.lastY);
   object->mBinState.binReferences = placeObject(object, range, nullptr);
}

void z2dSceneContainer::removeSceneObject(z2dSceneObject* object)
{
   if (!object || !object->mBinState.binReferences)
      return;
   if (object->mBinState.binReferences == &mAlwaysInScopeMarker)
   {
      for (U32 i = 0; i < mAlwaysInScopeObjects.size(); ++i)
         if (mAlwaysInScopeObjects[i] == object)
         {
            mAlwaysInScopeObjects.erase(i);
            object->mBinState.binReferences = nullptr;
            return;
         }
      Con::warn("z2dSceneContainer::removeSceneObject() - Object 'Always Scope' but not in Scope-List! (%s)",
                object->getIdString());
      return;
   }
   SceneBinReference* chain = object->mBinState.binReferences;
   object->mBinState.binReferences = nullptr;
   freeChain(chain);
}

void z2dSceneContainer::BinRelocation(z2dSceneObject* object)
{
   if (!object || !mBins || !object->isEnabled())
      return;
   z2dSceneBinState& state = object->mBinState;
   if (!state.binReferences)
   {
      addSceneObject(object);
      return;
   }
   // An object whose always-in-scope flag changed moves between the bins and the scope list.
   const bool listedAlwaysInScope = state.binReferences == &mAlwaysInScopeMarker;
   if (listedAlwaysInScope != object->getAlwaysInScope())
   {
      removeSceneObject(object);
      addSceneObject(object);
      return;
   }
   if (listedAlwaysInScope)
      return;
   if (!acceptClip(object, "BinRelocation"))
   {
      removeSceneObject(object);
      return;
   }
   const BinRange range = getBinRanges(object->getCollisionClip());
   if (S32(range.firstX) == state.binRange[0] && S32(range.firstY) == state.binRange[1] &&
       S32(range.lastX) == state.binRange[2] && S32(range.lastY) == state.binRange[3])
      return;

   state.binRange[0] = S32(range.firstX);
   state.binRange[1] = S32(range.firstY);
   state.binRange[2] = S32(range.lastX);
   state.binRange[3] = S32(range.lastY);
   state.binReferences = placeObject(object, range, state.binReferences);
   ++stats().binRelocations;
}

// ---- queries -------------------------------------------------------------------------------------

bool z2dSceneContainer::passesFilter(z2dSceneObject* object, U32 layerMask, U32 groupMask, bool showInvisible,
                                     bool pickableOnly, z2dSceneObject* exclude)
{
   if (object == exclude || !object->isEnabled() || object->getSafeDeletePending())
      return false;
   if (pickableOnly && !object->getPickingAllowed())
      return false;
   if (!object->getVisible() && !showInvisible)
      return false;
   if (object->mBinState.queryStamp == mQueryStamp)
      return false;
   object->mBinState.queryStamp = mQueryStamp;
   return (object->getGraphGroupMask() & groupMask) != 0 && (object->getLayerMask() & layerMask) != 0;
}

U32 z2dSceneContainer::findObjects(const RectF& area, U32 layerMask, U32 groupMask, bool showInvisible,
                                   bool pickableOnly, z2dSceneQueryCallback callback, void* userData,
                                   z2dSceneObject* exclude)
{
   PROFILE_SCOPE(z2dSceneContainer_findObjects);
   // An area that is not finite names no place of the grid.
   if (!mBins || !callback || !isFiniteClip(area))
      return 0;
   const BinRange range = getBinRanges(area);
   ++mQueryStamp;
   z2dDebugStats& counters = stats();
   U32 count = 0;
   auto offer = [&](z2dSceneObject* object, bool testClip) {
      if (!passesFilter(object, layerMask, groupMask, showInvisible, pickableOnly, exclude))
         return;
      if (testClip && !overlapsWithExtent(area, object->getCollisionClip()))
         return;
      callback(object, userData);
      ++count;
   };
   for (U32 y = range.firstY; y <= range.lastY; ++y)
      for (U32 x = range.firstX; x <= range.lastX; ++x)
      {
         ++counters.binSearches;
         for (SceneBinReference* reference = binHead(x, y); reference; reference = reference->next)
            offer(reference->object, true);
      }
   for (SceneBinReference* reference = mLargeObjects; reference; reference = reference->next)
   {
      ++counters.binSearches;
      offer(reference->object, true);
   }
   for (U32 i = 0; i < mAlwaysInScopeObjects.size(); ++i)
   {
      ++counters.binSearches;
      z2dSceneObject* object = mAlwaysInScopeObjects[i];
      offer(object, !object->getAlwaysInScope());
   }
   return count;
}

U32 z2dSceneContainer::findObjectsInArea(const RectF& area, U32 layerMask, U32 groupMask, bool showInvisible,
                                         z2dSceneQueryCallback callback, void* userData, z2dSceneObject* exclude)
{
   return findObjects(area, layerMask, groupMask, showInvisible, true, callback, userData, exclude);
}

bool z2dSceneContainer::lineMeetsObject(z2dSceneObject* object, const Point2F& start, const Point2F& end)
{
   z2dSceneBinState& state = object->mBinState;
   return object->getPhysics().castLine(start, end, state.pickNormal, state.pickFraction);
}

void z2dSceneContainer::visitLineBin(U32 x, U32 y, const Point2F& start, const Point2F& end, U32 layerMask,
                                     U32 groupMask, bool showInvisible, z2dSceneQueryCallback callback,
                                     void* userData, z2dSceneObject* exclude, bool& found)
{
   ++stats().binSearches;
   for (SceneBinReference* reference = binHead(x, y); reference; reference = reference->next)
   {
      z2dSceneObject* object = reference->object;
      if (!passesFilter(object, layerMask, groupMask, showInvisible, true, exclude))
         continue;
      if (!segmentMeetsBox(start, end, object->getCollisionClip()) || !lineMeetsObject(object, start, end))
         continue;
      callback(object, userData);
      found = true;
   }
}

void z2dSceneContainer::visitLineBins(const Point2F& start, const Point2F& end, U32 layerMask, U32 groupMask,
                                      bool showInvisible, z2dSceneQueryCallback callback, void* userData,
                                      z2dSceneObject* exclude, bool& found)
{
   // The walk runs in double precision and counts bin columns by integer index, so that a segment
   // far from the origin or many times longer than the grid still ends after a bounded number of
   // bins. Every slice's ranges are widened to whole floats before they pick bins, with the same
   // arithmetic that placed the objects, so rounding never skips a bin an object is in.
   double x0 = start.x, y0 = start.y, x1 = end.x, y1 = end.y;
   if (x0 > x1)
   {
      std::swap(x0, x1);
      std::swap(y0, y1);
   }
   const double binSize = mBinSize;
   const double firstColumn = std::floor(x0 / binSize);
   const double columns = std::floor(x1 / binSize) - firstColumn + 1.0;
   auto visitRange = [&](F32 left, F32 right, F32 top, F32 bottom) {
      U32 firstX, lastX, firstY, lastY;
      getBinRange(left, right, firstX, lastX);
      getBinRange(top, bottom, firstY, lastY);
      // Wrapped ranges of one slice never need more than one pass over the grid.
      lastX = std::min(lastX, firstX + mBinCount - 1);
      lastY = std::min(lastY, firstY + mBinCount - 1);
      for (U32 y = firstY; y <= lastY; ++y)
         for (U32 x = firstX; x <= lastX; ++x)
            visitLineBin(x, y, start, end, layerMask, groupMask, showInvisible, callback, userData, exclude, found);
   };

   if (!(columns <= 2.0 * double(mBinCount)))
   {
      // Longer than two periods: every column is crossed, and visiting the rows of the whole y
      // range in each (one grid at most) is cheaper than following the segment period by period.
      visitRange(0.0f, mTotalSize, F32(std::min(y0, y1)), F32(std::max(y0, y1)));
      return;
   }
   const U32 sliceCount = U32(columns);
   for (U32 i = 0; i < sliceCount; ++i)
   {
      const double column = firstColumn + double(i);
      const double left = std::clamp(column * binSize, x0, x1);
      const double right = std::clamp((column + 1.0) * binSize, x0, x1);
      double top = std::min(y0, y1), bottom = std::max(y0, y1);
      if (x1 > x0)
      {
         const double slope = (y1 - y0) / (x1 - x0);
         const double yLeft = y0 + slope * (left - x0);
         const double yRight = y0 + slope * (right - x0);
         top = std::max(top, std::min(yLeft, yRight));
         bottom = std::min(bottom, std::max(yLeft, yRight));
         if (top > bottom)
            std::swap(top, bottom);
      }
      // Slices are half open, except the last: a point on a bin edge belongs to the next column.
      const F32 sliceRight = (i + 1 < sliceCount && right > left) ? floatBelow(right) : toFloatOutward(right, true);
      visitRange(toFloatOutward(left, false), std::max(sliceRight, toFloatOutward(left, false)),
                 toFloatOutward(top, false), toFloatOutward(bottom, true));
   }
}

bool z2dSceneContainer::findObjectsAlongLine(const Point2F& start, const Point2F& end, U32 layerMask, U32 groupMask,
                                             bool showInvisible, z2dSceneQueryCallback callback, void* userData,
                                             z2dSceneObject* exclude)
{
   if (!mBins || !callback || !std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(end.x) ||
       !std::isfinite(end.y))
      return false;
   ++mQueryStamp;
   bool found = false;
   for (SceneBinReference* reference = mLargeObjects; reference; reference = reference->next)
   {
      ++stats().binSearches;
      z2dSceneObject* object = reference->object;
      if (!passesFilter(object, layerMask, groupMask, showInvisible, true, exclude) ||
          !lineMeetsObject(object, start, end))
         continue;
      callback(object, userData);
      found = true;
   }
   visitLineBins(start, end, layerMask, groupMask, showInvisible, callback, userData, exclude, found);
   return found;
}

U32 z2dSceneContainer::findPotentialCollisions(z2dSceneObject* object, F32 elapsed, z2dSceneQueryCallback callback,
                                               void* userData, RectF& sweptArea)
{
   PROFILE_SCOPE(z2dSceneContainer_findPotentialCollisions);
   if (!object || !mBins || !callback || !object->getCollisionActiveSend() || object->getCollisionSuppress() ||
       !object->isEnabled())
      return 0;

   const z2dPhysics& physics = object->getPhysics();
   sweptArea = object->getCollisionClip();
   Point2F displacement = physics.getGrossLinearVelocity() * elapsed;
   if (physics.getForwardMovementOnly())
      displacement = physics.getRotationMatrix().apply(Point2F(0.0f, -physics.getGrossLinearVelocity().len() * elapsed));
   if (displacement.x < 0.0f)
      sweptArea.point.x += displacement.x;
   sweptArea.extent.x += std::fabs(displacement.x);
   if (displacement.y < 0.0f)
      sweptArea.point.y += displacement.y;
   sweptArea.extent.y += std::fabs(displacement.y);
   // A runaway velocity sweeps no place of the grid.
   if (!isFiniteClip(sweptArea))
      return 0;

   const BinRange range = getBinRanges(sweptArea);
   ++mQueryStamp;
   z2dDebugStats& counters = stats();
   const U32 groups = object->getCollisionGroupMask();
   const U32 layers = object->getCollisionLayerMask();
   U32 count = 0;
   auto offer = [&](z2dSceneObject* candidate) {
      if (candidate == object || !candidate->isEnabled() || candidate->getSafeDeletePending())
         return;
      if (candidate->mBinState.queryStamp == mQueryStamp)
         return;
      candidate->mBinState.queryStamp = mQueryStamp;
      if ((candidate->getGraphGroupMask() & groups) == 0 || (candidate->getLayerMask() & layers) == 0)
         return;
      if (!overlapsWithExtent(sweptArea, candidate->getCollisionClip()))
         return;
      callback(candidate, userData);
      ++count;
   };
   for (U32 y = range.firstY; y <= range.lastY; ++y)
      for (U32 x = range.firstX; x <= range.lastX; ++x)
      {
         ++counters.binCollisions;
         for (SceneBinReference* reference = binHead(x, y); reference; reference = reference->next)
            offer(reference->object);
      }
   for (SceneBinReference* reference = mLargeObjects; reference; reference = reference->next)
   {
      ++counters.binCollisions;
      offer(reference->object);
   }
   return count;
}

// ---- inspection ----------------------------------------------------------------------------------

U32 z2dSceneContainer::getBinObjectCount(U32 x, U32 y) const
{
   if (!mBins)
      return 0;
   U32 count = 0;
   for (SceneBinReference* reference = binHead(x, y); reference; reference = reference->next)
      ++count;
   return count;
}

bool z2dSceneContainer::isInBin(const z2dSceneObject* object, U32 x, U32 y) const
{
   if (!mBins)
      return false;
   for (SceneBinReference* reference = binHead(x, y); reference; reference = reference->next)
      if (reference->object == object)
         return true;
   return false;
}

z2dSceneObject* z2dSceneContainer::getBinHeadObject(U32 x, U32 y) const
{
   if (!mBins)
      return nullptr;
   const SceneBinReference* head = binHead(x, y);
   return head ? head->object : nullptr;
}

bool z2dSceneContainer::isLargeObject(const z2dSceneObject* object) const
{
   for (SceneBinReference* reference = mLargeObjects; reference; reference = reference->next)
      if (reference->object == object)
         return true;
   return false;
}
