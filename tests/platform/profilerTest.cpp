/*
 * Drives Profiler with a counter that moves only when a test says so, which makes the expected
 * times exact. Fixture tests call enter and leave in matching pairs, since endBlock takes no site
 * and closes whichever block is innermost. Enabling and dumping are requests that take effect when
 * the outermost block ends, so tests wrap them in a block or run one afterwards. The sites are
 * shared by all fixture tests, hence the clean-up after each. The last two tests do without the
 * fixture: one calls a profiler from a second thread, the other drives gProfiler through script
 * functions.
 */
#include "platform/profiler.h"

#include "support/consoleTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
   U64 sNow = 0;
   U64 fakeCounter() { return sNow; }

   // Sites live at file scope because enableMarker finds them by name and their totals and enabled
   // flags outlast a single profiler.
   ProfilerRoot sOuter("TestOuter");
   ProfilerRoot sInner("TestInner");
   ProfilerRoot sOther("TestOther");
   ProfilerRoot sCanvasRender("CanvasTestRender");
   ProfilerRoot sCanvasUpdate("CanvasTestUpdate");

   /// A profiler of its own on the test's thread, timed by a counter the test moves.
   class ProfilerTest : public testing::Test
   {
   protected:
      Profiler profiler;

      void SetUp() override
      {
         Profiler::setCounter(&fakeCounter);
         sNow = 0;
         profiler.reset();
      }
      // The counter is set on the class, not on one profiler, so a fake left installed would also
      // time later tests. The flags are restored because tests switch individual sites off.
      void TearDown() override
      {
         profiler.reset();
         Profiler::setCounter(nullptr);
         for (ProfilerRoot* root : {&sOuter, &sInner, &sOther, &sCanvasRender, &sCanvasUpdate})
            root->mEnabled = true;
      }

      void at(U64 time) { sNow = time; }
      // The clock moves before the block starts, so the block is timed from exactly the given
      // tick.
      void enter(ProfilerRoot& root, U64 time)
      {
         at(time);
         profiler.startBlock(&root);
      }
      void leave(U64 time)
      {
         at(time);
         profiler.endBlock();
      }
      /// Switches profiling on the way the main loop does: at the end of an outermost block.
      void switchOn()
      {
         // This is just a request; the empty sOther block that follows is the outermost one whose
         // end carries it out.
         profiler.enableProfiling(true);
         enter(sOther, 0);
         leave(0);
         profiler.reset(); // forget the switching pass itself...
         // Enabling is requested again after the reset, and a second empty pass puts it into
         // effect.
         profiler.enableProfiling(true);
         enter(sOther, 0);
         leave(0);
         ASSERT_TRUE(profiler.isEnabled());
         // Keeps the switching passes out of the counts a test checks later.
         sOther.mTotalInvokeCount = 0;
      }
      // Searches direct children only and matches by site address; the result is null if the site
      // was not entered under this parent.
      ProfilerData* child(ProfilerData* parent, ProfilerRoot& root)
      {
         for (ProfilerData* c = parent->mFirstChild; c; c = c->mNextSibling)
            if (c->mRoot == &root)
               return c;
         return nullptr;
      }
   };

   std::vector<std::string> linesOf(const std::string& text)
   {
      std::vector<std::string> lines;
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);)
         lines.push_back(line);
      return lines;
   }
}

TEST_F(ProfilerTest, BuildsTheCallTreeWithTimes)
{
   switchOn();
   enter(sOuter, 100);
   enter(sInner, 110);
   leave(130);
   enter(sInner, 140); // the same node again, through the last-entered cache
   leave(150);
   enter(sOther, 150);
   leave(190);
   leave(200);

   ProfilerData* outer = child(profiler.getRootNode(), sOuter);
   ASSERT_NE(outer, nullptr);
   EXPECT_EQ(outer->mInvokeCount, 1u);
   EXPECT_EQ(outer->mTotalTime, 100.0);
   // Time spent in children: 20 + 10 for the two TestInner entries and 40 for TestOther, leaving
   // 30 of the 100 ticks to TestOuter itself.
   EXPECT_EQ(outer->mSubTime, 70.0);
   ProfilerData* inner = child(outer, sInner);
   ASSERT_NE(inner, nullptr);
   EXPECT_EQ(inner->mInvokeCount, 2u);
   EXPECT_EQ(inner->mTotalTime, 30.0);
   EXPECT_EQ(child(outer, sOther)->mTotalTime, 40.0);
   EXPECT_EQ(sOuter.mTotalTime, 100.0);
   EXPECT_EQ(sOuter.mSubTime, 70.0);
   EXPECT_EQ(sInner.mTotalInvokeCount, 2u);
   EXPECT_EQ(profiler.getCurrentNode(), profiler.getRootNode());
   EXPECT_EQ(profiler.getStackDepth(), 0);
}

