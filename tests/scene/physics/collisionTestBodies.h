#pragma once
// Bodies for the collision tests, described in one line each: where they are, how big, how they
// move and which shape the test sees.

#include "scene/physics/physics.h"
#include "support/simTestSupport.h"

#include <cmath>

namespace collisionTest
{
   struct Shape
   {
      Point2F position;
      Point2F size{10, 10};
      Point2F velocity;
      S32 mode = z2dPhysics::POLYGON;
      /// Points of a primitive polygon (4: the quad).
      U32 primitive = 4;
      F32 rotation = 0;
      /// The circle reaches the sides (radius half the larger side) rather than the corners.
      bool inscribed = true;
      Point2F polyScale{1, 1};
   };

   /// A circle of the radius (its collision circle reaches the sides of its square).
   inline Shape circle(Point2F at, F32 radius, Point2F velocity = {})
   {
      Shape s;
      s.position = at;
      s.size = Point2F(2 * radius, 2 * radius);
      s.velocity = velocity;
      s.mode = z2dPhysics::CIRCLE;
      return s;
   }

   /// A square of the side.
   inline Shape box(Point2F at, F32 side, Point2F velocity = {}, S32 mode = z2dPhysics::POLYGON)
   {
      Shape s;
      s.position = at;
      s.size = Point2F(side, side);
      s.velocity = velocity;
      s.mode = mode;
      return s;
   }

   inline Shape withPrimitive(Shape s, U32 points)
   {
      s.primitive = points;
      return s;
   }

   inline Shape withPolyScale(Shape s, Point2F scale)
   {
      s.polyScale = scale;
      return s;
   }

   /// An initialised body with the shape (owner given or none); velocity limits lifted so that
   /// huge velocities stay as given.
   inline void configure(z2dPhysics& body, const Shape& shape, z2dPhysicsOwner* owner = nullptr)
   {
      startSimForTests();
      body.initialise(owner, "collider");
      body.setMaxLinearVelocity(3e38f);
      body.setSize(shape.size);
      body.setCollisionCircleSuperscribed(!shape.inscribed);
      body.setCollisionPolyPrimitive(shape.primitive);
      body.setCollisionPolyScale(shape.polyScale);
      body.setCollisionDetection(shape.mode);
      body.setRotation(shape.rotation);
      body.setPosition(shape.position);
      body.setGrossLinearVelocity(shape.velocity);
   }

   struct Body : z2dPhysics
   {
      explicit Body(const Shape& shape = Shape()) { configure(*this, shape); }
   };

   inline z2dCollisionStatus statusFor(z2dPhysics& source, z2dPhysics& destination)
   {
      z2dCollisionStatus status;
      status.sourcePhysics = &source;
      status.destinationPhysics = &destination;
      return status;
   }

   inline bool finite(const Point2F& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
}
