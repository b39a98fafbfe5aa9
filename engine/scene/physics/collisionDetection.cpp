// The swept collision tests between two bodies: the dispatch by detection modes, circle against
// circle, circle against polygon (both ways) and polygon against polygon by separating axes on
// moving polygons, and the mirror of a status for the other side.
//
// The tests run on every pair a scene's broad phase proposes, every collision round of every
// tick, so they allocate nothing: rotated points live in fixed scratch arrays (polygons have at
// most 64 points), and the separating axes are weighed as they come. The scene runs on the main
// thread only.
#include "scene/physics/collisionGeometry.h"
#include "scene/physics/physics.h"
#include "scene/physics/physicsOwner.h"

#include "scene/physics/physicsReports.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using z2dCollisionGeometry::PointRows;
using z2dCollisionGeometry::toFloat;
using z2dCollisionGeometry::toPoint;
using z2dCollisionGeometry::Vec;

namespace
{
   /// Contacts closer in time than this are reported at time 0.
   constexpr F64 kContactTimeTolerance = 0.001;
   /// The engine's zero (ZeroTolerance) in double.
   constexpr F64 kZero = 0.0001;
   /// Support points within this of the deepest one share the contact.
   constexpr F64 kSupportTolerance = 0.001;

   constexpr U32 kMaxPoints = z2dPhysics::MaxPolygonVertices;
   static_assert(kMaxPoints <= z2dCollisionGeometry::kMaxRowPoints, "rows hold every polygon");

   struct Scratch
   {
      Vec pointsB[kMaxPoints];
      PointRows rowsA, rowsB;
   };
   Scratch gScratch;

   /// The least and greatest of axis.dot(point) over the points of a and of b: minA, maxA, minB,
   /// maxB, each as projectRange gives it (the two sides' lanes fold together).
   [[gnu::always_inline]] inline void projectRanges(const PointRows& a, const PointRows& b, const Vec& axis,
                                                     F64& minA, F64& maxA, F64& minB, F64& maxB)
   {
#if defined(__SSE2__)
      __m128d loA, hiA, loB, hiB;
      z2dCollisionGeometry::rangeLanes(a, axis, loA, hiA);
      z2dCollisionGeometry::rangeLanes(b, axis, loB, hiB);
      // Lanes (a, b): the two halves of each side folded together.
      const __m128d lo = _mm_min_pd(_mm_unpacklo_pd(loA, loB), _mm_unpackhi_pd(loA, loB));
      const __m128d hi = _mm_max_pd(_mm_unpacklo_pd(hiA, hiB), _mm_unpackhi_pd(hiA, hiB));
      minA = _mm_cvtsd_f64(lo);
      minB = _mm_cvtsd_f64(_mm_unpackhi_pd(lo, lo));
      maxA = _mm_cvtsd_f64(hi);
      maxB = _mm_cvtsd_f64(_mm_unpackhi_pd(hi, hi));
#else
      z2dCollisionGeometry::projectRange(a, axis, minA, maxA);
      z2dCollisionGeometry::projectRange(b, axis, minB, maxB);
#endif
   }

   /// The first root of a t^2 + b t + c = 0 in [0, limit]: the smaller root when it lies there,
   /// else the larger.
   bool firstRootWithin(F64 a, F64 b, F64 c, F64 limit, F64& root)
   {
      if (a == 0.0)
         return false;
      const F64 discriminant = b * b - 4.0 * a * c;
      if (!(discriminant >= 0.0))
         return false;
      const F64 q = -(b + (b < 0.0 ? -1.0 : 1.0) * std::sqrt(discriminant)) / 2.0;
      F64 r0 = q / a;
      // q is 0 only for b = 0 with a zero discriminant, which makes c 0 as well: the double root
      // 0, where c / q would be 0 / 0.
      F64 r1 = q == 0.0 ? r0 : c / q;
      if (r1 < r0)
         std::swap(r0, r1);
      if (r0 >= 0.0 && r0 <= limit)
         root = r0;
      else if (r1 >= 0.0 && r1 <= limit)
         root = r1;
      else
         return false;
      return true;
   }

   /// The outward normal of the edge from q (previous) to p (current) of a counter-clockwise
   /// polygon; not normalised.
   Vec outwardNormal(const Vec& q, const Vec& p) { return (q - p).perp(); }

