// The collision tests against two independent references on random circles and convex polygons of
// up to 8 points: Shapely (static overlap, depth and the first touch found from distances) and
// Box2D's narrow phase (time of impact, and the normal of the manifold at the touch, allowing for
// the skin Box2D keeps around its polygons).
// ctest: PROCESSORS 2

#include "collisionTestBodies.h"
#include "support/pythonSupport.h"

#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace collisionTest;

namespace
{
   /// Random shapes: "c x y r" for a circle, "p x y w h rotation n x1 y1 ..." for a convex polygon
   /// in -1..+1 (Shapely's hull, clockwise as it comes, so the engine stores it reversed) placed
   /// like a body. Separations are exact distances (Shapely for polygons).
   const char* kShapes = R"(
import math, random, sys
from shapely.geometry import MultiPoint, Point, Polygon, LineString
from shapely import affinity

def basis():
    while True:
        cloud = [(random.uniform(-1, 1), random.uniform(-1, 1)) for _ in range(random.randint(3, 9))]
        hull = MultiPoint(cloud).convex_hull
        if hull.geom_type != 'Polygon' or hull.area < 0.6:
            continue
        pts = [(float('%.9g' % x), float('%.9g' % y)) for x, y in list(hull.exterior.coords)[:-1]]
        if len(pts) > 8:
            continue
        n = len(pts)
        # Box2D welds points closer than its slop and rejects slivers: keep edges and turns clear.
        if min(math.dist(pts[i], pts[i - 1]) for i in range(n)) < 0.15:
            continue
        ok = True
        for i in range(n):
            a, b, c = pts[i - 2], pts[i - 1], pts[i]
            e1 = (b[0] - a[0], b[1] - a[1]); e2 = (c[0] - b[0], c[1] - b[1])
            if abs(e1[0] * e2[1] - e1[1] * e2[0]) < 0.02:
                ok = False
        if ok:
            return pts

class Body:
    def __init__(self, kind, x, y):
        self.kind, self.x, self.y = kind, x, y
        if kind == 'c':
            self.r = random.uniform(0.5, 6)
        else:
            self.w, self.h, self.rot = random.uniform(2, 14), random.uniform(2, 14), random.uniform(-180, 180)
            self.pts = basis()
    def shape(self, dx=0.0, dy=0.0):
        if self.kind == 'c':
            return Point(self.x + dx, self.y + dy)
        p = Polygon([(px * self.w / 2, py * self.h / 2) for px, py in self.pts])
        p = affinity.rotate(p, self.rot, origin=(0, 0))
        return affinity.translate(p, self.x + dx, self.y + dy)
    def radius(self):
        return self.r if self.kind == 'c' else 0.0
    def text(self):
        if self.kind == 'c':
            return 'c %.9g %.9g %.9g' % (self.x, self.y, self.r)
        return 'p %.9g %.9g %.9g %.9g %.9g %d %s' % (self.x, self.y, self.w, self.h, self.rot, len(self.pts),
                                                   ' '.join('%.9g %.9g' % p for p in self.pts))

def separation(a, b, dx=0.0, dy=0.0):
    """Gap between a moved by (dx, dy) and b; negative inside for circles."""
    sa, sb = a.shape(dx, dy), b.shape()
    if a.kind == 'c' and b.kind == 'p':
        d = sb.distance(sa)
        return (d if d > 0 else -sb.exterior.distance(sa)) - a.r
    if a.kind == 'p' and b.kind == 'c':
        d = sa.distance(sb)
        return (d if d > 0 else -sa.exterior.distance(sb)) - b.r
    return sa.distance(sb) - a.radius() - b.radius()

def depth(a, b):
    """Penetration depth: circles by their boundary distance, polygons by separating axes."""
    sa, sb = a.shape(), b.shape()
    if a.kind == 'c' and b.kind == 'c':
        return a.r + b.r - sa.distance(sb)
    if a.kind == 'p' and b.kind == 'p':
        best = None
        for poly in (sa, sb):
            c = list(poly.exterior.coords)
            for i in range(len(c) - 1):
                ex, ey = c[i + 1][0] - c[i][0], c[i + 1][1] - c[i][1]
                l = math.hypot(ex, ey); nx, ny = -ey / l, ex / l
                pa = [nx * x + ny * y for x, y in sa.exterior.coords]
                pb = [nx * x + ny * y for x, y in sb.exterior.coords]
                o = min(max(pa) - min(pb), max(pb) - min(pa))
                best = o if best is None else min(best, o)
        return best
    circle, poly = (a, b) if a.kind == 'c' else (b, a)
    pc, pp = circle.shape(), poly.shape()
    inside = pp.contains(pc)
    boundary = pp.exterior.distance(pc)
    return circle.r + boundary if inside else circle.r - boundary

kinds = {'cc': ('c', 'c'), 'cp': ('c', 'p'), 'pc': ('p', 'c'), 'pp': ('p', 'p')}
)";

   // Appended to kShapes, whose Body, kinds and depth it uses. The fixed seed gives the same 60
   // pairs for each of the four kinds on each run, so 240 lines of kind, body a, body b, hit and
   // depth (0 for a miss). Pairs within 0.01 of just touching are thrown away, since float
   // rounding could turn their verdict either way. For a circle against a polygon the gap runs to
   // the outline: radius 1 with its centre 3 inside the nearest edge gives a gap of 2, a miss.
   const char* kStaticCases = R"(
