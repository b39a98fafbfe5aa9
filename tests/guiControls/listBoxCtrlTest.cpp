// The list box on the fake host: the selection tables for single and multiple mode played with
// mouse events carrying modifiers and click counts, the callbacks each raises, the size it takes
// inside a scroll control and keeps after a deletion, the colour swatch it draws, and the
// warnings after which nothing changes.

#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiListBoxCtrl.h"
#include "guiControlsFixture.h"
#include "platform/event.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ListBoxCtrlTest : public GuiControlsTest
{
protected:
   void TearDown() override
   {
      // S holds the list box, so deleting it first removes the control before the profile it uses.
      // The isObject guards are needed because a test may have deleted S itself.
      runScript("if (isObject(S)) S.delete(); if (isObject(BoxProfile)) BoxProfile.delete();");
      GuiControlsTest::TearDown();
   }

   /// List box "L" with items 0..7 ("item0" ...) in a 200 x 100 scroll control "S", awake.
   GuiListBoxCtrl* makeList(const std::string& fields = "")
   {
      // The extra fields are pasted into the list box's own block, and an empty string leaves its
      // defaults, which include multiple selection. The callbacks write "+index" for a selection,
      // "-index" for a deselection and "D" for a double click, so "+1+4-1" reads as a history in
      // order.
      runScript("new GuiControlProfile(BoxProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; fillColor = \"1 2 3 255\"; textOffset = \"4 0\"; };"
                "new GuiScrollCtrl(S) { extent = \"200 100\"; hScrollBar = \"alwaysOff\";"
                "  new GuiListBoxCtrl(L) { profile = BoxProfile; " + fields + " }; };"
                "for (%i = 0; %i < 8; %i++) L.addItem(\"item\" @ %i);"
                "$log = \"\";"
                "function L::onSelect(%this, %i, %t) { $log = $log @ \"+\" @ %i; }"
                "function L::onUnSelect(%this, %i, %t) { $log = $log @ \"-\" @ %i; }"
                "function L::onDoubleClick(%this) { $log = $log @ \"D\"; }");
      control("S")->awaken();
      return control<GuiListBoxCtrl>("L");
   }

   /// A press on an item.
   void clickItem(GuiListBoxCtrl* list, S32 index, U8 modifier = 0, U8 clicks = 1)
   {
      // The point lies 5 pixels in and 2 pixels below the top of the row. With rows 18 pixels
      // high, item 3 would be pressed at y = 3 * 18 + 2 = 56. Mouse events carry global
      // coordinates, hence the conversion.
      const Point2I at = list->localToGlobalCoord(Point2I(5, index * list->getItemHeight() + 2));
      list->onMouseDown(mouse(at.x, at.y, clicks, modifier));
   }
   std::string log() { return runScript("return $log;"); }
};

