// The rollout: its heights with and without pictures, the three-tick animations and their
// callbacks, clicks on the header, the collapse asked of a collapsed rollout, instant changes, the
// `Collapsed` field, a stack of rollouts inside a scroll control kept in view while one grows, and
// drawing only with the whole bitmap array.

#include "core/iTickable.h"
#include "gui/containers/guiRolloutCtrl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/containers/guiStackCtrl.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"

#include <gtest/gtest.h>

namespace
{
// Steps rollouts by hand, one tick at a time, and compares their heights, state and callbacks.
// Script functions on the class append to one log, which the tests read back as a string. Except
// for the stack test, the tests share a page T9 holding the rollout T0 and its child T1. Clicks
// and the animated calls only start a movement, which advancing the tickables carries out, while
// the instant calls take effect at once.
class RolloutCtrlTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      // Defined on the class name, so with several rollouts the log shows the order of the calls
      // but not which rollout made them.
      runScript("$T::log = \"\";"
                "function GuiRolloutCtrl::onCollapsed(%this) { $T::log = $T::log @ \"collapsed \"; }"
                "function GuiRolloutCtrl::onExpanded(%this) { $T::log = $T::log @ \"expanded \"; }");
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
   }
   void TearDown() override
   {
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      GuiControlsTest::TearDown();
   }
   std::string log() { return runScript("return trim($T::log);"); }

   /// A rollout "T0" (awake, on the canvas) with a child "T1" 100 high.
   GuiRolloutCtrl* rollout(const std::string& fields = "")
   {
      // The fields are pasted into the object block ahead of the child, so each one has to end
      // with its own semicolon.
      runScript("new GuiControl(T9) { extent = \"640 480\"; new GuiRolloutCtrl(T0) { position = \"10 10\"; extent = \"200 20\"; " +
                fields + " new GuiControl(T1) { extent = \"50 100\"; }; }; };");
      canvas->setContent(control("T9"));
      return control<GuiRolloutCtrl>("T0");
   }

   /// The heights after each of `ticks` steps.
   static std::vector<S32> heightsOverTicks(GuiRolloutCtrl* r, int ticks)
   {
      std::vector<S32> heights;
      for (int n = 0; n < ticks; ++n)
      {
         ITickable::advanceTickables(ITickable::TickMs);
         heights.push_back(r->getExtent().y);
      }
      return heights;
   }

   void clickHeader(GuiRolloutCtrl* r)
   {
      // The point lies inside the 20 pixel header; mouse events carry canvas coordinates, so it is
      // converted first.
      const Point2I at = r->localToGlobalCoord(Point2I(30, 10));
      r->onMouseDown(mouse(at.x, at.y));
      r->onMouseUp(mouse(at.x, at.y));
   }

   /// A bitmap array profile "P0" with `count` 8 x 8 pictures.
   void arrayProfile(S32 count)
   {
      std::vector<std::vector<ColorI>> bands;
      for (S32 n = 0; n < count; ++n)
      {
         // A new band starts at n = 0, so back() below never meets an empty list. 11 pictures give
         // three full bands and one of two.
         if (n % 3 == 0)
            bands.emplace_back();
         bands.back().push_back(ColorI(U8(20 * n), 100, 200, 255));
      }
      std::unique_ptr<GBitmap> image(bitmapArrayImage(bands, 8, 8));
      writeImage("roll" + std::to_string(count) + ".png", *image);
      runScript("new GuiControlProfile(P0) { bitmap = \"roll" + std::to_string(count) +
                "\"; fontType = \"DejaVu Sans\"; fontSize = 14; };");
   }

   GuiCanvas* canvas = nullptr;
};

