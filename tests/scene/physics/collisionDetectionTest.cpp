// The swept collision tests between two bodies, by cases worked out by hand: circle against
// circle, circle against polygon both ways, polygon against polygon, the dispatch by detection
// modes, the refusals, the mirror of a status, and the test's own memory use.

#include "scene/object/sceneObject.h"
#include "collisionTestBodies.h"
#include "platform/platformMemory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>

using namespace collisionTest;

namespace
{
   constexpr S32 FULL = z2dPhysics::FULL;
   constexpr S32 CIRCLE = z2dPhysics::CIRCLE;
   constexpr S32 POLYGON = z2dPhysics::POLYGON;
   constexpr S32 CUSTOM = z2dPhysics::CUSTOM;

   // What calculateCollision must leave in the status for a case that collides. Its defaults suit
   // a plain contact, one pair and no overlap, though the rows spell most values out.
   struct Expected
   {
      bool overlapped = false;
      // Seconds to impact for a swept contact, but the negative penetration depth for an overlap:
      // circles of radius 5 whose centres are 8 apart give 8 - 10 = -2.
      F32 time = 0;
      // The time divided by the step: an impact at 0.1 in a step of 0.5 gives 0.2. Overlaps differ
      // by shape: circle cases expect 0, while polygon against polygon expects the depth over the
      // step, -2 / 1 = -2, and 0 when the step is zero.
      F32 timeFraction = 0;
      Point2F normal;
      // Two when faces meet edge to edge, one when a corner, a single point or a circle is
      // involved.
      U32 contactCount = 1;
      /// The first pair, when the case fixes it.
      std::optional<Point2F> sourceContact, destinationContact;
   };

   // One row of the table: two shapes, the step and the outcome. The rows hold shapes rather than
   // bodies, so the test builds a new pair for each row and no state passes from one to the next.
   struct Case
   {
      const char* name;
      Shape source, destination;
      F32 elapsed;
      std::optional<Expected> expected; // none: no collision
   };

   // Each component of the unit vector at 45 degrees, for the corner normal. It has to stand above
   // the table, because objects at namespace scope in one source file are initialised in order of
   // definition and the table reads it.
   const F32 kDiagonal = std::sqrt(0.5f);

