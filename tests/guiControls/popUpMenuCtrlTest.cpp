// The drop-down lists on the fake host under a real canvas: entries (colour boxes, hot keys, long
// texts, schemes), selection and its callbacks, where the list opens for each canvas height,
// every way of closing it (row, Return, Escape, background, forceClose, sleep while the dialog
// holding the menu is popped) with the companions gone afterwards, the colours of rows and of the
// closed control, and the category rows of the second class.

#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "gui/controls/guiPopUpMenuCtrlEx.h"
#include "gui/core/guiCanvas.h"
#include "guiControlsFixture.h"
#include "platform/event.h"
#include "sim/simManager.h"
#include "support/inputEvents.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// press hands these codes straight to keyEvent, so they must agree with the key numbering that the
// platform's input events use.
constexpr U16 KeyReturn = 3;
constexpr U16 KeyEscape = 9;
constexpr U16 KeyDown = 18;

// Input goes through the canvas's own event functions and not to the menu directly, so hit
// testing, focus and the order of the canvas's children are part of what is tested. Callbacks and
// commands write to $T::log, which makes their order visible as one string.
class PopUpMenuTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      // The base fixture comes first because runScript depends on it. MenuProfile gives each font
      // colour its own value, so a colour read back tells which profile field it came from.
      GuiControlsTest::SetUp();
      runScript("$T::log = \"\"; function log(%a) { $T::log = $T::log @ %a @ \" \"; }"
                "new GuiControlProfile(MenuProfile) { fontType = \"DejaVu Sans\"; fontSize = 14;"
                "  fontColor = \"10 20 30 255\"; fontColorHL = \"40 50 60 255\"; fontColorNA = \"70 80 90 255\";"
                "  fontColorSEL = \"100 110 120 255\"; fillColorHL = \"4 5 6 255\"; textOffset = \"3 0\"; canKeyFocus = true; modal = true; };");
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
   }
   void TearDown() override
   {
      // The canvas goes first, while the simulation still runs. Advancing by 0 then carries out
      // the events already due, such as deletions put off by a closing list, before the base
      // fixture takes the rest down.
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      Sim::advanceTime(0);
      GuiControlsTest::TearDown();
   }

   /// A screen "Screen" of the canvas's size holding menu "M" of a class at a position.
   template <typename T = GuiPopUpMenuCtrl>
   T* makeMenu(Point2I canvasSize, S32 y = 10, const std::string& fields = "", const char* cls = "GuiPopUpMenuCtrl")
   {
      // The canvas is sized before the screen becomes its content and once more afterwards, so
      // both agree on the height that decides where a list opens. The names Screen and M are
      // fixed, so a second call within a test needs the first Screen deleted.
      canvas->resize(Point2I(0, 0), canvasSize);
      runScript("new GuiControl(Screen) { extent = \"" + std::to_string(canvasSize.x) + " " + std::to_string(canvasSize.y) +
                "\"; new " + cls + "(M) { profile = MenuProfile; position = \"10 " + std::to_string(y) +
                "\"; extent = \"100 20\"; " + fields + " }; };"
                "function M::onSelect(%this, %id, %text) { log(\"select:\" @ %id @ \":\" @ %text); }"
                "function M::onCancel(%this) { log(cancel); }");
      canvas->setContent(control("Screen"));
      canvas->resize(Point2I(0, 0), canvasSize);
      return control<T>("M");
   }

   // The script function adds a space after each entry, so the trailing one is trimmed. A
   // selection followed by the command reads as select:7:Green cmd.
   std::string log() { return runScript("return trim($T::log);"); }
   void clearLog() { runScript("$T::log = \"\";"); }
   void moveTo(S32 x, S32 y)
   {
      MouseMoveEvent move;
      move.xPos = x;
      move.yPos = y;
      canvas->processMouseMoveEvent(&move);
   }
   // Sends one half of a click: SI_MAKE for the press or SI_BREAK for the release. The pointer is
   // moved first because the button event is built without a position, and that move may itself
   // log a hot-track callback.
   void click(S32 x, S32 y, U8 action)
   {
      moveTo(x, y);
      InputEvent event = mouseButtonEvent(0x100, action);
      canvas->processInputEvent(&event);
   }
   void button(U8 action)
   {
      InputEvent event = mouseButtonEvent(0x100, action);
      canvas->processInputEvent(&event);
   }
   void press(U16 keyCode)
   {
      InputEvent down = ::keyEvent(keyCode, SI_MAKE, 0);
      canvas->processInputEvent(&down);
      InputEvent up = ::keyEvent(keyCode, SI_BREAK, 0);
      canvas->processInputEvent(&up);
   }

   // Ids are kept instead of pointers because the three objects are deleted after the list closes.
   // An id can still be passed to isObject then, while a pointer would dangle.
   struct Companions
   {
      S32 list, scroll, background;
   };
   // Call this only while the list is open, since it follows the pointers to all three objects.
   static Companions companionsOf(GuiPopUpMenuBase* menu)
   {
      return {S32(menu->getOpenList()->getId()), S32(menu->getOpenScroll()->getId()),
              S32(menu->getOpenBackground()->getId())};
   }
   /// After the pending simulation events ran, none of the three exists.
   void expectCompanionsGone(const Companions& c)
   {
      // Closing takes the companions off the canvas at once but leaves their deletion to a
      // simulation event, so the events due now must run before the ids are checked.
      Sim::advanceTime(0);
      for (S32 id : {c.list, c.scroll, c.background})
         EXPECT_EQ(runScript("return isObject(" + std::to_string(id) + ");"), "0") << "companion " << id;
   }

   GuiCanvas* canvas = nullptr;
};