   /// A circle (centre c relative to the polygon's position, radius r) against a polygon (its
   /// points in object space) as the two stand. Outputs are relative to the polygon's position;
   /// normal points from the polygon towards the circle. up: the world's up in object space, made
   /// only for a centre on a single point.
   template <class Up>
   bool circlePolygonStatic(const Point2F* poly, U32 n, const Vec& c, F64 r, const Up& up, Vec& circleContact,
                            Vec& polygonContact, Vec& normal, F64& depth)
   {
      // A point or a segment has no inside.
      bool inside = n >= 3;
      F64 bestSquared = r * r;
      bool found = false;
      Vec best;
      U32 bestEdge = 0;
      // Each edge runs from the previous point q to the point p; p becomes the next edge's q.
      Vec q(poly[n - 1]);
      for (U32 i = 0; i < n; ++i)
      {
         const Vec p(poly[i]);
         const Vec e = q - p;
         q = p;
         const Vec toCentre = c - p;
         if (e.cross(toCentre) > 0.0)
            inside = false;
         const F64 w = toCentre.dot(e);
         const F64 edgeSquared = e.lengthSquared();
         Vec candidate;
         if (w < 0.0 || edgeSquared == 0.0)
            candidate = p; // a repeated point is an edge of no length: its point is the candidate
         else if (w <= edgeSquared)
            candidate = p + e * (w / edgeSquared);
         else
            continue;
         const F64 distanceSquared = (candidate - c).lengthSquared();
         if (distanceSquared < bestSquared)
         {
            bestSquared = distanceSquared;
            best = candidate;
            bestEdge = i;
            found = true;
         }
      }
      if (!found)
         return false;
      const Vec toBest = best - c;
      const F64 distance = std::sqrt(bestSquared);
      // The way out: from the polygon to the centre, or through the nearest edge when the centre is
      // inside. A centre on the outline has no such direction; the edge's normal stands in.
      Vec out;
      if (distance > 0.0 && std::isfinite(distance))
         out = inside ? Vec(toBest.x / distance, toBest.y / distance) : Vec(-toBest.x / distance, -toBest.y / distance);
      else
      {
         out = outwardNormal(Vec(poly[bestEdge == 0 ? n - 1 : bestEdge - 1]), Vec(poly[bestEdge])).unit();
         if (out.isZero())
            out = up(); // a centre on a single point: upwards, as coincident circles at rest
      }
      // The circle's deepest point along the way out lies r behind the centre; the polygon's
      // contact is the nearest outline point, on the centre's side or beyond it.
      circleContact = c - out * r;
      polygonContact = best;
      normal = out;
      depth = inside ? distance + r : r - distance;
      return true;
   }

   /// A circle moving by D (relative to the polygon) over the step against the polygon: the first
   /// touch of a vertex or an edge. tMin: the part of the step; contact relative to the polygon's
   /// position; normal not normalised.
   bool circlePolygonSwept(const Vec* poly, U32 n, const Vec& c, F64 r, const Vec& D, F64& tMin, Vec& contact,
                           Vec& normal)
   {
      tMin = 1.0;
      bool found = false;
      const F64 a = -D.lengthSquared();
      for (U32 i = 0; i < n; ++i)
      {
         const Vec& p = poly[i];
         const Vec& q = poly[i == 0 ? n - 1 : i - 1];
         const Vec& next = poly[i + 1 == n ? 0 : i + 1];
         const Vec e = q - p;
         const Vec w = p - c;
         const F64 b = 2.0 * D.dot(w);
         const F64 cc = r * r - w.lengthSquared();
         F64 root;
         if (firstRootWithin(a, b, cc, tMin, root))
         {
            tMin = root;
            contact = p;
            if (n == 2)
               normal = p;
            else
               normal = outwardNormal(q, p).unit() + outwardNormal(p, next).unit();
            // No outline around the point (a single point, or a segment's end on the centre):
            // the direction from the point to the circle at the touch.
            if (normal.unit().isZero())
               normal = (c + D * root) - p;
            found = true;
         }
         const F64 edgeSquared = e.lengthSquared();
         if (edgeSquared == 0.0)
            continue; // a repeated point: its vertex test above covers it
         const F64 k = D.dot(e);
         const F64 u0 = w.dot(e);
         if (firstRootWithin(edgeSquared * a + k * k, edgeSquared * b - 2.0 * u0 * k, edgeSquared * cc + u0 * u0, tMin,
                             root))
         {
            const F64 u = k * root - u0;
            if (u >= 0.0 && u <= edgeSquared)
            {
               tMin = root;
               contact = p + e * (u / edgeSquared);
               normal = outwardNormal(q, p);
               found = true;
            }
         }
      }
      return found;
   }