   // Swept times are the gap over the closing speed. Circles of radius 5 at x = 0 and x = 20 leave
   // a gap of 10; at speed 100 they meet at 0.1 s, with the source's edge at 10 + 5 = 15. For the
   // corner case the centre is sqrt(50) from the corner, so the gap is sqrt(50) - 1 and the speed
   // 100 * sqrt(2). Impacts sooner than a millisecond are reported as time 0: a gap of 0.05 at
   // speed 100 is 0.0005 s.
   const Case kCases[] = {
      // ---- circle against circle (radius 5 each unless said) -----------------------------------
      {"circles overlapping store the negative penetration",
       circle({0, 0}, 5), circle({8, 0}, 5), 1,
       Expected{true, -2, 0, {-1, 0}, 1, Point2F(5, 0), Point2F(3, 0)}},
      {"circles overlapping are found in a zero step",
       circle({0, 0}, 5), circle({0, 8}, 5), 0,
       Expected{true, -2, 0, {0, -1}, 1, Point2F(0, 5), Point2F(0, 3)}},
      {"coincident centres at rest back out upwards by the sum of the radii",
       circle({0, 0}, 5), circle({0, 0}, 5), 1,
       Expected{true, -10, 0, {0, -1}, 1, Point2F(0, 5), Point2F(0, -5)}},
      {"coincident centres back out against the source's motion",
       circle({0, 0}, 5, {10, 0}), circle({0, 0}, 5), 1,
       Expected{true, -10, 0, {-1, 0}, 1, Point2F(5, 0), Point2F(-5, 0)}},
      {"a moving circle meets a resting one",
       circle({0, 0}, 5, {100, 0}), circle({20, 0}, 5), 1,
       Expected{false, 0.1f, 0.1f, {-1, 0}, 1, Point2F(15, 0), Point2F(15, 0)}},
      {"the time of impact comes from the relative speed",
       circle({0, 0}, 5, {10, 0}), circle({20, 0}, 5, {-90, 0}), 0.5f,
       Expected{false, 0.1f, 0.2f, {-1, 0}, 1, Point2F(6, 0), Point2F(6, 0)}},
      {"a resting circle source finds no swept contact", circle({0, 0}, 5), circle({20, 0}, 5, {-100, 0}), 1, {}},
      {"a resting FULL source finds no swept contact either",
       box({0, 0}, 10, {}, FULL), box({20, 0}, 10, {-100, 0}, FULL), 1, {}},
      {"circles passing by", circle({0, 0}, 5, {100, 0}), circle({20, 11}, 5), 1, {}},
      {"circles moving apart", circle({0, 0}, 5, {-100, 0}), circle({20, 0}, 5), 1, {}},
      {"a step too short to reach", circle({0, 0}, 5, {100, 0}), circle({20, 0}, 5), 0.05f, {}},
      {"touching within a millisecond is now",
       circle({0, 0}, 5, {100, 0}), circle({10.05f, 0}, 5), 1,
       Expected{false, 0, 0, {-1, 0}, 1, Point2F(5.05f, 0), Point2F(5.05f, 0)}},

      // ---- circle against polygon: the quad of side 10 spans -5..5 -------------------------------
      {"a circle overlapping an edge",
       circle({8, 0}, 5), box({0, 0}, 10), 1,
       Expected{true, -2, 0, {1, 0}, 1, Point2F(3, 0), Point2F(5, 0)}},
      {"a circle whose centre is inside pushes out through the nearest edge",
       circle({4, 0}, 2), box({0, 0}, 10), 1,
       Expected{true, -3, 0, {1, 0}, 1, Point2F(2, 0), Point2F(5, 0)}},
      {"a circle touching an edge within 0.001 is not overlapped",
       circle({9.9995f, 0}, 5), box({0, 0}, 10), 1,
       Expected{false, 0, 0, {1, 0}, 1, std::nullopt, Point2F(5, 0)}},
      {"a small circle deep inside a large polygon has no static contact", circle({0, 0}, 1), box({0, 0}, 100), 1, {}},
      {"a circle swept onto an edge",
       circle({-20, 0}, 5, {100, 0}), box({0, 0}, 10), 1,
       Expected{false, 0.1f, 0.1f, {-1, 0}, 1, Point2F(-5, 0), Point2F(-5, 0)}},
      {"a moving polygon meets a resting circle",
       circle({-20, 0}, 5), box({0, 0}, 10, {-100, 0}), 1,
       Expected{false, 0.1f, 0.1f, {-1, 0}, 1, Point2F(-5, 0), Point2F(-5, 0)}},
      {"a circle swept onto a corner takes the corner's normal",
       circle({10, 10}, 1, {-100, -100}), box({0, 0}, 10), 1,
       Expected{false, (std::sqrt(50.0f) - 1) / (100 * std::sqrt(2.0f)), (std::sqrt(50.0f) - 1) / (100 * std::sqrt(2.0f)),
                {kDiagonal, kDiagonal}, 1, Point2F(5, 5), Point2F(5, 5)}},
      {"a circle missing the polygon", circle({-20, 20}, 5, {100, 0}), box({0, 0}, 10), 1, {}},

      // ---- polygon against circle: the normal and the contacts turn round --------------------------
      {"a polygon overlapping a circle",
       box({0, 0}, 10), circle({8, 0}, 5), 1,
       Expected{true, -2, 0, {-1, 0}, 1, Point2F(5, 0), Point2F(3, 0)}},
      {"a polygon swept onto a circle",
       box({0, 0}, 10, {100, 0}), circle({20, 0}, 5), 1,
       Expected{false, 0.1f, 0.1f, {-1, 0}, 1, Point2F(5, 0), Point2F(5, 0)}},
      {"a single point swept onto a circle",
       withPrimitive(box({0, 0}, 10, {100, 0}), 1), circle({20, 0}, 5), 1,
       Expected{false, 0.15f, 0.15f, {-1, 0}, 1, Point2F(0, 0), Point2F(0, 0)}},

      // ---- polygon against polygon ------------------------------------------------------------------
      {"overlapping quads separate along the shallower axis",
       box({8, 0}, 10), box({0, 0}, 10), 1,
       Expected{true, -2, -2, {1, 0}, 2, Point2F(3, -5), Point2F(5, -5)}},
      {"quads overlapping in a zero step",
       box({0, 9}, 10), box({0, 0}, 10), 0,
       Expected{true, -1, 0, {0, 1}, 2, std::nullopt, std::nullopt}},
      {"a quad swept onto a quad meets edge to edge",
       box({-20, 0}, 10, {100, 0}), box({0, 0}, 10), 1,
       Expected{false, 0.1f, 0.1f, {-1, 0}, 2, Point2F(-5, 5), Point2F(-5, 5)}},
      {"a moving destination meets the source",
       box({-20, 0}, 10), box({0, 0}, 10, {-50, 0}), 1,
       Expected{false, 0.2f, 0.2f, {-1, 0}, 2, std::nullopt, std::nullopt}},
      {"a quad's corner swept onto a rotated quad's edge",
       box({-20, 0}, 10, {100, 0}), [] { Shape s = box({0, 0}, 10); s.rotation = 45; return s; }(), 1,
       Expected{false, (15 - 5 * std::sqrt(2.0f)) / 100, (15 - 5 * std::sqrt(2.0f)) / 100,
                {-1, 0}, 1, Point2F(-5 * std::sqrt(2.0f), 0), Point2F(-5 * std::sqrt(2.0f), 0)}},
      {"quads passing each other", box({-20, 20}, 10, {100, 0}), box({0, 0}, 10), 1, {}},
      {"a quad passing a corner diagonally", box({-22, 0}, 10, {100, 100}), box({0, 0}, 10), 1, {}},
      {"a quad too far for the step", box({-20, 0}, 10, {100, 0}), box({0, 0}, 10), 0.05f, {}},
      {"touching quads within a millisecond are at time 0",
       box({-10.05f, 0}, 10, {100, 0}), box({0, 0}, 10), 1,
       Expected{false, 0, 0, {-1, 0}, 2, std::nullopt, std::nullopt}},
      // A body left a hair's breadth off another (or touching it within the engine's zero) and
      // pressed into it meets it now, rather than passing into it for the whole step.
      {"a quad a hair above a quad pressing down meets it now",
       box({0, -1.00005f}, 1, {0, 50}), box({0, 0}, 1), 0.032f,
       Expected{false, 0, 0, {0, -1}, 2, std::nullopt, std::nullopt}},
      {"a quad touching a quad within the engine's zero pressing down meets it now",
       box({0, -0.99995f}, 1, {0, 50}), box({0, 0}, 1), 0.032f,
       Expected{false, 0, 0, {0, -1}, 2, std::nullopt, std::nullopt}},
      {"a quad a hair above a quad sliding along it does not meet it",
       box({0, -1.00005f}, 1, {50, 0}), box({0, 0}, 1), 0.032f, {}},
      {"a quad touching a quad within the engine's zero lifting off does not meet it",
       box({0, -0.99995f}, 1, {0, -50}), box({0, 0}, 1), 0.032f, {}},
      {"single points at rest have no axis", withPrimitive(box({0, 0}, 10), 1), withPrimitive(box({0, 0}, 10), 1), 1, {}},
      {"a single point swept into a quad",
       withPrimitive(box({-20, 0}, 10, {100, 0}), 1), box({0, 0}, 10), 1,
       Expected{false, 0.15f, 0.15f, {-1, 0}, 1, Point2F(-5, 0), Point2F(-5, 0)}},
      {"a segment swept into a quad",
       withPrimitive(box({0, -20}, 10, {0, 100}), 2), box({0, 0}, 10), 1,
       Expected{false, 0.1f, 0.1f, {0, -1}, 1, Point2F(0, -5), Point2F(0, -5)}},
      // A quad squashed flat has repeated points: edges of no length are no axis, and the rest of
      // the outline still collides.
      {"a polygon with repeated points still collides",
       withPolyScale(box({-20, 0}, 10, {100, 0}), {0, 1}), box({0, 0}, 10), 1,
       Expected{false, 0.15f, 0.15f, {-1, 0}, 2, Point2F(-5, 5), Point2F(-5, 5)}},
   };

