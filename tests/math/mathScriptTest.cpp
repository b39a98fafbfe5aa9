// The script side of the math library: the script math functions and the math console types, as
// scripts see them (texts in, texts out). Expected values were computed in Python (numpy float32
// where single precision shows).

#include "console/console.h"
#include "core/tVector.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mRect.h"
#include "math/mathTypes.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
   // Runs console functions and console type conversions by name or type number and compares the
   // returned text with fixed answers. call() takes the function name as the first word and the
   // arguments after it, while setAndGet() writes texts into a C++ value and reads the same value
   // back. Results go either to exact comparison or to expectNumbersNear(), which tolerates
   // rounding. The math routines and the script random generator are shared by the whole process,
   // so mathInit runs again before each test and the random test sets its own seed.
   class MathScript : public ::testing::Test
   {
   protected:
      static void SetUpTestSuite() { startConsoleForTests(); }
      void SetUp() override { Con::executeFunctionArgs(1, "mathInit"); }

      static std::string call(const std::vector<std::string>& words)
      {
         // These pointers refer to the strings in words, so they stay valid only while the
         // caller's vector lives, which covers the call below.
         std::vector<const char*> argv;
         for (const std::string& w : words)
            argv.push_back(w.c_str());
         return Con::executeFunction(S32(argv.size()), argv.data());
      }

      // The console gets only an untyped address, so T must be the C++ type that the type number
      // stands for. The value belongs to the caller and persists between calls, which lets tests
      // see what a partial or refused set leaves behind.
      template <typename T>
      static std::string setAndGet(S32 type, T& value, const std::vector<std::string>& texts)
      {
         std::vector<const char*> argv;
         for (const std::string& t : texts)
            argv.push_back(t.c_str());
         // An empty list arrives as a count of 0, and data() may then be null. PointLists uses
         // this to provoke the usage message.
         Con::setData(type, &value, 0, S32(argv.size()), argv.data());
         return Con::getData(type, &value, 0);
      }
   };

   // Splits at runs of whitespace, so leading, trailing and doubled blanks give no empty words.
   std::vector<std::string> words(const std::string& text)
   {
      std::istringstream in(text);
      std::vector<std::string> out;
      for (std::string w; in >> w;)
         out.push_back(w);
      return out;
   }

   /// Numbers compare within rounding; only as many words as expected are checked (solver slots
   /// beyond the count carry no meaning).
   void expectNumbersNear(const std::string& actual, const std::string& expected)
   {
      const std::vector<std::string> a = words(actual), e = words(expected);
      // Guards the a[i] reads below. A failed ASSERT leaves only this helper, so the calling test
      // goes on with its next case.
      ASSERT_GE(a.size(), e.size()) << "'" << actual << "' vs '" << expected << "'";
      for (size_t i = 0; i < e.size(); i++)
      {
         const double x = std::atof(a[i].c_str()), y = std::atof(e[i].c_str());
         // The tolerance is relative above 1 and absolute below it: an expected 1024 allows
         // 0.1024, an expected 0.5 allows 0.0001.
         EXPECT_NEAR(x, y, 1e-4 * std::max(1.0, std::abs(y))) << "word " << i << " of '" << actual << "'";
      }
   }
}

