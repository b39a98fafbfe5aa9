// Keyed curves: sampling against NumPy's interp, the edits and their refusals, the two variation
// samplers, and the "2DGF" stream against bytes written with Python's construct.

#include "scene/particles/particleStreamFixtures.h"
#include "scene/particles/graphField.h"
#include "core/memStream.h"
#include "math/mRandom.h"
#include "support/pythonSupport.h"
#include "support/simTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace
{
   std::string fileText(const std::string& path) { return TempDirectory::readFile(path); }

   std::string testFile(const char* name) { return std::string(ZEMORA_TEST_SOURCE_DIR) + "/scene/particles/" + name; }

   // The bytes come by value because the stream needs a writable buffer, and the copy lives until
   // the load is over. The two flags open the stream for reading only.
   bool loadFrom(z2dGraphField& graph, std::string bytes)
   {
      MemStream stream(U32(bytes.size()), bytes.data(), true, false);
      return graph.loadStream(stream);
   }

   // Returns just the bytes up to the stream's position, so a save that was skipped gives an empty
   // string. The buffer holds 4096 bytes, which is enough for the few keys of the curves saved
   // here.
   std::string saveOf(z2dGraphField& graph, S32 key)
   {
      std::vector<char> buffer(4096);
      MemStream stream(U32(buffer.size()), buffer.data(), false, true);
      EXPECT_TRUE(graph.saveStream(stream, key));
      return std::string(buffer.data(), stream.getPosition());
   }

   // setBounds leaves a key at time 0 with the default value 0, and the added key makes it a
   // straight line: the value is ten times the time.
   z2dGraphField rampGraph()
   {
      z2dGraphField graph;
      graph.setBounds(1, 0, 10, 0);
      graph.addDataKey(1, 10);
      return graph;
   }
}

// The Python script prints one sample per line: the maximum time, repeat, scale and key count,
// then that many time and value pairs, then the time to sample and the value expected.
TEST(Z2DGraphField, SamplesAsNumpyInterpolatesWithRepeatAndScale)
{
   startSimForTests();
   int status = -1;
   const std::string output = runPython(".", fileText(testFile("graphSampleTable.py")), {}, &status);
   ASSERT_EQ(status, 0) << output;
   std::istringstream lines(output);
   int rows = 0;
   for (std::string line; std::getline(lines, line);)
   {
      std::istringstream in(line);
      F32 maxTime, repeat, scale;
      U32 count;
      in >> maxTime >> repeat >> scale >> count;
      z2dGraphField graph;
      std::vector<std::pair<F32, F32>> keys(count);
      for (auto& key : keys)
         in >> key.first >> key.second;
      F32 time;
      double expected;
      in >> time >> expected;
      ASSERT_FALSE(in.fail()) << line;
      {
         // Keeps anything setBounds says about a row's maximum time out of the test's output.
         ConsoleCapture quiet;
         graph.setBounds(maxTime, -100, 100, 0);
      }
      // The keys go in after setBounds, which drops all keys but the one at time 0.
      for (const auto& key : keys)
         graph.addDataKey(key.first, key.second);
      ASSERT_TRUE(graph.setTimeRepeat(repeat));
      ASSERT_TRUE(graph.setValueScale(scale));
      // The graph already holds its time-0 key, so the counts only agree when one of the row's
      // keys revalues that one and the others all have times of their own.
      ASSERT_EQ(graph.getDataKeyCount(), count);
      // The allowance has a fixed part and one that grows with the value: for an expected 50 it is
      // 0.02 + 0.005 = 0.025.
      EXPECT_NEAR(graph.getGraphValue(time), expected, 0.02 + 1e-4 * std::fabs(expected)) << line;
      ++rows;
   }
   // Guards against a table that ends early, which would otherwise pass with few samples or none.
   EXPECT_GE(rows, 200) << "the whole table is read";
}

