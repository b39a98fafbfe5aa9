// The collision shapes of the physics body: primitive and custom polygons with their refusals,
// mass and inertia against Shapely, the line and point test against Shapely per detection mode,
// and freedom from NaN over random and degenerate input.
// ctest: PROCESSORS 2

#include "scene/physics/physics.h"
#include "scene/object/sceneObject.h"
#include "math/mRandom.h"
#include "sim/simObject.h"
#include "support/pythonSupport.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace
{
   // A body with the engine's own defaults, apart from its owner and name. The simulation is
   // started before initialise, so a test can declare a Body as its first statement.
   struct Body : z2dPhysics
   {
      explicit Body(z2dPhysicsOwner* owner = nullptr)
      {
         startSimForTests();
         initialise(owner, "shape");
      }
   };

   std::vector<Point2F> pointsOf(std::istringstream& line, int count)
   {
      // A negative count becomes an empty list; converted straight to size_t it would ask for an
      // enormous vector.
      std::vector<Point2F> points(size_t(count > 0 ? count : 0));
      for (Point2F& p : points)
         line >> p.x >> p.y;
      return points;
   }

   /// Random convex polygons in -1..+1 as Shapely's convex hulls (clockwise as Shapely gives them,
   /// so the engine reverses them; many do not surround the centre), then the primitives 3 to 64
   /// computed here from their angles (4 is the quad). The inertia is about the centre.
   /// Each line: width height density count x y ... area inertia, for the scaled polygon.
   const char* kMassProgram = R"(
import math, random
from shapely.geometry import MultiPoint, Polygon
random.seed(7)

def inertia(points, mass):
    n = len(points)
    cross = weighted = 0.0
    for i in range(n):
        p, q = points[i], points[i - 1]
        c = p[1] * q[0] - p[0] * q[1]
        cross += c
        weighted += c * (p[0] * q[0] + p[1] * q[1] + p[0] ** 2 + p[1] ** 2 + q[0] ** 2 + q[1] ** 2)
    return mass / 6.0 * weighted / cross

def emit(kind, w, h, density, basis):
    scaled = [(x * w / 2, y * h / 2) for x, y in basis]
    area = Polygon(scaled).area
    mass = density * area
    print(kind, w, h, density, len(basis), ' '.join('%.9g %.9g' % p for p in basis), '%.9g %.9g' % (area, inertia(scaled, mass)))

for _ in range(40):
    cloud = [(random.uniform(-1, 1), random.uniform(-1, 1)) for _ in range(random.randint(4, 14))]
    hull = list(MultiPoint(cloud).convex_hull.exterior.coords)[:-1]
    hull = [(float('%.9g' % x), float('%.9g' % y)) for x, y in hull]
    emit('custom', random.uniform(0.5, 40), random.uniform(0.5, 40), random.uniform(0.001, 3), hull)
for n in range(3, 65):
    a = [math.pi / n + (i + 1) * 2 * math.pi / n for i in range(n)]
    points = [(-1, -1), (1, -1), (1, 1), (-1, 1)] if n == 4 else [(math.cos(t), math.sin(t)) for t in a]
    emit('primitive', 12, 7, 0.5, points)
)";

   /// Random convex polygons placed in the world (size, rotation, position) and segments that
   /// clearly cross, clearly miss or clearly start inside. Each line: polygon, then segments of
   /// start, end, hit, entry fraction.
   const char* kCastProgram = R"(