   /// Time and fraction of a contact at tMin of the step; touches within 0.001 s count as now.
   void setContactTime(z2dCollisionStatus& status, F64 elapsed, F64 time)
   {
      if (time < kContactTimeTolerance)
      {
         status.time = 0.0f;
         status.timeFraction = 0.0f;
      }
      else
      {
         status.time = toFloat(time);
         status.timeFraction = elapsed > 0.0 ? toFloat(time / elapsed) : 0.0f;
      }
   }

   /// The polygon's points in its own object space (scaled, not turned); the point count.
   U32 localPolygon(const z2dPhysics& body, Vec* out)
   {
      const Vector<Point2F>& poly = body.getCollisionPoly();
      const U32 n = poly.size() < kMaxPoints ? poly.size() : kMaxPoints;
      for (U32 i = 0; i < n; ++i)
         out[i] = Vec(poly[i]);
      return n;
   }

   /// Circle of circleBody against the polygon of polygonBody. The status is written as if the
   /// circle were the source; the caller mirrors it for a polygon source. The tests run in the
   /// polygon's object space, where its points need no turning, and their results are turned
   /// back into the world.
   bool circleAgainstPolygonSwept(const z2dPhysics& circleBody, const z2dPhysics& polygonBody, F32 elapsed,
                                  z2dCollisionStatus& status, const Vec& c);

   bool circleAgainstPolygon(const z2dPhysics& circleBody, const z2dPhysics& polygonBody, F32 elapsed,
                             z2dCollisionStatus& status)
   {
      const Vector<Point2F>& poly = polygonBody.getCollisionPoly();
      const U32 n = poly.size() < kMaxPoints ? poly.size() : kMaxPoints;
      if (n == 0)
         return false;
      const z2dRotationMatrix& toWorld = polygonBody.getRotationMatrix();
      const z2dRotationMatrix& toLocal = polygonBody.getInverseRotationMatrix();
      const Vec polygonPosition(polygonBody.getPosition());
      const Vec c = (Vec(circleBody.getPosition()) - polygonPosition).rotated(toLocal);
      const F64 r = circleBody.getCollisionCircleRadius();
      // The world's up in object space, for the cases with no direction of their own.
      const auto up = [&toLocal] { return Vec(0.0, -1.0).rotated(toLocal); };

      Vec circleContact, polygonContact, normal;
      F64 depth;
      if (circlePolygonStatic(poly.address(), n, c, r, up, circleContact, polygonContact, normal, depth))
      {
         status.sourceContacts[0] = toPoint(circleContact.rotated(toWorld) + polygonPosition);
         status.destinationContacts[0] = toPoint(polygonContact.rotated(toWorld) + polygonPosition);
         status.normal = toPoint(normal.rotated(toWorld));
         status.contactCount = 1;
         status.timeFraction = 0.0f;
         status.overlapped = !(depth < kContactTimeTolerance);
         status.time = status.overlapped ? toFloat(-depth) : 0.0f;
         status.collided = true;
         return true;
      }

      return circleAgainstPolygonSwept(circleBody, polygonBody, elapsed, status, c);
   }

   /// The swept part of circleAgainstPolygon, for a circle (centre c in the polygon's object
   /// space) clear of the polygon; kept out of the overlap's way.
   [[gnu::noinline]] bool circleAgainstPolygonSwept(const z2dPhysics& circleBody, const z2dPhysics& polygonBody,
                                                   F32 elapsed, z2dCollisionStatus& status, const Vec& c)
   {
      const z2dRotationMatrix& toWorld = polygonBody.getRotationMatrix();
      const z2dRotationMatrix& toLocal = polygonBody.getInverseRotationMatrix();
      const Vec polygonPosition(polygonBody.getPosition());
      const F64 r = circleBody.getCollisionCircleRadius();
      const auto up = [&toLocal] { return Vec(0.0, -1.0).rotated(toLocal); };
      // The circle's motion relative to the polygon: a moving polygon meets the circle as surely
      // as the circle meets it.
      const Vec D = ((Vec(circleBody.getGrossLinearVelocity()) - Vec(polygonBody.getGrossLinearVelocity())) * F64(elapsed))
                       .rotated(toLocal);
      F64 tMin;
      Vec contact, normal;
      const U32 n = localPolygon(polygonBody, gScratch.pointsB);
      if (!circlePolygonSwept(gScratch.pointsB, n, c, r, D, tMin, contact, normal))
         return false;
      // A circle of no radius touching a point of the polygon exactly has no direction from the
      // point: it backs out against its own motion.
      normal = normal.unit();
      if (normal.isZero())
         normal = D.unit().isZero() ? up() : -D.unit();
      status.sourceContacts[0] = status.destinationContacts[0] = toPoint(contact.rotated(toWorld) + polygonPosition);
      status.normal = toPoint(normal.rotated(toWorld));
      status.contactCount = 1;
      setContactTime(status, elapsed, F64(elapsed) * tMin);
      status.overlapped = false;
      status.collided = true;
      return true;
   }