TEST_F(MathScript, Functions)
{
   struct Case
   {
      std::vector<std::string> call;
      std::string expected;
   };
   // Components left out of a vector count as 0, so "1" plus "0 2" is "1 2 0". The solvers return
   // the number of real roots first: "3 1 2 3" means three roots, and "0" for x*x + 1 checks the
   // count alone. MatrixCreate takes its angle in degrees, but matrices come back in radians,
   // hence 90 in and 1.5708 out. In MatrixMultiply the quarter turn takes the second offset
   // (1,0,0) to (0,-1,0), and adding the first offset gives (1,-1,0).
   const Case cases[] = {
      {{"VectorAdd", "1", "0 2"}, "1 2 0"},
      {{"VectorSub", "1 2 3", "0.5 0.5 0.5"}, "0.5 1.5 2.5"},
      {{"VectorScale", "1 2 3", "2"}, "2 4 6"},
      {{"VectorNormalize", "0 0 0"}, "0 0 0"},
      {{"VectorNormalize", "3 0 4"}, "0.6 0 0.8"},
      {{"VectorDot", "1 2 3", "4 5 6"}, "32"},
      {{"VectorCross", "1 0 0", "0 1 0"}, "0 0 1"},
      {{"VectorDist", "1 1 1", "4 5 1"}, "5"},
      {{"VectorLen", "3 4"}, "5"},
      {{"VectorOrthoBasis", "1 0 0 0.5"}, "1 0 0 0 0.877583 -0.479426 0 0.479426 0.877583"},
      {{"MatrixCreate", "1 2 3", "0 0 1 90"}, "1 2 3 0 0 1 1.5708"},
      {{"MatrixCreateFromEuler", "0 0 0.5"}, "0 0 0 0 0 -1 0.5"},
      {{"MatrixMultiply", "1 0 0 0 0 1 1.5707963", "1 0 0 0 0 1 0"}, "1 -1 0 0 0 1 1.5708"},
      {{"MatrixMulVector", "0 0 0 0 0 1 1.5707963", "1 0 0"}, "0 -1 0"},
      {{"MatrixMulPoint", "5 6 7 0 0 1 1.5707963", "1 0 0"}, "5 5 7"},
      {{"getBoxCenter", "0 0 0 2 4 6"}, "1 2 3"},
      {{"getBoxCenter", "1 1"}, "0.5 0.5 0"},
      {{"mSolveQuadratic", "1", "-2", "1"}, "1 1"},
      {{"mSolveQuadratic", "1", "0", "1"}, "0"},
      {{"mSolveCubic", "1", "-6", "11", "-6"}, "3 1 2 3"},
      {{"mSolveQuartic", "1", "0", "0", "0", "-16"}, "2 -2 2"},
      {{"mFloor", "-1.5"}, "-2"},
      {{"mCeil", "1.2"}, "2"},
      {{"mRound", "0.5"}, "1"},
      {{"mRound", "0.49"}, "0"},
      {{"mRound", "1.2"}, "2"},
      {{"mRound", "-0.5"}, "-1"},
      {{"mRound", "-0.7"}, "-1"},
      {{"mAbs", "-3"}, "3"},
      {{"mSqrt", "16"}, "4"},
      {{"mPow", "2", "10"}, "1024"},
      {{"mLog", "1"}, "0"},
      {{"mSin", "1"}, "0.841471"},
      {{"mCos", "1"}, "0.540302"},
      {{"mTan", "1"}, "1.55741"},
      {{"mAsin", "1"}, "1.5708"},
      {{"mAcos", "0.5"}, "1.0472"},
      {{"mAtan", "1", "1"}, "0.785398"},
      {{"mRadToDeg", "3.14159265"}, "180"},
      {{"mDegToRad", "180"}, "3.14159"},
      {{"mClamp", "5", "0", "3"}, "3"},
      {{"mClamp", "-1", "0", "3"}, "0"},
      {{"mClamp", "2", "3", "1"}, "3"}, // min wins when min > max
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.call[0] + "(" + (c.call.size() > 1 ? c.call[1] : "") + ")");
      expectNumbersNear(call(c.call), c.expected);
   }

   // Texts that must match exactly.
   EXPECT_EQ(call({"VectorAdd", "1", "0 2"}), "1 2 0");
   EXPECT_EQ(call({"mFloatLength", "3.14159", "2"}), "3.14");
   // Asking for 12 decimals or for -1 gives nine in both cases. The digits after 3.14159 show the
   // nearest single precision value.
   EXPECT_EQ(call({"mFloatLength", "3.14159", "12"}), "3.141590118");
   EXPECT_EQ(call({"mFloatLength", "3.14159", "-1"}), "3.141590118");
   // 2.5 is exact in binary, so this is a true tie, and it goes to the even digit 2 rather than up
   // to 3.
   EXPECT_EQ(call({"mFloatLength", "2.5", "0"}), "2");
}

TEST_F(MathScript, RoundingSaturatesOutsideTheIntegerRange)
{
   // Script may pass any number; whole results beyond S32 stop at its limits and NaN gives 0.
   struct Case
   {
      const char* value;
      const char* expected;
   };
   // 2147483520 is the largest single precision value below 2^31, so it must come through
   // unchanged instead of saturating. 1e40 is beyond single precision altogether and must still
   // stop at the limit.
   const Case cases[] = {
      {"3e9", "2147483647"},   {"-3e9", "-2147483648"}, {"1e40", "2147483647"},
      {"-1e40", "-2147483648"}, {"nan", "0"},           {"2147483520", "2147483520"},
      {"-2147483648", "-2147483648"},
   };
   for (const char* function : {"mFloor", "mCeil", "mRound"})
      for (const Case& c : cases)
      {
         SCOPED_TRACE(std::string(function) + "(" + c.value + ")");
         EXPECT_EQ(call({function, c.value}), c.expected);
      }
}