import math, random
from shapely.geometry import MultiPoint, LineString, Point
random.seed(11)
for _ in range(30):
    cloud = [(random.uniform(-1, 1), random.uniform(-1, 1)) for _ in range(random.randint(4, 12))]
    basis = [(float('%.9g' % x), float('%.9g' % y)) for x, y in list(MultiPoint(cloud).convex_hull.exterior.coords)[:-1]]
    w, h, rot = random.uniform(1, 30), random.uniform(1, 30), random.uniform(-359, 359)
    px, py = random.uniform(-50, 50), random.uniform(-50, 50)
    c, s = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    world = MultiPoint([(px + x * w / 2 * c - y * h / 2 * s, py + x * w / 2 * s + y * h / 2 * c) for x, y in basis]).convex_hull
    segments = []
    while len(segments) < 12:
        a = (px + random.uniform(-40, 40), py + random.uniform(-40, 40))
        if random.random() < 0.3:
            # Some start inside: between the centre of the shape and one of its corners.
            corner, t = random.choice(list(world.exterior.coords)), random.uniform(0, 0.9)
            a = (world.centroid.x + (corner[0] - world.centroid.x) * t, world.centroid.y + (corner[1] - world.centroid.y) * t)
        b = (px + random.uniform(-40, 40), py + random.uniform(-40, 40))
        line = LineString([a, b])
        if line.length < 1:
            continue
        if world.contains(Point(a)):
            if world.exterior.distance(Point(a)) > 1e-3:
                segments.append((a, b, 1, 0.0))
            continue
        cut = line.intersection(world)
        if cut.is_empty:
            if line.distance(world) > 1e-3:
                segments.append((a, b, 0, 0.0))
            continue
        if cut.length < 1e-3 or world.exterior.distance(Point(b)) < 1e-3:
            continue
        entry = min(Point(a).distance(Point(p)) for p in cut.coords)
        segments.append((a, b, 1, entry / line.length))
    print(w, h, rot, px, py, len(basis), ' '.join('%.9g %.9g' % p for p in basis), len(segments),
          ' '.join('%.9g %.9g %.9g %.9g %d %.9g' % (a[0], a[1], b[0], b[1], hit, f) for a, b, hit, f in segments))
)";

   /// Debian's python3-shapely is installed for the system interpreter; a python3 found first on
   /// the path (a version manager's) is pointed at the system's packages as well.
   const std::string kFindShapely = R"(
import sys
try:
    import shapely
except ImportError:
    sys.path.append('/usr/lib/python3/dist-packages')
)";

   std::string python(const char* program)
   {
      // The status starts at -1, so a run that never reports one counts as a failure. The check
      // does not stop the test: the output is returned even then, and the callers' final counts
      // fail if lines are missing.
      int status = -1;
      const std::string output = runPython(".", kFindShapely + program, {}, &status);
      EXPECT_EQ(status, 0) << output;
      return output;
   }

   /// No value of the body is NaN (overflow to infinity is allowed: positions may run away).
   bool finite(const z2dPhysics& body)
   {
      // Infinity passes here because the awkward input may overflow, but NaN does not: it would
      // spread through every later sum and product.
      const Point2F values[] = {body.getPosition(), body.getSize(), body.getGrossLinearVelocity(),
                                body.getAccumulatedForce(), body.getRenderPosition()};
      for (const Point2F& v : values)
         if (std::isnan(v.x) || std::isnan(v.y))
            return false;
      const F32 scalars[] = {body.getRotation(), body.getGrossAngularVelocity(), body.getMass(),
                             body.getInertialMoment(), body.getInverseMass(), body.getInverseInertialMoment(),
                             body.getCollisionCircleRadius(), body.getRenderRotation()};
      for (F32 v : scalars)
         if (std::isnan(v))
            return false;
      // The matrix is held to the stricter test. Its entries are sines and cosines, so even an
      // infinite or NaN rotation must not leave anything but finite numbers in it.
      for (int i = 0; i < 4; ++i)
         if (!std::isfinite(body.getRotationMatrix().m[i]))
            return false;
      for (const Point2F& p : body.getCollisionPoly())
         if (std::isnan(p.x) || std::isnan(p.y))
            return false;
      return true;
   }
}