   // Compares by component with an absolute tolerance of 2e-4, so expected points can be written
   // as round numbers. The text names which point was wrong when a check fails.
   void expectNear(const Point2F& actual, const Point2F& expected, const std::string& what)
   {
      EXPECT_NEAR(actual.x, expected.x, 2e-4f) << what;
      EXPECT_NEAR(actual.y, expected.y, 2e-4f) << what;
   }
}

// Runs every row through the same checks. A row without an expected result checks only the flags,
// since nothing else in the status is promised when there is no collision.
TEST(Z2DCollisionDetection, CasesWorkedByHand)
{
   for (const Case& c : kCases)
   {
      // Adds the row's name to any failure below, as all rows share the same check lines.
      SCOPED_TRACE(c.name);
      Body source(c.source), destination(c.destination);
      z2dCollisionStatus status = statusFor(source, destination);
      // Set beforehand so that the check after the call proves that the calculation clears it, not
      // that it merely started out false.
      status.handled = true;
      const bool collided = z2dPhysics::calculateCollision(c.elapsed, status);
      EXPECT_FALSE(status.handled);
      // An assertion rather than an expectation: if a collision were reported for a row that
      // expects none, going on would dereference an empty optional. A mismatch here therefore ends
      // the whole test, and later rows do not run.
      ASSERT_EQ(collided, c.expected.has_value());
      // The return value and the flag in the status must agree, as callers may read either.
      EXPECT_EQ(status.collided, collided);
      if (!collided)
         continue;
      const Expected& e = *c.expected;
      EXPECT_EQ(status.overlapped, e.overlapped);
      EXPECT_NEAR(status.time, e.time, 2e-4f);
      EXPECT_NEAR(status.timeFraction, e.timeFraction, 2e-4f);
      // The step is stored in the status as it was given, even when the impact comes earlier.
      EXPECT_FLOAT_EQ(status.elapsedTime, c.elapsed);
      expectNear(status.normal, e.normal, "normal");
      EXPECT_EQ(status.contactCount, e.contactCount);
      // Rows leave a contact out where they do not fix it, for instance the pair order of two
      // quads meeting face to face. Only the first pair is compared here; the test of clipped
      // faces below checks both.
      if (e.sourceContact)
         expectNear(status.sourceContacts[0], *e.sourceContact, "source contact");
      if (e.destinationContact)
         expectNear(status.destinationContacts[0], *e.destinationContact, "destination contact");
   }
}

// The normal points from the destination to the source whichever body is which.
TEST(Z2DCollisionDetection, NormalPointsFromDestinationToSource)
{
   // CUSTOM is left out because its answer comes from the object and not from the geometry.
   const S32 modes[] = {FULL, CIRCLE, POLYGON};
   for (S32 sourceMode : modes)
      for (S32 destinationMode : modes)
         for (bool overlapping : {false, true})
         {
            SCOPED_TRACE(testing::Message() << sourceMode << " against " << destinationMode
                                            << (overlapping ? " overlapping" : " swept"));
            // Overlapping, the centres differ by (-3, 2), so the quads overlap by 7 in x and 8 in
            // y; x is the shallower axis and the normal must point left. Swept, the quads start 30
            // apart with a gap of 20, which speed 100 closes in 0.2 s, well inside the step of 1.
            // The velocity is on the source because a resting circle or FULL source finds no swept
            // contact.
            Shape a = box({overlapping ? -3.0f : -30.0f, 2}, 10, {100, 0}, sourceMode);
            Shape b = box({0, 0}, 10, {}, destinationMode);
            Body source(a), destination(b);
            z2dCollisionStatus status = statusFor(source, destination);
            ASSERT_TRUE(z2dPhysics::calculateCollision(1, status));
            // Only the sign of x is checked, since the modes give different normals: circles use
            // the line between the centres, which slopes here because of the offset of 2 in y,
            // while quads use a face.
            EXPECT_LT(status.normal.x, 0) << "source on the left of the destination";
            EXPECT_NEAR(status.normal.len(), 1, 1e-5f);
         }
}

