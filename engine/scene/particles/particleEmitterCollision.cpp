// Per-particle collisions: while the effect does not collide as one object, each particle casts a
// line from where it is to where it would be after this tick, through the scene container's line
// walk, and takes the effect's response against the nearest object it meets.
//
// Attached particles live in the effect's frame; they are picked between their world positions
// (placed as the drawing places them) and the contact is carried back into that frame.

#include "scene/particles/particleEffect.h"
#include "scene/particles/particleEmitter.h"
#include "scene/physics/physics.h"
#include "scene/sceneGraph.h"

#include <cmath>

namespace
{
   constexpr F32 kNegligibleNormalSpeed = 0.0001f;

   /// The effect's frame for attached particles: a translation, and a rotation with the rotation
   /// switch (the effect's drawn rotation, as the drawing uses).
   struct AttachedFrame
   {
      Point2F origin;
      F32 c = 1.0f, s = 0.0f;
      Point2F toWorld(const Point2F& p) const { return {c * p.x - s * p.y + origin.x, s * p.x + c * p.y + origin.y}; }
      Point2F directionToLocal(const Point2F& v) const { return {c * v.x + s * v.y, -s * v.x + c * v.y}; }
   };
}

bool z2dParticleEmitter::collideParticles(z2dParticleEffect& effect, F32 elapsed)
{
   z2dSceneGraph* graph = effect.getSceneGraph();
   if (!graph)
      return false;
   const U32 groups = effect.getCollisionGroupMask();
   const U32 layers = effect.getCollisionLayerMask();
   const S32 response = effect.getPhysics().getCollisionResponseMode();
   const F32 restitution = effect.getPhysics().getRestitution();

   const bool attached = mAttachPositionToEmitter;
   AttachedFrame frame;
   if (attached)
   {
      frame.origin = effect.getPhysics().getPosition();
      if (mAttachRotationToEmitter)
      {
         const F32 radians = effect.getPhysics().getRenderRotation() * F32(M_PI / 180.0);
         frame.c = std::cos(radians);
         frame.s = std::sin(radians);
      }
   }

   bool any = false;
   for (z2dParticleNode* node = mNewest; node;)
   {
      z2dParticleNode* older = node->prev;
      node->collided = false;
      const Point2F target(node->position.x + node->velocity.x * node->speed * elapsed,
                           node->position.y + node->velocity.y * node->speed * elapsed);
      const Point2F start = attached ? frame.toWorld(node->position) : node->position;
      const Point2F end = attached ? frame.toWorld(target) : target;
      if (graph->pickLineObjects(start, end, groups, layers, false, &effect) && !graph->getPickList().empty())
      {
         const z2dSceneObject* hit = graph->getPickList()[0];
         const F32 f = hit->getPickFraction();
         const Point2F n = attached ? frame.directionToLocal(hit->getPickNormal()) : hit->getPickNormal();
         node->position.set(node->position.x + (target.x - node->position.x) * f,
                            node->position.y + (target.y - node->position.y) * f);
         const F32 d = node->velocity.x * n.x + node->velocity.y * n.y;
         bool freed = false;
         switch (response)
         {
         case z2dPhysics::BOUNCE:
            if (std::fabs(d) >= kNegligibleNormalSpeed)
               node->velocity -= Point2F(n.x * (2.0f * d * restitution), n.y * (2.0f * d * restitution));
            break;
         case z2dPhysics::CLAMP:
            if (std::fabs(d) >= kNegligibleNormalSpeed)
               node->velocity -= Point2F(n.x * d, n.y * d);
            break;
         case z2dPhysics::STICKY:
            node->velocity.set(0.0f, 0.0f);
            break;
         case z2dPhysics::KILL:
            freeParticle(node);
            freed = true;
            break;
         default:
            break;
         }
         if (!freed)
            node->collided = true;
         any = true;
      }
      node = older;
   }
   return any;
}