TEST(Z2DPhysicsShapes, PrimitivesAndTheirRefusals)
{
   Body body;
   body.setCollisionPolyPrimitive(3);
   const Vector<Point2F>& basis = body.getCollisionPolyBasis();
   ASSERT_EQ(basis.size(), 3u);
   // Point i lies at 180 / n + (i + 1) * 360 / n degrees. For n = 3 that is 60 + 120 = 180, then
   // 300, then 420, which is 60 again.
   const F32 angles[] = {180, 300, 60};
   for (U32 i = 0; i < 3; ++i)
   {
      EXPECT_NEAR(basis[i].x, std::cos(angles[i] * F32(M_PI) / 180), 1e-6f) << i;
      EXPECT_NEAR(basis[i].y, std::sin(angles[i] * F32(M_PI) / 180), 1e-6f) << i;
   }
   body.setCollisionPolyPrimitive(1);
   EXPECT_EQ(body.getCollisionPolyBasis()[0], Point2F(0, 0));
   // A polygon of one or two points has no area, so its mass is 5 times the density instead of
   // area times density. The single point sits at the centre, so it has no arm and its inertia is
   // 0.
   EXPECT_FLOAT_EQ(body.getMass(), 5 * body.getDensity());
   EXPECT_FLOAT_EQ(body.getInertialMoment(), 0);

   // Primitive 0 empties the basis but leaves the scaled polygon and the mass as they were.
   body.setCollisionPolyPrimitive(4);
   // The quad is set first so that there is something to keep: after the call the basis is empty
   // while the scaled polygon still has four points and the mass is still the quad's.
   body.setCollisionPolyPrimitive(0);
   EXPECT_TRUE(body.getCollisionPolyBasis().empty());
   EXPECT_EQ(body.getCollisionPoly().size(), 4u);
   EXPECT_FLOAT_EQ(body.getMass(), 1);

   // Five points are a count that neither the quad nor the refused polygon has, so finding five
   // afterwards proves that the refusal left the basis unchanged.
   body.setCollisionPolyPrimitive(5);
   ConsoleCapture capture;
   body.setCollisionPolyPrimitive(65);
   EXPECT_TRUE(capture.contains(
      "z2dPhysics::setCollisionPolyPrimitive() - Cannot generate a 65 edged collision polygon.  Maximum is 64!"));
   EXPECT_EQ(body.getCollisionPolyBasis().size(), 5u);

   // A two-point primitive lies on a line through the centre: 5 x density, the rod's inertia.
   body.setSize(Point2F(12, 12));
   body.setDensity(2);
   body.setCollisionPolyPrimitive(2);
   EXPECT_FLOAT_EQ(body.getMass(), 10);
   EXPECT_NEAR(body.getInertialMoment(), 10 * 12.0f * 12.0f / 12.0f, 1e-3f);
}