TEST_F(PopUpMenuTest, EntriesKeepTheirTextColourBoxAndHotKey)
{
   GuiPopUpMenuCtrl* menu = makeMenu({640, 480});
   // A text of 254 ASCII bytes and a two-byte character straddles the 255-byte limit.
   const std::string longText = std::string(254, 'a') + "\xC3\xA9" + "tail";
   runScript("M.add(\"Red|255|0|0\", 1); M.add(\"Half|9\", 2); M.add(\"~Hot\", 3); M.add(\"" + longText + "\", 4);");
   ASSERT_EQ(menu->size(), 4);
   // This refers to the menu's own list and is no copy, so the same name shows the new order after
   // the sorts further down.
   const auto& entries = menu->getEntries();
   EXPECT_STREQ(entries[0].text, "Red");
   EXPECT_TRUE(entries[0].usesColorBox);
   EXPECT_EQ(entries[0].colorBox, ColorI(255, 0, 0, 255));
   EXPECT_STREQ(entries[1].text, "Half");
   EXPECT_EQ(entries[1].colorBox, ColorI(9, 0, 0, 255)) << "missing parts are 0";
   EXPECT_STREQ(entries[2].text, "~Hot") << "the tilde stays in the text";
   EXPECT_EQ(entries[2].hotKey, U16('H'));
   EXPECT_EQ(std::string(entries[3].text), std::string(254, 'a')) << "no half character is kept";

   // Schemes: id 0 ignored, the first of equal ids wins, kept over clear.
   runScript("M.addScheme(0, \"1 1 1\", \"1 1 1\", \"1 1 1\");"
             "M.addScheme(7, \"1 2\", \"4 5 6\", \"7 8 9\"); M.addScheme(7, \"99 99 99\", \"0 0 0\", \"0 0 0\");"
             "M.clear(); M.add(\"Schemed\", 5, 7); M.add(\"Plain\", 6);");
   EXPECT_EQ(menu->size(), 2);
   // A scheme lists the normal, highlighted and selected colours in that order. The arguments
   // after the id are selected and mouse over, and selected wins when both are set. The missing
   // blue part of 1 2 becomes 0, and the values from the first scheme 7 hold.
   EXPECT_EQ(menu->rowColor(5, false, false), ColorI(1, 2, 0, 255));
   EXPECT_EQ(menu->rowColor(5, false, true), ColorI(4, 5, 6, 255));
   EXPECT_EQ(menu->rowColor(5, true, true), ColorI(7, 8, 9, 255));
   EXPECT_EQ(menu->rowColor(6, false, false), ColorI(70, 80, 90, 255)) << "fontColorNA, not fontColor";
   EXPECT_EQ(menu->rowColor(6, false, true), ColorI(40, 50, 60, 255));
   EXPECT_EQ(menu->rowColor(6, true, false), ColorI(100, 110, 120, 255));

   // Sorting leaves the selected index where it was.
   runScript("M.clear(); M.add(\"b\", 3); M.add(\"C\", 1); M.add(\"a\", 2); M.setSelected(1, false);");
   // Index 1 is C, the second entry added. Sorting by text ignores case and gives a, b, C, where
   // plain byte order would put C first. The index stays 1 and so now stands for b, which means
   // callers must select again after a sort.
   EXPECT_EQ(menu->getSelectedIndex(), 1);
   runScript("M.sort();");
   EXPECT_EQ(runScript("return M.getTextById(2) @ M.getTextById(3) @ M.getTextById(1);"), "abC");
   EXPECT_STREQ(entries[0].text, "a");
   EXPECT_STREQ(entries[2].text, "C");
   EXPECT_EQ(menu->getSelectedIndex(), 1);
   runScript("M.sortID();");
   EXPECT_EQ(entries[0].id, 1);
   EXPECT_EQ(entries[2].id, 3);
}

