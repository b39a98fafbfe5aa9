// The word helpers and point transforms the 2D script methods and picks rest on, and the 2D
// scene's random generator.

#include "scene/pointTransforms.h"
#include "scene/words.h"
#include "core/blockPool.h"
#include "math/mRandom.h"
#include "support/pythonSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

// An index at or past the word count gives a single space rather than an empty string, as "one
// two" with index 2 shows. Spaces, tabs and newlines all separate words, and runs of them count as
// one break, so "5  6" has two words.
TEST(Z2DWords, CountsAndPicksWords)
{
   struct Case
   {
      const char* text;
      U32 count;
      U32 index;
      const char* word;
   };
   const Case cases[] = {
      {"", 0, 0, " "},
      {" \t \n ", 0, 0, " "},
      {"5  6", 2, 1, "6"},
      {"\t 1.5\nabc ", 2, 1, "abc"},
      {"one two", 2, 2, " "},
      {"a b c", 3, 0, "a"},
   };
   for (const Case& c : cases)
   {
      EXPECT_EQ(getWordElementCount(c.text), c.count) << '"' << c.text << '"';
      EXPECT_EQ(getWordElement(c.text, c.index), c.word) << '"' << c.text << '"';
   }
   // A null pointer is accepted and counts as having no words.
   EXPECT_EQ(getWordElementCount(nullptr), 0u);
   // Each word is a copy of its own: an earlier result survives later calls.
   const std::string first = getWordElement("long-first-word b", 0);
   // The second lookup runs while the first result is still held, so a result kept in a buffer
   // shared between calls would show up as a changed first string.
   const std::string second = getWordElement("x y", 1);
   EXPECT_EQ(first, "long-first-word");
   EXPECT_EQ(second, "y");
}

// A point is read from consecutive words starting at the given index, and too few words give the
// zero point rather than a partly filled one. In "1 2 3", index 1 still has two words left and
// gives (2, 3), while index 2 has only one and gives (0, 0).
TEST(Z2DWords, ReadsPointsOnlyWhenEveryComponentIsThere)
{
   EXPECT_EQ(getWordElementPoint2F("5", 0), Point2F(0, 0));
   EXPECT_EQ(getWordElementPoint2F("5 6", 0), Point2F(5, 6));
   EXPECT_EQ(getWordElementPoint2F("1 2 3", 1), Point2F(2, 3));
   EXPECT_EQ(getWordElementPoint2F("1 2 3", 2), Point2F(0, 0));
   // The word ends the number: "2" is not read as "23".
   EXPECT_EQ(getWordElementPoint2F("1\t2 3", 0), Point2F(1, 2));
   EXPECT_EQ(getWordElementPoint3F("1 2", 0), Point3F(0, 0, 0));
   EXPECT_EQ(getWordElementPoint3F("1 2 3 4", 1), Point3F(2, 3, 4));
}

TEST(Z2DPointTransforms, BoundsAndRotations)
{
   // The two corners may come in either order on each axis, and a point exactly on the edge counts
   // as inside.
   EXPECT_TRUE(isPointInBounds(Point2F(1, 1), Point2F(1, 1), Point2F(-1, -1)));
   EXPECT_TRUE(isPointInBounds(Point2F(-1, 1), Point2F(1, -1), Point2F(-1, 1)));
   EXPECT_FALSE(isPointInBounds(Point2F(1.001f, 0), Point2F(-1, -1), Point2F(1, 1)));

   z2dRotationMatrix quarter;
   quarter.setDegrees(90.0f);
   // The quarter turn takes (1, 0) to (0, 1), and adding the position (10, 20) gives (10, 21).
   const Point2F world = localToWorldPoint(quarter, Point2F(1, 0), Point2F(10, 20));
   EXPECT_NEAR(world.x, 10.0f, 1e-5f);
   EXPECT_NEAR(world.y, 21.0f, 1e-5f);
   // The way back needs the inverse rotation, which for a rotation matrix is its transpose, so the
   // caller passes the transposed matrix and not the original.
   const Point2F back = worldToLocalPoint(quarter.transposed(), world, Point2F(10, 20));
   EXPECT_NEAR(back.x, 1.0f, 1e-5f);
   EXPECT_NEAR(back.y, 0.0f, 1e-5f);
   // Relative to the centre (1, 1) the point (2, 1) is (1, 0), which turns to (0, 1) and lands on
   // (1, 2).
   const Point2F about = rotatePointAbout(quarter, Point2F(2, 1), Point2F(1, 1));
   EXPECT_NEAR(about.x, 1.0f, 1e-5f);
   EXPECT_NEAR(about.y, 2.0f, 1e-5f);

   // The two angles are a full turn apart, so all four matrix entries must agree.
   z2dRotationMatrix negative, positive;
   negative.setDegrees(-30.0f);
   positive.setDegrees(330.0f);
   for (int i = 0; i < 4; ++i)
      EXPECT_FLOAT_EQ(negative.m[i], positive.m[i]);
}

