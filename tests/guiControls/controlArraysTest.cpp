// The two grid containers: the fixed grid's columns (a rest-of-the-width column, spacing, and
// columns without a width, which sit at the right edge of the last one that has one), and the
// flowing grid's cells, its one column when narrower than a cell, hidden children left out, its
// height set without telling the parent, and `refresh`.

#include "gui/containers/guiControlArrayControl.h"
#include "gui/containers/guiDynamicCtrlArrayControl.h"
#include "guiControlsFixture.h"

#include <gtest/gtest.h>

namespace
{
/// A parent that counts the resizes its children tell it of.
class ResizeCountingParent : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(ResizeCountingParent);
   void childResized(GuiControl* child) override { ++told; }
   int told = 0;
};
IMPLEMENT_CONOBJECT(ResizeCountingParent);

class ControlArraysTest : public GuiControlsTest
{
protected:
   void TearDown() override
   {
      runScript("if (isObject(A)) A.delete(); if (isObject(P)) P.delete();");
      GuiControlsTest::TearDown();
   }

   /// Array "A" of the class with fields around `children` plain children C0, C1, ... of
   /// MinExtent 0 0, awake.
   GuiControl* array(const std::string& className, const std::string& fields, int children)
   {
      std::string script = "new " + className + "(A) { " + fields;
      for (int n = 0; n < children; ++n)
         script += " new GuiControl(C" + std::to_string(n) + ") { minExtent = \"0 0\"; };";
      runScript(script + " };");
      GuiControl* a = control("A");
      a->awaken();
      return a;
   }

   static std::vector<RectI> childBounds(GuiControl* a)
   {
      std::vector<RectI> placed;
      for (SimObject* object : *a)
         placed.push_back(static_cast<GuiControl*>(object)->getBounds());
      return placed;
   }
};

TEST_F(ControlArraysTest, TheFixedGridPlacesChildrenByColumnWidthsAndRowSize)
{
   struct Case
   {
      const char* what;
      std::string fields;
      int children;
      std::vector<RectI> placed;
   } cases[] = {
      {"a column taking the rest", "colCount = 2; colSizes = \"50 -1\";", 4,
       {{0, 0, 50, 30}, {50, 0, 250, 30}, {0, 32, 50, 30}, {50, 32, 250, 30}}},
      {"fixed widths, own rows", "colCount = 2; colSizes = \"100 100\"; rowSize = 20; rowSpacing = 2;", 4,
       {{0, 0, 100, 20}, {100, 0, 100, 20}, {0, 22, 100, 20}, {100, 22, 100, 20}}},
      {"column spacing", "colCount = 3; colSizes = \"40 60 -1\"; colSpacing = 5; rowSpacing = 0;", 3,
       {{0, 0, 40, 30}, {45, 0, 60, 30}, {110, 0, 190, 30}}},
      {"fewer widths than columns", "colCount = 3; colSizes = \"40 60\"; colSpacing = 5;", 4,
       {{0, 0, 40, 30}, {45, 0, 60, 30}, {105, 0, 0, 30}, {0, 32, 40, 30}}},
      {"columns after the rest", "colCount = 3; colSizes = \"40 -1 70\";", 3,
       {{0, 0, 40, 30}, {40, 0, 260, 30}, {300, 0, 0, 30}}},
      {"no widths at all", "colCount = 2;", 2, {{0, 0, 0, 30}, {0, 0, 0, 30}}},
      {"a huge column count", "colCount = 2000000000; colSizes = \"10\";", 2, {{0, 0, 10, 30}, {10, 0, 0, 30}}},
   };
   for (const Case& c : cases)
   {
      GuiControl* a = array("GuiControlArrayControl", c.fields, c.children);
      a->resize(Point2I(0, 0), Point2I(300, 200));
      EXPECT_EQ(childBounds(a), c.placed) << c.what;
      runScript("A.delete();");
   }

   // No columns: the layout is off and the children keep their places.
   GuiControl* off = array("GuiControlArrayControl", "colCount = 0; colSizes = \"50\";", 1);
   runScript("C0.position = \"7 9\";");
   off->resize(Point2I(0, 0), Point2I(300, 200));
   EXPECT_EQ(control("C0")->getPosition(), Point2I(7, 9));
   // A child still gets its MinExtent.
   runScript("A.delete();");
   GuiControl* raised = array("GuiControlArrayControl", "colCount = 2; colSizes = \"40\";", 2);
   runScript("C1.minExtent = \"12 12\";");
   raised->resize(Point2I(0, 0), Point2I(300, 200));
   EXPECT_EQ(control("C1")->getBounds(), RectI(40, 0, 12, 30));
}