TEST_F(RolloutCtrlTest, AHeaderClickCollapsesInThreeTicksAndExpandBringsItBack)
{
   GuiRolloutCtrl* r = rollout();
   EXPECT_EQ(r->getHeader(), RectI(0, 0, 200, 20));
   // The header's 20, the child's 100 and a margin of 2 above and below it make 124. The same
   // margin at the sides gives the child a width of 200 - 4 = 196 in place of its own 50.
   EXPECT_EQ(r->getExpanded().extent.y, 124);
   EXPECT_EQ(r->getExtent().y, 124);
   EXPECT_EQ(control("T1")->getBounds(), RectI(2, 22, 196, 100));
   EXPECT_EQ(runScript("return T0.isExpanded();"), "1");

   clickHeader(r);
   // The 104 pixels between 124 and 20 are covered in two steps of 52. A later tick finds nothing
   // left to move, ends the animation and raises the callback, so until then the state still reads
   // expanded.
   EXPECT_EQ(heightsOverTicks(r, 2), (std::vector<S32>{72, 20}));
   EXPECT_EQ(log(), "") << "the callback waits for the tick that stops";
   EXPECT_TRUE(r->isExpanded());
   EXPECT_EQ(heightsOverTicks(r, 2), (std::vector<S32>{20, 20}));
   EXPECT_EQ(log(), "collapsed");
   EXPECT_EQ(runScript("return T0.isExpanded();"), "0");

   runScript("T0.expand();");
   EXPECT_EQ(heightsOverTicks(r, 1), (std::vector<S32>{72}));
   // A collapse asked during the expansion is ignored.
   runScript("T0.collapse();");
   // One step is left from 72 to 124. Had the collapse been taken or queued, the height would drop
   // again or the log would gain a second "collapsed".
   EXPECT_EQ(heightsOverTicks(r, 3), (std::vector<S32>{124, 124, 124}));
   EXPECT_EQ(log(), "collapsed expanded");
   EXPECT_TRUE(r->isExpanded());
   // The content kept its height through all of it.
   EXPECT_EQ(control("T1")->getExtent().y, 100);
}

TEST_F(RolloutCtrlTest, ACollapseOfACollapsedRolloutLeavesItOpenableByAClick)
{
   GuiRolloutCtrl* r = rollout("ClickCollapse = true;");
   runScript("T0.instantCollapse();");
   EXPECT_EQ(r->getExtent().y, 20);
   // There is nothing to close, so the state must stay collapsed and the click that follows must
   // open the rollout.
   runScript("T0.collapse();");
   EXPECT_EQ(runScript("return T0.isExpanded();"), "0");
   clickHeader(r);
   EXPECT_EQ(heightsOverTicks(r, 3), (std::vector<S32>{72, 124, 124}));
   EXPECT_EQ(log(), "expanded");

   // And an expand of an expanded one leaves it expanded.
   runScript("T0.expand();");
   EXPECT_TRUE(r->isExpanded());
}

TEST_F(RolloutCtrlTest, ClicksOutsideTheHeaderOrWithoutClickCollapseDoNothing)
{
   GuiRolloutCtrl* r = rollout("ClickCollapse = false;");
   clickHeader(r);
   EXPECT_FALSE(r->isAnimating());
   // Clicks are allowed from here on, so the refusals below come from where and how the mouse is
   // used, not from the field.
   runScript("T0.ClickCollapse = true;");
   const Point2I body = r->localToGlobalCoord(Point2I(30, 60));
   r->onMouseDown(mouse(body.x, body.y));
   r->onMouseUp(mouse(body.x, body.y));
   EXPECT_FALSE(r->isAnimating());
   // A release without the press that took the mouse does nothing either.
   const Point2I header = r->localToGlobalCoord(Point2I(30, 10));
   r->onMouseUp(mouse(header.x, header.y));
   EXPECT_FALSE(r->isAnimating());
}

TEST_F(RolloutCtrlTest, InstantChangesTheCollapsedFieldAndDefaults)
{
   GuiRolloutCtrl* r = rollout();
   EXPECT_EQ(runScript("return T0.canSave;"), "0");
   runScript("T0.Collapsed = true;");
   EXPECT_EQ(r->getExtent().y, 20);
   EXPECT_EQ(runScript("return T0.Collapsed;"), "1");
   runScript("T0.Collapsed = false;");
   EXPECT_EQ(r->getExtent().y, 124);
   EXPECT_EQ(runScript("return T0.Collapsed;"), "0");
   runScript("T0.instantCollapse(); T0.sizeToContents();");
   EXPECT_EQ(r->getExtent().y, 124);
   EXPECT_EQ(log(), "") << "instant changes raise no callbacks";

   // Without children the content is DefaultHeight high, and waking collapses it.
   runScript("new GuiRolloutCtrl(T2) { DefaultHeight = 33; }; T9.add(T2);");
   GuiRolloutCtrl* empty = control<GuiRolloutCtrl>("T2");
   // 20 for the header and 33 for the content; no margins are added when there is no child.
   EXPECT_EQ(empty->getExpanded().extent.y, 53);
   EXPECT_EQ(empty->getExtent().y, 20);
   EXPECT_FALSE(empty->isExpanded());
}