TEST_F(PopUpMenuTest, SelectionMethodsAndTheirCallbacks)
{
   GuiPopUpMenuCtrl* menu = makeMenu({640, 480}, 10, "command = \"log(cmd);\";");
   runScript("M.add(\"One\", 1); M.add(\"Two\", 2);");
   // Selecting a known id from script raises onSelect but does not run the command; the missing
   // cmd in the log shows it. Choosing a row in the open list runs both.
   runScript("M.setSelected(2);");
   EXPECT_EQ(log(), "select:2:Two");
   EXPECT_EQ(runScript("return M.getText() SPC M.getSelected();"), "Two 2");

   // An unknown id: silent without notify; with it "onCancel" and then the command, except for -1.
   clearLog();
   runScript("M.setSelected(42, false);");
   EXPECT_EQ(log(), "");
   EXPECT_EQ(runScript("return M.getText() @ \"|\" @ M.getSelected();"), "|0");
   runScript("M.setSelected(42);");
   EXPECT_EQ(log(), "cancel cmd");
   clearLog();
   runScript("M.setSelected(-1);");
   EXPECT_EQ(log(), "cancel");

   clearLog();
   runScript("M.setFirstSelected();");
   EXPECT_EQ(log(), "select:1:One");
   runScript("M.setNoneSelected();");
   EXPECT_EQ(menu->getSelectedIndex(), -1);
   // The search is case-sensitive, so two does not find Two and gives -1. An unknown id gives an
   // empty text, and the bar makes that visible at the end of the result.
   EXPECT_EQ(runScript("return M.findText(\"Two\") SPC M.findText(\"t\" @ \"wo\") SPC M.size() SPC M.getTextById(9) @ \"|\";"), "2 -1 2 |");
   // Without replace text the shown text stays.
   runScript("M.setText(Kept); M.replaceText(0); M.setSelected(1, false);");
   EXPECT_EQ(runScript("return M.getText();"), "Kept");
   // `add` and `clear` are the menu's, not the group's.
   runScript("M.clear();");
   EXPECT_EQ(menu->size(), 0);
   clearLog();
   runScript("M.setFirstSelected();");
   EXPECT_EQ(log(), "cancel cmd");

   // Enumerated fields fill the menu; a wrong class, field or kind of field warns and adds nothing.
   runScript("M.setEnumContent(guiscrollctrl, VSCROLLBAR);");
   // The class and field names are matched without regard to case. The three values of the field
   // become entries whose ids are the enumeration's numbers.
   EXPECT_EQ(runScript("return M.size() SPC M.getTextById(2);"), "3 dynamic");
   for (const char* call : {"M.setEnumContent(NoSuchClass, x);", "M.setEnumContent(GuiScrollCtrl, noField);",
                            "M.setEnumContent(GuiScrollCtrl, childMargin);"})
   {
      runScript(call);
      // The size stays 3, so a rejected call also leaves the entries from the last good one in
      // place.
      EXPECT_EQ(menu->size(), 3) << call;
   }
}