// Contact pairs follow the support points: the source's deepest points against the destination's,
// clipped to where the two faces share the surface.
TEST(Z2DCollisionDetection, ContactPairsOfFacesClipToTheSharedPart)
{
   // The right face starts at x = -15 and the other quad's left face is at -5, so they meet after
   // 0.1 s. By then the source still spans y -1..9, and the part shared with -5..5 is -1..5.
   Body source(box({-20, 4}, 10, {100, 0})); // spans y -1..9 against the destination's -5..5
   Body destination(box({0, 0}, 10));
   z2dCollisionStatus status = statusFor(source, destination);
   ASSERT_TRUE(z2dPhysics::calculateCollision(1, status));
   // Asserted first, because the second pair is read below and has a meaning only when two were
   // stored.
   ASSERT_EQ(status.contactCount, 2u);
   // Along the perpendicular of (-1, 0): the shared part runs from y = 5 to y = -1.
   expectNear(status.sourceContacts[0], Point2F(-5, 5), "first source contact");
   expectNear(status.destinationContacts[0], Point2F(-5, 5), "first destination contact");
   // The lower end comes from the source's own corner at y = -1, whereas the upper end at y = 5 is
   // the destination's corner.
   expectNear(status.sourceContacts[1], Point2F(-5, -1), "second source contact");
   expectNear(status.destinationContacts[1], Point2F(-5, -1), "second destination contact");
}

namespace
{
   /// A scene object whose custom detection answers what it is told and notes the call.
   struct CustomDetector : z2dSceneObject
   {
      // Returned by the next call; the test changes it between calls to see both outcomes passed
      // on.
      bool answer = true;
      int calls = 0;
      // Negative to begin with, a step that calculateCollision refuses, so it cannot be mistaken
      // for a step that was handed on.
      F32 seenElapsed = -1;
      // Gives its answer both in the status and as the return value, as the built-in tests do, and
      // leaves the normal, time and contacts alone.
      bool onCustomCollisionDetection(F32 elapsed, z2dCollisionStatus& status) override
      {
         ++calls;
         seenElapsed = elapsed;
         status.collided = answer;
         return answer;
      }
   };
}

// Both bodies are at rest, so a row can collide only by overlapping: the quads overlap by 2 in x.
// Each row then shows which of the circle and polygon tests its pair of modes runs. The second
// half covers CUSTOM as the source, where the shapes play no part.
TEST(Z2DCollisionDetection, DetectionModeTable)
{
   // Circles of scale 0.1 do not meet while the quads overlap: FULL needs both.
   Shape overlappingQuad = box({8, 0}, 10);
   Shape other = box({0, 0}, 10);
   struct Row
   {
      // Stored as plain numbers rather than limited to the known modes, so rows can hold values
      // such as 9 or INT_MIN.
      S32 source, destination;
      // Shrinks the collision circles of both bodies to a tenth, so that they no longer reach each
      // other or the other quad across the 8 between the centres. A row that still collides must
      // rest on the polygons alone.
      bool circlesSmall;
      bool collides;
   };
   const Row rows[] = {
      {FULL, FULL, false, true},       {FULL, FULL, true, false},       {FULL, CIRCLE, true, false},
      {FULL, POLYGON, true, false},    {CIRCLE, FULL, true, false},     {POLYGON, FULL, true, false},
      {POLYGON, POLYGON, true, true},  {POLYGON, CIRCLE, false, true},  {CIRCLE, POLYGON, false, true},
      {FULL, CUSTOM, false, false},    {CIRCLE, CUSTOM, false, false},  {POLYGON, CUSTOM, false, false},
      {POLYGON, 9, false, false},      {9, POLYGON, false, false},
      // Stored modes outside the table (a scene file may hold any number) collide with nothing:
      // the largest would overflow a folded case number, and negative ones would pose as known
      // pairs (POLYGON with -4 as CIRCLE against FULL, CIRCLE with -3 as FULL against CIRCLE).
      {INT_MAX, POLYGON, false, false}, {POLYGON, INT_MAX, false, false}, {INT_MAX, INT_MAX, false, false},
      {INT_MIN, FULL, false, false},    {FULL, INT_MIN, false, false},    {POLYGON, -4, false, false},
      {CIRCLE, -3, false, false},       {-1, POLYGON, false, false},      {5, FULL, false, false},
   };
   for (const Row& row : rows)
   {
      SCOPED_TRACE(testing::Message() << row.source << " against " << row.destination << " small circles "
                                      << row.circlesSmall);
      // New bodies for each row, so that a circle scale set by one row does not carry over to the
      // next.
      Body source(overlappingQuad), destination(other);
      source.setCollisionDetection(row.source);
      destination.setCollisionDetection(row.destination);
      if (row.circlesSmall)
      {
         source.setCollisionCircleScale(0.1f);
         destination.setCollisionCircleScale(0.1f);
      }
      z2dCollisionStatus status = statusFor(source, destination);
      // An expectation, so one wrong row does not hide the rows after it.
      EXPECT_EQ(z2dPhysics::calculateCollision(1, status), row.collides);
   }

   // A CUSTOM source asks its object, whatever the destination.
   CustomDetector detector;
   // Far from the destination at the origin and only 1 in size, so no geometric test could find a
   // collision; a true result can come only from the detector's answer.
   configure(detector.getPhysics(), box({100, 100}, 1));
   detector.getPhysics().setCollisionDetection(CUSTOM);
   for (S32 destinationMode : {FULL, CUSTOM})
   {
      Body destination(other);
      destination.setCollisionDetection(destinationMode);
      z2dCollisionStatus status = statusFor(detector.getPhysics(), destination);
      // The callback is reached through the object in the status, not through the physics body, so
      // it has to be set before the call.
      status.sourceObject = &detector;
      EXPECT_TRUE(z2dPhysics::calculateCollision(0.25f, status));
   }
   // One call for each destination mode in the loop. With a CUSTOM destination the source is still
   // asked only once.
   EXPECT_EQ(detector.calls, 2);
   EXPECT_FLOAT_EQ(detector.seenElapsed, 0.25f);
   detector.answer = false;
   Body destination(other);
   z2dCollisionStatus status = statusFor(detector.getPhysics(), destination);
   status.sourceObject = &detector;
   // The detector's refusal must come back as the result, which shows that the true results above
   // were not fixed.
   EXPECT_FALSE(z2dPhysics::calculateCollision(0.25f, status));
   // Without an object there is nobody to ask.
   status.sourceObject = nullptr;
   // A CUSTOM source with a null object gives no collision; the pointer has to be checked before
   // the callback is made.
   EXPECT_FALSE(z2dPhysics::calculateCollision(0.25f, status));
}

