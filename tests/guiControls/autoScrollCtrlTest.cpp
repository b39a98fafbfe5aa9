// The auto-scroll control on the engine's tick clock: a child that fits stays at the border, a
// tall one waits, rolls, rests past the end and starts over, slow speeds still move it, removing
// and adding a child, and "onTick" only when asked for, defined and ticking.

#include "core/iTickable.h"
#include "gui/containers/guiAutoScrollCtrl.h"
#include "guiControlsFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class AutoScrollCtrlTest : public GuiControlsTest
{
protected:
   void TearDown() override
   {
      runScript("if (isObject(A)) A.delete();");
      GuiControlsTest::TearDown();
   }

   /// Control "A" 300 x 200 with fields around child "C" of the height.
   GuiAutoScrollCtrl* autoScroll(const std::string& fields, S32 childHeight)
   {
      runScript("new GuiAutoScrollCtrl(A) { extent = \"300 200\"; " + fields + " new GuiControl(C) { extent = \"50 " +
                std::to_string(childHeight) + "\"; }; };");
      return control<GuiAutoScrollCtrl>("A");
   }

   /// Advances the clock by whole ticks for `seconds`, calling `each` after every tick with the
   /// time passed so far.
   template <typename Each>
   static void run(double seconds, Each each)
   {
      const int ticks = int(std::lround(seconds * 1000.0 / double(ITickable::TickMs)));
      for (int n = 1; n <= ticks; ++n)
      {
         ITickable::advanceTickables(ITickable::TickMs);
         each(n * ITickable::TickSec);
      }
   }

   static S32 childY() { return control("C")->getPosition().y; }
};

TEST_F(AutoScrollCtrlTest, AChildThatFitsSitsAtTheBorderAndNeverMoves)
{
   GuiAutoScrollCtrl* a = autoScroll("", 150);
   EXPECT_EQ(control("C")->getBounds(), RectI(10, 10, 280, 150));
   EXPECT_FALSE(a->isScrolling());
   run(20, [](double) {});
   EXPECT_EQ(control("C")->getBounds(), RectI(10, 10, 280, 150));
}

TEST_F(AutoScrollCtrlTest, ATallChildWaitsRollsRestsAndStartsOver)
{
   GuiAutoScrollCtrl* a = autoScroll("scrollSpeed = 50;", 500);
   ASSERT_TRUE(a->isScrolling());
   double started = -1, passedEnd = -1, reset = -1;
   S32 previous = childY();
   run(16, [&](double t) {
      const S32 y = childY();
      if (passedEnd >= 0 && reset < 0 && y == 10)
         reset = t;
      else if (passedEnd >= 0 && reset < 0)
         EXPECT_EQ(y, previous) << "resting at the end at " << t;
      if (started < 0 && y != 10)
         started = t;
      if (started >= 0 && passedEnd < 0 && y + 500 < 190)
         passedEnd = t;
      previous = y;
   });
   // Three seconds of rest, 320 pixels at 50 a second, five more seconds of rest.
   const double step = ITickable::TickSec;
   EXPECT_NEAR(started, 3.0, 2 * step);
   EXPECT_NEAR(passedEnd - started, 320.0 / 50.0, 2 * step);
   EXPECT_NEAR(reset - passedEnd, 5.0, 2 * step);
   // And the next cycle starts after a new start delay.
   // 1.5 seconds into the next cycle's start delay.
   EXPECT_EQ(childY(), 10);
   run(1.0, [](double) {});
   EXPECT_EQ(childY(), 10);
   run(1.0, [](double) {});
   EXPECT_LT(childY(), 10);
}

TEST_F(AutoScrollCtrlTest, HalfAPixelASecondMovesAPixelEveryTwoSeconds)
{
   autoScroll("scrollSpeed = 0.5; startDelay = 0;", 500);
   std::vector<S32> seen;
   run(5.5, [&](double t) {
      for (double at : {1.0, 3.0, 5.0})
         if (std::abs(t - at) < ITickable::TickSec / 2)
            seen.push_back(childY());
   });
   // 10 - 0.5 t, cut to whole pixels.
   EXPECT_EQ(seen, (std::vector<S32>{9, 8, 7}));
}

TEST_F(AutoScrollCtrlTest, RemovingTheChildStopsAndANewOneStartsTheCycle)
{
   GuiAutoScrollCtrl* a = autoScroll("scrollSpeed = 50; startDelay = 1;", 500);
   run(2, [](double) {});
   ASSERT_LT(childY(), 10);
   runScript("C.delete();");
   EXPECT_FALSE(a->isScrolling());
   run(2, [](double) {});

   runScript("A.add(new GuiControl(C) { extent = \"50 400\"; });");
   EXPECT_TRUE(a->isScrolling());
   EXPECT_EQ(control("C")->getBounds(), RectI(10, 10, 280, 400));
   run(0.9, [](double) {});
   EXPECT_EQ(childY(), 10);
   run(0.5, [](double) {});
   EXPECT_LT(childY(), 10);

   // A resize lays the child out at the border again and starts over.
   a->resize(Point2I(0, 0), Point2I(200, 600));
   EXPECT_EQ(control("C")->getBounds(), RectI(10, 10, 180, 400));
   EXPECT_FALSE(a->isScrolling()) << "400 + 10 fits in 600";
}

TEST_F(AutoScrollCtrlTest, OnTickComesOnlyWhenAskedForDefinedAndTicking)
{
   runScript("$T::ticks = 0; function A::onTick(%this) { $T::ticks++; }");
   struct Case
   {
      const char* what;
      const char* fields;
      const char* after;
      int ticks;
   } cases[] = {
      {"asked for", "tickCallback = true;", "", 10},
      {"not asked for", "", "", 0},
      {"no ticks", "tickCallback = true;", "A.setProcessTicks(false);", 0},
   };
   for (const Case& c : cases)
   {
      autoScroll(std::string("scrollSpeed = 50; startDelay = 0; ") + c.fields, 500);
      runScript(c.after);
      runScript("$T::ticks = 0;");
      run(10 * ITickable::TickSec, [](double) {});
      EXPECT_EQ(runScript("return $T::ticks;"), std::to_string(c.ticks)) << c.what;
      EXPECT_LT(childY(), 10) << c.what << ": the movement goes on";
      runScript("A.delete();");
   }
   // A control without the method ticks quietly.
   runScript("new GuiAutoScrollCtrl(B) { tickCallback = true; };");
   run(3 * ITickable::TickSec, [](double) {});
   runScript("B.delete();");
}
} // namespace