TEST(Z2DPhysicsShapes, CustomPolygonsAndTheirRefusals)
{
   // The owner is created by script so that it has an id, which the refusal message below must
   // contain. The comma expression starts the simulation before the script runs.
   z2dSceneObject* owner =
      dynamic_cast<z2dSceneObject*>(scriptObject((startSimForTests(), runScript("return new z2dSceneObject();"))));
   ASSERT_NE(owner, nullptr);
   Body body(owner);

   // The winding decides the stored order. The first two edges here are (0, 2) and (2, 0), with
   // cross product -4, so the list is reversed. The triangle below has the edges (1, 2) and (-2,
   // 0), cross product 4, and keeps its order.
   const Point2F clockwise[] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
   body.setCollisionPolyCustom(4, clockwise);
   const Vector<Point2F>& basis = body.getCollisionPolyBasis();
   ASSERT_EQ(basis.size(), 4u);
   for (U32 i = 0; i < 4; ++i)
      EXPECT_EQ(basis[i], clockwise[3 - i]) << "stored reversed, point " << i;

   const Point2F triangle[] = {{0, -1}, {1, 1}, {-1, 1}};
   body.setCollisionPolyCustom(3, triangle);
   // One point more than the limit. The call must keep the triangle, unlike a polygon that is not
   // convex, which is replaced by the quad.
   std::vector<Point2F> many(65, Point2F(0, 0));
   {
      ConsoleCapture capture;
      body.setCollisionPolyCustom(65, many.data());
      EXPECT_TRUE(capture.contains(
         "z2dPhysics::setCollisionPolyCustom() - Cannot generate a 65 edged collision polygon.  Maximum is 64!"));
      EXPECT_EQ(body.getCollisionPolyBasis().size(), 3u) << "the old polygon is kept";
      EXPECT_EQ(body.getCollisionPolyBasis()[0], Point2F(0, -1));
   }
   {
      ConsoleCapture capture;
      // The second point dents the top side. The edges turn by a cross product of -1.6 there and
      // 1.2 at the next corner, and a convex polygon cannot turn both ways.
      const Point2F arrow[] = {{-1, -1}, {0, -0.2f}, {1, -1}, {0, 1}};
      body.setCollisionPolyCustom(4, arrow);
      EXPECT_TRUE(capture.contains(std::string("z2dPhysics::setCollisionPolyCustom() - Polygon is not convex!  "
                                               "Defaulting to Quad! (") + owner->getIdString() + ")"));
      EXPECT_EQ(body.getCollisionPolyBasis()[0], Point2F(-1, -1));
      EXPECT_EQ(body.getCollisionPolyBasis()[2], Point2F(1, 1));
   }
   {
      ConsoleCapture capture;
      // Comparisons with NaN are false, so a convexity test that merely looks for a wrong turn
      // could let this triangle through. It must be refused with one message and replaced by the
      // quad.
      const Point2F broken[] = {{0, 0}, {std::numeric_limits<F32>::quiet_NaN(), 1}, {1, 1}};
      body.setCollisionPolyCustom(3, broken);
      EXPECT_EQ(capture.texts().size(), 1u) << "a point that is no number makes no convex polygon";
      EXPECT_EQ(body.getCollisionPolyBasis().size(), 4u);
   }

   // An empty list counts as convex: the basis empties, the scaled polygon stays.
   body.setCollisionPolyCustom(0, nullptr);
   EXPECT_TRUE(body.getCollisionPolyBasis().empty());
   EXPECT_EQ(body.getCollisionPoly().size(), 4u);

   body.setDensity(0.5f);
   const Point2F single[] = {{0.5f, 0.5f}};
   body.setCollisionPolyCustom(1, single);
   EXPECT_FLOAT_EQ(body.getMass(), 2.5f);
   // Two points enclose no area, and an inertia formula that divides by the polygon's
   // cross-product sum would divide by 0. The result has to be finite and positive, as for a rod
   // through the centre.
   const Point2F pair[] = {{-1, 0.5f}, {1, -0.5f}};
   body.setCollisionPolyCustom(2, pair);
   EXPECT_FLOAT_EQ(body.getMass(), 2.5f);
   EXPECT_TRUE(std::isfinite(body.getInertialMoment()));
   EXPECT_GT(body.getInertialMoment(), 0);
}

TEST(Z2DPhysicsShapes, DetectionModeSetter)
{
   Body body;
   body.setCollisionDetection(z2dPhysics::CIRCLE);
   // The first mode change may have marked the body dirty. Clearing the flag lets the check below
   // see the refused call alone.
   body.clearSpatialDirty();
   ConsoleCapture capture;
   body.setCollisionDetection(z2dPhysics::getCollisionDetectionEnum("nonsense"));
   EXPECT_TRUE(capture.contains("z2dPhysics::setCollisionDetection() - Invalid collision-detection mode!"));
   EXPECT_EQ(body.getCollisionDetectionMode(), z2dPhysics::CIRCLE);
   EXPECT_FALSE(body.getSpatialDirty());
   EXPECT_EQ(z2dPhysics::getCollisionDetectionEnum("polygon"), z2dPhysics::POLYGON);
   EXPECT_STREQ(z2dPhysics::getCollisionDetectionDescription(0), "FULL");
   EXPECT_STREQ(z2dPhysics::getCollisionDetectionDescription(9), "");
   // An accepted change must mark the body again, so that the flag's absence after the refusal is
   // a real difference.
   body.setCollisionDetection(z2dPhysics::FULL);
   EXPECT_TRUE(body.getSpatialDirty());
}