// Each refusal must return false and write its message to the console, and a negative step must
// also leave the flags cleared.
TEST(Z2DCollisionDetection, RefusesNegativeTimeAndUninitialisedBodies)
{
   // These quads overlap by 2 and would collide in a valid step, so a false result can come only
   // from the refusal.
   Body a(box({8, 0}, 10)), b(box({0, 0}, 10));
   {
      ConsoleCapture capture;
      z2dCollisionStatus status = statusFor(a, b);
      // Both flags start out true, so the checks below show that they are cleared even when the
      // call gives up early. A caller that reuses a status must not see an old collision.
      status.collided = status.handled = true;
      EXPECT_FALSE(z2dPhysics::calculateCollision(-0.5f, status));
      EXPECT_TRUE(capture.contains("z2dPhysics::calculateCollision() - Cannot process negative elapsed time! (-0.500000)"));
      EXPECT_FALSE(status.collided);
      EXPECT_FALSE(status.handled);
   }
   {
      // Built by default and never configured, which is the state the second refusal is about.
      z2dPhysics fresh;
      for (bool freshIsSource : {true, false})
      {
         // A new capture for each side, so the message from the first pass cannot satisfy the
         // check in the second.
         ConsoleCapture capture;
         // The uninitialised body is tried on each side in turn, with a usable body opposite, so
         // both sides have to be checked.
         z2dCollisionStatus status = freshIsSource ? statusFor(fresh, b) : statusFor(a, fresh);
         EXPECT_FALSE(z2dPhysics::calculateCollision(1, status));
         EXPECT_TRUE(capture.contains("z2dPhysics::calculateCollision() - Cannot proceed without initialisation!"));
      }
   }
}

// Swapping exchanges objects, bodies and contact lists, and copies the normal, the times and the
// contact count as they are. The check covers a separate output as well as input and output being
// the same status.
TEST(Z2DCollisionDetection, SwapMirrorsAStatus)
{
   Body a(box({-20, 4}, 10, {100, 0})), b(box({0, 0}, 10));
   z2dSceneObject objectA, objectB;
   z2dCollisionStatus status = statusFor(a, b);
   // Two separate objects, so the checks can tell that the pointers were exchanged and not just
   // copied.
   status.sourceObject = &objectA;
   status.destinationObject = &objectB;
   ASSERT_TRUE(z2dPhysics::calculateCollision(1, status));
   ASSERT_EQ(status.contactCount, 2u);

   z2dCollisionStatus mirror;
   z2dPhysics::swapCollisionStatus(status, mirror);
   EXPECT_TRUE(mirror.collided);
   EXPECT_EQ(mirror.sourceObject, &objectB);
   EXPECT_EQ(mirror.destinationObject, &objectA);
   EXPECT_EQ(mirror.sourcePhysics, &b);
   EXPECT_EQ(mirror.destinationPhysics, &a);
   // The normal is copied, not negated. In the mirror it therefore points from the mirrored source
   // to the mirrored destination, the reverse of what calculateCollision gives; code that reads a
   // mirrored status has to allow for that.
   EXPECT_EQ(mirror.normal, status.normal);
   EXPECT_EQ(mirror.time, status.time);
   EXPECT_EQ(mirror.timeFraction, status.timeFraction);
   EXPECT_EQ(mirror.elapsedTime, status.elapsedTime);
   EXPECT_EQ(mirror.contactCount, 2u);
   // Pairs keep their index: only the two sides of a pair change places, so pair k still describes
   // the same spot.
   for (U32 k = 0; k < 2; ++k)
   {
      EXPECT_EQ(mirror.sourceContacts[k], status.destinationContacts[k]);
      EXPECT_EQ(mirror.destinationContacts[k], status.sourceContacts[k]);
   }

   // Mirrored in place, then back again: the original.
   z2dCollisionStatus twice = status;
   // Input and output are the same object here, so the swap must not overwrite one side before it
   // has read it. Copying field by field without a temporary would leave both sides equal.
   z2dPhysics::swapCollisionStatus(twice, twice);
   EXPECT_EQ(twice.sourcePhysics, &b);
   EXPECT_EQ(twice.sourceContacts[1], status.destinationContacts[1]);
   z2dPhysics::swapCollisionStatus(twice, twice);
   EXPECT_EQ(twice.sourcePhysics, &a);
   EXPECT_EQ(twice.sourceContacts[0], status.sourceContacts[0]);
   EXPECT_EQ(twice.destinationContacts[1], status.destinationContacts[1]);
}