TEST_F(PopUpMenuTest, TheListOpensWhereTheCanvasHasRoom)
{
   // The menu at y 100, 20 high, with five entries. Rows are the font height + 2; the scroll
   // control adds twice its border (1) and margin (0).
   struct Case
   {
      S32 canvasHeight;
      bool reverse;
      const char* where;
   };
   const Case cases[] = {{480, false, "below"}, {260, false, "below to the edge"}, {170, false, "above"},
                         {170, true, "above, reversed"}};
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.where);
      GuiPopUpMenuCtrl* menu = makeMenu({640, c.canvasHeight}, 100, c.reverse ? "reverseTextList = true;" : "");
      runScript("M.add(A, 10); M.add(B, 11); M.add(C, 12); M.add(D, 13); M.add(E, 14); M.setSelected(10, false);");
      const U32 childrenBefore = canvas->size();
      runScript("M.forceOnAction();");
      ASSERT_TRUE(menu->isOpen());
      // The three companions add just one child to the canvas, so closing has a single object to
      // take off it.
      EXPECT_EQ(canvas->size(), childrenBefore + 1);
      EXPECT_EQ(menu->getOpenBackground()->getExtent(), Point2I(640, c.canvasHeight));
      EXPECT_EQ(canvas->getFirstResponder(), menu->getOpenList());
      const S32 row = S32(menu->getOpenList()->getCellSize().y);
      const S32 full = 5 * row + 2;
      const RectI bounds = menu->getOpenScroll()->getBounds();
      // The 20 is the menu's height and the last 100 its y, which is also the room above it. A
      // canvas of 480 leaves 480 - 20 - 2 - 100 = 358 below, one of 170 only 48. The list opens
      // below if it fits there, or if there is at least as much room as above. Otherwise its
      // bottom edge rests on the menu's top: with rows 18 high it would be 92 tall and start at y
      // 8.
      const S32 roomBelow = c.canvasHeight - 20 - 2 - 100;
      if (roomBelow >= 2 + 5 * row)
         EXPECT_EQ(bounds, RectI(10, 120, 100, full));
      else if (roomBelow >= 100)
         EXPECT_EQ(bounds, RectI(10, 120, 100, roomBelow));
      else
         EXPECT_EQ(bounds, RectI(10, 100 - std::min(full, 100), 100, std::min(full, 100)));
      if (c.reverse)
      {
         EXPECT_EQ(menu->getOpenList()->getRow(0).id, 14);
         // With five entries, row r shows entry 4 - r. Row 0 is therefore id 14, and the
         // preselected entry 0 sits in row 4. The choice below must be turned back the same way,
         // from row 4 to index 0.
         EXPECT_EQ(menu->getOpenList()->getSelectedCell().y, 4) << "entry 0 is the row nearest the control";
         // Choosing the nearest row chooses entry 0.
         const Companions companions = companionsOf(menu);
         menu->getOpenList()->setSelectedCell(Point2I(0, 4));
         press(KeyReturn);
         EXPECT_EQ(menu->getSelectedIndex(), 0);
         expectCompanionsGone(companions);
      }
      else
         runScript("M.forceClose();");
      EXPECT_FALSE(menu->isOpen());
      EXPECT_EQ(canvas->size(), childrenBefore);
      runScript("Screen.delete();");
      clearLog();
   }
}