random.seed(17)
for kind, (ka, kb) in kinds.items():
    made = 0
    while made < 60:
        a = Body(ka, random.uniform(-12, 12), random.uniform(-12, 12))
        b = Body(kb, 0, 0)
        sa, sb = a.shape(), b.shape()
        if ka == 'p' and kb == 'p':
            if sa.distance(sb) > 0.01:
                hit = 0
            elif sa.intersection(sb).area > 0.01 and depth(a, b) > 0.01:
                hit = 1
            else:
                continue
        else:
            circle, poly = (a, b) if ka == 'c' else (b, a)
            if ka == 'c' and kb == 'c':
                gap = sa.distance(sb) - a.r - b.r
            else:
                # The static test meets the outline: a circle deep inside finds nothing.
                gap = poly.shape().exterior.distance(circle.shape()) - circle.r
            if gap > 0.01:
                hit = 0
            elif gap < -0.01:
                hit = 1
            else:
                continue
        print(kind, a.text(), b.text(), hit, '%.9g' % (depth(a, b) if hit else 0))
        made += 1
)";

   // Prints 120 pairs of each kind, 480 lines of kind, both bodies, both velocities, hit and time.
   // Body b is held still and a moves by the relative velocity, which leaves the gap between them
   // unchanged. The first search thirds the step 40 times to find the closest approach at tm. A
   // pair that clearly goes inside by then has its first touch bisected between 0 and tm, where
   // the gap changes sign. Pairs that start within 0.05, or whose closest gap lies within 0.05 of
   // zero, are dropped as too close to call.
   const char* kSweptCases = R"(
random.seed(23)
for kind, (ka, kb) in kinds.items():
    made = hits = 0
    while made < 120:
        a = Body(ka, random.uniform(-30, 30), random.uniform(-30, 30))
        b = Body(kb, 0, 0)
        if separation(a, b) < 0.05:
            continue
        aim = math.atan2(-a.y, -a.x) + random.uniform(-0.6, 0.6)
        speed = random.uniform(5, 60)
        va = (speed * math.cos(aim), speed * math.sin(aim))
        vb = (random.uniform(-5, 5), random.uniform(-5, 5))
        rx, ry = va[0] - vb[0], va[1] - vb[1]
        # The closest approach over the step (distances are convex along a straight motion).
        lo, hi = 0.0, 1.0
        for _ in range(40):
            m1, m2 = lo + (hi - lo) / 3, hi - (hi - lo) / 3
            if separation(a, b, rx * m1, ry * m1) < separation(a, b, rx * m2, ry * m2):
                hi = m2
            else:
                lo = m1
        tm = (lo + hi) / 2
        closest = separation(a, b, rx * tm, ry * tm)
        if closest > 0.05:
            print(kind, a.text(), b.text(), '%.9g %.9g %.9g %.9g' % (va + vb), 0, 0)
        elif closest < -0.05:
            lo, hi = 0.0, tm
            for _ in range(40):
                mid = (lo + hi) / 2
                if separation(a, b, rx * mid, ry * mid) > 0:
                    lo = mid
                else:
                    hi = mid
            print(kind, a.text(), b.text(), '%.9g %.9g %.9g %.9g' % (va + vb), 1, '%.9g' % lo)
            hits += 1
        else:
            continue
        made += 1
)";

   // Must come first in the assembled script, because kShapes imports from shapely in its opening
   // lines. Being a std::string, it also lets pythonLines join the pieces with +, which two char
   // pointers would not allow.
   const std::string kFindShapely = R"(