// A body keeps values of its polygon between tests (its edges' ranges): after any change of
// shape, size or scale it collides exactly as a body given the final points outright does.
TEST(Z2DCollisionDetection, ReshapedBodyCollidesAsOneBuiltSo)
{
   const Point2F triangle[] = {{-1, -1}, {1, 0}, {-1, 1}};
   // A named way to alter a body. Some changes take two steps, so that the polygon passes through
   // another point count before it reaches its final one.
   struct Change
   {
      const char* name;
      std::function<void(z2dPhysics&)> apply;
   };
   // Between them the changes grow and shrink the point count, replace the outline, and alter
   // scale, size and rotation, each of which could leave a kept value out of date.
   const Change changes[] = {
      {"quad to 8 points", [](z2dPhysics& b) { b.setCollisionPolyPrimitive(8); }},
      {"8 points to 16", [](z2dPhysics& b) { b.setCollisionPolyPrimitive(8); b.setCollisionPolyPrimitive(16); }},
      {"16 points to 5", [](z2dPhysics& b) { b.setCollisionPolyPrimitive(16); b.setCollisionPolyPrimitive(5); }},
      {"to a custom triangle", [&](z2dPhysics& b) { b.setCollisionPolyCustom(3, triangle); }},
      {"polygon scale", [](z2dPhysics& b) { b.setCollisionPolyScale({0.5f, 1.5f}); }},
      {"size", [](z2dPhysics& b) { b.setSize({14, 6}); }},
      {"rotation", [](z2dPhysics& b) { b.setRotation(33); }},
   };
   // The first and third sources rest on top of the reshaped body and overlap it, while the second
   // is swept in from x = -30, so both the static and the swept paths read the kept values.
   const Shape sources[] = {box({-6, 2}, 10), withPrimitive(box({-30, 1}, 10, {100, 5}), 8),
                            withPrimitive(box({3, -4}, 8), 6)};
   int collisions = 0;
   for (const Change& change : changes)
      for (const Shape& sourceShape : sources)
      {
         SCOPED_TRACE(change.name);
         Body source(sourceShape);
         // The reshaped body collides before its change, so that anything it keeps is in use.
         Body reshaped(box({0, 0}, 10));
         z2dCollisionStatus before = statusFor(source, reshaped);
         // The result is not needed; the call is made only for what it leaves stored in the body.
         z2dPhysics::calculateCollision(1, before);
         change.apply(reshaped);
         // The same points given once, unscaled (a 2 x 2 body's polygon is its points), to a body
         // whose polygon before had too many points to keep anything.
         Body fresh(withPrimitive(box({0, 0}, 2), 16));
         // A reference to the reshaped body's own points, after its size and scale have been
         // applied, so that body must not be changed again while the reference is in use.
         const Vector<Point2F>& final = reshaped.getCollisionPoly();
         fresh.setCollisionPolyCustom(final.size(), final.address());
         // The points are given in the body's own space without its rotation, so the rotation has
         // to be copied separately.
         fresh.setRotation(reshaped.getRotation());
         // Checked before the loop so that it does not index past the end, and together with the
         // loop it proves that both bodies have identical points. Any later difference then comes
         // from kept values and not from the setup.
         ASSERT_EQ(fresh.getCollisionPoly().size(), final.size());
         for (U32 i = 0; i < final.size(); ++i)
            ASSERT_EQ(fresh.getCollisionPoly()[i], final[i]);

         z2dCollisionStatus a = statusFor(source, reshaped), b = statusFor(source, fresh);
         const bool collided = z2dPhysics::calculateCollision(1, a);
         ASSERT_EQ(collided, z2dPhysics::calculateCollision(1, b));
         if (!collided)
            continue;
         ++collisions;
         // Compares the bits of the time, which is stricter than ==: even 0 against -0 would fail.
         // Both bodies should go through the same arithmetic, so no tolerance is allowed.
         EXPECT_EQ(std::memcmp(&a.time, &b.time, sizeof a.time), 0);
         EXPECT_EQ(a.normal, b.normal);
         EXPECT_EQ(a.contactCount, b.contactCount);
         for (U32 i = 0; i < a.contactCount; ++i)
         {
            EXPECT_EQ(a.sourceContacts[i], b.sourceContacts[i]);
            EXPECT_EQ(a.destinationContacts[i], b.destinationContacts[i]);
         }
      }
   // Seven changes with three sources make 21 pairs. More than ten must collide, or the
   // comparisons above would hardly run and the test would pass without proving much.
   EXPECT_GT(collisions, 10);
}