TEST_F(PopUpMenuTest, EveryWayOfClosingReportsAndLeavesNoCompanion)
{
   GuiPopUpMenuCtrl* menu = makeMenu({640, 480}, 10, "variable = \"$chosen\"; command = \"log(cmd);\";");
   // The preselection may already have written the variable, so $chosen is emptied to make sure
   // that the 7 read later comes from the list.
   runScript("M.add(\"Red|255|0|0\", 5); M.add(Blue, 6); M.add(Green, 7); M.setSelected(6, false); $chosen = \"\";");
   const U32 childrenBefore = canvas->size();

   // A click on the menu opens; a release on a row chooses it.
   click(20, 15, SI_MAKE);
   click(20, 15, SI_BREAK);
   ASSERT_TRUE(menu->isOpen());
   Companions companions = companionsOf(menu);
   const S32 row = menu->getOpenList()->getCellSize().y;
   runScript("M.forceOnAction();");
   EXPECT_EQ(companionsOf(menu).list, companions.list) << "a second opening is ignored";
   // The menu ends at y 30 and the scroll border takes 1, so the rows start at 31. Two rows and a
   // half further down is the middle of the third row, Green.
   click(20, 31 + 2 * row + row / 2, SI_MAKE);
   EXPECT_TRUE(menu->isOpen()) << "the press does nothing";
   click(20, 31 + 2 * row + row / 2, SI_BREAK);
   EXPECT_FALSE(menu->isOpen());
   EXPECT_EQ(log(), "select:7:Green cmd");
   EXPECT_EQ(runScript("return $chosen SPC M.getText();"), "7 Green");
   EXPECT_EQ(canvas->size(), childrenBefore);
   // The focus goes back to the menu, and the next Return relies on that to open the list again.
   EXPECT_EQ(canvas->getFirstResponder(), menu);
   expectCompanionsGone(companions);

   // Return opens; a key moves; Return takes the row.
   clearLog();
   press(KeyReturn);
   ASSERT_TRUE(menu->isOpen());
   companions = companionsOf(menu);
   EXPECT_EQ(menu->getOpenList()->getSelectedCell().y, 2);
   press(KeyDown + 0); // already the last: stays
   menu->getOpenList()->setSelectedCell(Point2I(0, 0));
   clearLog();
   press(KeyReturn);
   EXPECT_EQ(log(), "select:5:Red cmd");
   expectCompanionsGone(companions);

   // Escape: no entry, "onCancel", the text stays.
   clearLog();
   runScript("M.forceOnAction();");
   companions = companionsOf(menu);
   press(KeyEscape);
   EXPECT_FALSE(menu->isOpen());
   EXPECT_EQ(log(), "cancel cmd");
   // Escape drops the selection that was there before the list opened, although the old text
   // remains on show.
   EXPECT_EQ(menu->getSelectedIndex(), -1);
   EXPECT_EQ(runScript("return M.getText();"), "Red");
   expectCompanionsGone(companions);

   // A press on the background takes the list's selection (the preselected entry).
   runScript("M.setSelected(6, false);");
   clearLog();
   runScript("M.forceOnAction();");
   companions = companionsOf(menu);
   // This point lies outside the list, on the background that fills the canvas. The press counts
   // as a choice of the selected row, command included, and not as a cancel.
   click(600, 400, SI_MAKE);
   click(600, 400, SI_BREAK);
   EXPECT_FALSE(menu->isOpen());
   EXPECT_EQ(log(), "select:6:Blue cmd");
   EXPECT_EQ(canvas->size(), childrenBefore);
   expectCompanionsGone(companions);

   // Nothing selected and forceClose: "onCancel".
   runScript("M.setNoneSelected(); M.forceOnAction();");
   companions = companionsOf(menu);
   clearLog();
   // The second call finds the list already closed and must add nothing, so the log holds a single
   // cancel.
   runScript("M.forceClose(); M.forceClose();");
   EXPECT_EQ(log(), "cancel cmd");
   expectCompanionsGone(companions);
}

TEST_F(PopUpMenuTest, SleepingWhileTheDialogHoldingTheMenuIsPoppedClosesIt)
{
   canvas->resize(Point2I(0, 0), Point2I(640, 480));
   runScript("new GuiControl(Screen) { extent = \"640 480\"; };"
             "new GuiControl(Dialog) { extent = \"640 480\";"
             "  new GuiPopUpMenuCtrl(M) { profile = MenuProfile; position = \"10 10\"; extent = \"100 20\"; }; };"
             "function M::onCancel(%this) { log(cancel); }"
             "function M::onSelect(%this, %id, %text) { log(\"select:\" @ %id); }"
             "M.add(One, 1);");
   canvas->setContent(control("Screen"));
   canvas->pushDialog(control("Dialog"));
   const U32 childrenBefore = canvas->size();
   GuiPopUpMenuCtrl* menu = control<GuiPopUpMenuCtrl>("M");
   runScript("M.forceOnAction();");
   ASSERT_TRUE(menu->isOpen());
   const Companions companions = companionsOf(menu);
   canvas->popDialog(control("Dialog"));
   EXPECT_FALSE(menu->isOpen());
   EXPECT_EQ(log(), "cancel");
   // The count was taken with the dialog on the canvas and the list closed. One less means that
   // the background went along with the dialog; if it had stayed, the number would be unchanged.
   EXPECT_EQ(canvas->size(), childrenBefore - 1);
   expectCompanionsGone(companions);

   // Deleting a menu with its list open takes the list down too.
   canvas->pushDialog(control("Dialog"));
   runScript("M.forceOnAction();");
   const Companions second = companionsOf(control<GuiPopUpMenuCtrl>("M"));
   // This deletes M together with its dialog, so the menu pointer must not be used from here on.
   // The ids saved before are what the checks can still work with.
   runScript("Dialog.delete();");
   expectCompanionsGone(second);
   EXPECT_EQ(canvas->size(), childrenBefore - 1);
}

