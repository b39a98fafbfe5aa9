#pragma once
// Conversions between an object's space and the world, and the box tests the picks and clips use.
// A rotation is a 2 x 2 matrix given by the caller (the physics keeps the object's matrix and its
// transpose).

#include "math/mPoint2.h"

/// Row-major 2 x 2 rotation: (m[0] m[1]; m[2] m[3]).
struct z2dRotationMatrix
{
   F32 m[4] = {1.0f, 0.0f, 0.0f, 1.0f};

   Point2F apply(const Point2F& v) const { return {m[0] * v.x + m[1] * v.y, m[2] * v.x + m[3] * v.y}; }
   /// The rotation of an angle in degrees; the inverse rotation is its transpose.
   void setDegrees(F32 degrees);
   z2dRotationMatrix transposed() const { return {{m[0], m[2], m[1], m[3]}}; }
};

/// rotation x local + position.
Point2F localToWorldPoint(const z2dRotationMatrix& rotation, const Point2F& local, const Point2F& position);
/// rotation x (world - position); callers pass the inverse rotation.
Point2F worldToLocalPoint(const z2dRotationMatrix& rotation, const Point2F& world, const Point2F& position);
/// centre + rotation x (point - centre).
Point2F rotatePointAbout(const z2dRotationMatrix& rotation, const Point2F& point, const Point2F& centre);
/// Each of four local corners through localToWorldPoint.
void localToWorldCorners(const z2dRotationMatrix& rotation, const Point2F local[4], const Point2F& position,
                         Point2F world[4]);

/// True when point lies in the box spanned by the corners (given in any order), bounds included.
bool isPointInBounds(const Point2F& point, const Point2F& cornerA, const Point2F& cornerB);

/// Slab test of the segment start..end against the box; on a hit the entry fraction (0..1) goes to
/// entry when one is given. A segment that does not move along an axis is decided without dividing.
bool lineRectIntersection(const Point2F& start, const Point2F& end, const Point2F& boxMin, const Point2F& boxMax,
                          F32* entry = nullptr);