// Once the scratch arrays and the console are warm, a test allocates nothing.
TEST(Z2DCollisionDetection, AllocatesNothingOnceWarm)
{
   // Makes one allocation to find out whether the counter moves at all. If it does not, the final
   // check would pass whatever the code did, so the test is skipped instead.
   const U32 before = Memory::getAllocationCount();
   Memory::free(Memory::alloc(16));
   if (Memory::getAllocationCount() == before)
      GTEST_SKIP() << "the allocator does not count here (the system allocator is in use)";

   Shape octagon = withPrimitive(box({-20, 3}, 10, {100, 10}), 8);
   Shape many = withPrimitive(box({0, 0}, 12), 64);
   // A circle, a quad, an octagon, a 64 point polygon, a single point and a segment, so that the
   // warm-up meets the smallest and the largest outlines used here.
   const Shape shapes[] = {circle({-20, 0}, 5, {100, 0}), box({-20, 2}, 10, {100, 0}), octagon, many,
                           withPrimitive(box({0, 0}, 6), 1), withPrimitive(box({1, 0}, 6), 2)};
   const S32 modes[] = {FULL, CIRCLE, POLYGON};
   // All bodies are built before counting starts, so that only the collision tests and the swaps
   // are measured.
   std::vector<std::unique_ptr<Body>> bodies;
   for (const Shape& s : shapes)
      bodies.push_back(std::make_unique<Body>(s));
   Body target(box({0, 0}, 10));

   // Six bodies in nine mode pairs make 54 tests for each call. It returns how many collided, so
   // the passes can be compared.
   auto runAll = [&] {
      int found = 0;
      for (auto& body : bodies)
         for (S32 sourceMode : modes)
            for (S32 destinationMode : modes)
            {
               body->setCollisionDetection(sourceMode);
               // The one target is shared by all tests, so its mode is set again each time.
               target.setCollisionDetection(destinationMode);
               z2dCollisionStatus status = statusFor(*body, target);
               found += z2dPhysics::calculateCollision(1, status);
               z2dCollisionStatus mirror;
               z2dPhysics::swapCollisionStatus(status, mirror);
            }
      return found;
   };
   // The uncounted first pass, in which scratch storage may still grow. Requiring more than 30
   // collisions out of 54 makes sure that the paths which build contacts are warmed too, not only
   // the early exits.
   const int warm = runAll();
   EXPECT_GT(warm, 30);
   const U32 start = Memory::getAllocationCount();
   for (int i = 0; i < 20; ++i)
      EXPECT_EQ(runAll(), warm);
   EXPECT_EQ(Memory::getAllocationCount(), start);
}

namespace
{
   // Looks only at the contact pairs in use, as the others need not hold anything meaningful. The
   // extra limit of 2 keeps the reads in bounds even if the count itself is wrong, which the
   // caller checks afterwards.
   bool finiteStatus(const z2dCollisionStatus& s)
   {
      if (!std::isfinite(s.time) || !std::isfinite(s.timeFraction) || !finite(s.normal))
         return false;
      for (U32 k = 0; k < s.contactCount && k < 2; ++k)
         if (!finite(s.sourceContacts[k]) || !finite(s.destinationContacts[k]))
            return false;
      return true;
   }

   // The state that a collision response may change: a NaN in any of these would spread into every
   // later step of the body.
   bool finiteBody(const z2dPhysics& b)
   {
      return finite(b.getPosition()) && finite(b.getGrossLinearVelocity()) && std::isfinite(b.getGrossAngularVelocity());
   }
}