import sys
try:
    import shapely
except ImportError:
    sys.path.append('/usr/lib/python3/dist-packages')
)";

   // Joins the three pieces into one script, runs it and returns what it printed, one case to a
   // string. Callers check the number of lines before using them, which stops the test when the
   // script broke off early.
   std::vector<std::string> pythonLines(const char* cases)
   {
      int status = -1;
      const std::string output = runPython(".", kFindShapely + kShapes + cases, {}, &status);
      // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
      // that returns one. The script's output goes into the message.
      EXPECT_EQ(status, 0) << output;
      std::vector<std::string> lines;
      std::istringstream in(output);
      for (std::string line; std::getline(in, line);)
         if (!line.empty())
            lines.push_back(line);
      return lines;
   }

   /// One body of a case: the engine's, and the same shape for Box2D.
   struct Described
   {
      bool circle = false;
      Shape shape;
      // Read for circles and left at 0 for polygons.
      F32 radius = 0;
      // The polygon's points in -1..+1, in the order the script printed them; makeBody hands them
      // to the engine as they are. Empty for a circle.
      std::vector<Point2F> basis;
      /// The basis scaled to the body's size (object space), as Box2D's polygon takes it.
      std::vector<b2Vec2> scaled;
   };

   // Takes exactly one body off the stream and leaves it at the next field, so two calls in a row
   // read a and b and the caller goes on with the velocities or the hit flag. The fields must stay
   // in step with Body.text() in the script.
   Described readBody(std::istringstream& in)
   {
      Described d;
      std::string kind;
      in >> kind >> d.shape.position.x >> d.shape.position.y;
      d.circle = kind == "c";
      if (d.circle)
      {
         in >> d.radius;
         // The engine's size is the full width and height, so a radius of 3 becomes a size of 6 by
         // 6.
         d.shape.size = Point2F(2 * d.radius, 2 * d.radius);
         d.shape.mode = z2dPhysics::CIRCLE;
         return d;
      }
      int n = 0;
      in >> d.shape.size.x >> d.shape.size.y >> d.shape.rotation >> n;
      d.shape.mode = z2dPhysics::POLYGON;
      for (int i = 0; i < n; ++i)
      {
         Point2F p;
         in >> p.x >> p.y;
         d.basis.push_back(p);
         // Half the size, because the basis spans two units: x = 0.5 on a body 10 wide lies 2.5
         // from its centre. Rotation is left to transformAt.
         d.scaled.push_back(b2Vec2(p.x * d.shape.size.x / 2, p.y * d.shape.size.y / 2));
      }
      return d;
   }

   // Builds the engine's body from the description. The caller owns it and must keep it alive
   // while a status made from it is in use.
   std::unique_ptr<Body> makeBody(const Described& d)
   {
      auto body = std::make_unique<Body>(d.shape);
      if (!d.circle)
      {
         body->setCollisionPolyCustom(U32(d.basis.size()), d.basis.data());
         // Were a point dropped or the polygon refused, the engine would be testing another shape
         // than Shapely and Box2D, and the later comparisons would mean nothing.
         EXPECT_EQ(body->getCollisionPoly().size(), d.basis.size()) << "a convex hull stays convex";
      }
      return body;
   }

   /// Box2D's shape of a body (its polygons carry their skin of b2_polygonRadius).
   std::unique_ptr<b2Shape> box2dShape(const Described& d)
   {
      if (d.circle)
      {
         auto circle = std::make_unique<b2CircleShape>();
         // The circle's local centre stays at the origin, so the transform alone places it.
         circle->m_radius = d.radius;
         return circle;
      }
      auto polygon = std::make_unique<b2PolygonShape>();
      // Set works out the convex hull itself, so the clockwise order of the points does not matter
      // here.
      polygon->Set(d.scaled.data(), int32(d.scaled.size()));
      return polygon;
   }

   // The position is passed apart from the description, so that the swept test can place a body
   // where it stands at the touch. The rotation is in degrees and Box2D wants radians: 90 becomes
   // pi / 2.
   b2Transform transformAt(const Described& d, const Point2F& position)
   {
      return b2Transform(b2Vec2(position.x, position.y), b2Rot(d.shape.rotation * b2_pi / 180.0f));
   }
}