   bool circleCircleSwept(F32 elapsed, z2dCollisionStatus& status, const Vec& d, F64 gap);

   bool circleCircle(F32 elapsed, z2dCollisionStatus& status)
   {
      const z2dPhysics& A = *status.sourcePhysics;
      const z2dPhysics& B = *status.destinationPhysics;
      const Vec positionA(A.getPosition());
      const Vec positionB(B.getPosition());
      const F64 radiusA = A.getCollisionCircleRadius();
      const F64 radiusB = B.getCollisionCircleRadius();
      const Vec d = positionB - positionA;
      const F64 R = radiusA + radiusB;
      const F64 distance = d.length();
      const F64 gap = distance - R;

      if (gap < 0.0)
      {
         Vec normal;
         if (distance >= kZero)
         {
            const Vec direction = d * (1.0 / distance);
            status.sourceContacts[0] = toPoint(positionA + direction * radiusA);
            status.destinationContacts[0] = toPoint(positionB - direction * radiusB);
            normal = -direction;
            // Negative penetration, as the polygon tests store it: the earliest-collision choice
            // then ranks every overlap before any future contact.
            status.time = toFloat(gap);
         }
         else
         {
            // Same centres: back out against the source's own motion (or upwards at rest).
            const F64 h = R / 2.0;
            const Vec velocityA(A.getGrossLinearVelocity());
            normal = velocityA.unit().isZero() ? Vec(0.0, -1.0) : -velocityA.unit();
            const Vec o = normal * h;
            status.sourceContacts[0] = toPoint(positionA - o);
            status.destinationContacts[0] = toPoint(positionB + o);
            status.time = toFloat(-R);
         }
         status.normal = toPoint(normal);
         status.timeFraction = 0.0f;
         status.contactCount = 1;
         status.overlapped = true;
         status.collided = true;
         return true;
      }

      return circleCircleSwept(elapsed, status, d, gap);
   }

   /// The circles apart by gap (d: from A's centre to B's): when they first touch in the step.
   /// Kept out of the overlap's way, which most pairs in contact take.
   [[gnu::noinline]] bool circleCircleSwept(F32 elapsed, z2dCollisionStatus& status, const Vec& d, F64 gap)
   {
      const z2dPhysics& A = *status.sourcePhysics;
      const z2dPhysics& B = *status.destinationPhysics;
      const Vec positionA(A.getPosition());
      const Vec positionB(B.getPosition());
      const Vec velocityA(A.getGrossLinearVelocity());
      const Vec velocityB(B.getGrossLinearVelocity());
      const F64 radiusA = A.getCollisionCircleRadius();
      const F64 radiusB = B.getCollisionCircleRadius();
      const Vec m = (velocityA - velocityB) * F64(elapsed);
      const F64 R = radiusA + radiusB;
      const F64 L = m.length();
      if (L < gap || !(L > 0.0))
         return false;
      // A resting source finds no swept contact: the moving body finds it as the source.
      if (velocityA.length() < kZero)
         return false;
      const F64 proj = (m * (1.0 / L)).dot(d);
      if (proj <= 0.0)
         return false;
      const F64 F = d.lengthSquared() - proj * proj;
      if (F >= R * R)
         return false;
      F64 s = proj - std::sqrt(R * R - F);
      if (s < 0.0)
         s = 0.0;
      if (L < s)
         return false;
      // The distance along the relative motion over the relative speed.
      const F64 T = s / L * F64(elapsed);
      const Vec atA = positionA + velocityA * T;
      const Vec atB = positionB + velocityB * T;
      Vec e = (atB - atA).unit();
      if (e.isZero())
         e = d.unit();
      status.sourceContacts[0] = toPoint(atA + e * radiusA);
      status.destinationContacts[0] = toPoint(atB - e * radiusB);
      status.normal = toPoint(-e);
      status.contactCount = 1;
      setContactTime(status, elapsed, T);
      status.overlapped = false;
      status.collided = true;
      return true;
   }