TEST_F(MathScript, RandomFunctions)
{
   call({"setRandomSeed", "1"});
   // The upper bound is inclusive, so 100 means 101 possible values. 16807 is the first draw after
   // seed 1, and 16807 - 166 * 101 = 41.
   EXPECT_EQ(call({"getRandom", "100"}), "41"); // 16807 mod 101
   // The seed read back is the generator's running state, not the 1 set above.
   EXPECT_EQ(call({"getRandomSeed"}), "16807");
   // Re-seeding with the seed read back repeats what follows.
   const std::string seed = call({"getRandomSeed"});
   // The seed must be read before this draw, because the draw moves the state on.
   const std::string first = call({"getRandom"});
   call({"setRandomSeed", seed});
   EXPECT_EQ(call({"getRandom"}), first);

   for (int i = 0; i < 50; i++)
   {
      EXPECT_EQ(call({"getRandom", "0"}), "0");
      EXPECT_EQ(call({"getRandom", "-5"}), "0");
      // The bounds are given high first on purpose: the result must still lie between 1 and 5.
      const int v = std::atoi(call({"getRandom", "5", "1"}).c_str());
      EXPECT_GE(v, 1);
      EXPECT_LE(v, 5);
      const double f = std::atof(call({"getRandom"}).c_str());
      EXPECT_GE(f, 0.0);
      EXPECT_LE(f, 1.0);
      // Spans that once divided by zero or overflowed.
      const double full = std::atof(call({"getRandom", "-2147483648", "2147483647"}).c_str());
      EXPECT_GE(full, -2147483648.0);
      // The limit is 2^31, one more than the largest S32, because that value becomes 2^31 when
      // rounded to single precision.
      EXPECT_LE(full, 2147483648.0);
      EXPECT_GE(std::atof(call({"getRandom", "2147483647"}).c_str()), 0.0);
   }
}

TEST_F(MathScript, MathInitReportsWhatItInstalls)
{
   struct Case
   {
      std::vector<std::string> call;
      std::vector<std::string> mustPrint;
      std::vector<std::string> mustNotPrint;
   };
   // An unknown word is reported but does not stop the call: the C and Assembly lines still
   // appear, while FPU and SSE, which were not asked for, do not.
   const Case cases[] = {
      {{"mathInit", "bogus"},
       {"Error: MathInit(): ignoring unknown math extension 'bogus'", "Math Init:", "   Installing Standard C extensions",
        "   Installing Assembly extensions", " "},
       {"   Installing FPU extensions", "   Installing SSE extensions"}},
      // DETECT ends the walk: the word after it is never looked at.
      {{"mathInit", "C", "detect", "bogus"}, {"Math Init:"}, {"Error: MathInit(): ignoring unknown math extension 'bogus'"}},
      // 3DNow without MMX prints nothing of either.
      {{"mathInit", "3DNOW"}, {"Math Init:"}, {"   Installing 3DNow extensions", "   Installing MMX extensions"}},
      {{"mathInit", "FPU"}, {"   Installing FPU extensions"}, {"   Installing SSE extensions"}},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.call.back());
      // A new capture for each case, made before the call, keeps the lines of earlier cases out of
      // the mustNotPrint checks.
      ConsoleCapture capture;
      call(c.call);
      for (const std::string& line : c.mustPrint)
         EXPECT_TRUE(capture.contains(line)) << line;
      for (const std::string& line : c.mustNotPrint)
         EXPECT_FALSE(capture.contains(line)) << line;
   }

   // With no word and with DETECT alike: every feature of this processor.
   ConsoleCapture plain;
   call({"mathInit"});
   // plain is still in scope here, so the comparison below holds only if the second call's lines
   // go to detect alone.
   ConsoleCapture detect;
   call({"mathInit", "DETECT"});
   EXPECT_EQ(plain.texts(), detect.texts());
   EXPECT_EQ(plain.texts().front(), "Math Init:");
   EXPECT_EQ(plain.texts().back(), " ");
}