// Random, degenerate and coincident shapes, zero and huge velocities, every mode pair and every
// response: no time, normal, contact, position or velocity is ever NaN or infinite.
TEST(Z2DCollisionDetection, NoShapeOrMotionMakesNaN)
{
   // A fixed seed repeats the same cases on each run of one build. Another compiler or standard
   // library may give other cases, because the distribution's results and the order in which
   // arguments are evaluated are not fixed by the standard.
   std::mt19937 random(20261215);
   auto uniform = [&](F32 lo, F32 hi) { return std::uniform_real_distribution<F32>(lo, hi)(random); };
   // Gives 0 to n - 1. Used as a condition, pick(n) is false once in n times, so pick(3) takes the
   // ordinary branch in two cases out of three.
   auto pick = [&](int n) { return int(random() % unsigned(n)); };
   // The largest value is close to the F32 maximum of about 3.4e38, so squaring it, as a length
   // does, overflows to infinity. The smallest ones test divisions by nearly nothing.
   const F32 speeds[] = {0, 1e-5f, 1, 100, 1e6f, 1e18f, 3e38f};
   const F32 positions[] = {0, 1e-3f, 5, 1e6f, 1e19f, -3e38f};
   const F32 sizes[] = {0, 1e-4f, 1, 10, 1e5f, 1e30f};
   const S32 modes[] = {z2dPhysics::FULL, z2dPhysics::CIRCLE, z2dPhysics::POLYGON};

   auto randomShape = [&](Body& body) {
      Shape s;
      // Ordinary values most of the time, so that many pairs really meet, and extremes picked
      // separately for x and y otherwise.
      s.position = pick(3) ? Point2F(uniform(-20, 20), uniform(-20, 20))
                           : Point2F(positions[pick(6)], positions[pick(6)]);
      s.size = pick(3) ? Point2F(uniform(0.1f, 20), uniform(0.1f, 20)) : Point2F(sizes[pick(6)], sizes[pick(6)]);
      const F32 speed = pick(2) ? uniform(0, 200) : speeds[pick(7)];
      const F32 angle = uniform(0, 6.3f);
      s.velocity = Point2F(speed * std::cos(angle), speed * std::sin(angle));
      s.mode = modes[pick(3)];
      s.primitive = U32(1 + pick(8));
      s.rotation = uniform(-360, 360);
      s.inscribed = pick(2);
      // One time in five each axis is either kept or squashed to 0, which yields flat outlines
      // with repeated points or a polygon collapsed to a single point.
      s.polyScale = pick(5) ? Point2F(1, 1) : Point2F(F32(pick(2)), F32(pick(2)));
      // Applied before the switch, so that the custom outline or the circle scale chosen there is
      // not overwritten by the shape.
      configure(body, s);
      // Two of the five values alter the body further; the other three leave it as configured.
      switch (pick(5))
      {
      case 0:
      {
         // Random convex outlines with repeated points: the hull of a few points, each doubled.
         Point2F points[16];
         // At most 8 distinct points, each stored twice, so 2 * n never exceeds the 16 places in
         // the array.
         const U32 n = U32(1 + pick(8));
         for (U32 i = 0; i < n; ++i)
         {
            // Even steps round the unit circle, 6.2831853 being a full turn: n = 4 gives 0, 90,
            // 180 and 270 degrees. With n = 1 the outline is one point given twice.
            const F32 a = 6.2831853f * F32(i) / F32(n);
            points[2 * i] = points[2 * i + 1] = Point2F(std::cos(a), std::sin(a));
         }
         body.setCollisionPolyCustom(2 * n, points);
         break;
      }
      // Collision circles with no radius or an enormous one, whose square no longer fits in an
      // F32.
      case 1: body.setCollisionCircleScale(pick(2) ? 0.0f : 1e30f); break;
      default: break;
      }
      body.setGrossAngularVelocity(uniform(-1000, 1000));
      body.setCollisionResponse(1 + pick(6));
      body.setRestitution(uniform(0, 2));
      body.setFriction(uniform(0, 2));
      body.setImmovable(pick(4) == 0);
   };

   int collisions = 0, overlaps = 0;
   // Every case draws from the same generator, so case i depends on all draws before it. To
   // reproduce a reported case, run the loop from the start.
   for (int i = 0; i < 20000; ++i)
   {
      Body a, b;
      randomShape(a);
      randomShape(b);
      if (pick(4) == 0)
         b.setPosition(a.getPosition()); // coincident centres
      if (pick(8) == 0)
         b.setGrossLinearVelocity(a.getGrossLinearVelocity()); // no relative motion
      z2dCollisionStatus status = statusFor(a, b);
      status.solveSource = pick(2);
      status.solveDestination = pick(2);
      // Four times in five a step of up to 0.1 s, otherwise either 0 or 1e30, to test dividing by
      // the step and multiplying a velocity by it.
      const F32 elapsed = pick(5) ? uniform(0, 0.1f) : F32(pick(2)) * 1e30f;
      if (!z2dPhysics::calculateCollision(elapsed, status))
         continue;
      ++collisions;
      overlaps += status.overlapped;
      // Records the derived values of both bodies, because the random shape itself is not kept and
      // could not be printed from the case number alone.
      SCOPED_TRACE(testing::Message() << "case " << i << ": modes " << a.getCollisionDetectionMode() << "/"
                                      << b.getCollisionDetectionMode() << ", points " << a.getCollisionPoly().size()
                                      << "/" << b.getCollisionPoly().size() << ", radii "
                                      << a.getCollisionCircleRadius() << "/" << b.getCollisionCircleRadius()
                                      << ", elapsed " << elapsed);
      // Checked before the response runs, so a bad status is reported here and not as a bad body
      // later. As an assertion it stops at the first such case.
      ASSERT_TRUE(finiteStatus(status));
      // A looser tolerance than in the tests on ordinary shapes, since normals from extreme sizes
      // lose more precision.
      EXPECT_NEAR(status.normal.len(), 1, 1e-3f);
      ASSERT_LE(status.contactCount, 2u);
      // Called on the source only, but both bodies are checked afterwards because the response may
      // alter the destination as well.
      a.processCollision(status);
      ASSERT_TRUE(finiteBody(a));
      ASSERT_TRUE(finiteBody(b));
   }
   // Out of 20000 pairs at least this many must reach the checks, and enough of them as overlaps.
   // Without these limits, a change that made most pairs miss would let the test pass almost
   // unused.
   EXPECT_GT(collisions, 3000);
   EXPECT_GT(overlaps, 1000);
}