TEST_F(ListBoxCtrlTest, SelectionTables)
{
   struct Click
   {
      S32 index;
      U8 modifier;
      U8 clicks;
   };
   struct Case
   {
      const char* name;
      bool multiple;
      std::vector<Click> clicks;
      const char* log;
      // The result of getSelectedItems() as it stands: a single index has no space after it, while
      // a list of several ends with one, as in "1 2 3 4 ".
      const char* selected;
   };
   // A selection replaced by a plain click raises no onUnSelect, so "2 then 5" logs "+2+5" without
   // "-2"; the "-" appears where Ctrl removes an item. In the Shift case item 1 is already
   // selected, so the range 1 to 4 adds just "+2+3+4" to the first "+1".
   const Case cases[] = {
      {"single: 2 then 5", false, {{2, 0, 1}, {5, 0, 1}}, "+2+5", "5"},
      {"single: Ctrl does not toggle", false, {{2, 0, 1}, {2, SI_LCTRL, 1}}, "+2", "2"},
      {"single: double click on the selection", false, {{3, 0, 1}, {3, 0, 2}}, "+3D", "3"},
      {"multiple: Ctrl adds and removes", true, {{1, 0, 1}, {4, SI_LCTRL, 1}, {1, SI_LCTRL, 1}}, "+1+4-1", "4"},
      {"multiple: Shift selects a range", true, {{1, 0, 1}, {4, SI_LSHIFT, 1}}, "+1+2+3+4", "1 2 3 4 "},
      {"multiple: Shift without a last click", true, {{6, SI_RSHIFT, 1}}, "+6", "6"},
      {"multiple: a plain click elsewhere starts again", true, {{1, 0, 1}, {3, SI_LCTRL, 1}, {5, 0, 1}}, "+1+3+5", "5"},
      {"multiple: a plain click on the first keeps the rest", true, {{3, 0, 1}, {5, SI_LCTRL, 1}, {3, 0, 1}}, "+3+5", "3 5 "},
      {"multiple: double click on the last click", true, {{2, 0, 1}, {2, 0, 2}}, "+2D", "2"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      GuiListBoxCtrl* list = makeList(c.multiple ? "" : "AllowMultipleSelections = false;");
      for (const Click& click : c.clicks)
         clickItem(list, click.index, click.modifier, click.clicks);
      EXPECT_EQ(log(), c.log);
      EXPECT_EQ(runScript("return L.getSelectedItems();"), c.selected);
      // The next case builds controls with the same names, so this one's must be gone first.
      runScript("S.delete();");
   }
}

TEST_F(ListBoxCtrlTest, AltCommandOnARepeatedClickAndDrags)
{
   GuiListBoxCtrl* list = makeList("AllowMultipleSelections = false; altCommand = \"$log = $log @ \\\"A\\\";\";");
   runScript("function L::onMouseDragged(%this) { $log = $log @ \"g\"; }");
   clickItem(list, 1);
   // The item is already selected, so the press adds no second "+1", and a click count of 3 must
   // not pass for a double click.
   clickItem(list, 1, 0, 3);
   EXPECT_EQ(log(), "+1A") << "three clicks: no double click, the alternative command";
   list->onMouseDragged(mouse(5, 5));
   EXPECT_EQ(log(), "+1Ag");
   // Presses beyond the items do nothing.
   list->onMouseDown(mouse(5, 99999));
   EXPECT_EQ(runScript("return L.getSelectedItem();"), "1");
}

TEST_F(ListBoxCtrlTest, SizeFollowsTheScrollControlAndStaysAfterADeletion)
{
   GuiListBoxCtrl* list = makeList();
   // Worked out from the loaded font, so the test holds whatever height the font turns out to
   // have: a row is the font's height plus 2 pixels.
   const S32 rowHeight = S32(list->getControlProfile()->mFont->getHeight()) + 2;
   EXPECT_EQ(list->getItemHeight(), rowHeight);
   EXPECT_EQ(list->getExtent(), Point2I(control<GuiScrollCtrl>("S")->getContentExtent().x, 8 * rowHeight));
   runScript("L.deleteItem(0);");
   EXPECT_EQ(list->getExtent().y, 8 * rowHeight) << "kept until the next insertion";
   // Index 100 is past the end of the seven items left, so the text is appended as item 7. With
   // eight items again, the recomputed height equals the old one.
   runScript("L.insertItem(\"new\", 100);");
   EXPECT_EQ(list->getExtent().y, 8 * rowHeight);
   EXPECT_EQ(runScript("return L.getItemText(7) SPC L.getItemCount();"), "new 8");
   runScript("L.deleteItem(7);");
   // With FitParentWidth off, the width comes from the widest item plus 6 pixels. The items are
   // now "item1" to "item7" and "w", and it is the insertion of "w" that makes the list measure
   // itself again.
   runScript("L.FitParentWidth = false; L.addItem(\"w\");");
   EXPECT_EQ(list->getExtent().x, S32(list->getControlProfile()->mFont->getStrWidth(reinterpret_cast<const UTF8*>("item1"))) + 6);
}

TEST_F(ListBoxCtrlTest, AColouredItemDrawsASwatch)
{
   GuiListBoxCtrl* list = makeList();
   // Colour components run from 0 to 1, so "1 0 0" is expected as 255, 0, 0 with full alpha.
   runScript("L.clearItems(); L.addItem(\"red\", \"1 0 0\"); L.addItem(\"plain\");");
   // Drops what was recorded earlier, so that the first shape found below belongs to this render.
   gl->clear();
   list->onRender(Point2I(10, 20), RectI(0, 0, 640, 480));
   const std::vector<DrawOp> shapes = drawnShapes(*gl);
   // The swatch at (10 + 4 + 3, 20 + 8): a 5 x 5 red square framed by a 7 x 7 black outline.
   ASSERT_GE(shapes.size(), 2u);
   // Both rectangles are centred on (17, 28): the square reaches 2 pixels to each side and starts
   // at (15, 26), the outline reaches 3 and starts at (14, 25).
   EXPECT_EQ(shapes[0], DrawOp::fill(RectI(15, 26, 5, 5), ColorI(255, 0, 0, 255)));
   EXPECT_EQ(shapes[1], DrawOp::outline(RectI(14, 25, 7, 7), ColorI(0, 0, 0, 255)));
}

TEST_F(ListBoxCtrlTest, BadCallsWarnAndChangeNothing)
{
   makeList();
   // One item is selected beforehand, so a bad call that cleared or moved the selection would show
   // up as well.
   runScript("L.setSelected(2);");
   // Valid indexes are 0 to 7. The other calls pass colours with one, two or four components where
   // three are needed, or an empty text.
   const char* calls[] = {
      "L.setSelected(8);",          "L.setSelected(-1, false);",  "L.setCurSel(99);",
      "L.addItem(\"x\", \"1 0\");", "L.addItem(\"x\", \"1 0 0 1\");", "L.setItemColor(99, \"1 0 0\");",
      "L.setItemColor(0, \"1\");",  "L.clearItemColor(99);",      "L.deleteItem(8);",
      "L.getItemText(-1);",         "L.setItemText(0, \"\");",    "L.setItemText(42, \"x\");",
      "L.findItemText(\"\");",
   };
   for (const char* call : calls)
   {
      runScript(call);
      // One string covers the item count, the selection and the first item's text. An addItem that
      // slipped through, for example, would turn "8 2 item0" into "9 2 item0".
      EXPECT_EQ(runScript("return L.getItemCount() SPC L.getSelectedItems() SPC L.getItemText(0);"), "8 2 item0") << call;
   }
   // The search ignores case unless its second argument is true, so ITEM3 finds index 3 the first
   // time and gives -1 the second.
   EXPECT_EQ(runScript("return L.findItemText(ITEM3) SPC L.findItemText(ITEM3, true) SPC L.getSelCount();"), "3 -1 1");
   // Without an end index the range runs to the last item, so 6 and 7 join the selected 2.
   runScript("L.setCurSelRange(6);");
   EXPECT_EQ(runScript("return L.getSelectedItems();"), "2 6 7 ");
   // Here -1 is a valid argument that clears the selection, unlike in setSelected above. An empty
   // selection reads back as "-1", not as an empty string.
   runScript("L.setCurSel(-1);");
   EXPECT_EQ(runScript("return L.getSelectedItems() SPC L.getSelCount();"), "-1 0");
}
} // namespace
