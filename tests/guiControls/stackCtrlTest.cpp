// The stack control: where its children go in each stacking order (both mirrored passes
// included), how it sizes itself, hidden children, a frozen stack, and restacking after a child or
// the stack itself changes size.

#include "gui/containers/guiStackCtrl.h"
#include "guiControlsFixture.h"

#include <gtest/gtest.h>

namespace
{
// Builds stack controls from script text, wakes them and compares the bounds of the children and
// the extent of the stack with worked-out pixel values. A table covers the stacking orders, and
// two further tests cover hidden children, freezing, restacking and the call to the parent.
// Children are found again by their script names, T1 upwards in stacking order, so a stack has to
// be deleted before the next one reuses the names.
class StackCtrlTest : public GuiControlsTest
{
protected:
   /// Stack "T0" (awake) with fields, around plain children T1, T2, T3 of the given extents.
   GuiStackControl* makeStack(const std::string& fields, const std::vector<Point2I>& children)
   {
      // The fields are pasted in as script source, so each one must end with its own semicolon.
      std::string script = "new GuiStackControl(T0) { " + fields;
      for (size_t n = 0; n < children.size(); ++n)
         script += " new GuiControl(T" + std::to_string(n + 1) + ") { extent = \"" + std::to_string(children[n].x) +
                   " " + std::to_string(children[n].y) + "\"; };";
      runScript(script + " };");
      GuiStackControl* stack = control<GuiStackControl>("T0");
      // Bounds are only checked after this wake, so the expected values describe an awake stack.
      stack->awaken();
      return stack;
   }
};

TEST_F(StackCtrlTest, ChildrenLineUpInEveryOrderAndTheStackSizesItself)
{
   // Padding follows each child, the last included: 20+5 + 30+5 + 40+5 = 105. Mirroring leaves
   // that last 5 at the bottom or right edge, so the first child starts at 80, not 85. A vertical
   // stack also stretches its children to its own width, here from 10 to 100.
   const std::vector<Point2I> tall = {{10, 20}, {10, 30}, {10, 40}};
   // The same sums along x: starts at 0, 25 and 60, with the height stretched from 10 to 30.
   const std::vector<Point2I> wide = {{20, 10}, {30, 10}, {40, 10}};
   struct Case
   {
      const char* what;
      std::string fields;
      std::vector<Point2I> children;
      std::vector<RectI> placed;
      Point2I stackExtent;
   } cases[] = {
      {"top to bottom", "extent = \"100 10\"; Padding = 5;", tall, {{0, 0, 100, 20}, {0, 25, 100, 30}, {0, 60, 100, 40}}, {100, 105}},
      {"top to bottom above the minimum", "extent = \"100 10\"; Padding = 5; MinExtent = \"24 200\";", tall,
       {{0, 0, 100, 20}, {0, 25, 100, 30}, {0, 60, 100, 40}}, {100, 200}},
      {"a tall stack shrinks to its children", "extent = \"100 500\"; Padding = 5;", tall,
       {{0, 0, 100, 20}, {0, 25, 100, 30}, {0, 60, 100, 40}}, {100, 105}},
      {"bottom to top mirrors it", "extent = \"100 10\"; Padding = 5; VertStacking = \"Bottom to Top\";", tall,
       {{0, 80, 100, 20}, {0, 45, 100, 30}, {0, 0, 100, 40}}, {100, 105}},
      {"left to right grows", "StackingType = \"Horizontal\"; extent = \"50 30\"; Padding = 5;", wide,
       {{0, 0, 20, 30}, {25, 0, 30, 30}, {60, 0, 40, 30}}, {105, 30}},
      {"left to right never shrinks", "StackingType = \"Horizontal\"; extent = \"300 30\"; Padding = 5;", wide,
       {{0, 0, 20, 30}, {25, 0, 30, 30}, {60, 0, 40, 30}}, {300, 30}},
      {"right to left mirrors it", "StackingType = \"Horizontal\"; HorizStacking = \"Right to Left\"; extent = \"50 30\"; Padding = 5;",
       wide, {{80, 0, 20, 30}, {45, 0, 30, 30}, {0, 0, 40, 30}}, {105, 30}},
      {"dynamic and wide stacks across", "StackingType = \"Dynamic\"; extent = \"200 30\";", wide,
       {{0, 0, 20, 30}, {20, 0, 30, 30}, {50, 0, 40, 30}}, {200, 30}},
      {"dynamic and square moves nothing", "StackingType = \"Dynamic\"; extent = \"100 100\";", tall,
       {{0, 0, 10, 20}, {0, 0, 10, 30}, {0, 0, 10, 40}}, {100, 100}},
   };
   for (const Case& c : cases)
   {
      GuiStackControl* stack = makeStack(c.fields, c.children);
      // The message counts from 0 while the names count from 1, so "child 0" is T1.
      for (size_t n = 0; n < c.placed.size(); ++n)
         EXPECT_EQ(control("T" + std::to_string(n + 1))->getBounds(), c.placed[n]) << c.what << ", child " << n;
      EXPECT_EQ(stack->getExtent(), c.stackExtent) << c.what;
      // Frees the name T0 for the next case.
      stack->deleteObject();
   }
}

TEST_F(StackCtrlTest, AHiddenChildTakesNoRoomAndKeepsItsBounds)
{
   runScript("new GuiStackControl(T0) { extent = \"100 10\"; Padding = 5;"
             "  new GuiControl(T1) { extent = \"10 20\"; };"
             "  new GuiControl(T2) { position = \"7 300\"; extent = \"10 30\"; visible = false; };"
             "  new GuiControl(T3) { extent = \"10 40\"; }; };");
   GuiStackControl* stack = control<GuiStackControl>("T0");
   stack->awaken();
   // The odd position would show any move or stretch of the hidden child.
   EXPECT_EQ(control("T2")->getBounds(), RectI(7, 300, 10, 30));
   EXPECT_EQ(control("T3")->getBounds(), RectI(0, 25, 100, 40));
   // 20+5 for T1 and 40+5 for T3; the hidden T2 adds neither height nor padding.
   EXPECT_EQ(stack->getExtent().y, 70);

   // Showing it makes room for it.
   control("T2")->setVisible(true);
   EXPECT_EQ(control("T2")->getBounds(), RectI(0, 25, 100, 30));
   EXPECT_EQ(control("T3")->getBounds(), RectI(0, 60, 100, 40));
   EXPECT_EQ(stack->getExtent().y, 105);
}

TEST_F(StackCtrlTest, ChangesRestackUnlessFrozenAndTheParentHearsOfEveryResize)
{
   runScript("new GuiControl(T9) { extent = \"400 400\";"
             "  new GuiStackControl(T0) { extent = \"100 10\";"
             "    new GuiControl(T1) { extent = \"10 20\"; };"
             "    new GuiControl(T2) { extent = \"10 30\"; }; }; };");
   GuiControl* outer = control("T9");
   outer->awaken();
   GuiStackControl* stack = control<GuiStackControl>("T0");
   ASSERT_EQ(control("T2")->getPosition(), Point2I(0, 20));

   // A child that grows pushes the ones below it.
   control("T1")->resize(Point2I(0, 0), Point2I(100, 50));
   EXPECT_EQ(control("T2")->getPosition(), Point2I(0, 50));
   // No padding is set here, so the height is just 50 + 30.
   EXPECT_EQ(stack->getExtent().y, 80);

   // Removing a child closes the gap; a frozen stack leaves everything where it is.
   stack->freeze(true);
   // Adding T1 to the outer control takes it out of the stack, which leaves T2 as the only child.
   outer->addObject(control("T1"));
   runScript("T0.updateStack();");
   EXPECT_EQ(control("T2")->getPosition(), Point2I(0, 50));
   stack->freeze(false);
   // Restacking is requested explicitly, so the checks below do not show whether unfreezing alone
   // would do it.
   runScript("T0.updateStack();");
   EXPECT_EQ(control("T2")->getPosition(), Point2I(0, 0));
   EXPECT_EQ(stack->getExtent().y, 30);

   // The parent hears even of a resize that changes nothing (a stack in a stack restacks on it).
   class Listener : public GuiControl
   {
   public:
      int told = 0;
      void childResized(GuiControl*) override { ++told; }
   };
   Listener* listener = new Listener;
   ASSERT_TRUE(listener->registerObject());
   listener->addObject(stack);
   // Counted after the stack was added, so that calls made while adding it do not matter.
   const int before = listener->told;
   // Position and extent are the current ones, so the one extra call cannot come from a change in
   // size.
   stack->resize(stack->getPosition(), stack->getExtent());
   EXPECT_EQ(listener->told, before + 1);
   listener->deleteObject();
}
} // namespace