TEST_F(RolloutCtrlTest, InAStackInAScrollControlEveryStepRestacksAndStaysInView)
{
   runScript("new GuiControl(T9) { extent = \"640 480\";"
             "  new GuiScrollCtrl(T8) { extent = \"220 100\"; hScrollBar = \"alwaysOff\"; vScrollBar = \"dynamic\";"
             "    new GuiStackControl(T7) { extent = \"200 20\";"
             "      new GuiRolloutCtrl(T0) { new GuiControl(T1) { extent = \"50 100\"; }; };"
             "      new GuiRolloutCtrl(T2) { new GuiControl(T3) { extent = \"50 100\"; }; };"
             "      new GuiControl(T4) { extent = \"10 10\"; }; }; }; };");
   canvas->setContent(control("T9"));
   GuiScrollCtrl* scroll = control<GuiScrollCtrl>("T8");
   GuiStackControl* stack = control<GuiStackControl>("T7");
   GuiRolloutCtrl* second = control<GuiRolloutCtrl>("T2");
   second->instantCollapse();
   // With the view at the top, the second rollout starts at 124, below the 100 pixel scroll
   // control, so the view has to move to show it.
   scroll->scrollTo(0, 0);
   ASSERT_EQ(stack->getExtent().y, 124 + 20 + 10);

   runScript("T2.expand();");
   for (int tick = 0; tick < 3; ++tick)
   {
      ITickable::advanceTickables(ITickable::TickMs);
      const S32 h = second->getExtent().y;
      // Checked after each tick, so a stack that moved T4 only at the end would fail at h = 72,
      // where T4 belongs at 196.
      EXPECT_EQ(control("T4")->getPosition().y, 124 + h) << "tick " << tick;
      EXPECT_EQ(stack->getExtent().y, 124 + h + 10) << "tick " << tick;
      const S32 top = scroll->getScrollPosition().y;
      const S32 shown = scroll->getContentExtent().y;
      // The two checks together pin the view: it may not start below the rollout's top, and it
      // must show as much of the rollout as fits. At h = 72 it must reach down to 196; at h = 124,
      // more than it can hold, only a scroll position of exactly 124 passes.
      EXPECT_LE(top, 124) << "tick " << tick;
      EXPECT_GE(top + shown, 124 + std::min(h, shown)) << "tick " << tick;
   }
   EXPECT_EQ(log(), "expanded");
}

TEST_F(RolloutCtrlTest, OnlyTheWholeBitmapArrayDrawsAndTheChildFollowsAtTheNextRender)
{
   struct Case
   {
      S32 pictures;
      bool draws;
   } cases[] = {{11, false}, {12, true}};
   for (const Case& c : cases)
   {
      arrayProfile(c.pictures);
      GuiRolloutCtrl* r = rollout("profile = P0; Caption = \"Settings\";");
      control("T1")->changeProfile(control<GuiControlProfile>("P0"));
      runScript("P0.opaque = true;");
      gl->clear();
      r->onRender(Point2I(0, 0), RectI(0, 0, 640, 480));
      // The list holds whatever the render drew, the child included, so with 11 pictures nothing
      // at all may appear.
      EXPECT_EQ(drawnShapes(*gl).empty(), !c.draws) << c.pictures << " pictures";
      if (c.draws)
      {
         const S32 expandedOps = S32(drawnShapes(*gl).size());
         runScript("T0.instantCollapse();");
         EXPECT_TRUE(control("T1")->isVisible()) << "hidden only when drawn";
         gl->clear();
         r->onRender(Point2I(0, 0), RectI(0, 0, 640, 480));
         EXPECT_FALSE(control("T1")->isVisible());
         EXPECT_LT(S32(drawnShapes(*gl).size()), expandedOps);
         // The caption is drawn in the header: without it the font's sheet is never bound.
         const std::vector<U32> withCaption = boundTextures(*gl);
         // The child is hidden by now and the rollout stays collapsed, so the caption is the one
         // thing that differs between the two lists of textures.
         runScript("T0.Caption = \"\";");
         gl->clear();
         r->onRender(Point2I(0, 0), RectI(0, 0, 640, 480));
         EXPECT_LT(boundTextures(*gl).size(), withCaption.size());
      }
      runScript("T9.delete(); P0.delete();");
   }
   EXPECT_EQ(log(), "");
}
} // namespace