   bool circlePolygon(F32 elapsed, z2dCollisionStatus& status)
   {
      return circleAgainstPolygon(*status.sourcePhysics, *status.destinationPhysics, elapsed, status);
   }

   bool polygonCircle(F32 elapsed, z2dCollisionStatus& status)
   {
      if (!circleAgainstPolygon(*status.destinationPhysics, *status.sourcePhysics, elapsed, status))
         return false;
      status.normal = Point2F(-status.normal.x, -status.normal.y);
      std::swap(status.sourceContacts[0], status.destinationContacts[0]);
      return true;
   }

   /// The body's points along a world direction: those within 0.001 of the deepest, in world
   /// space at time t (moved only for a future t), at most two: the extremes across the direction.
   U32 supportPoints(const z2dPhysics& body, const Vec& direction, F64 t, Vec out[2], F64 across[2])
   {
      const Vector<Point2F>& poly = body.getCollisionPoly();
      const U32 n = poly.size() < kMaxPoints ? poly.size() : kMaxPoints;
      const Vec local = direction.rotated(body.getInverseRotationMatrix());
      F64 depths[kMaxPoints];
      F64 smallest = 0.0;
      for (U32 i = 0; i < n; ++i)
      {
         const F64 projection = local.dot(Vec(poly[i]));
         depths[i] = projection;
         if (i == 0 || projection < smallest)
            smallest = projection;
      }
      const F64 within = smallest + kSupportTolerance;
      const Vec perpendicular = direction.perp();
      const Vec offset = Vec(body.getPosition()) + (t > 0.0 ? Vec(body.getGrossLinearVelocity()) * t : Vec());
      U32 count = 0;
      for (U32 i = 0; i < n; ++i)
      {
         if (depths[i] > within)
            continue;
         const Vec world = offset + Vec(poly[i]).rotated(body.getRotationMatrix());
         const F64 projection = perpendicular.dot(world);
         if (count < 2)
         {
            out[count] = world;
            across[count] = projection;
            ++count;
            continue;
         }
         const U32 low = across[0] <= across[1] ? 0 : 1;
         const U32 high = 1 - low;
         if (projection < across[low])
         {
            out[low] = world;
            across[low] = projection;
         }
         else if (projection > across[high])
         {
            out[high] = world;
            across[high] = projection;
         }
      }
      // Ordered along the perpendicular.
      if (count == 2 && across[1] < across[0])
      {
         std::swap(out[0], out[1]);
         std::swap(across[0], across[1]);
      }
      if (count == 1)
      {
         out[1] = out[0];
         across[1] = across[0];
      }
      return count;
   }

   Vec closestOnSegment(const Vec& a, const Vec& b, const Vec& p)
   {
      const Vec ab = b - a;
      const F64 lengthSquared = ab.lengthSquared();
      if (!(lengthSquared > 0.0))
         return a;
      F64 u = (p - a).dot(ab) / lengthSquared;
      u = u < 0.0 ? 0.0 : u > 1.0 ? 1.0 : u;
      return a + ab * u;
   }