// Each case is built afresh in the engine and tested with no time passing. Hits must agree with
// Shapely on the verdict and the depth, and the normal is proved by moving the source along it.
TEST(Z2DCollisionCrossCheck, StaticOverlapAndDepthMatchShapely)
{
   const std::vector<std::string> lines = pythonLines(kStaticCases);
   // Four kinds of 60 pairs. A fatal check, since a short list would otherwise pass with fewer
   // cases.
   ASSERT_EQ(lines.size(), 240u);
   int hits = 0;
   for (const std::string& line : lines)
   {
      SCOPED_TRACE(line);
      std::istringstream in(line);
      // The kind is read just to step over it; the letter at the head of each body tells its
      // shape.
      std::string kind;
      in >> kind;
      // The declarators are initialised from left to right, so a takes the first body on the line
      // and b the second.
      const Described a = readBody(in), b = readBody(in);
      int hit = 0;
      F32 depth = 0;
      in >> hit >> depth;
      auto source = makeBody(a), destination = makeBody(b);
      z2dCollisionStatus status = statusFor(*source, *destination);
      ASSERT_EQ(z2dPhysics::calculateCollision(0, status), hit != 0);
      if (!hit)
         continue;
      ++hits;
      EXPECT_TRUE(status.overlapped);
      // For an overlap, time carries the depth with its sign turned: a depth of 0.5 is reported as
      // -0.5.
      EXPECT_NEAR(status.time, -depth, 1e-3f) << "the penetration";
      EXPECT_NEAR(status.normal.len(), 1, 1e-5f);
      // Moved out along the normal by the depth (and a little), the two no longer overlap.
      source->setPosition(source->getPosition() + status.normal * (depth + 0.01f));
      // A fresh status, because the first one still holds the result from before the move. The
      // extra 0.01 in the move keeps rounding from leaving the two just in touch.
      z2dCollisionStatus after = statusFor(*source, *destination);
      EXPECT_FALSE(z2dPhysics::calculateCollision(0, after)) << "the normal is the way out";
   }
   // Guards against a run in which nearly each case was a miss and the checks above hardly ran.
   EXPECT_GT(hits, 40);
}

