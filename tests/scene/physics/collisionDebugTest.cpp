// The collision debugging aids: the contact history with its preferences, and the drawing of
// collision shapes and recorded contacts, read back from the recording OpenGL table.

#include "collisionTestBodies.h"
#include "console/console.h"
#include "gl/glTypes.h"
#include "support/glRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace collisionTest;

namespace
{
   /// One glBegin..glEnd block: its mode, the colour current at glBegin and its vertices.
   struct Primitive
   {
      // The recorded argument of glBegin, to be compared with constants such as GL_LINES.
      long long mode = 0;
      // Stays empty when no glColor3f came before the block, which is how a test sees that the
      // drawing left the caller's colour alone.
      std::vector<float> colour;
      std::vector<Point2F> vertices;
   };

   // Replays the recorded calls in order. A colour holds for later blocks until the next
   // glColor3f, as in OpenGL, and each vertex joins the block begun last. Other calls are passed
   // over.
   std::vector<Primitive> primitivesOf(const GLRecorder& gl)
   {
      std::vector<Primitive> out;
      std::vector<float> colour;
      for (const GLCall& call : gl.calls())
      {
         if (call.name == "glColor3f")
            colour = {std::stof(call.args[0]), std::stof(call.args[1]), std::stof(call.args[2])};
         else if (call.name == "glBegin")
            out.push_back({call.arg(0), colour, {}});
         else if (call.name == "glVertex2f" && !out.empty())
            out.back().vertices.push_back(Point2F(std::stof(call.args[0]), std::stof(call.args[1])));
      }
      return out;
   }

   void expectNear(const Point2F& actual, const Point2F& expected, const char* what)
   {
      EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
      EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
   }

   // A collision with a single contact pair. The physics pointers are not set here, so a test that
   // hands the status to processCollision must set them first.
   z2dCollisionStatus contact(Point2F source, Point2F destination, Point2F normal, bool overlapped)
   {
      z2dCollisionStatus status;
      status.collided = true;
      status.overlapped = overlapped;
      status.normal = normal;
      status.contactCount = 1;
      status.sourceContacts[0] = source;
      status.destinationContacts[0] = destination;
      return status;
   }
}

// One body goes through the limits in turn, and each step builds on the entries the last one left.
// The x of a contact is its serial number, so it shows which entries survived.
TEST(Z2DCollisionDebug, ContactHistoryKeepsItsPreferences)
{
   Body body;
   // An empty string stands for an unset preference. The variables are global to the console, so
   // an earlier test's values could otherwise reach this one.
   Con::setVariable("$pref::Z2D::contactHistoryMax", "");
   Con::setVariable("$pref::Z2D::contactHistorySolvedOnly", "");
   body.addContactHistory(contact({1, 0}, {1, 0}, {0, 1}, false));
   EXPECT_TRUE(body.getContactHistory().empty()) << "nothing while the history is off";

   body.setContactHistoryEnabled(true);
   for (int i = 0; i < 3; ++i)
      body.addContactHistory(contact({F32(i), 0}, {F32(i), 0}, {0, 1}, false));
   // Contacts 0, 1 and 2 went in and the last one is left.
   ASSERT_EQ(body.getContactHistory().size(), 1u) << "one entry when the limit is unset";
   EXPECT_EQ(body.getContactHistory()[0].sourceContacts[0].x, 2);

   Con::setVariable("$pref::Z2D::contactHistoryMax", "3");
   for (int i = 3; i < 8; ++i)
      body.addContactHistory(contact({F32(i), 0}, {F32(i), 0}, {0, 1}, false));
   // Contact 2 was still held; adding 3 to 7 under a limit of 3 leaves 5, 6 and 7.
   ASSERT_EQ(body.getContactHistory().size(), 3u);
   EXPECT_EQ(body.getContactHistory()[0].sourceContacts[0].x, 5) << "the oldest go first";
   EXPECT_EQ(body.getContactHistory()[2].sourceContacts[0].x, 7);

   // A lowered limit takes the surplus at the next contact; a limit below one keeps the latest.
   Con::setVariable("$pref::Z2D::contactHistoryMax", "0");
   body.addContactHistory(contact({8, 0}, {8, 0}, {0, 1}, false));
   ASSERT_EQ(body.getContactHistory().size(), 1u);
   EXPECT_EQ(body.getContactHistory()[0].sourceContacts[0].x, 8);

   // processCollision records solved collisions while contactHistorySolvedOnly holds (unset: yes).
   Con::setVariable("$pref::Z2D::contactHistoryMax", "10");
   Body other(box({10, 0}, 10));
   z2dCollisionStatus status = contact({5, 0}, {5, 0}, {-1, 0}, false);
   // processCollision gets both bodies through the status, so they are filled in before the call.
   status.sourcePhysics = &body;
   status.destinationPhysics = &other;
   body.processCollision(status);
   // Contact 8 from the step before plus the one just processed.
   EXPECT_EQ(body.getContactHistory().size(), 2u);
   Con::setVariable("$pref::Z2D::contactHistorySolvedOnly", "0");
   body.processCollision(status);
   EXPECT_EQ(body.getContactHistory().size(), 2u) << "the scene object records them itself then";

   body.setContactHistoryEnabled(false);
   EXPECT_TRUE(body.getContactHistory().empty()) << "switching the history off empties it";
   // Put back to unset, so that tests run later in the same process start from the defaults.
   Con::setVariable("$pref::Z2D::contactHistoryMax", "");
   Con::setVariable("$pref::Z2D::contactHistorySolvedOnly", "");
}

