// The collision debugging aids of a body: the short history of its recent contacts, and the
// drawing of its collision shapes and of those contacts. The drawing is immediate-mode OpenGL in
// world units; the caller has set the colour, the projection and the drawing state.
#include "scene/physics/collisionGeometry.h"
#include "scene/physics/physics.h"

#include "scene/physics/physicsReports.h"
#include "dgl/dglScene.h"

using z2dCollisionGeometry::Vec;

namespace
{
   constexpr F32 kCircleStep = 0.017453292f; // one degree
   constexpr F32 kFullTurn = F32(2.0 * M_PI);
   constexpr F32 kVertexMarkHalfSize = 0.4f;

   void vertex(const Vec& p) { dglSceneVertex(F32(p.x), F32(p.y)); }

   /// A square of half size h around p as a closed outline.
   void squareOutline(const Vec& p, F64 h)
   {
      dglSceneBegin(DglSceneMode::LineLoop);
      vertex(p + Vec(-h, -h));
      vertex(p + Vec(h, -h));
      vertex(p + Vec(h, h));
      vertex(p + Vec(-h, h));
      dglSceneEnd();
   }

   void renderCircle(const Point2F& centre, F32 radius)
   {
      dglSceneBegin(DglSceneMode::Lines);
      for (U32 i = 0;; ++i)
      {
         const F32 a = F32(i) * kCircleStep;
         if (!(a < kFullTurn))
            break;
         const F32 b = a + kCircleStep;
         dglSceneVertex(centre.x - std::sin(a) * radius, centre.y + std::cos(a) * radius);
         dglSceneVertex(centre.x - std::sin(b) * radius, centre.y + std::cos(b) * radius);
      }
      dglSceneEnd();
   }
}

void z2dPhysics::setContactHistoryEnabled(bool enabled)
{
   mContactHistoryEnabled = enabled;
   if (!enabled)
      mContactHistory.clear();
}

void z2dPhysics::addContactHistory(const z2dCollisionStatus& status)
{
   if (!mContactHistoryEnabled)
      return;
   // A limit below one still keeps the latest contact, as the unset preference does. A limit
   // lowered since the last contact takes the surplus away at once.
   S32 limit = z2dPhysicsReports::contactHistoryLimit();
   if (limit < 1)
      limit = 1;
   while (mContactHistory.size() >= U32(limit))
      mContactHistory.erase(U32(0));
   mContactHistory.push_back(status);
}

void z2dPhysics::renderCollisionBounds() const
{
   const bool circle = mCollisionDetectionMode == FULL || mCollisionDetectionMode == CIRCLE;
   const bool polygon = mCollisionDetectionMode == FULL || mCollisionDetectionMode == POLYGON;
   if (circle)
      renderCircle(mPosition, mCollisionCircleRadius);
   if (!polygon || mCollisionPoly.empty())
      return;

   const U32 n = mCollisionPoly.size();
   const Vec position(mPosition);
   auto world = [&](U32 i) { return position + Vec(mCollisionPoly[i]).rotated(mRotationMatrix); };
   dglSceneBegin(DglSceneMode::Lines);
   for (U32 i = 0; i < n; ++i)
   {
      vertex(world(i == 0 ? n - 1 : i - 1));
      vertex(world(i));
   }
   dglSceneEnd();
   for (U32 i = 0; i < n; ++i)
   {
      const Vec p = world(i);
      const F64 h = kVertexMarkHalfSize;
      dglSceneColor3(1.0f, 1.0f, 0.0f);
      dglSceneBegin(DglSceneMode::Quads);
      vertex(p + Vec(-h, -h));
      vertex(p + Vec(h, -h));
      vertex(p + Vec(h, h));
      vertex(p + Vec(-h, h));
      dglSceneEnd();
      dglSceneColor3(0.0f, 1.0f, 0.0f);
      squareOutline(p, h);
   }
}

void z2dPhysics::renderContactHistory() const
{
   const F32 arrowLength = z2dPhysicsReports::contactHistoryArrowLength();
   const F64 L = arrowLength > 1.0f ? arrowLength : 1.0;
   const F64 h = 0.1 * L > 1.0 ? 0.1 * L : 1.0;
   const F64 cos30 = std::cos(M_PI / 6.0);
   const F64 sin30 = std::sin(M_PI / 6.0);
   for (const z2dCollisionStatus& status : mContactHistory)
   {
      if (status.overlapped)
         dglSceneColor3(1.0f, 0.0f, 0.0f);
      else
         dglSceneColor3(0.0f, 1.0f, 0.0f);
      const Vec normal = Vec(status.normal).unit();
      const Vec back = -normal;
      // The arrow head's sides: the reversed normal turned by -30 and +30 degrees.
      const Vec sideA(back.x * cos30 + back.y * sin30, -back.x * sin30 + back.y * cos30);
      const Vec sideB(back.x * cos30 - back.y * sin30, back.x * sin30 + back.y * cos30);
      const U32 contacts = status.contactCount < z2dCollisionStatus::MaxContacts
                              ? status.contactCount
                              : U32(z2dCollisionStatus::MaxContacts);
      for (U32 k = 0; k < contacts; ++k)
      {
         const Vec source(status.sourceContacts[k]);
         const Vec destination(status.destinationContacts[k]);
         const Vec tip = source + normal * L;
         dglSceneBegin(DglSceneMode::Lines);
         vertex(source);
         vertex(tip);
         vertex(tip);
         vertex(tip + sideA * (0.3 * L));
         vertex(tip);
         vertex(tip + sideB * (0.3 * L));
         dglSceneEnd();
         squareOutline(source, h);
         dglSceneBegin(DglSceneMode::Lines);
         vertex(destination + Vec(-h, -h));
         vertex(destination + Vec(h, h));
         vertex(destination + Vec(-h, h));
         vertex(destination + Vec(h, -h));
         dglSceneEnd();
      }
   }
}
