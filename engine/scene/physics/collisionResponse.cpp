// What a found collision does to the two bodies: the source is moved to the contact or out of an
// overlap, then each side that solves gets its response mode: a rigid-body impulse with friction
// and restitution, a bounce, a clamp of the velocity into the surface, sticking, deletion, or the
// object's own custom response. Velocities change only through the gross-velocity setters, so the
// bodies' velocity limits hold for every result.
#include "scene/physics/collisionGeometry.h"
#include "scene/physics/physics.h"
#include "scene/physics/physicsOwner.h"

#include "scene/physics/physicsReports.h"
#include "core/stringFunctions.h"
#include "platform/profiler.h"

using z2dCollisionGeometry::toFloat;
using z2dCollisionGeometry::toPoint;
using z2dCollisionGeometry::Vec;

namespace
{
   /// How far short of a contact, or beyond an overlap, the source is left.
   constexpr F64 kContactMargin = 0.001;

   const char* const kResponseNames[] = {"RIGID", "BOUNCE", "CLAMP", "STICKY", "KILL", "CUSTOM"};

   /// Moves the body by d, held to the float range (a move never makes a position infinite).
   void moveBy(z2dPhysics& body, const Vec& d)
   {
      body.setPosition(toPoint(Vec(body.getPosition()) + d));
   }

   /// Degrees per second, turning the other way, as radians; and back.
   F64 toRadians(F32 degrees) { return -F64(degrees) * M_PI / 180.0; }
   F32 toDegrees(F64 radians) { return toFloat(radians * 180.0 / -M_PI); }

   /// The sides a response asked to delete. Deletion waits until every mode of the collision has
   /// run: outside a scene graph it is immediate, and the other side's mode still reads both
   /// bodies.
   struct PendingKills
   {
      z2dPhysicsOwner* objects[2] = {nullptr, nullptr};
      void add(z2dPhysicsOwner* object)
      {
         if (object && objects[0] != object && objects[1] != object)
            objects[objects[0] ? 1 : 0] = object;
      }
      void run()
      {
         for (z2dPhysicsOwner* object : objects)
            if (object)
               object->safeDelete();
      }
   };

   void rigid(bool applySource, bool applyDestination, z2dCollisionStatus& status, U32 k)
   {
      z2dPhysics& A = *status.sourcePhysics;
      z2dPhysics& B = *status.destinationPhysics;
      const Vec n = -Vec(status.normal);
      const Vec rA = Vec(status.sourceContacts[k]) - Vec(A.getPosition());
      const Vec rB = Vec(status.destinationContacts[k]) - Vec(B.getPosition());
      const Vec vA(A.getGrossLinearVelocity());
      const Vec vB(B.getGrossLinearVelocity());
      const F64 wA = toRadians(A.getGrossAngularVelocity());
      const F64 wB = toRadians(B.getGrossAngularVelocity());
      const Vec uA = vA - rA.perp() * wA;
      const Vec uB = vB - rB.perp() * wB;
      const Vec u = uB - uA;
      const F64 vn = u.dot(n);
      if (vn > 0.0)
         return; // already separating

      const F64 invMassA = A.getIsImmovable() ? 0.0 : A.getInverseMass();
      const F64 invMassB = B.getIsImmovable() ? 0.0 : B.getInverseMass();
      const F64 invInertiaA = A.getIsImmovable() ? 0.0 : A.getInverseInertialMoment();
      const F64 invInertiaB = B.getIsImmovable() ? 0.0 : B.getInverseInertialMoment();
      const F64 mu = A.getFriction();
      const F64 e = A.getRestitution();
      const F64 cA = rA.x * n.y - rA.y * n.x;
      const F64 cB = rB.x * n.y - rB.y * n.x;
      const F64 denominator = invMassB + invMassA + invInertiaA * cA * cA + invInertiaB * cB * cB;
      // Two bodies that cannot move take no impulse (it would be infinite).
      if (!(denominator > 0.0) || !std::isfinite(denominator))
         return;
      const F64 j = vn / denominator;
      // A head-on impact has no tangential motion: its direction is the zero vector, not 0 / 0.
      const Vec t = (u - n * vn).unit();
      const Vec P = n * (-(e + 1.0) * j) + t * (j * mu);

      if (applySource)
      {
         A.setGrossLinearVelocity(toPoint(vA - P * invMassA));
         A.setGrossAngularVelocity(toDegrees(wA + (P.y * rA.x - rA.y * P.x) * invInertiaA));
      }
      if (applyDestination)
      {
         B.setGrossLinearVelocity(toPoint(vB + P * invMassB));
         B.setGrossAngularVelocity(toDegrees(wB - (P.y * rB.x - rB.y * P.x) * invInertiaB));
      }
   }