TEST(Z2DGraphField, EdgeCasesOfSampling)
{
   startSimForTests();
   z2dGraphField single;
   // The default of 4 becomes the value of the only key, and the scale of 2.5 turns it into 10 at
   // every time, also before 0 and far past the end.
   single.setBounds(10, 0, 10, 4);
   single.setValueScale(2.5f);
   for (F32 time : {-5.0f, 0.0f, 0.5f, 10.0f, 1e6f})
      EXPECT_FLOAT_EQ(single.getGraphValue(time), 10.0f) << "one key answers it scaled at " << time;

   z2dGraphField ramp = rampGraph();
   // A repeat of r plays the curve r + 1 times, so with repeat 1 the time is doubled before
   // sampling. 0.75 becomes 1.5, wraps at 1.0001 to 0.4999 and gives 4.999. Wrapping slightly past
   // the end lets the end time itself still reach the last key.
   struct Case
   {
      F32 repeat;
      F32 time;
      F32 expected;
   } cases[] = {
      {0, 0, 0},        // time 0 answers key 0
      {0, 0.5f, 5},     // halfway
      {0, 2, 10},       // past the range: clamped, the last key answers
      {0, -3, 0},       // before the range: key 0
      {1, 0.25f, 5},    // played twice: 0.25 samples 0.5
      {1, 0.75f, 10 * std::fmod(1.5f, 1.0001f)}, // about 4.999
   };
   for (const Case& c : cases)
   {
      ASSERT_TRUE(ramp.setTimeRepeat(c.repeat));
      EXPECT_NEAR(ramp.getGraphValue(c.time), c.expected, 1e-4) << "repeat " << c.repeat << " time " << c.time;
   }
   // Relies on the last row having left the repeat at 1.
   EXPECT_NEAR(ramp.getGraphValue(0.75f), 4.999f, 1e-3);
}

// The graph is edited step by step, so the indices depend on the order of the edits. After the
// first block the keys lie at -0.5, 0, 0.5 and 1.
TEST(Z2DGraphField, KeysAreInsertedInOrderReplacedAndRefusedAsDescribed)
{
   startSimForTests();
   z2dGraphField graph = rampGraph();
   EXPECT_EQ(graph.addDataKey(0.5f, 3), 1);
   EXPECT_EQ(graph.addDataKey(0.5f, 7), 1) << "an existing time keeps its index and takes the value";
   EXPECT_EQ(graph.getDataKeyCount(), 3u);
   EXPECT_FLOAT_EQ(graph.getDataKeyValue(1), 7);
   EXPECT_EQ(graph.addDataKey(-0.5f, 1), 0) << "a negative time sorts before the time-0 key";
   {
      // Only a time beyond the maximum is refused; the negative time just above was accepted.
      ConsoleCapture capture;
      EXPECT_EQ(graph.addDataKey(1.5f, 1), -1);
      EXPECT_TRUE(capture.contains("z2dGraphField::addDataKey() - Time is out of bounds! (time:1.500000)"));
   }
   {
      ConsoleCapture capture;
      // Index 0 is now the key at -0.5, not the one at time 0, and it is refused all the same.
      EXPECT_FALSE(graph.removeDataKey(0)) << "the first key never goes, whatever its time";
      EXPECT_TRUE(capture.contains("removeDataKey() - Cannot remove first Data-Key!"));
      EXPECT_FALSE(graph.removeDataKey(4));
      // The second number in these messages is the last valid index and not the count: there are
      // four keys, 0 to 3.
      EXPECT_TRUE(capture.contains("removeDataKey() - Index out of range! (4 of 3)"));
      EXPECT_FALSE(graph.setDataKeyValue(9, 1));
      EXPECT_TRUE(capture.contains("setDataKeyValue() - Index out of range! (9 of 3)"));
      // A getter given a bad index answers 0 and warns, so 0 alone does not tell a caller whether
      // the key exists.
      EXPECT_FLOAT_EQ(graph.getDataKeyValue(9), 0);
      EXPECT_TRUE(capture.contains("getDataKeyValue() - Index out of range! (9 of 3)"));
      EXPECT_FLOAT_EQ(graph.getDataKeyTime(9), 0);
      EXPECT_TRUE(capture.contains("getDataKeyTime() - Index out of range! (9 of 3)"));
   }
   EXPECT_EQ(graph.getDataKeyCount(), 4u);
   // Removes the key at 0.5, after which the key at 1 moves from index 3 to 2.
   EXPECT_TRUE(graph.removeDataKey(2));
   EXPECT_FLOAT_EQ(graph.getDataKeyTime(2), 1) << "later keys move down";
   // A repeat other than the default is stored first, so the check below can tell a kept value
   // from a reset one.
   ASSERT_TRUE(graph.setTimeRepeat(2));
   {
      ConsoleCapture capture;
      EXPECT_FALSE(graph.setTimeRepeat(-1));
      EXPECT_TRUE(capture.contains("z2dGraphField::setTimeRepeat() - Invalid Time Repeat! (-1.000000)"));
      EXPECT_FALSE(graph.setValueScale(-0.5f));
      EXPECT_TRUE(capture.contains("z2dGraphField::setValueScale() - Invalid Value Scale! (-0.500000)"));
   }
   EXPECT_FLOAT_EQ(graph.getTimeRepeat(), 2) << "a refused repeat keeps the old one";
   EXPECT_FLOAT_EQ(graph.getValueScale(), 1);
   // Clearing also drops the key at -0.5 and leaves one key at time 0.
   graph.clearDataKeys();
   EXPECT_EQ(graph.getDataKeyCount(), 1u);
   EXPECT_FLOAT_EQ(graph.getDataKeyTime(0), 0);
}