// The same body is drawn in each detection mode, and the recorder is cleared before the polygon
// and full drawings. The circle and polygon results are kept to check that FULL draws both.
TEST(Z2DCollisionDebug, CollisionBoundsByDetectionMode)
{
   Body body(box({20, 30}, 10)); // radius 5 (inscribed)
   body.setRotation(90);
   GLRecorder gl;

   body.setCollisionDetection(z2dPhysics::CUSTOM);
   body.renderCollisionBounds();
   EXPECT_TRUE(gl.calls().empty()) << "CUSTOM draws nothing";

   body.setCollisionDetection(z2dPhysics::CIRCLE);
   body.renderCollisionBounds();
   std::vector<Primitive> circle = primitivesOf(gl);
   ASSERT_EQ(circle.size(), 1u);
   EXPECT_EQ(circle[0].mode, GL_LINES);
   EXPECT_TRUE(circle[0].colour.empty()) << "the caller's colour";
   // Chords of one degree from angle 0 while below a full turn (the step, 0.017453292, is a hair
   // under a degree, so rounding decides whether a 361st chord runs), joined end to start, closing.
   const std::vector<Point2F>& chords = circle[0].vertices;
   // Two vertices to a chord, as GL_LINES takes them in pairs.
   ASSERT_TRUE(chords.size() == 2u * 360u || chords.size() == 2u * 361u) << chords.size();
   for (size_t i = 2; i < chords.size(); i += 2)
      expectNear(chords[i], chords[i - 1], "each chord starts where the last ended");
   EXPECT_LT((chords.back() - chords.front()).len(), 1e-3f) << "the last chord closes the circle";
   expectNear(circle[0].vertices[0], Point2F(20, 35), "angle 0 is (x, y + r)");
   // The angle runs towards negative x: one step from (20, 35) lands near (19.913, 34.999).
   expectNear(circle[0].vertices[1], Point2F(20 - 5 * std::sin(0.017453292f), 30 + 5 * std::cos(0.017453292f)),
              "one degree on");
   for (const Point2F& v : circle[0].vertices)
      EXPECT_NEAR((v - Point2F(20, 30)).len(), 5, 1e-4f);

   gl.clear();
   body.setCollisionDetection(z2dPhysics::POLYGON);
   body.renderCollisionBounds();
   const std::vector<Primitive> polygon = primitivesOf(gl);
   // One block for the edges, then a filled square and its outline for each of the four corners,
   // nine in all.
   ASSERT_EQ(polygon.size(), 1u + 4u * 2u);
   EXPECT_EQ(polygon[0].mode, GL_LINES);
   ASSERT_EQ(polygon[0].vertices.size(), 8u);
   // Rotated 90 degrees: the basis corner (-1, -1) lands at (+5, -5) from the centre.
   expectNear(polygon[0].vertices[0], Point2F(15, 25), "edge from the last corner");
   expectNear(polygon[0].vertices[1], Point2F(25, 25), "to the first");
   for (int i = 0; i < 4; ++i)
   {
      // Squares and outlines alternate after the edges: corner 0 has blocks 1 and 2, corner 3 has
      // 7 and 8.
      const Primitive& fill = polygon[1 + 2 * i];
      const Primitive& outline = polygon[2 + 2 * i];
      EXPECT_EQ(fill.mode, GL_QUADS);
      EXPECT_EQ(fill.colour, (std::vector<float>{1, 1, 0})) << "yellow squares";
      EXPECT_EQ(outline.mode, GL_LINE_LOOP);
      EXPECT_EQ(outline.colour, (std::vector<float>{0, 1, 0})) << "green outlines";
      ASSERT_EQ(fill.vertices.size(), 4u);
      // Edge i ends at corner i, as the first edge runs from the last corner to the first, so the
      // odd vertices are the corners in order.
      const Point2F corner = polygon[0].vertices[2 * i + 1];
      expectNear(fill.vertices[0], corner + Point2F(-0.4f, -0.4f), "half size 0.4");
      expectNear(fill.vertices[2], corner + Point2F(0.4f, 0.4f), "half size 0.4");
      ASSERT_EQ(outline.vertices.size(), 4u);
      expectNear(outline.vertices[1], corner + Point2F(0.4f, -0.4f), "outline");
   }

   gl.clear();
   body.setCollisionDetection(z2dPhysics::FULL);
   body.renderCollisionBounds();
   const std::vector<Primitive> full = primitivesOf(gl);
   ASSERT_EQ(full.size(), 1u + polygon.size());
   EXPECT_EQ(full[0].vertices.size(), circle[0].vertices.size()) << "the circle first";
   EXPECT_EQ(full[1].vertices, polygon[0].vertices) << "then the polygon";
}