// Each line of script output describes one polygon with its expected area and inertia. The test
// builds the same polygon in the engine and compares mass and inertia with tolerances relative to
// the expected value, since sizes and densities vary widely.
TEST(Z2DPhysicsShapes, MassAndInertiaMatchShapely)
{
   std::istringstream lines(python(kMassProgram));
   std::string text;
   int polygons = 0;
   while (std::getline(lines, text))
   {
      std::istringstream line(text);
      std::string kind;
      F32 w, h, density;
      int count;
      line >> kind >> w >> h >> density >> count;
      const std::vector<Point2F> basis = pointsOf(line, count);
      double area, inertia;
      line >> area >> inertia;
      Body body;
      body.setSize(Point2F(w, h));
      body.setDensity(density);
      // For a primitive the engine gets just the count and has to generate the points itself; the
      // points on the line are read all the same, because area and inertia come after them.
      if (kind == "primitive")
         body.setCollisionPolyPrimitive(U32(count));
      else
         body.setCollisionPolyCustom(U32(count), basis.data());
      ASSERT_EQ(body.getCollisionPoly().size(), U32(count)) << text;
      // The script prints the area without density, so it is multiplied in here. The inertia on
      // the line already includes the mass.
      EXPECT_NEAR(body.getMass(), area * density, 2e-5 * area * density) << text;
      EXPECT_NEAR(body.getInertialMoment(), inertia, 2e-4 * inertia) << text;
      ++polygons;
   }
   // 40 custom polygons and the primitives 3 to 64, which are 62. Without this count an empty or
   // shortened output would pass with nothing compared.
   EXPECT_EQ(polygons, 40 + 62);
}

// Each output line gives one placed polygon and its segments. The engine must agree with Shapely
// on hit or miss, on the fraction of the segment at which it enters and, for a start outside, on a
// normal that opposes the direction of travel.
TEST(Z2DPhysicsShapes, PolygonLineTestMatchesShapely)
{
   std::istringstream lines(python(kCastProgram));
   std::string text;
   int hits = 0, misses = 0, insides = 0;
   while (std::getline(lines, text))
   {
      std::istringstream line(text);
      F32 w, h, rotation, x, y;
      int count, segments;
      line >> w >> h >> rotation >> x >> y >> count;
      const std::vector<Point2F> basis = pointsOf(line, count);
      Body body;
      body.setSize(Point2F(w, h));
      body.setCollisionPolyCustom(U32(count), basis.data());
      body.setRotation(rotation);
      body.setPosition(Point2F(x, y));
      line >> segments;
      for (int i = 0; i < segments; ++i)
      {
         Point2F start, end;
         int hit;
         F32 expected;
         line >> start.x >> start.y >> end.x >> end.y >> hit >> expected;
         // Values that no correct hit can give: (7, 7) has a length of about 9.9 and the fraction
         // must lie from 0 to 1. An output that castLine forgets to write therefore fails the
         // checks below.
         Point2F normal(7, 7);
         F32 fraction = -1;
         ASSERT_EQ(body.castLine(start, end, normal, fraction), hit != 0) << text << " segment " << i;
         if (!hit)
         {
            ++misses;
            continue;
         }
         EXPECT_NEAR(fraction, expected, 1e-4f) << text << " segment " << i;
         // Exact comparison works because the script writes a literal 0 for a start inside the
         // polygon. Such a start has no entry side, so its normal is not checked.
         if (expected == 0)
            ++insides;
         else
         {
            ++hits;
            const Point2F along = end - start;
            EXPECT_NEAR(normal.len(), 1, 1e-5f);
            EXPECT_LT(normal.x * along.x + normal.y * along.y, 0) << "the normal faces the incoming line";
         }
      }
   }
   // The segments are random, so these minimums make sure that hits, misses and inside starts all
   // really occurred and none of the branches went untested.
   EXPECT_GT(hits, 20);
   EXPECT_GT(misses, 20);
   EXPECT_GT(insides, 5);
}