TEST_F(MathScript, ConsoleTypes)
{
   struct Case
   {
      const char* name;
      std::vector<std::string> texts;
      std::string expected;
   };

   // Starts with values that no set below uses, so a component left untouched can be told from one
   // that was zeroed.
   Point2I p2i(7, 8);
   EXPECT_EQ(setAndGet(TypePoint2I, p2i, {"3", "4"}), "3 4");
   EXPECT_EQ(setAndGet(TypePoint2I, p2i, {"5"}), "5 4"); // numbers not found keep their value
   {
      ConsoleCapture capture;
      // Too many texts are refused as a whole, and the 5 4 of the previous set remains. These sets
      // build on each other, so their order matters.
      EXPECT_EQ(setAndGet(TypePoint2I, p2i, {"1", "2", "3"}), "5 4");
      EXPECT_TRUE(capture.contains("Point2I must be set as { x, y } or \"x y\""));
   }

   Point2F p2f;
   // Point2F prints three fixed decimals, unlike Point3F below, which prints the shorter form and
   // turns 1e6 into 1e+06.
   EXPECT_EQ(setAndGet(TypePoint2F, p2f, {"1.23456 2"}), "1.235 2.000");
   Point3F p3f;
   EXPECT_EQ(setAndGet(TypePoint3F, p3f, {"1 2 3"}), "1 2 3");
   EXPECT_EQ(setAndGet(TypePoint3F, p3f, {"0.5", "-1", "1e6"}), "0.5 -1 1e+06");
   Point4F p4f;
   EXPECT_EQ(setAndGet(TypePoint4F, p4f, {"1 2 3 4"}), "1 2 3 4");
   RectI ri;
   EXPECT_EQ(setAndGet(TypeRectI, ri, {"1 2 30 40"}), "1 2 30 40");
   RectF rf;
   EXPECT_EQ(setAndGet(TypeRectF, rf, {"0.5", "1", "2", "3"}), "0.5 1 2 3");
   Box3F box;
   EXPECT_EQ(setAndGet(TypeBox3F, box, {"-1 -2 -3 1 2 3"}), "-1 -2 -3 1 2 3");
   {
      ConsoleCapture capture;
      EXPECT_EQ(setAndGet(TypeBox3F, box, {"0", "0"}), "-1 -2 -3 1 2 3");
      EXPECT_TRUE(capture.contains("Box3F must be set as \"xMin yMin zMin xMax yMax zMax\""));
   }

   MatrixF m(true);
   EXPECT_EQ(setAndGet(TypeMatrixPosition, m, {"1 2 3"}), "1 2 3");
   // A fourth number is stored and printed too. The next set gives only "4" and reads back three
   // numbers, so the 2 from here must not survive it.
   EXPECT_EQ(setAndGet(TypeMatrixPosition, m, {"1 2 3 2"}), "1 2 3 2");
   EXPECT_EQ(setAndGet(TypeMatrixPosition, m, {"4"}), "4 0 0"); // the text form resets first
   EXPECT_EQ(setAndGet(TypeMatrixPosition, m, {"7", "8"}), "7 8 0");

   MatrixF r(true);
   // A non-zero position makes it visible if setting the rotation rewrites more than the rotation.
   r.setPosition(Point3F(5, 6, 7));
   expectNumbersNear(setAndGet(TypeMatrixRotation, r, {"0 0 1 90"}), "0 0 1 90");
   expectNumbersNear(setAndGet(TypeMatrixRotation, r, {"0", "1", "0", "45"}), "0 1 0 45");
   EXPECT_EQ(r.getPosition(), Point3F(5, 6, 7)); // the translation stays
   {
      ConsoleCapture capture;
      // Unlike the refused sets above, this one does not keep the old value: the 45 degrees about
      // y are gone and the matrix reads back as no rotation.
      EXPECT_EQ(setAndGet(TypeMatrixRotation, r, {"0", "1"}), "1 0 0 0");
      EXPECT_TRUE(capture.contains("Matrix rotation must be set as { x, y, z, angle } or \"x y z angle\""));
   }
}

TEST_F(MathScript, PointLists)
{
   Vector<Point2F> points;
   EXPECT_EQ(setAndGet(TypePoint2FVector, points, {"1 2 3 4 5 6"}), "1.000 2.000 3.000 4.000 5.000 6.000");
   EXPECT_EQ(points.size(), 3u);
   EXPECT_EQ(setAndGet(TypePoint2FVector, points, {"1", "2", "3"}), "1.000 2.000"); // the odd text is ignored
   // With a single text the odd number is kept: the last point takes x = 3 and the y = 2 of the
   // point before. Separate texts, as in the previous set, drop it.
   EXPECT_EQ(setAndGet(TypePoint2FVector, points, {"1 2 3"}), "1.000 2.000 3.000 2.000"); // y repeats
   EXPECT_EQ(setAndGet(TypePoint2FVector, points, {""}), "");
   {
      ConsoleCapture capture;
      // No text at all is an error with a message, whereas the one empty text above simply means
      // an empty list.
      EXPECT_EQ(setAndGet(TypePoint2FVector, points, {}), "");
      EXPECT_TRUE(capture.contains("Vector<Point2F> must be set as { a, b, c, ... } or \"a b c ...\""));
   }

   // Collision polygons can be long: the text is never cut.
   std::string text, expected;
   for (int i = 0; i < 300; i++)
   {
      text += std::to_string(i) + " " + std::to_string(-i) + " ";
      // The sign is left out for i = 0 because -0 as an integer is plain 0, which prints as 0.000.
      expected += std::to_string(i) + ".000 " + (i ? "-" : "") + std::to_string(i) + ".000 ";
   }
   // The loop ends each point with a blank, but the console text has none after the last number.
   expected.pop_back();
   EXPECT_EQ(setAndGet(TypePoint2FVector, points, {text}), expected);
   EXPECT_EQ(points.size(), 300u);
   // Makes sure the sample really is longer than 1023 characters, so shortening the loop cannot
   // quietly empty the check of meaning.
   EXPECT_GT(expected.size(), 1023u);
}