// Two contacts, one plain and one overlapping, are drawn at three arrow lengths. Their source and
// destination points lie apart, so a square or cross drawn at the wrong one would show.
TEST(Z2DCollisionDebug, ContactHistoryDrawsArrowsSquaresAndCrosses)
{
   Body body;
   body.setContactHistoryEnabled(true);
   // Room for both contacts; with the limit unset the second would push out the first.
   Con::setVariable("$pref::Z2D::contactHistoryMax", "2");
   body.addContactHistory(contact({10, 0}, {12, 0}, {-1, 0}, false));
   body.addContactHistory(contact({0, 0}, {0, 3}, {0, -1}, true));

   for (const char* length : {"", "20", "0.5"})
   {
      SCOPED_TRACE(testing::Message() << "arrow length '" << length << "'");
      Con::setVariable("$pref::Z2D::contactHistoryArrowLength", length);
      // Unset gives 5, and a length below 1 is raised to 1, so the three cases give 5, 20 and 1.
      const F32 L = *length ? std::max(std::stof(length), 1.0f) : 5.0f;
      // Half the size of the square and cross, a tenth of the arrow but at least 1: lengths 5, 20
      // and 1 give 1, 2 and 1.
      const F32 h = std::max(0.1f * L, 1.0f);
      // A new recorder for each length, so that the count of blocks below covers a single drawing.
      GLRecorder gl;
      body.renderContactHistory();
      const std::vector<Primitive> drawn = primitivesOf(gl);
      // Per contact: the arrow's three lines, the square, the cross.
      ASSERT_EQ(drawn.size(), 6u);
      EXPECT_EQ(drawn[0].colour, (std::vector<float>{0, 1, 0})) << "green when not overlapped";
      EXPECT_EQ(drawn[3].colour, (std::vector<float>{1, 0, 0})) << "red when overlapped";

      const Primitive& arrow = drawn[0];
      ASSERT_EQ(arrow.mode, GL_LINES);
      ASSERT_EQ(arrow.vertices.size(), 6u);
      expectNear(arrow.vertices[0], Point2F(10, 0), "from the source contact");
      expectNear(arrow.vertices[1], Point2F(10 - L, 0), "along the normal");
      // The head: 0.3 L back along the reversed normal, turned 30 degrees either way.
      const Point2F tip(10 - L, 0);
      // For a length of 5 the head's sides are 1.5 long, which puts their ends 1.299 back from the
      // tip and 0.75 to either side, at (6.299, 0.75) and (6.299, -0.75).
      const F32 back = 0.3f * L * std::cos(F32(M_PI) / 6), side = 0.3f * L * std::sin(F32(M_PI) / 6);
      expectNear(arrow.vertices[2], tip, "head from the tip");
      const Point2F headA = arrow.vertices[3], headB = arrow.vertices[5];
      // The sign of y is dropped because either side may be drawn first; the product check below
      // makes sure the two are not on the same side.
      expectNear(Point2F(headA.x, std::fabs(headA.y)), Point2F(10 - L + back, side), "one side of the head");
      expectNear(Point2F(headB.x, std::fabs(headB.y)), Point2F(10 - L + back, side), "the other side");
      EXPECT_LT(headA.y * headB.y, 0) << "the two sides on either side of the shaft";

      const Primitive& square = drawn[1];
      EXPECT_EQ(square.mode, GL_LINE_LOOP);
      ASSERT_EQ(square.vertices.size(), 4u);
      expectNear(square.vertices[0], Point2F(10 - h, -h), "square around the source contact");
      expectNear(square.vertices[2], Point2F(10 + h, h), "square around the source contact");

      const Primitive& cross = drawn[2];
      EXPECT_EQ(cross.mode, GL_LINES);
      ASSERT_EQ(cross.vertices.size(), 4u);
      expectNear(cross.vertices[0], Point2F(12 - h, -h), "cross on the destination contact");
      expectNear(cross.vertices[1], Point2F(12 + h, h), "cross on the destination contact");
      expectNear(cross.vertices[2], Point2F(12 - h, h), "cross on the destination contact");
      expectNear(cross.vertices[3], Point2F(12 + h, -h), "cross on the destination contact");
   }
   // Clears the global preferences for the tests that follow.
   Con::setVariable("$pref::Z2D::contactHistoryArrowLength", "");
   Con::setVariable("$pref::Z2D::contactHistoryMax", "");
}