   /// Separating axes on moving polygons, in the destination's object space.
   bool polygonPolygon(F32 elapsed, z2dCollisionStatus& status)
   {
      const z2dPhysics& A = *status.sourcePhysics;
      const z2dPhysics& B = *status.destinationPhysics;
      const U32 nA = A.getCollisionPoly().size() < kMaxPoints ? A.getCollisionPoly().size() : kMaxPoints;
      const U32 nB = B.getCollisionPoly().size() < kMaxPoints ? B.getCollisionPoly().size() : kMaxPoints;
      // Both must have a shape: a point list with nothing in it has no interval to compare.
      if (nA == 0 || nB == 0)
         return false;

      // A's points turned into B's object space (orientation only; the offset enters by axis), by
      // the one matrix of A's rotation followed by B's inverse.
      const z2dRotationMatrix& inverseB = B.getInverseRotationMatrix();
      const F32* ra = A.getRotationMatrix().m;
      const F32* ib = inverseB.m;
      const F64 o0 = F64(ib[0]) * ra[0] + F64(ib[1]) * ra[2], o1 = F64(ib[0]) * ra[1] + F64(ib[1]) * ra[3];
      const F64 o2 = F64(ib[2]) * ra[0] + F64(ib[3]) * ra[2], o3 = F64(ib[2]) * ra[1] + F64(ib[3]) * ra[3];
      PointRows& pointsA = gScratch.rowsA;
      PointRows& pointsB = gScratch.rowsB;
      const Point2F* polyA = A.getCollisionPoly().address();
      const Point2F* polyB = B.getCollisionPoly().address();
      for (U32 i = 0; i < nA; ++i)
      {
         pointsA.x[i] = o0 * polyA[i].x + o1 * polyA[i].y;
         pointsA.y[i] = o2 * polyA[i].x + o3 * polyA[i].y;
      }
      for (U32 i = 0; i < nB; ++i)
      {
         pointsB.x[i] = polyB[i].x;
         pointsB.y[i] = polyB[i].y;
      }
      pointsA.pad(nA);
      pointsB.pad(nB);
      const Vec offset = (Vec(A.getPosition()) - Vec(B.getPosition())).rotated(inverseB);
      const Vec vel = (Vec(A.getGrossLinearVelocity()) - Vec(B.getGrossLinearVelocity())).rotated(inverseB);
      const F64 step = elapsed;

      // The minimum translation, chosen as the axes come: the latest entry among future contacts,
      // else the shallowest penetration in world units, the smallest value^2 / |axis|^2 (compared
      // without dividing). Each keeps the first of equal candidates.
      U32 axisCount = 0;
      bool anyFuture = false;
      F64 futureValue = 0.0, shallowValue = 0.0, shallowLengthSquared = 0.0;
      Vec futureAxis, shallowAxis;
      // Each axis is tested as soon as it is found: the first that separates ends the test.
      // ownB: B's stored range on the axis when it is one of B's edges.
      auto testAxis = [&](const Vec& axis, const z2dPhysics::EdgeRange* ownB = nullptr) -> bool {
         // An edge shorter than the engine's zero (a repeated point) gives no direction: it is no
         // axis, rather than one that separates everything.
         const F64 lengthSquared = axis.lengthSquared();
         if (!(lengthSquared >= kZero * kZero))
            return true;
         F64 minA, maxA, minB, maxB;
         if (ownB)
         {
            z2dCollisionGeometry::projectRange(pointsA, axis, minA, maxA);
            minB = ownB->least;
            maxB = ownB->greatest;
         }
         else
            projectRanges(pointsA, pointsB, axis, minA, maxA, minB, maxB);
         const F64 h = axis.dot(offset);
         // d0: how far A lies beyond B along the axis; d1: how far before it.
         const F64 d0 = minA + h - maxB;
         const F64 d1 = minB - (maxA + h);
         F64 value;
         // The side of B that A is pushed out to, or meets B from: the normal's direction along
         // this axis. (The middles of the two outlines can lie the other way round for lopsided
         // polygons, so they do not decide it.)
         bool beyond;
         if (d0 <= -kZero && d1 <= -kZero)
         {
            beyond = d0 > d1;
            value = beyond ? d0 : d1;
         }
         else
         {
            // Apart, or touching within the engine's zero, on the side of the larger gap. Only a
            // gap that closes meets: its time is when it closes, and a touching pair that closes
            // meets now. (Taking the time the far ends pass, or no meeting at all, for a gap that
            // closes within the engine's zero let a body resting on another move straight into it.)
            const F64 v = axis.dot(vel);
            beyond = d0 > d1;
            const F64 gap = beyond ? d0 : d1;
            const F64 closing = beyond ? -v : v;
            if (!(closing >= kZero))
               return false;
            value = gap > 0.0 ? gap / closing : 0.0;
            if (value > step)
               return false;
         }
         const Vec signedAxis = beyond ? axis : -axis;
         if (value > 0.0 && (!anyFuture || value > futureValue))
         {
            anyFuture = true;
            futureValue = value;
            futureAxis = signedAxis;
         }
         if (axisCount == 0 || value * value * shallowLengthSquared < shallowValue * shallowValue * lengthSquared)
         {
            shallowValue = value;
            shallowLengthSquared = lengthSquared;
            shallowAxis = signedAxis;
         }
         ++axisCount;
         return true;
      };

      if (vel.lengthSquared() > kZero && !testAxis(vel.perp()))
         return false;
      if (nA > 1)
         for (U32 i = 0; i < nA; ++i)
            if (!testAxis((pointsA[i] - pointsA[i == 0 ? nA - 1 : i - 1]).perp()))
               return false;
      // B's own edges lie still in its object space: the range of its points on each is stored
      // (for polygons of up to StoredEdgeRangeLimit points).
      if (nB > 1)
      {
         if (const z2dPhysics::EdgeRange* rangesB = B.getEdgeRanges())
         {
            for (U32 i = 0; i < nB; ++i)
               if (!testAxis((pointsB[i] - pointsB[i == 0 ? nB - 1 : i - 1]).perp(), rangesB + i))
                  return false;
         }
         else
            for (U32 i = 0; i < nB; ++i)
               if (!testAxis((pointsB[i] - pointsB[i == 0 ? nB - 1 : i - 1]).perp()))
                  return false;
      }
      if (nB == 2 && !testAxis(pointsB[1] - pointsB[0]))
         return false;
      if (nA == 2 && !testAxis(pointsA[1] - pointsA[0]))
         return false;
      if (axisCount == 0)
         return false;

      // When no value is a future contact, every value is a penetration along its own axis.
      F64 t = anyFuture ? futureValue : shallowValue / std::sqrt(shallowLengthSquared);
      if (t > 0.0 && t <= kContactTimeTolerance)
         t = 0.0;

      const Vec normal = (anyFuture ? futureAxis : shallowAxis).rotated(B.getRotationMatrix()).unit();

      Vec supportA[2], supportB[2];
      F64 acrossA[2], acrossB[2];
      const U32 countA = supportPoints(A, normal, t, supportA, acrossA);
      const U32 countB = supportPoints(B, -normal, t, supportB, acrossB);
      if (countA == 0 || countB == 0)
         return false;
      // B's points were ordered along perp(-normal): turned to perp(normal) they run the other way.
      std::swap(supportB[0], supportB[1]);
      acrossB[0] = -acrossB[0];
      acrossB[1] = -acrossB[1];
      std::swap(acrossB[0], acrossB[1]);
      const F64 a0 = acrossA[0], a1 = acrossA[1], b0 = acrossB[0], b1 = acrossB[1];

      U32 pairs;
      if (countA == 1 && countB == 1)
      {
         status.sourceContacts[0] = toPoint(supportA[0]);
         status.destinationContacts[0] = toPoint(supportB[0]);
         pairs = 1;
      }
      else
      {
         // Side by side along the surface without meeting: they pass each other in this step.
         if ((b1 < a0 || a1 < b0) && t >= 0.0)
            return false;
         if (a0 <= b0)
         {
            status.destinationContacts[0] = toPoint(supportB[0]);
            status.sourceContacts[0] = toPoint(closestOnSegment(supportA[0], supportA[1], supportB[0]));
         }
         else
         {
            status.sourceContacts[0] = toPoint(supportA[0]);
            status.destinationContacts[0] = toPoint(closestOnSegment(supportB[0], supportB[1], supportA[0]));
         }
         pairs = 1;
         if (a0 != a1 && b0 != b1)
         {
            if (b1 <= a1)
            {
               status.destinationContacts[1] = toPoint(supportB[1]);
               status.sourceContacts[1] = toPoint(closestOnSegment(supportA[0], supportA[1], supportB[1]));
            }
            else
            {
               status.sourceContacts[1] = toPoint(supportA[1]);
               status.destinationContacts[1] = toPoint(closestOnSegment(supportB[0], supportB[1], supportA[1]));
            }
            pairs = 2;
         }
      }

      status.time = toFloat(t);
      status.timeFraction = step > 0.0 ? toFloat(t / step) : 0.0f;
      status.overlapped = t < 0.0;
      status.normal = toPoint(normal);
      status.contactCount = pairs;
      status.collided = true;
      return true;
   }