TEST_F(ProfilerTest, RecursionAndDisabledSitesAddNoNodes)
{
   switchOn();
   sInner.mEnabled = false;
   enter(sOuter, 0);
   enter(sOuter, 10); // direct recursion: counted once, timed by the outer entry only
   enter(sInner, 20); // disabled: its time stays with the enclosing node
   // Ends the disabled sInner block. Disabled and recursive entries still need their own end, or
   // the outer block would close too early.
   leave(40);
   leave(50);
   leave(60);

   ProfilerData* outer = child(profiler.getRootNode(), sOuter);
   ASSERT_NE(outer, nullptr);
   EXPECT_EQ(outer->mInvokeCount, 1u);
   EXPECT_EQ(sOuter.mTotalInvokeCount, 1u);
   EXPECT_EQ(outer->mTotalTime, 60.0);
   // Neither the recursive entry nor the disabled site counts as a child, so all 60 ticks are
   // TestOuter's own.
   EXPECT_EQ(outer->mSubTime, 0.0);
   EXPECT_EQ(outer->mFirstChild, nullptr);
   EXPECT_EQ(sInner.mFirstProfilerData, nullptr);
   EXPECT_EQ(profiler.getStackDepth(), 0);
}

TEST_F(ProfilerTest, ElapsedTimesUseTheFull64Bits)
{
   switchOn();
   // Starts 16 ticks below 2^32, so the low half of the counter wraps during the block. A
   // difference cut to 32 bits would give 705032704 instead of 5000000000.
   const U64 start = 0xFFFFFFF0ull;
   enter(sOuter, start);
   leave(start + 5000000000ull); // more than 2^32 ticks
   EXPECT_EQ(sOuter.mTotalTime, 5000000000.0);
}

TEST_F(ProfilerTest, SwitchingAndDumpingWaitForTheOutermostEnd)
{
   TempDirectory dir;
   const std::string file = dir / "profile.txt";

   enter(sOuter, 0);
   // Requested with sOuter already open, so the end of sInner at 20 must not switch anything; the
   // end of sOuter at 30 does.
   profiler.enableProfiling(true);
   enter(sInner, 10);
   leave(20);
   EXPECT_FALSE(profiler.isEnabled()) << "switching waits for the outermost block";
   leave(30);
   EXPECT_TRUE(profiler.isEnabled());

   enter(sOuter, 100);
   enter(sInner, 110);
   leave(140);
   // The dump is requested while sOuter is open, so it also covers the sOther block entered
   // afterwards.
   profiler.dumpToFile(file.c_str());
   enter(sOther, 140);
   leave(160);
   EXPECT_EQ(TempDirectory::readFile(file), "") << "no dump inside the pass";
   leave(200);

   const std::vector<std::string> lines = linesOf(TempDirectory::readFile(file));
   ASSERT_GE(lines.size(), 10u);
   EXPECT_EQ(lines[0], "Profiler Data Dump:");
   EXPECT_EQ(lines[1], "Ordered by non-sub total time -");
   EXPECT_EQ(lines[2], "%NSTime  % Time  Invoke #  Name");
   // Sites by time outside their children: TestOuter 50, TestInner 30, TestOther 20 of 100.
   EXPECT_EQ(lines[3], " 50.000 100.000        1 TestOuter");
   EXPECT_EQ(lines[4], " 30.000  30.000        1 TestInner");
   EXPECT_EQ(lines[5], " 20.000  20.000        1 TestOther");
   std::size_t tree = 0;
   // Looks for the second heading instead of assuming a position, as the first table may list
   // other sites as well.
   while (tree < lines.size() && lines[tree] != "Ordered by stack trace total time -")
      tree++;
   ASSERT_LT(tree + 5, lines.size());
   EXPECT_EQ(lines[tree - 1], "");
   EXPECT_EQ(lines[tree + 1], "% Time  % NSTime  Invoke #  Name");
   EXPECT_EQ(lines[tree + 2].substr(lines[tree + 2].size() - 4), "ROOT");
   // The tree table puts total time first, the reverse of the first table, and indents names by
   // two more spaces per level.
   EXPECT_EQ(lines[tree + 3], "100.000  50.000        1   TestOuter");
   EXPECT_EQ(lines[tree + 4], " 30.000  30.000        1     TestInner");
   EXPECT_EQ(lines[tree + 5], " 20.000  20.000        1     TestOther");
   EXPECT_EQ(sOuter.mTotalInvokeCount, 0u) << "a dump clears what it printed";
}