TEST_F(ControlArraysTest, TheFlowingGridFillsRowsAndSetsItsHeightQuietly)
{
   struct Case
   {
      const char* what;
      std::string fields;
      std::vector<RectI> placed;
      S32 height;
   } cases[] = {
      {"seven children, three columns", "extent = \"200 10\";",
       {{0, 0, 64, 64}, {64, 0, 64, 64}, {128, 0, 64, 64}, {0, 64, 64, 64}, {64, 64, 64, 64}, {128, 64, 64, 64},
        {0, 128, 64, 64}},
       192},
      {"column spacing", "extent = \"200 10\"; colSpacing = 6; rowSpacing = 4; rowSize = 20;",
       {{0, 0, 64, 20}, {70, 0, 64, 20}, {140, 0, 64, 20}, {0, 24, 64, 20}, {70, 24, 64, 20}, {140, 24, 64, 20},
        {0, 48, 64, 20}},
       72},
      {"narrower than a cell", "extent = \"40 10\"; rowSize = 10;",
       {{0, 0, 64, 10}, {0, 10, 64, 10}, {0, 20, 64, 10}, {0, 30, 64, 10}, {0, 40, 64, 10}, {0, 50, 64, 10},
        {0, 60, 64, 10}},
       70},
      {"cells of no width", "extent = \"200 10\"; colSize = 0; rowSize = 10;",
       {{0, 0, 0, 10}, {0, 10, 0, 10}, {0, 20, 0, 10}, {0, 30, 0, 10}, {0, 40, 0, 10}, {0, 50, 0, 10},
        {0, 60, 0, 10}},
       70},
   };
   for (const Case& c : cases)
   {
      GuiControl* a = array("GuiDynamicCtrlArrayControl", c.fields, 7);
      EXPECT_EQ(childBounds(a), c.placed) << c.what;
      EXPECT_EQ(a->getExtent().y, c.height) << c.what;
      runScript("A.delete();");
   }
}

TEST_F(ControlArraysTest, HiddenChildrenTakeNoCellAndRefreshLaysOutAgain)
{
   GuiDynamicCtrlArrayControl* a =
      dynamic_cast<GuiDynamicCtrlArrayControl*>(array("GuiDynamicCtrlArrayControl", "extent = \"200 10\";", 4));
   runScript("new ResizeCountingParent(P) { extent = \"640 480\"; }; P.add(A);");
   ResizeCountingParent* parent = control<ResizeCountingParent>("P");
   parent->told = 0;
   runScript("C1.visible = false; C1.position = \"5 5\"; C1.extent = \"9 9\"; A.refresh();");
   EXPECT_EQ(childBounds(a), (std::vector<RectI>{{0, 0, 64, 64}, {5, 5, 9, 9}, {64, 0, 64, 64}, {128, 0, 64, 64}}));
   EXPECT_EQ(a->getExtent().y, 64);
   EXPECT_EQ(runScript("return A.colCount;"), "3");
   EXPECT_EQ(parent->told, 0) << "the height is set without telling the parent";

   // A written column count is replaced at the next layout; a resize lays out and tells the parent.
   runScript("A.colCount = 9; C1.visible = true;");
   a->resize(Point2I(0, 0), Point2I(130, 10));
   EXPECT_EQ(runScript("return A.colCount;"), "2");
   EXPECT_EQ(childBounds(a), (std::vector<RectI>{{0, 0, 64, 64}, {64, 0, 64, 64}, {0, 64, 64, 64}, {64, 64, 64, 64}}));
   EXPECT_EQ(a->getExtent(), Point2I(130, 128));
   EXPECT_EQ(parent->told, 1);

   // A new child flows in at once.
   runScript("A.add(new GuiControl(C4) { minExtent = \"0 0\"; });");
   EXPECT_EQ(control("C4")->getBounds(), RectI(0, 128, 64, 64));
   EXPECT_EQ(a->getExtent().y, 192);
}
} // namespace