TEST(Z2DPointTransforms, LineRectIntersection)
{
   const Point2F lo(0, 0), hi(1, 1);
   struct Case
   {
      Point2F start, end;
      bool hit;
      // Fraction of the way from start to end at which the segment first meets the box. From x =
      // -1 to x = 3 the edge at x = 0 comes after 1 of 4 units, so 0.25; the other way round the
      // edge at x = 1 comes after 2 of 4, so 0.5.
      F32 entry;
   };
   const Case cases[] = {
      {{0.5f, 0.5f}, {3, 3}, true, 0.0f},     // starting inside
      {{-2, 0.5f}, {0, 0.5f}, true, 1.0f},    // ending on the near edge
      {{2, -1}, {2, 3}, false, 0.0f},         // vertical, beside the box
      {{-1, 0.5f}, {3, 0.5f}, true, 0.25f},   // straight through
      {{3, 0.5f}, {-1, 0.5f}, true, 0.5f},    // through from the other side
      {{-1, -1}, {-0.5f, 2}, false, 0.0f},    // passing a corner
      {{0.5f, 0.5f}, {0.5f, 0.5f}, true, 0.0f}, // a point inside
      {{2, 2}, {2, 2}, false, 0.0f},          // a point outside
   };
   for (const Case& c : cases)
   {
      // Starts outside the 0 to 1 range of the expected values, so a hit that leaves it unwritten
      // fails the comparison below.
      F32 entry = -1.0f;
      EXPECT_EQ(lineRectIntersection(c.start, c.end, lo, hi, &entry), c.hit) << c.start.x << "," << c.start.y;
      if (c.hit)
      {
         EXPECT_FLOAT_EQ(entry, c.entry) << c.start.x << "," << c.start.y;
      }
   }
   // The entry argument can be left out when only the yes or no matters.
   EXPECT_TRUE(lineRectIntersection(Point2F(-1, 0.5f), Point2F(2, 0.5f), lo, hi));
}

// Python works out the expected sequence on its own, with integers that cannot overflow. The first
// state is 29377 * 16807 = 493739239, and dividing it by 2147483648 and scaling to the range 2 to
// 5 gives about 2.6897.
TEST(Z2DRandom, DrawsFollowParkMillerFromTheSeed)
{
   const char* program = R"(
seed = 29377
for _ in range(8):
    seed = seed * 16807 % 2147483647
    print(seed, '%.9g' % (2.0 + seed / 2147483648.0 * (5.0 - 2.0)))
)";
   int status = -1;
   std::istringstream expected(runPython(".", program, {}, &status));
   ASSERT_EQ(status, 0);
   // The global generator and the local reference get the same seed and each advance once per pass
   // of the loop, so state and scaled value stay on the same draw.
   gRandomGenerator.setSeed(29377);
   MRandomLCG reference(29377);
   for (int i = 0; i < 8; ++i)
   {
      U32 state = 0;
      double value = 0;
      expected >> state >> value;
      EXPECT_EQ(reference.nextInt(), state) << "draw " << i;
      EXPECT_NEAR(getRandomF(2.0f, 5.0f), value, 1e-6) << "draw " << i;
   }
}

TEST(Z2DBlockPool, RecyclesAndReleasesWhenEmpty)
{
   struct Record
   {
      int value;
      // There is no default constructor, so alloc has to pass its argument on to build the
      // element.
      explicit Record(int v) : value(v) {}
   };
   BlockPool<Record> pool(4);
   Record* a = pool.alloc(1);
   Record* b = pool.alloc(2);
   EXPECT_EQ(pool.getInUse(), 2u);
   pool.free(a);
   Record* c = pool.alloc(3);
   EXPECT_EQ(c, a) << "a freed element is handed out again";
   EXPECT_EQ(b->value, 2);
   EXPECT_EQ(c->value, 3);
   pool.free(b);
   pool.free(c);
   EXPECT_EQ(pool.getInUse(), 0u);
   // The pool must keep serving after its count has dropped to zero, and hand out far more
   // elements than the 4 it was constructed with.
   for (int i = 0; i < 20; ++i)
      EXPECT_EQ(pool.alloc(i)->value, i);
   EXPECT_EQ(pool.getInUse(), 20u);
}
