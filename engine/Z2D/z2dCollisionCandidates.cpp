/*
 * Builds the list of objects a moving sender might hit in one step. The sender's velocity becomes
 * a displacement, its clip is stretched over that, and each scene object passing the state, mask
 * and overlap tests is appended.
 */
#include "Z2D/z2dCollisionCandidates.h"

#include "Z2D/z2dSceneGraph.h"
#include "Z2D/z2dSceneObject.h"
#include "math/mMathFn.h"

#include <cmath>

namespace
{
   /// The clip grown to cover its motion by displacement.
   RectF sweep(RectF area, const Point2F& displacement)
   {
      // A clip at x 10, width 4, moved by -3 becomes x 7, width 7: the origin moves back and the
      // far edge stays at 14.
      if (displacement.x < 0.0f)
         area.point.x += displacement.x;
      area.extent.x += std::fabs(displacement.x);
      if (displacement.y < 0.0f)
         area.point.y += displacement.y;
      area.extent.y += std::fabs(displacement.y);
      return area;
   }

   /// Overlap with a positive extent: rectangles that only touch do not meet.
   bool overlaps(const RectF& a, const RectF& b)
   {
      const F32 left = a.point.x > b.point.x ? a.point.x : b.point.x;
      const F32 top = a.point.y > b.point.y ? a.point.y : b.point.y;
      const F32 right = getMin(a.point.x + a.extent.x, b.point.x + b.extent.x);
      const F32 bottom = getMin(a.point.y + a.extent.y, b.point.y + b.extent.y);
      return right - left > 0.0f && bottom - top > 0.0f;
   }
}

U32 z2dFindPotentialCollisions(z2dSceneObject* object, F32 elapsed, Vector<z2dSceneObject*>& out, RectF& sweptArea)
{
   // On this early return both out and sweptArea are left unwritten.
   z2dSceneGraph* graph = object ? object->getSceneGraph() : nullptr;
   if (!graph || !object->getCollisionActiveSend() || !object->isEnabled())
      return 0;
   const z2dPhysics& physics = object->getPhysics();
   Point2F displacement = physics.getGrossLinearVelocity() * elapsed;
   if (physics.getForwardMovementOnly())
   {
      // Keeps the distance but replaces the direction: a displacement of (3, 4) becomes (0, -5),
      // turned by the object's rotation.
      const F32 distance = std::sqrt(displacement.x * displacement.x + displacement.y * displacement.y);
      displacement = physics.getRotationMatrix().apply(Point2F(0.0f, -distance));
   }
   sweptArea = sweep(object->getCollisionClip(), displacement);

   U32 count = 0;
   for (z2dSceneObject* candidate = graph->firstObject(); candidate; candidate = graph->nextObject(candidate))
   {
      if (candidate == object || !candidate->isEnabled() || candidate->getSafeDeletePending())
         continue;
      // Group and layer must each share at least one bit with the sender's masks.
      if (!(candidate->getGraphGroupMask() & object->getCollisionGroupMask()) ||
          !(candidate->getLayerMask() & object->getCollisionLayerMask()))
         continue;
      // The candidate's clip is taken where it stands; its own motion is not swept.
      if (!overlaps(candidate->getCollisionClip(), sweptArea))
         continue;
      out.push_back(candidate);
      ++count;
   }
   return count;
}