TEST(Z2DPhysicsShapes, LineTestByDetectionMode)
{
   // The body is turned by 45 degrees so that circle and quad disagree: along the axes the circle
   // ends at 5 and the quad at 7.07. A point at 6.5 then tells which of the two shapes a mode
   // asks.
   Body body; // 10 x 10 quad at the origin; circle radius 5 x sqrt(2)
   body.setCollisionCircleSuperscribed(false); // circle radius 5
   body.setRotation(45);                       // the quad's corners now reach 7.07 along the axes
   struct Case
   {
      S32 mode;
      Point2F start, end;
      bool hit;
      // Along the axis from -10 to 10 the circle is nearest its centre at 10 / 20 = 0.5, although
      // the line enters it at 0.25. The quad is entered at (10 - 7.07) / 20, about 0.146. A line
      // from (1, 1) outwards is nearest at its start, so the answer is 0.
      F32 fraction;
   };
   const Case cases[] = {
      // The circle answers the fraction of closest approach, not of entry.
      {z2dPhysics::CIRCLE, {-10, 0}, {10, 0}, true, 0.5f},
      {z2dPhysics::CIRCLE, {-10, 6}, {10, 6}, false, 0},
      {z2dPhysics::CIRCLE, {1, 1}, {10, 10}, true, 0},
      {z2dPhysics::CIRCLE, {-10, 0}, {-6, 0}, false, 0},
      // Points: inside the radius a hit, outside never.
      {z2dPhysics::CIRCLE, {3, 3}, {3, 3}, true, 0},
      {z2dPhysics::CIRCLE, {6, 0}, {6, 0}, false, 0},
      // The rotated quad is entered at x = -7.07 along the axis.
      {z2dPhysics::POLYGON, {-10, 0}, {10, 0}, true, (10 - 5 * std::sqrt(2.0f)) / 20},
      {z2dPhysics::POLYGON, {-10, 7.5f}, {10, 7.5f}, false, 0},
      {z2dPhysics::POLYGON, {6.5f, 0}, {6.5f, 0}, true, 0},
      // FULL needs the circle first: the quad's corner beyond the circle is not hit.
      {z2dPhysics::FULL, {6.5f, -1}, {6.5f, 1}, false, 0},
      {z2dPhysics::FULL, {-10, 0}, {10, 0}, true, (10 - 5 * std::sqrt(2.0f)) / 20},
      {z2dPhysics::CUSTOM, {-10, 0}, {10, 0}, false, 0},
   };
   for (const Case& c : cases)
   {
      body.setCollisionDetection(c.mode);
      Point2F normal(7, 7);
      F32 fraction = -1;
      const bool hit = body.castLine(c.start, c.end, normal, fraction);
      EXPECT_EQ(hit, c.hit) << "mode " << c.mode << " from " << c.start.x << "," << c.start.y;
      // The fraction is compared when both sides report a hit. On a wrong answer the check above
      // has already failed, and a second message would add nothing.
      if (hit && c.hit)
      {
         EXPECT_NEAR(fraction, c.fraction, 1e-5f) << "mode " << c.mode << " from " << c.start.x << "," << c.start.y;
         EXPECT_TRUE(std::isfinite(normal.x) && std::isfinite(normal.y));
      }
   }
   body.setCollisionDetection(z2dPhysics::CIRCLE);
   Point2F normal;
   F32 fraction;
   ASSERT_TRUE(body.castLine(Point2F(-10, 0), Point2F(10, 0), normal, fraction));
   // The perpendicular may point either way, so its sign is left open, whereas the polygon's
   // normal has to face the incoming line.
   EXPECT_NEAR(std::fabs(normal.y), 1, 1e-6f) << "the circle's normal is the line's perpendicular";
}

