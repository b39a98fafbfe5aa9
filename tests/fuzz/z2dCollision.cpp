// Two bodies described by arbitrary bytes (shapes of 0 to 64 points, custom outlines, sizes,
// scales, positions, velocities, modes, materials) tested against each other over a step and, on
// a collision, given the response. Whatever finite values the bytes hold, no found time, normal or
// contact and no resulting position or velocity may be NaN or infinite.

#include "scene/physics/physics.h"
#include "fuzzConsole.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
   struct Reader
   {
      const uint8_t* data;
      size_t size;
      size_t at = 0;

      uint8_t byte() { return at < size ? data[at++] : 0; }
      /// A float from four bytes; NaN and infinity (which no setter promises to survive) read as 0.
      F32 number()
      {
         uint8_t raw[4] = {byte(), byte(), byte(), byte()};
         F32 value;
         std::memcpy(&value, raw, sizeof(value));
         return std::isfinite(value) ? value : 0.0f;
      }
      Point2F point() { return Point2F(number(), number()); }
   };

   void configure(z2dPhysics& body, Reader& in)
   {
      body.initialise(nullptr, "fuzz");
      body.setMaxLinearVelocity(in.number());
      body.setSize(in.point());
      body.setCollisionCircleScale(in.number());
      body.setCollisionCircleSuperscribed(in.byte() & 1);
      const U32 points = in.byte() % 66;
      if (in.byte() & 1)
      {
         Point2F outline[65];
         for (U32 i = 0; i < points && i < 65; ++i)
            outline[i] = in.point();
         body.setCollisionPolyCustom(points, outline);
      }
      else
         body.setCollisionPolyPrimitive(points);
      body.setCollisionPolyScale(in.point());
      body.setCollisionDetection(in.byte() % 5);
      body.setCollisionResponse(in.byte() % 8);
      body.setRotation(in.number());
      body.setPosition(in.point());
      body.setGrossLinearVelocity(in.point());
      body.setGrossAngularVelocity(in.number());
      body.setRestitution(in.number());
      body.setFriction(in.number());
      body.setImmovable(in.byte() & 1);
   }

   bool finite(const Point2F& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 4096)
      return 0;
   FuzzConsole::startOnce();
   Reader in{data, size};
   z2dPhysics a, b;
   configure(a, in);
   configure(b, in);
   z2dCollisionStatus status;
   status.sourcePhysics = &a;
   status.destinationPhysics = &b;
   const uint8_t flags = in.byte();
   status.solveSource = flags & 1;
   status.solveDestination = flags & 2;
   if (!z2dPhysics::calculateCollision(in.number(), status))
      return 0;
   if (!std::isfinite(status.time) || !std::isfinite(status.timeFraction) || !finite(status.normal) ||
       status.contactCount > 2)
      __builtin_trap();
   for (U32 k = 0; k < status.contactCount; ++k)
      if (!finite(status.sourceContacts[k]) || !finite(status.destinationContacts[k]))
         __builtin_trap();
   a.processCollision(status);
   for (const z2dPhysics* body : {&a, &b})
      if (!finite(body->getPosition()) || !finite(body->getGrossLinearVelocity()) ||
          !std::isfinite(body->getGrossAngularVelocity()))
         __builtin_trap();
   return 0;
}