TEST_F(PopUpMenuTest, ColourBoxesInTheListAndTheClosedControl)
{
   GuiPopUpMenuCtrl* menu = makeMenu({640, 480});
   runScript("M.add(\"Red|255|0|0\", 1); M.add(Plain, 2); M.setSelected(1, false);");

   // The box is filled, then framed in black as one outline of the same rectangle.
   auto expectBox = [&](const RectI& box) {
      const std::vector<DrawOp> shapes = drawnShapes(*gl);
      // The condition i + 1 < size keeps the next shape readable and is false at once for an empty
      // list, where size - 1 would wrap around. The outline has to follow its fill directly.
      for (size_t i = 0; i + 1 < shapes.size(); ++i)
      {
         if (shapes[i].kind != DrawOp::Fill || shapes[i].color != ColorI(255, 0, 0, 255) || shapes[i].area() != box)
            continue;
         EXPECT_EQ(shapes[i + 1], DrawOp::outline(box, ColorI(0, 0, 0, 255)));
         return;
      }
      std::string seen;
      for (const DrawOp& op : shapes)
         seen += op.describe() + "\n";
      ADD_FAILURE() << "no red box at " << box.point.x << "," << box.point.y << " in\n" << seen;
   };

   gl->clear();
   menu->onRender(Point2I(10, 10), RectI(0, 0, 640, 480));
   // The text offset of 3 moves the box from x 10 to 13. A box 10 high in a control 20 high is
   // centred by (20 - 10) / 2 = 5, which gives y 15.
   expectBox(RectI(13, 15, 15, 10));

   runScript("M.forceOnAction();");
   GuiPopupTextListCtrl* list = menu->getOpenList();
   gl->clear();
   list->onRenderCell(Point2I(10, 31), Point2I(0, 0), false, false);
   expectBox(RectI(13, 33, 15, 10));
   gl->clear();
   list->onRenderCell(Point2I(10, 50), Point2I(0, 1), true, false);
   const std::vector<DrawOp> fills = drawnShapes(*gl, DrawOp::Fill);
   ASSERT_EQ(fills.size(), 1u) << "a selected plain row: the grey band only";
   EXPECT_EQ(fills[0].color, ColorI(128, 128, 128, 255));
   runScript("M.forceClose();");
}

TEST_F(PopUpMenuTest, CategoryRowsStayOutOfReachOfAClickAndHotTrack)
{
   // The category becomes row 0 with the id -1, which hot tracking reports like the id of an
   // ordinary row. Red and Blue follow in rows 1 and 2.
   auto* menu = makeMenu<GuiPopUpMenuCtrlEx>({640, 480}, 10, "", "GuiPopUpMenuCtrlEx");
   runScript("function M::onHotTrackItem(%this, %id) { log(\"hot:\" @ %id); }"
             "M.addCategory(Colours); M.add(Red, 1); M.add(Blue, 2);");
   runScript("M.forceOnAction();");
   ASSERT_TRUE(menu->isOpen());
   GuiPopupTextListCtrl* list = menu->getOpenList();
   const S32 row = list->getCellSize().y;
   const S32 top = 31;

   clearLog();
   moveTo(20, top + row / 2);
   moveTo(20, top + row + row / 2);
   moveTo(20, top + 2 * row + row / 2);
   EXPECT_EQ(log(), "hot:-1 hot:1 hot:2");

   click(20, top + row / 2, SI_MAKE);
   click(20, top + row / 2, SI_BREAK);
   EXPECT_TRUE(menu->isOpen()) << "a release on the category keeps the list open";

   // The category band and the indent of the ordinary rows.
   gl->clear();
   list->onRenderCell(Point2I(10, top), Point2I(0, 0), false, false);
   const std::vector<DrawOp> fills = drawnShapes(*gl, DrawOp::Fill);
   ASSERT_FALSE(fills.empty());
   EXPECT_EQ(fills.back().color, ColorI(4, 5, 6, 255));
   // A category keeps the highlight font colour even when selected is set, where an ordinary row
   // would change to the selection colour.
   EXPECT_EQ(menu->rowColor(-1, true, false), ColorI(40, 50, 60, 255));

   // The pointer leaves the category before the log is emptied, so the hot-track entry of this
   // move is dropped. The button events then act where the pointer already is.
   moveTo(20, top + row + row / 2);
   clearLog();
   button(SI_MAKE);
   button(SI_BREAK);
   EXPECT_FALSE(menu->isOpen());
   EXPECT_EQ(log(), "select:1:Red");

   // An unknown id raises "onCancel" even where the script defines none.
   runScript("M.setSelected(99);");
   EXPECT_EQ(runScript("return M.getText() @ \"|\" @ M.getSelected();"), "|0");
   Sim::advanceTime(0);
}
} // namespace