   /// The velocity reflected off the surface of normal n (pointing at the body), times restitution.
   void bounce(z2dPhysics& body, const Vec& n)
   {
      const Vec v(body.getGrossLinearVelocity());
      const F64 d = v.dot(n);
      if (d < 0.0)
         body.setGrossLinearVelocity(toPoint((v - n * (2.0 * d)) * F64(body.getRestitution())));
   }

   /// The velocity's part into the surface of normal n (pointing at the body) removed.
   void clamp(z2dPhysics& body, const Vec& n)
   {
      const Vec v(body.getGrossLinearVelocity());
      const F64 d = v.dot(n);
      if (d < 0.0)
         body.setGrossLinearVelocity(toPoint(v - n * d));
   }

   void applyMode(S32 mode, bool applySource, bool applyDestination, z2dCollisionStatus& status, U32 k,
                  PendingKills& kills)
   {
      const Vec normal = Vec(status.normal).unit();
      switch (mode)
      {
      case z2dPhysics::RIGID:
         status.handled = true;
         rigid(applySource, applyDestination, status, k);
         break;
      case z2dPhysics::BOUNCE:
         status.handled = true;
         if (applySource)
            bounce(*status.sourcePhysics, normal);
         if (applyDestination)
            bounce(*status.destinationPhysics, -normal);
         break;
      case z2dPhysics::CLAMP:
         status.handled = true;
         if (applySource)
            clamp(*status.sourcePhysics, normal);
         if (applyDestination)
            clamp(*status.destinationPhysics, -normal);
         break;
      case z2dPhysics::STICKY:
         status.handled = true;
         if (applySource)
            status.sourcePhysics->setAtRest();
         if (applyDestination)
            status.destinationPhysics->setAtRest();
         break;
      case z2dPhysics::KILL:
         status.handled = true;
         if (applySource)
            kills.add(status.sourceObject);
         if (applyDestination)
            kills.add(status.destinationObject);
         break;
      case z2dPhysics::CUSTOM_RESPONSE:
         status.handled = true;
         if (applySource && status.sourceObject)
            status.sourceObject->onCustomCollisionResponse(status);
         if (applyDestination && status.destinationObject)
            status.destinationObject->onCustomCollisionResponse(status);
         break;
      default:
         break; // a wall's 0, or no mode at all: no response
      }
   }
}

void z2dPhysics::setCollisionResponse(S32 mode)
{
   if (mode == INVALID_RESPONSE_MODE)
   {
      z2dPhysicsReports::warn("z2dPhysics::setCollisionResponse() - Invalid collision-response mode!");
      return;
   }
   mCollisionResponseMode = mode;
}

S32 z2dPhysics::getCollisionResponseEnum(const char* name)
{
   for (S32 i = 0; i < 6; ++i)
      if (name && Str::equalNoCase(name, kResponseNames[i]))
         return RIGID + i;
   return INVALID_RESPONSE_MODE;
}

const char* z2dPhysics::getCollisionResponseDescription(S32 mode)
{
   return mode >= RIGID && mode <= CUSTOM_RESPONSE ? kResponseNames[mode - RIGID] : "";
}