// Keys are placed by halving the sorted keys: 20,000 of them in scattered order end sorted, each
// add answers the index its key holds at that moment, a repeated time revalues its key, and
// samples between any two neighbours interpolate those two.
TEST(Z2DGraphField, ManyKeysInScatteredOrderAreKeptSortedAndSampled)
{
   startSimForTests();
   constexpr int kKeys = 20000;
   z2dGraphField graph;
   // The values run up to twice the highest time, so the range must reach 40,000 to hold them all.
   graph.setBounds(F32(kKeys), 0, 2 * kKeys, 0);
   for (int k = 0; k < kKeys; ++k)
   {
      // 7919 is prime and does not divide 20,000, so the products run through every remainder
      // once: k = 0 gives time 1, k = 1 gives 7920, k = 3 gives 3758. The largest product is about
      // 158 million and fits an int.
      const int time = (k * 7919) % kKeys + 1; // 1..kKeys, each once
      const S32 index = graph.addDataKey(F32(time), F32(2 * time));
      // Index 0 belongs to the time-0 key, so no added key may land before 1.
      ASSERT_GE(index, 1);
      ASSERT_FLOAT_EQ(graph.getDataKeyTime(U32(index)), F32(time));
   }
   ASSERT_EQ(graph.getDataKeyCount(), U32(kKeys + 1));
   // With one key at each whole time from 0 to 20,000, index and time are the same number, which
   // is also why revaluing time 777 answers index 777.
   for (U32 i = 0; i <= U32(kKeys); ++i)
      ASSERT_FLOAT_EQ(graph.getDataKeyTime(i), F32(i)) << i;
   EXPECT_EQ(graph.addDataKey(777, 5), 777) << "a repeated time keeps its index";
   EXPECT_FLOAT_EQ(graph.getDataKeyValue(777), 5);
   EXPECT_EQ(graph.getDataKeyCount(), U32(kKeys + 1));
   // Between keys t and t + 1 (values 2t and 2t + 2) a sample at t + 0.25 gives 2t + 0.5.
   for (const int t : {1, 500, 9999, kKeys - 1})
      EXPECT_NEAR(graph.getGraphValue(F32(t) + 0.25f), 2.0f * F32(t) + 0.5f, 1e-2f) << t;
}