TEST(Z2DPhysicsShapes, NoOperationMakesNaN)
{
   const F32 inf = std::numeric_limits<F32>::infinity();
   const F32 nan = std::numeric_limits<F32>::quiet_NaN();
   // Values chosen for what float arithmetic does with them: 1e-30 squared vanishes to 0, 1e38
   // squared overflows to infinity, and infinity minus infinity or 0 times infinity gives NaN. The
   // tiny values of both signs and the two zeros probe divisions and comparisons near 0.
   const F32 awkward[] = {0, -0.0f, 1e-30f, 0.0001f, -0.0001f, 1, -1, 1e19f, -1e19f, 1e38f, -1e38f, 3.4e38f, inf, -inf, nan};
   const U32 awkwardCount = sizeof(awkward) / sizeof(awkward[0]);
   // A fixed seed repeats the same sequence, so the round number in a failure message leads back
   // to the same input.
   gRandomGenerator.setSeed(4242);
   // About one value in three comes from the awkward list and the rest from the ordinary range, so
   // that extreme and normal values meet in the same body.
   auto pick = [&]() -> F32 {
      return gRandomGenerator.randI(0, 2) == 0 ? awkward[gRandomGenerator.randI(0, S32(awkwardCount) - 1)]
                                               : getRandomF(-1000, 1000);
   };
   // Draws again until the value is finite. It serves the inputs for which infinity and NaN are
   // not part of the test, such as density, polygon scale and the ends of the lines.
   auto pickFinite = [&]() -> F32 {
      F32 v;
      do
         v = pick();
      while (!std::isfinite(v));
      return v;
   };
   for (int round = 0; round < 400; ++round)
   {
      Body body;
      body.setSize(Point2F(pick(), pick()));
      body.setCollisionPolyScale(Point2F(pickFinite(), pickFinite()));
      const U32 points = U32(gRandomGenerator.randI(0, 6));
      std::vector<Point2F> polygon;
      // About a quarter of the points are put at the centre, which produces repeated points and
      // polygons without area. A count of 0 is possible too and leaves the list empty.
      for (U32 i = 0; i < points; ++i)
         polygon.push_back(gRandomGenerator.randI(0, 3) == 0 ? Point2F(0, 0) : Point2F(getRandomF(-1, 1), getRandomF(-1, 1)));
      if (gRandomGenerator.randI(0, 1))
         body.setCollisionPolyCustom(points, polygon.data());
      else
         body.setCollisionPolyPrimitive(points);
      body.setDensity(pickFinite());
      body.setMaxLinearVelocity(gRandomGenerator.randI(0, 1) ? pickFinite() : 10000);
      body.setMinLinearVelocity(gRandomGenerator.randI(0, 3) == 0 ? pickFinite() : 0);
      body.setGrossLinearVelocity(Point2F(pick(), pick()));
      body.setGrossAngularVelocity(pick());
      body.setRotation(pick());
      body.setAutoRotation(gRandomGenerator.randI(0, 1) ? pick() : 0);
      body.setDamping(gRandomGenerator.randI(0, 1) ? pickFinite() : 0);
      body.setForwardMovementOnly(gRandomGenerator.randI(0, 3) == 0);
      body.addForce(Point2F(pick(), pick()));
      if (gRandomGenerator.randI(0, 1))
         body.setPositionTarget(Point2F(pickFinite(), pickFinite()), true, false, gRandomGenerator.randI(0, 1), pick());
      if (gRandomGenerator.randI(0, 1))
         body.setRotationTarget(pickFinite(), true, false, true, pickFinite());
      for (int step = 0; step < 4; ++step)
      {
         // The first step has no duration, which would expose a division by the elapsed time. The
         // later ones use 0.032, so bad values get several steps in which to build up.
         const F32 dt = step == 0 ? 0.0f : 0.032f;
         body.updateNetVelocity(dt);
         body.updateGrossVelocity(dt);
         // The returned time is ignored. The call is made so that its calculation also runs on
         // this input.
         body.getPositionTargetTime(dt);
         body.updateSpatials(dt, false);
         body.updateTickPosition();
         body.updateTickRotation();
         // Interpolation fills the render position and rotation, which finite() reads as well, so
         // it has to come before the check.
         body.interpolatePosition(0.5f);
         body.interpolateRotation(0.5f);
      }
      ASSERT_TRUE(finite(body)) << "round " << round << ": position " << body.getPosition().x << " "
                                << body.getPosition().y << " rotation " << body.getRotation() << " mass "
                                << body.getMass() << " inertia " << body.getInertialMoment() << " radius "
                                << body.getCollisionCircleRadius() << " velocity " << body.getGrossLinearVelocity().x
                                << " " << body.getGrossLinearVelocity().y << " size " << body.getSize().x << " "
                                << body.getSize().y;
      for (S32 mode = 0; mode < 4; ++mode)
      {
         body.setCollisionDetection(mode);
         Point2F normal;
         F32 fraction = 0;
         const Point2F start(pickFinite(), pickFinite());
         // One line in three has no length. It then acts as a point test, where dividing by the
         // length or normalising the direction would give NaN.
         const Point2F end = gRandomGenerator.randI(0, 2) == 0 ? start : Point2F(pickFinite(), pickFinite());
         // Fraction and normal are examined on a hit alone; for a miss nothing is required of
         // them.
         if (body.castLine(start, end, normal, fraction))
         {
            ASSERT_FALSE(std::isnan(fraction)) << "round " << round << " mode " << mode;
            ASSERT_FALSE(std::isnan(normal.x) || std::isnan(normal.y)) << "round " << round << " mode " << mode;
         }
      }
   }
}