// Profiling is never switched on and the clock stands still, so the total is zero and a plain
// division would print "nan".
TEST_F(ProfilerTest, DumpOfNothingPrintsZeroPercentages)
{
   startConsoleForTests();
   ConsoleCapture capture;
   profiler.dumpToConsole();
   // An empty pass, needed because the dump waits for the end of an outermost block.
   enter(sOuter, 0);
   leave(0);
   ASSERT_FALSE(capture.lines().empty());
   EXPECT_EQ(capture.lines()[0].text, "Profiler Data Dump:");
   for (const ConsoleCapture::Line& line : capture.lines())
   {
      EXPECT_EQ(line.text.find("nan"), std::string::npos) << line.text;
      EXPECT_EQ(line.level, U32(ConsoleLogEntry::Normal));
   }
   EXPECT_TRUE(capture.contains("  0.000   0.000        0 TestOuter"));
}

TEST_F(ProfilerTest, MarkersByNameAndPrefix)
{
   switchOn();
   enter(sOuter, 0);
   leave(10);
   profiler.enableMarker("CanvasTest*", false);
   EXPECT_FALSE(sCanvasRender.mEnabled);
   EXPECT_FALSE(sCanvasUpdate.mEnabled);
   EXPECT_TRUE(sOuter.mEnabled);
   EXPECT_EQ(sOuter.mTotalInvokeCount, 0u) << "changing markers resets the data";
   // Changing a marker also leaves profiling off, so it has to be enabled again before more data
   // is gathered.
   EXPECT_FALSE(profiler.isEnabled());

   profiler.enableMarker("CanvasTestRender", true);
   EXPECT_TRUE(sCanvasRender.mEnabled);
   EXPECT_FALSE(sCanvasUpdate.mEnabled);
   profiler.enableMarker("", false); // nothing
   EXPECT_TRUE(sCanvasRender.mEnabled);
}

TEST(ProfilerThreads, OtherThreadsAreIgnored)
{
   Profiler profiler;
   // On the profiler's own thread this sequence would switch profiling on; from another thread it
   // must leave no trace.
   std::thread([&] {
      profiler.enableProfiling(true);
      profiler.startBlock(&sOuter);
      profiler.endBlock();
   }).join();
   EXPECT_EQ(profiler.getStackDepth(), 0);
   EXPECT_FALSE(profiler.isEnabled());
}

TEST(ProfilerScript, FunctionsDriveTheGlobalProfiler)
{
   // Each scope stands for one main-loop pass: the outermost block, at whose end switching and
   // dumping take effect (allocations are profiled too, so work outside a pass would end blocks
   // of its own).
   startConsoleForTests();
   ASSERT_NE(gProfiler, nullptr);
   Con::evaluate("profilerReset();");
   {
      PROFILE_SCOPE(TestScriptPass);
      Con::evaluate("profilerEnable(true);");
      // The script call has returned, but the pass is still open; the switch happens when the
      // scope closes.
      EXPECT_FALSE(gProfiler->isEnabled());
   }
   EXPECT_TRUE(gProfiler->isEnabled());

   ConsoleCapture capture;
   {
      PROFILE_SCOPE(TestScriptPass);
      Con::evaluate("profilerDump();");
      EXPECT_FALSE(capture.contains("Profiler Data Dump:"));
   }
   EXPECT_TRUE(capture.contains("Profiler Data Dump:"));
   EXPECT_TRUE(capture.contains("Ordered by stack trace total time -"));

   static ProfilerRoot scriptMarker("TestScriptMarker");
   Con::evaluate("profilerMarkerEnable(\"TestScript*\", false);");
   EXPECT_FALSE(scriptMarker.mEnabled);
   {
      PROFILE_SCOPE(TestScriptPass);
      Con::evaluate("profilerEnable(false);");
   }
   EXPECT_FALSE(gProfiler->isEnabled());
   // Turns the markers back on, as they would otherwise stay disabled for whatever runs later in
   // the process.
   Con::evaluate("profilerMarkerEnable(\"TestScript*\", true);");
   EXPECT_TRUE(scriptMarker.mEnabled);
   Con::evaluate("profilerReset();");
}