// The engine's first touch is compared with Shapely's as a distance and with Box2D's time of
// impact after allowing for its target separation. The normal is then compared with the manifold
// Box2D finds just past that touch.
TEST(Z2DCollisionCrossCheck, SweptContactMatchesShapelyAndBox2D)
{
   const std::vector<std::string> lines = pythonLines(kSweptCases);
   ASSERT_EQ(lines.size(), 480u);
   int hits = 0, normalsCompared = 0;
   for (const std::string& line : lines)
   {
      SCOPED_TRACE(line);
      std::istringstream in(line);
      std::string kind;
      in >> kind;
      // Not const, as in the static tests, because the velocities follow both bodies on the line
      // and are filled in next.
      Described a = readBody(in), b = readBody(in);
      in >> a.shape.velocity.x >> a.shape.velocity.y >> b.shape.velocity.x >> b.shape.velocity.y;
      int hit = 0;
      F32 shapelyTime = 0;
      in >> hit >> shapelyTime;
      auto source = makeBody(a), destination = makeBody(b);
      z2dCollisionStatus status = statusFor(*source, *destination);
      // A step of 1 makes each velocity equal to the displacement over the step, so the engine's
      // time, the script's fraction and Box2D's t share one scale.
      const bool found = z2dPhysics::calculateCollision(1, status);
      ASSERT_EQ(found, hit != 0);
      if (!hit)
         continue;
      ++hits;
      // The script drops pairs that start less than 0.05 apart, so a hit here is a touch during
      // the step and its time is not a negated depth.
      ASSERT_FALSE(status.overlapped);
      const Point2F relative = a.shape.velocity - b.shape.velocity;
      const F32 speed = relative.len();
      // Times are scaled by the speed because an error in time matters more for fast bodies:
      // 0.0001 off is 0.0005 of distance at speed 5 but 0.006 at speed 60, which would fail.
      EXPECT_NEAR(status.time * speed, shapelyTime * speed, 2e-3f) << "the first touch, in distance travelled";

      // Box2D's time of impact stops short of the touch by its target separation and tolerance.
      std::unique_ptr<b2Shape> shapeA = box2dShape(a), shapeB = box2dShape(b);
      b2TOIInput input;
      // The proxy points into the shape's own vertices and does not copy them, so shapeA and
      // shapeB must live until b2TimeOfImpact returns. The 0 is the child index; circles and
      // polygons have one child.
      input.proxyA.Set(shapeA.get(), 0);
      input.proxyB.Set(shapeB.get(), 0);
      const F32 angleA = a.shape.rotation * b2_pi / 180.0f, angleB = b.shape.rotation * b2_pi / 180.0f;
      // In order: the local centre, the centre at the start and at the end of the step, the angle
      // at both, and the starting fraction. Equal angles mean the body slides without turning, as
      // in the script.
      input.sweepA = {b2Vec2(0, 0), b2Vec2(a.shape.position.x, a.shape.position.y),
                      b2Vec2(a.shape.position.x + a.shape.velocity.x, a.shape.position.y + a.shape.velocity.y),
                      angleA, angleA, 0};
      input.sweepB = {b2Vec2(0, 0), b2Vec2(b.shape.position.x, b.shape.position.y),
                      b2Vec2(b.shape.position.x + b.shape.velocity.x, b.shape.position.y + b.shape.velocity.y),
                      angleB, angleB, 0};
      input.tMax = 1;
      b2TOIOutput output;
      b2TimeOfImpact(&output, &input);
      // The other outcomes, such as separated or failed, would leave output.t without a time of
      // touch to compare.
      ASSERT_EQ(output.state, b2TOIOutput::e_touching);
      // The manifold where the engine says they touch: its normal, from A to B, is the engine's
      // turned round. A circle touching a corner takes the corner's bisector in the engine, and
      // Box2D the line to the centre, so corners are left out there.
      // A thousandth past the touch, so that circles (which carry no skin) overlap for Box2D.
      const F32 probe = status.time + 1e-3f / speed;
      const Point2F atA = a.shape.position + a.shape.velocity * probe;
      const Point2F atB = b.shape.position + b.shape.velocity * probe;
      const b2Transform xfA = transformAt(a, atA), xfB = transformAt(b, atB);
      b2Manifold manifold;
      // Set when the polygon had to be given to Box2D first although it is the destination. The
      // world manifold and the sign of the normal below both depend on it.
      bool flipped = false;
      if (a.circle && b.circle)
         b2CollideCircles(&manifold, static_cast<b2CircleShape*>(shapeA.get()), xfA,
                          static_cast<b2CircleShape*>(shapeB.get()), xfB);
      else if (!a.circle && !b.circle)
         b2CollidePolygons(&manifold, static_cast<b2PolygonShape*>(shapeA.get()), xfA,
                           static_cast<b2PolygonShape*>(shapeB.get()), xfB);
      else if (!a.circle)
         b2CollidePolygonAndCircle(&manifold, static_cast<b2PolygonShape*>(shapeA.get()), xfA,
                                   static_cast<b2CircleShape*>(shapeB.get()), xfB);
      else
      {
         // Box2D has this function for a polygon followed by a circle and none for the other
         // order, so shapes and transforms are swapped together.
         b2CollidePolygonAndCircle(&manifold, static_cast<b2PolygonShape*>(shapeB.get()), xfB,
                                   static_cast<b2CircleShape*>(shapeA.get()), xfA);
         flipped = true;
      }
      ASSERT_GT(manifold.pointCount, 0) << "Box2D sees them touching at the engine's time";
      b2WorldManifold world;
      // Transforms and radii must come in the order the collide call had them, or the local
      // manifold would be placed on the wrong body.
      if (flipped)
         world.Initialize(&manifold, xfB, shapeB->m_radius, xfA, shapeA->m_radius);
      else
         world.Initialize(&manifold, xfA, shapeA->m_radius, xfB, shapeB->m_radius);
      // Box2D's world normal runs from the first shape to the second. Flipped, that is already
      // from destination to source, the engine's direction; otherwise it is turned round.
      const Point2F box2dNormal = flipped ? Point2F(world.normal.x, world.normal.y)
                                          : Point2F(-world.normal.x, -world.normal.y);
      // Box2D aims at a separation of its shapes' cores (the circles' centres, the polygons without
      // their skin) of the larger of its slop and their radii less three slops; the engine's touch
      // is at the circles' radii. The difference is travelled along the normal at the closing speed.
      const F32 closing = -(relative.x * box2dNormal.x + relative.y * box2dNormal.y);
      // The next check multiplies a difference in time by this speed, which makes sense just while
      // the two draw nearer. A relative velocity of (10, 0) against a normal of (-1, 0) gives 10.
      ASSERT_GT(closing, 0) << "approaching along the normal";
      const F32 circleRadii = (a.circle ? a.radius : 0) + (b.circle ? b.radius : 0);
      const F32 box2dRadii = circleRadii + (a.circle ? 0 : b2_polygonRadius) + (b.circle ? 0 : b2_polygonRadius);
      // With circles of radius 1 and 2 the target is 3 less three slops, so Box2D stops three
      // slops deeper than the engine. With a circle of radius 1 and a polygon, whose skin is two
      // slops, the target is 1 less one slop, so the difference is one slop.
      const F32 box2dTarget = std::max(b2_linearSlop, box2dRadii - 3 * b2_linearSlop);
      // The quarter slop is the tolerance b2TimeOfImpact itself works to; the 2e-3 is what the
      // engine's time was allowed above.
      EXPECT_NEAR((output.t - status.time) * closing, circleRadii - box2dTarget, 0.25f * b2_linearSlop + 2e-3f)
         << "Box2D's time of impact, allowing for its target separation";

      bool atCorner = false;
      if (a.circle != b.circle)
      {
         // Reached with exactly one circle in the pair, so the polygon is the destination when a
         // is the circle and the source otherwise. The contact compared below is picked from the
         // same side.
         const z2dPhysics& polygon = a.circle ? *destination : *source;
         for (const Point2F& p : polygon.getCollisionPoly())
         {
            // The engine's polygon contact lies where the polygon stood at the start of the step.
            const Point2F corner = polygon.getPosition() + polygon.getRotationMatrix().apply(p);
            atCorner |= (corner - (a.circle ? status.destinationContacts[0] : status.sourceContacts[0])).len() < 1e-3f;
         }
      }
      // At a corner the two normals may differ by a fair angle, so it is enough that they point to
      // the same side.
      if (atCorner)
         EXPECT_GT(status.normal.x * box2dNormal.x + status.normal.y * box2dNormal.y, 0) << "both face out";
      else
      {
         EXPECT_NEAR(status.normal.x, box2dNormal.x, 2e-3f);
         EXPECT_NEAR(status.normal.y, box2dNormal.y, 2e-3f);
         ++normalsCompared;
      }
   }
   EXPECT_GT(hits, 100);
   // Counts the cases that reached the strict comparison, so that the looser corner branch cannot
   // quietly take over the test.
   EXPECT_GT(normalsCompared, 60);
}