   bool custom(F32 elapsed, z2dCollisionStatus& status)
   {
      return status.sourceObject && status.sourceObject->onCustomCollisionDetection(elapsed, status);
   }

   // The refusals, out of the tests' way (the warning takes a frame of its own).
   [[gnu::cold, gnu::noinline]] bool refuseStep(F32 elapsed)
   {
      z2dPhysicsReports::warn("z2dPhysics::calculateCollision() - Cannot process negative elapsed time! (%f)", elapsed);
      return false;
   }

   [[gnu::cold, gnu::noinline]] bool refuseBodies()
   {
      z2dPhysicsReports::warn("z2dPhysics::calculateCollision() - Cannot proceed without initialisation!");
      return false;
   }

   using Test = bool (*)(F32, z2dCollisionStatus&);

   /// Runs the tests in order while each finds a collision; the answer is the last one's.
   template <size_t N>
   [[gnu::noinline]] bool chain(const Test (&tests)[N], F32 elapsed, z2dCollisionStatus& status)
   {
      for (Test test : tests)
      {
         status.collided = false;
         if (!test(elapsed, status))
            return false;
      }
      return true;
   }
}

bool z2dPhysics::calculateCollision(F32 elapsed, z2dCollisionStatus& status)
{
   status.handled = false;
   status.collided = false;
   // An infinite step is refused too: every swept distance would be infinite, its ratios NaN.
   if (!(elapsed >= 0.0f) || !std::isfinite(elapsed)) [[unlikely]]
      return refuseStep(elapsed);
   if (!status.sourcePhysics || !status.destinationPhysics || !status.sourcePhysics->isInitialised() ||
       !status.destinationPhysics->isInitialised()) [[unlikely]]
      return refuseBodies();
   status.elapsedTime = elapsed;

   static const Test kFullFull[] = {circleCircle, circlePolygon, polygonCircle, polygonPolygon};
   static const Test kFullCircle[] = {circleCircle, polygonCircle};
   static const Test kFullPolygon[] = {circlePolygon, polygonPolygon};
   static const Test kCircleFull[] = {circleCircle, circlePolygon};
   static const Test kPolygonFull[] = {polygonCircle, polygonPolygon};

   const S32 source = status.sourcePhysics->getCollisionDetectionMode();
   const S32 destination = status.destinationPhysics->getCollisionDetectionMode();
   if (source == CUSTOM)
      return custom(elapsed, status);
   // A stored mode can be any number (scene files, the physics field): one outside the table
   // collides with nothing, and is ruled out before the pair is folded into one case number,
   // where a huge one would overflow and a negative one would pose as another pair.
   const auto known = [](S32 mode) { return mode >= FULL && mode <= CUSTOM; };
   if (!known(source) || !known(destination))
      return false;
   // A pair of one test each calls it directly, as the chain would with its one entry.
   switch (source * 4 + destination)
   {
   case FULL * 4 + FULL: return chain(kFullFull, elapsed, status);
   case FULL * 4 + CIRCLE: return chain(kFullCircle, elapsed, status);
   case FULL * 4 + POLYGON: return chain(kFullPolygon, elapsed, status);
   case CIRCLE * 4 + FULL: return chain(kCircleFull, elapsed, status);
   case CIRCLE * 4 + CIRCLE: return circleCircle(elapsed, status);
   case CIRCLE * 4 + POLYGON: return circlePolygon(elapsed, status);
   case POLYGON * 4 + FULL: return chain(kPolygonFull, elapsed, status);
   case POLYGON * 4 + CIRCLE: return polygonCircle(elapsed, status);
   case POLYGON * 4 + POLYGON: return polygonPolygon(elapsed, status);
   default: return false; // a CUSTOM destination
   }
}

void z2dPhysics::swapCollisionStatus(const z2dCollisionStatus& from, z2dCollisionStatus& to)
{
   // Read everything first: from and to may be the same status.
   const z2dCollisionStatus mirror = from;
   to.collided = mirror.collided;
   to.sourceObject = mirror.destinationObject;
   to.destinationObject = mirror.sourceObject;
   to.sourcePhysics = mirror.destinationPhysics;
   to.destinationPhysics = mirror.sourcePhysics;
   to.normal = mirror.normal;
   to.timeFraction = mirror.timeFraction;
   to.time = mirror.time;
   to.elapsedTime = mirror.elapsedTime;
   to.contactCount = mirror.contactCount;
   for (U32 i = 0; i < z2dCollisionStatus::MaxContacts; ++i)
   {
      to.sourceContacts[i] = mirror.destinationContacts[i];
      to.destinationContacts[i] = mirror.sourceContacts[i];
   }
}