void z2dPhysics::processCollision(z2dCollisionStatus& status)
{
   if (!status.collided || !status.sourcePhysics || !status.destinationPhysics)
      return;
   z2dPhysics& source = *status.sourcePhysics;
   if (status.solveSource)
   {
      source.setPositionTargetOff();
      source.setRotationTargetOff();
   }
   if (source.mContactHistoryEnabled && z2dPhysicsReports::contactHistorySolvedOnly())
      source.addContactHistory(status);
   if (status.overlapped)
   {
      if (status.sourceObject && status.sourceObject->getPhysicsIsTrigger())
         return;
      resolveOverlap(status);
      resolveForwardCollision(status);
      return;
   }
   if (status.time > 0.0f)
      moveToContact(status);
   resolveForwardCollision(status);
}

void z2dPhysics::moveToContact(z2dCollisionStatus& status)
{
   if (status.overlapped || !status.sourcePhysics)
      return;
   z2dPhysics& source = *status.sourcePhysics;
   const Vec d = Vec(source.getGrossLinearVelocity()) * F64(status.time);
   if (d.isZero())
      return;
   moveBy(source, d - d.scaledTo(kContactMargin));
}

void z2dPhysics::resolveOverlap(z2dCollisionStatus& status)
{
   PROFILE_SCOPE(Z2D_z2dPhysics_resolveOverlap);
   pushOutOfOverlap(status, 0);
   status.handled = true;
}

void z2dPhysics::pushOutOfOverlap(z2dCollisionStatus& status, U32 contact)
{
   if (contact >= z2dCollisionStatus::MaxContacts || !status.sourcePhysics)
      return;
   Vec v = Vec(status.destinationContacts[contact]) - Vec(status.sourceContacts[contact]);
   if (v.isZero())
      v = Vec(status.normal);
   v = v + v.scaledTo(kContactMargin);
   if (status.solveSource)
      moveBy(*status.sourcePhysics, v);
}

void z2dPhysics::pushOutAlongNormal(z2dCollisionStatus& status)
{
   if (status.solveSource && status.sourcePhysics)
      moveBy(*status.sourcePhysics, Vec(status.normal).scaledTo(kContactMargin));
}

void z2dPhysics::averageContacts(z2dCollisionStatus& status)
{
   if (status.contactCount != 2)
      return;
   status.sourceContacts[0] = toPoint((Vec(status.sourceContacts[0]) + Vec(status.sourceContacts[1])) * 0.5);
   status.destinationContacts[0] =
      toPoint((Vec(status.destinationContacts[0]) + Vec(status.destinationContacts[1])) * 0.5);
   status.contactCount = 1;
}

void z2dPhysics::resolveForwardCollision(z2dCollisionStatus& status)
{
   PROFILE_SCOPE(Z2D_z2dPhysics_resolveForwardCollision);
   averageContacts(status);
   if (status.time < 0.0f)
      status.time = 0.0f;
   if ((!status.solveSource && !status.solveDestination) || !status.sourcePhysics || !status.destinationPhysics)
      return;
   const S32 sourceMode = status.sourcePhysics->getCollisionResponseMode();
   const S32 destinationMode = status.destinationPhysics->getCollisionResponseMode();
   const U32 contacts = status.contactCount < z2dCollisionStatus::MaxContacts ? status.contactCount
                                                                               : U32(z2dCollisionStatus::MaxContacts);
   PendingKills kills;
   if (status.solveSource && status.solveDestination && sourceMode != destinationMode)
   {
      // Each side by its own mode alone.
      for (U32 k = 0; k < contacts; ++k)
      {
         applyMode(sourceMode, true, false, status, k, kills);
         applyMode(destinationMode, false, true, status, k, kills);
      }
   }
   else
   {
      const S32 mode = status.solveSource ? sourceMode : destinationMode;
      for (U32 k = 0; k < contacts; ++k)
         applyMode(mode, status.solveSource, status.solveDestination, status, k, kills);
   }
   kills.run();
}