TEST(Z2DCollisionCrossCheck, StaticContactMatchesBox2DManifolds)
{
   // The overlapping pairs against Box2D's manifolds of the same shapes where they stand: the
   // normal, and the depth, which Box2D gives as a separation less the skin of its polygons.
   const std::vector<std::string> lines = pythonLines(kStaticCases);
   ASSERT_EQ(lines.size(), 240u);
   int compared = 0;
   for (const std::string& line : lines)
   {
      SCOPED_TRACE(line);
      std::istringstream in(line);
      std::string kind;
      in >> kind;
      const Described a = readBody(in), b = readBody(in);
      // The depth that ends the line is left unread: Box2D supplies the reference here, and
      // Shapely's verdict just selects the overlapping pairs.
      int hit = 0;
      in >> hit;
      if (!hit)
         continue;
      auto source = makeBody(a), destination = makeBody(b);
      z2dCollisionStatus status = statusFor(*source, *destination);
      ASSERT_TRUE(z2dPhysics::calculateCollision(0, status));

      std::unique_ptr<b2Shape> shapeA = box2dShape(a), shapeB = box2dShape(b);
      const b2Transform xfA = transformAt(a, a.shape.position), xfB = transformAt(b, b.shape.position);
      // Box2D's circle-polygon function takes the polygon first; its normal then runs from the
      // destination to the source, as the engine's does, and otherwise the other way.
      const bool polygonFirst = a.circle && !b.circle;
      b2Manifold manifold;
      if (a.circle && b.circle)
         b2CollideCircles(&manifold, static_cast<b2CircleShape*>(shapeA.get()), xfA,
                          static_cast<b2CircleShape*>(shapeB.get()), xfB);
      else if (!a.circle && !b.circle)
         b2CollidePolygons(&manifold, static_cast<b2PolygonShape*>(shapeA.get()), xfA,
                           static_cast<b2PolygonShape*>(shapeB.get()), xfB);
      else if (polygonFirst)
         b2CollidePolygonAndCircle(&manifold, static_cast<b2PolygonShape*>(shapeB.get()), xfB,
                                   static_cast<b2CircleShape*>(shapeA.get()), xfA);
      else
         b2CollidePolygonAndCircle(&manifold, static_cast<b2PolygonShape*>(shapeA.get()), xfA,
                                   static_cast<b2CircleShape*>(shapeB.get()), xfB);
      ASSERT_GT(manifold.pointCount, 0) << "Box2D sees them overlap";
      b2WorldManifold world;
      // The same order as in the collide call above, so that the normal and separations belong to
      // the right bodies.
      if (polygonFirst)
         world.Initialize(&manifold, xfB, shapeB->m_radius, xfA, shapeA->m_radius);
      else
         world.Initialize(&manifold, xfA, shapeA->m_radius, xfB, shapeB->m_radius);
      const Point2F box2dNormal = polygonFirst ? Point2F(world.normal.x, world.normal.y)
                                               : Point2F(-world.normal.x, -world.normal.y);
      // A manifold may hold two points. The depth is that of the deepest, which has the smallest
      // separation: of -0.2 and -0.5 it is -0.5.
      F32 separation = world.separations[0];
      for (int i = 1; i < manifold.pointCount; ++i)
         separation = std::min(separation, world.separations[i]);
      // The world separation counts the skin as part of the polygon. A circle 0.5 deep in a
      // polygon with a skin of 0.01 reads -0.51, and 0.51 less 0.01 gives the 0.5 the engine
      // reports.
      const F32 skins = (a.circle ? 0 : b2_polygonRadius) + (b.circle ? 0 : b2_polygonRadius);
      EXPECT_NEAR(-status.time, -separation - skins, 2e-3f) << "the depth";
      EXPECT_NEAR(status.normal.x, box2dNormal.x, 2e-3f);
      EXPECT_NEAR(status.normal.y, box2dNormal.y, 2e-3f);
      ++compared;
   }
   EXPECT_GT(compared, 40);
}
