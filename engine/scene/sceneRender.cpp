// Drawing a scene for one view: the per-frame script callback, gathering the visible objects into
// 32 layer lists, ordering each layer by its sort mode, and calling every object's renderObject
// from the back layer (31) to the front (0), counting what was drawn.
#include "scene/quadBatch.h"
#include "scene/sceneGraph.h"
#include "scene/sceneView.h"

#include "console/console.h"
#include "platform/profiler.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
   enum LayerSortMode : S32
   {
      SortNormal = 0,
      SortYAxis = 1,
      SortXAxis = 2,
      SortNegativeYAxis = 3,
      SortNegativeXAxis = 4,
   };

   /// The part of the view the object's clip covers; false when it has no area.
   bool visiblePart(const RectF& view, const RectF& worldClip, RectF& clip)
   {
      const F32 left = std::max(view.point.x, worldClip.point.x);
      const F32 top = std::max(view.point.y, worldClip.point.y);
      const F32 right = std::min(view.point.x + view.extent.x, worldClip.point.x + worldClip.extent.x);
      const F32 bottom = std::min(view.point.y + view.extent.y, worldClip.point.y + worldClip.extent.y);
      clip = RectF(left, top, right - left, bottom - top);
      return clip.extent.x > 0.0f && clip.extent.y > 0.0f;
   }

   struct SortEntry
   {
      F32 key;
      z2dSceneObject* object;
   };

   /// The key of an axis mode: the sort point along that axis (physics position, not the
   /// interpolated one). A key that is not a number sorts last, so the ordering stays a strict
   /// weak order whatever the positions hold.
   F32 sortKey(const z2dSceneObject* object, S32 mode)
   {
      const z2dPhysics& physics = object->getPhysics();
      const Point2F& position = physics.getPosition();
      const Point2F& half = physics.getHalfSize();
      const Point2F& sortPoint = object->getSortPoint();
      const bool alongY = mode == SortYAxis || mode == SortNegativeYAxis;
      F32 key = alongY ? position.y + half.y * sortPoint.y : position.x + half.x * sortPoint.x;
      if (std::isnan(key))
         key = std::numeric_limits<F32>::infinity();
      if (mode == SortNegativeYAxis || mode == SortNegativeXAxis)
         key = -key;
      return key;
   }

   struct OrderEntry
   {
      S32 order;
      z2dSceneObject* object;
   };

   void sortLayer(std::vector<z2dSceneObject*>& list, S32 mode, std::vector<SortEntry>& scratch,
                  std::vector<OrderEntry>& orderScratch)
   {
      if (mode < SortYAxis || mode > SortNegativeXAxis)
      {
         // The serials are read once per object into a packed array: comparing through the
         // objects would fetch two scattered objects per comparison. The sort makes the same
         // comparisons either way, so equal serials end in the same order as before.
         orderScratch.clear();
         for (z2dSceneObject* object : list)
            orderScratch.push_back({object->getDrawOrder(), object});
         std::sort(orderScratch.begin(), orderScratch.end(),
                   [](const OrderEntry& a, const OrderEntry& b) { return a.order < b.order; });
         for (size_t i = 0; i < list.size(); ++i)
            list[i] = orderScratch[i].object;
         return;
      }
      // Keys computed once per object rather than twice per comparison.
      scratch.clear();
      for (z2dSceneObject* object : list)
         scratch.push_back({sortKey(object, mode), object});
      std::sort(scratch.begin(), scratch.end(), [](const SortEntry& a, const SortEntry& b) { return a.key < b.key; });
      for (size_t i = 0; i < list.size(); ++i)
         list[i] = scratch[i].object;
   }
}

void z2dSceneGraph::gatherRenderObjects(const RectF& view, U32 layerMask, U32 groupMask)
{
   // The container's rectangle query does the visiting: visible, enabled, not queued for
   // deletion, on a wanted layer and group, and overlapping the view unless always in scope.
   // Each object arrives once however many bins it covers.
   struct Gathering
   {
      std::vector<z2dSceneObject*>* layers;
      static void collect(z2dSceneObject* object, void* userData)
      {
         static_cast<Gathering*>(userData)->layers[U32(object->getLayer()) % 32u].push_back(object);
      }
   } gathering{mRenderLayerLists};
   mContainer.findObjects(view, layerMask, groupMask, false, false, &Gathering::collect, &gathering);
}

void z2dSceneGraph::renderView(const RectF& view, U32 layerMask, U32 groupMask, z2dDebugStats& stats)
{
   PROFILE_SCOPE(Z2D_z2dSceneGraph_renderView);
   {
      PROFILE_SCOPE(Z2D_z2dSceneGraph_onUpdateSceneScript);
      WatchedObjectPtr<z2dSceneGraph> self(this);
      const bool forWindow = mRenderingWindow != nullptr;
      const CheckedObjectPtr window(forWindow ? mRenderingWindow->getViewObject() : nullptr);
      if (isProperlyAdded())
         Con::executeArgs(this, 1, "onUpdateScene");
      // The callback may delete the scene: nothing of it may be touched then. It may delete the
      // window being drawn, too: then there is nothing to draw into, and the objects must not
      // reach it.
      if (!self)
         return;
      if (forWindow && !window)
      {
         mRenderingWindow = nullptr;
         return;
      }
   }

   stats.potRender = 0;
   stats.actRender = 0;
   stats.sortedObjects = 0;
   for (std::vector<z2dSceneObject*>& list : mRenderLayerLists)
      list.clear();

   gatherRenderObjects(view, layerMask, groupMask);

   bool anyGathered = false;
   for (const std::vector<z2dSceneObject*>& list : mRenderLayerLists)
      anyGathered = anyGathered || !list.empty();
   if (anyGathered)
   {
      std::vector<SortEntry> scratch;
      std::vector<OrderEntry> orderScratch;
      for (S32 layer = 31; layer >= 0; --layer)
      {
         std::vector<z2dSceneObject*>& list = mRenderLayerLists[layer];
         if (list.empty())
            continue;
         if (mUseLayerSorting && list.size() > 1)
         {
            PROFILE_SCOPE(Z2D_z2dSceneGraph_layerSorting);
            sortLayer(list, mLayerSortModes[layer], scratch, orderScratch);
            stats.sortedObjects += U32(list.size());
         }
         PROFILE_SCOPE(Z2D_z2dSceneGraph_renderObjects);
         for (z2dSceneObject* object : list)
         {
            ++stats.potRender;
            if (!object->getIntegratedOnce())
               continue;
            // An object always in scope draws wherever it is: its clip is the whole view.
            RectF clip = view;
            if (!object->getAlwaysInScope() && !visiblePart(view, object->getWorldClip(), clip))
               continue;
            object->renderObject(view, clip);
            ++stats.actRender;
         }
      }
      z2dSceneObject::resetBlendOptions();
   }
   stats.renderHit = stats.potRender == 0 ? 100.0f : 100.0f / F32(stats.potRender) * F32(stats.actRender);
   // Last: these callbacks may delete objects the lists above still point to.
   raiseDeferredDrawCallbacks();
}