// Bad arguments are repaired with a warning and not refused. Equal bounds get a maximum raised by
// 0.001, reversed bounds are exchanged, a default outside the range falls back to the minimum, and
// a maximum time of 0 becomes 1.
TEST(Z2DGraphField, SetBoundsRepairsWhatItCannotTake)
{
   startSimForTests();
   struct Case
   {
      F32 maxTime, a, b, def;
      F32 maxTimeStored, minStored, maxStored, defStored;
      const char* warning;
   } cases[] = {
      {1, 5, 5, 5, 1, 5, 5.001f, 5, "z2dGraphField::setBounds() - Value Range has no scale! (minValue:5.000000 / maxValue:5.000000)"},
      {1, 10, 0, 3, 1, 0, 10, 3, "z2dGraphField::setBounds() - Value Range is not normalised! (minValue:10.000000 / maxValue:0.000000)"},
      {1, 0, 10, 12, 1, 0, 10, 0, "z2dGraphField::setBounds() - Default Value is out of range! (minValue:0.000000 / maxValue:10.000000 / defaultValue:12.000000)"},
      {0, 0, 10, 1, 1, 0, 10, 1, "z2dGraphField::setBounds() - Max Time is not valid! (maxTime:0.000000"},
   };
   for (const Case& c : cases)
   {
      // Starts from a graph with two keys, so a count of one afterwards shows that setBounds
      // removed the other.
      z2dGraphField graph = rampGraph();
      ConsoleCapture capture;
      graph.setBounds(c.maxTime, c.a, c.b, c.def);
      EXPECT_TRUE(capture.contains(c.warning)) << c.warning;
      EXPECT_FLOAT_EQ(graph.getMaxTime(), c.maxTimeStored);
      EXPECT_FLOAT_EQ(graph.getMinValue(), c.minStored);
      EXPECT_NEAR(graph.getMaxValue(), c.maxStored, 1e-6);
      ASSERT_EQ(graph.getDataKeyCount(), 1u) << "setBounds leaves only the time-0 key";
      EXPECT_FLOAT_EQ(graph.getDataKeyValue(0), c.defStored);
   }
}

// The curves are constant, so the only thing that varies is the random draw. The variation's value
// is a full width: 10 means a draw from -5 to 5 around the base of 8.
TEST(Z2DGraphField, VariationSamplersDrawOnceFromTheGlobalGeneratorAndClampToTheBase)
{
   startSimForTests();
   z2dGraphField base, variation, scale;
   base.setBounds(1, 0, 10, 8);
   variation.setBounds(1, 0, 20, 10);
   scale.setBounds(1, 0, 10, 2);

   gRandomGenerator.setSeed(1234);
   std::vector<F32> first;
   for (int i = 0; i < 50; ++i)
      first.push_back(z2dGraphField::sampleBaseAndVariation(base, variation, 0.5f));
   // The next number after the 50 samples marks how far the generator has moved; the second run
   // must arrive at the same number after 50 single draws.
   const F32 drawAfter = getRandomF(0, 1);

   gRandomGenerator.setSeed(1234);
   for (int i = 0; i < 50; ++i)
   {
      const F32 draw = getRandomF(-5, 5);
      // A draw of 3.5 would give 11.5 and is held to 10, while a draw of -5 gives 3 and passes
      // unchanged.
      EXPECT_FLOAT_EQ(first[i], std::clamp(8 + draw, 0.0f, 10.0f)) << "sample " << i;
   }
   EXPECT_FLOAT_EQ(getRandomF(0, 1), drawAfter) << "each sample takes exactly one draw";

   gRandomGenerator.setSeed(99);
   bool clampedHigh = false;
   for (int i = 0; i < 50; ++i)
   {
      const F32 v = z2dGraphField::sampleBaseVariationAndScale(base, variation, scale, 0.5f);
      EXPECT_GE(v, 0.0f);
      EXPECT_LE(v, 10.0f) << "the scaled value is held to the base graph's range";
      // Exact comparison is fine here, because a clamped result is the bound itself.
      clampedHigh |= v == 10.0f;
   }
   EXPECT_TRUE(clampedHigh) << "twice 3..13 reaches past 10";
   // The constant 2 serves as the variation, so the draw lies between -1 and 1 around 8. Modulo 3,
   // a sum of 7.5 gives 1.5 and one of 8.5 gives 2.5, both within 1 of the expected 2.
   EXPECT_NEAR(z2dGraphField::sampleBaseAndVariation(base, scale, 0, true, 3.0f), std::fmod(8.0f, 3.0f), 1.0f)
      << "wrap takes the value modulo";
}

// Copying merges keys into the target and does not clear it first, so a caller who wants an exact
// copy must start from a target without keys at other times.
TEST(Z2DGraphField, CopyCarriesRangeRepeatScaleAndKeys)
{
   startSimForTests();
   z2dGraphField source = rampGraph();
   source.addDataKey(0.25f, 4);
   source.setTimeRepeat(3);
   source.setValueScale(0.5f);
   z2dGraphField target;
   target.setBounds(5, -1, 1, 0);
   target.addDataKey(4, 1);
   source.copyTo(&target);
   EXPECT_FLOAT_EQ(target.getMaxTime(), 1);
   EXPECT_FLOAT_EQ(target.getMaxValue(), 10);
   EXPECT_FLOAT_EQ(target.getTimeRepeat(), 3);
   EXPECT_FLOAT_EQ(target.getValueScale(), 0.5f);
   // The source brings times 0, 0.25 and 1. The target's own time-0 key is revalued, and its key
   // at 4 remains as the last one, although the copied maximum time is 1.
   ASSERT_EQ(target.getDataKeyCount(), 4u) << "the target's key at another time stays";
   EXPECT_FLOAT_EQ(target.getDataKeyValue(1), 4);
   EXPECT_FLOAT_EQ(target.getDataKeyTime(3), 4);
}

TEST(Z2DGraphField, ReadsBothStreamVersionsWrittenByConstruct)
{
   startSimForTests();
   for (int version : {1, 2})
   {
      z2dGraphField graph;
      ASSERT_TRUE(loadFrom(graph, particleStreamFixture("graph-" + std::to_string(version) + ".bin"))) << version;
      // The version 1 stream loads with a scale of 1, while version 2 brings its own 0.5.
      EXPECT_FLOAT_EQ(graph.getValueScale(), version == 1 ? 1.0f : 0.5f);
      EXPECT_FLOAT_EQ(graph.getTimeRepeat(), 2) << "the stored factor is kept, not raised again";
      EXPECT_FLOAT_EQ(graph.getMaxTime(), 10);
      EXPECT_FLOAT_EQ(graph.getMinValue(), -5);
      EXPECT_FLOAT_EQ(graph.getMaxValue(), 5);
      ASSERT_EQ(graph.getDataKeyCount(), 3u);
      EXPECT_FLOAT_EQ(graph.getDataKeyValue(0), 1) << "the stored time-0 key replaces the default";
      EXPECT_FLOAT_EQ(graph.getDataKeyTime(1), 2.5f);
      EXPECT_FLOAT_EQ(graph.getDataKeyValue(2), 3);
   }
   z2dGraphField graph;
   const std::string version2 = particleStreamFixture("graph-2.bin");
   ASSERT_TRUE(loadFrom(graph, version2));
   // Loading and saving must be exact opposites, so even an unchanged curve would show a lost or
   // reordered field here.
   EXPECT_EQ(saveOf(graph, 5), version2) << "saving writes the same bytes";
   EXPECT_EQ(saveOf(graph, 5), "") << "a second save with the same key writes nothing";
   z2dGraphField fresh;
   fresh.setBounds(1, 0, 1, 0);
   // The key is remembered per graph, so this one writes although another graph has already been
   // saved.
   EXPECT_EQ(saveOf(fresh, 2).size(), 44u) << "a new graph's first save writes";
}

// A load must check the whole stream before it changes the graph, since an error may come only
// after some fields have been read.
TEST(Z2DGraphField, BrokenStreamsFailAndLeaveTheCurveAsItWas)
{
   startSimForTests();
   struct Case
   {
      // The name picks the fixture file. A null message means only the failure and the untouched
      // curve are checked, not what the console says.
      const char* kind;
      const char* message;
   } cases[] = {
      {"huge-count", nullptr},
      {"truncated", nullptr},
      {"nan-key", nullptr},
      {"late-key", nullptr},
      {"bad-id", "z2dGraphField::loadStream() - Invalid Stream Header ID!"},
      {"bad-version", "z2dGraphField::loadStream() - Could not find handler for Version 3!"},
   };
   for (const Case& c : cases)
   {
      z2dGraphField graph = rampGraph();
      // A scale other than the default of 1 makes a reset by the failed load visible, as do the
      // second key and the maximum time checked below.
      graph.setValueScale(3);
      ConsoleCapture capture;
      EXPECT_FALSE(loadFrom(graph, particleStreamFixture(std::string("graph-") + c.kind + ".bin"))) << c.kind;
      if (c.message)
      {
         EXPECT_TRUE(capture.contains(c.message)) << c.kind;
      }
      EXPECT_EQ(graph.getDataKeyCount(), 2u) << c.kind;
      EXPECT_FLOAT_EQ(graph.getDataKeyValue(1), 10) << c.kind;
      EXPECT_FLOAT_EQ(graph.getValueScale(), 3) << c.kind;
      EXPECT_FLOAT_EQ(graph.getMaxTime(), 1) << c.kind;
   }
}
