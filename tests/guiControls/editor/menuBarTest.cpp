// The menu bar without a window: the model as scripts reach it (look-up by id and text, the error
// of each method, check groups), the layout of the bar and of its drop-downs, choosing (hidden,
// disabled and separator items), submenus beside their item (moved up and flipped left at the
// canvas edges), accelerators, the hover count on the tick, the list's keys, menus rebuilt inside
// "onMenuSelect", the separator and arrow drawing, and the form's real bar.

#include "core/iTickable.h"
#include "dgl/dgl.h"
#include "gui/containers/guiFormCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/editor/guiMenuBar.h"
#include "guiControls/guiControlsFixture.h"
#include "platform/keyCodes.h"
#include "sim/simManager.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The script callbacks that SetUp defines append a token each to $T::log, and the tests read it
// back with log(). A test builds menus by script, drives the bar or its open list with made-up
// mouse and key events, and compares the tokens and the bar's state. Since the bar sits at the
// canvas origin unless a test moves it, bar and canvas coordinates agree at first.
class MenuBarTest : public GuiControlsTest
{
protected:
   // The canvas is registered, installed and sized before the script builds the controls, and bar
   // is looked up last because T0 does not exist until that script has run. A failed ASSERT here
   // leaves later pointers null, and gtest then skips the test body but still calls TearDown.
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
      canvas->resize(Point2I(0, 0), Point2I(640, 480));
      // Each callback ends its token with a space, so several calls in a row stay apart in one
      // string, as in "menu:1:File item:1:10:Open". They belong to the class name GuiMenuBar, so a
      // bar other than T0, such as a form's own, reports to the same log.
      runScript("$T::log = \"\";"
                "new GuiControlProfile(P0) { fontType = \"DejaVu Sans\"; fontSize = 14; modal = true; opaque = true;"
                "   fillColor = \"200 200 200\"; fontColor = \"0 0 0\"; fontColorHL = \"0 0 255\"; };"
                "function GuiMenuBar::onMenuSelect(%this, %id, %text) { $T::log = $T::log @ \"menu:\" @ %id @ \":\" @ %text @ \" \"; }"
                "function GuiMenuBar::onMenuItemSelect(%this, %mid, %mtext, %id, %text)"
                "{ $T::log = $T::log @ \"item:\" @ %mid @ \":\" @ %id @ \":\" @ %text @ \" \"; }"
                "function GuiMenuBar::onSubmenuSelect(%this, %id, %text) { $T::log = $T::log @ \"sub:\" @ %id @ \" \"; }"
                "function GuiMenuBar::onMouseInMenu(%this, %in) { $T::log = $T::log @ \"in:\" @ %in @ \" \"; }"
                "new GuiControl(T9) { extent = \"640 480\"; profile = P0;"
                "   new GuiMenuBar(T0) { profile = P0; position = \"0 0\"; extent = \"640 20\"; };"
                "};");
      canvas->setContent(control("T9"));
      bar = control<GuiMenuBar>("T0");
      ASSERT_NE(bar, nullptr);
   }
   // The canvas goes before the base fixture's TearDown, with one step of simulation time in
   // between for events still waiting.
   void TearDown() override
   {
      // Script functions outlive the objects they were called on, so the callbacks are given empty
      // bodies; otherwise a bar in a later test of the same process would still write to the log.
      runScript("deleteVariables(\"$T::*\");"
                "function GuiMenuBar::onMenuSelect(%this, %id, %text) {}"
                "function GuiMenuBar::onMenuItemSelect(%this, %mid, %mtext, %id, %text) {}"
                "function GuiMenuBar::onSubmenuSelect(%this, %id, %text) {}"
                "function GuiMenuBar::onMouseInMenu(%this, %in) {}");
      // SetUp can fail before it has installed a canvas, so the current one is asked for instead
      // of using the member.
      if (GuiCanvas::getCanvas())
         GuiCanvas::getCanvas()->deleteObject();
      Sim::advanceTime(1); // the closed drop-downs' deletion events
      GuiControlsTest::TearDown();
   }

   // Reading also empties the log, so each check sees just what happened since the last call.
   // Tests call it without using the result to drop the "menu:" token that press() causes. The
   // trim removes the space after the last token and leaves those between tokens.
   std::string log()
   {
      const std::string text = runScript("return trim($T::log);");
      runScript("$T::log = \"\";");
      return text;
   }
   /// Presses the menu as a click on it would.
   void press(const char* menuText)
   {
      // The bounds read below come from the layout, which may be out of date after a script has
      // added, hidden or renamed menus.
      bar->updateLayout();
      GuiMenuBar::Menu* menu = bar->findMenu(menuText);
      // An ASSERT in a helper leaves the helper alone; the calling test goes on with whatever
      // state the bar then has.
      ASSERT_NE(menu, nullptr) << menuText;
      // Bounds are in the bar's coordinates and mouse events in the canvas's. The point lies 2
      // pixels inside the corner: a menu at (10, 0) in a bar at the origin is pressed at (12, 2).
      const Point2I at = bar->localToGlobalCoord(menu->bounds.point + Point2I(2, 2));
      bar->onMouseDown(mouse(at.x, at.y));
   }
   /// Chooses row r of the open list as a click on it would.
   void chooseRow(GuiMenuTextListCtrl* list, S32 row)
   {
      ASSERT_NE(list, nullptr);
      // Rows count what the list shows, not the menu's items. With cells 18 pixels high, row 1 is
      // clicked at y = 1 * 18 + 2 = 20 inside the list.
      const Point2I at = list->localToGlobalCoord(Point2I(4, row * list->getCellSize().y + 2));
      list->onMouseDown(mouse(at.x, at.y));
      // A choice closes the drop-down, whose deletion waits as an event; this step lets it run.
      // The caller should treat the list pointer as gone and ask the bar for a new one.
      Sim::advanceTime(1);
   }
   /// The standard menus: File (1) with Open (10, "ctrl o"), a separator, Close (12); Edit (2)
   /// with Undo (20) and a submenu holder Recent (21) holding a.cs (210) and b.cs (211).
   void standardMenus()
   {
      // Recent must become a submenu holder before a.cs and b.cs are added, because addSubmenuItem
      // refuses an item that is not one. Undo stays a plain item, which the error cases rely on.
      // Positions matter too: the separator is item 1 of File and Recent is item 1 of Edit.
      runScript("T0.addMenu(\"File\", 1); T0.addMenuItem(File, \"Open\", 10, \"ctrl o\"); T0.addMenuItem(File, \"-\", 11);"
                "T0.addMenuItem(File, \"Close\", 12);"
                "T0.addMenu(\"Edit\", 2); T0.addMenuItem(Edit, \"Undo\", 20, \"ctrl z\"); T0.addMenuItem(Edit, \"Recent\", 21);"
                "T0.setMenuItemSubmenuState(Edit, Recent, true); T0.addSubmenuItem(Edit, Recent, \"a.cs\", 210);"
                "T0.addSubmenuItem(Edit, Recent, \"b.cs\", 211);");
   }

   GuiCanvas* canvas = nullptr;
   GuiMenuBar* bar = nullptr;
};

// One refused call and the text it must print.
struct ErrorCase
{
   // The method and its arguments without object or semicolon: "setMenuVisible(Nope, 0)" runs as
   // "T0.setMenuVisible(Nope, 0);".
   const char* call;
   const char* message;
};

// Each ErrorCase runs as a test of its own with a fresh canvas and bar, so one refusal cannot
// affect the next.
class MenuBarErrorTest : public MenuBarTest, public ::testing::WithParamInterface<ErrorCase>
{
};
} // namespace

TEST_P(MenuBarErrorTest, EachRefusalPrintsItsMessageAndChangesNothing)
{
   // The menus are built before the capture starts, so messages from building them are not taken
   // for the refusal's.
   standardMenus();
   ConsoleCapture console;
   runScript(std::string("T0.") + GetParam().call + ";");
   EXPECT_TRUE(console.contains(GetParam().message)) << ::testing::PrintToString(console.texts());
   // The counts are those standardMenus() leaves: two menus, three items in File and two in Edit.
   // An add or a remove that went through in spite of its message would change one of them.
   EXPECT_EQ(bar->getMenus().size(), 2u);
   EXPECT_EQ(bar->findMenu("File")->items.size(), 3u);
   EXPECT_EQ(bar->findMenu("Edit")->items.size(), 2u);
}

// Nope matches no menu or item, so each method is tried with a missing menu, a missing item or
// both in turn. The texts "9lives", "2nd", "3d", "1st" and "0pen" (with a zero) are refused for
// their leading digit, since an argument that starts with a digit is looked up as an id.
INSTANTIATE_TEST_SUITE_P(
   Messages, MenuBarErrorTest,
   ::testing::Values(
      ErrorCase{"addMenu(\"9lives\", 5)", "Cannot add menu 9lives (id = 5).  First character of a menu's text cannot be a digit."},
      ErrorCase{"addMenuItem(File, \"2nd\", 5)",
                "Cannot add menu item 2nd (id = 5).  First character of a menu item's text cannot be a digit."},
      ErrorCase{"addMenuItem(Nope, Item, 5)", "Cannot find menu Nope for addMenuItem."},
      ErrorCase{"addSubmenuItem(Edit, Recent, \"3d\", 5)",
                "Cannot add submenu item 3d (id = 5).  First character of a menu item's text cannot be a digit."},
      ErrorCase{"addSubmenuItem(Edit, Nope, x, 5)", "Cannot find menuitem Nope for addSubmenuItem."},
      ErrorCase{"addSubmenuItem(Edit, Undo, \"Qsub\", 5)",
                "GuiMenuBar::addSubmenuItem: Attempting to add menuitem 'Qsub' to an invalid submenu"},
      ErrorCase{"setMenuItemEnable(Nope, Open, 0)", "Cannot find menu Nope for setMenuItemEnable."},
      ErrorCase{"setMenuItemEnable(File, Nope, 0)", "Cannot find menu item Nope for setMenuItemEnable."},
      ErrorCase{"setMenuItemChecked(Nope, Open, 1)", "Cannot find menu Nope for setMenuItemChecked."},
      ErrorCase{"setMenuItemChecked(File, Nope, 1)", "Cannot find menu item Nope for setMenuItemChecked."},
      ErrorCase{"setMenuText(File, \"1st\")", "Cannot name menu File to 1st.  First character of a menu's text cannot be a digit."},
      ErrorCase{"setMenuText(Nope, Other)", "Cannot find menu Nope for setMenuText."},
      ErrorCase{"setMenuBitmapIndex(Nope, 1, 0, 1)", "Cannot find menu Nope for setMenuBitmapIndex."},
      ErrorCase{"setMenuVisible(Nope, 0)", "Cannot find menu Nope for setMenuVisible."},
      ErrorCase{"setMenuItemText(File, \"Open\", \"0pen\")",
                "Cannot name menu item Open to 0pen.  First character of a menu item's text cannot be a digit."},
      ErrorCase{"setMenuItemText(Nope, Open, x)", "Cannot find menu Nope for setMenuItemText."},
      ErrorCase{"setMenuItemText(File, Nope, x)", "Cannot find menu item Nope for setMenuItemText."},
      ErrorCase{"setMenuItemVisible(Nope, Open, 0)", "Cannot find menu Nope for setMenuItemVisible."},
      ErrorCase{"setMenuItemVisible(File, Nope, 0)", "Cannot find menu item Nope for setMenuItemVisible."},
      ErrorCase{"setMenuItemBitmap(Nope, Open, 1)", "Cannot find menu Nope for setMenuItemBitmap."},
      ErrorCase{"setMenuItemBitmap(File, Nope, 1)", "Cannot find menu item Nope for setMenuItemBitmap."},
      ErrorCase{"removeMenuItem(Nope, Open)", "Cannot find menu Nope for removeMenuItem."},
      ErrorCase{"removeMenuItem(File, Nope)", "Cannot find menu item Nope for removeMenuItem."},
      ErrorCase{"setMenuItemSubmenuState(Nope, Open, 1)", "Cannot find menu Nope for setMenuItemSubmenuState."},
      ErrorCase{"setMenuItemSubmenuState(File, Nope, 1)", "Cannot find menuitem Nope for setMenuItemSubmenuState."},
      ErrorCase{"clearSubmenuItems(Nope, Recent)", "Cannot find menu Nope for clearSubmenuItems."},
      ErrorCase{"clearSubmenuItems(Edit, Nope)", "Cannot find menuitem Nope for clearSubmenuItems."},
      ErrorCase{"clearSubmenuItems(Edit, Undo)", "GuiMenuBar::clearSubmenuItems: Attempting to clear an invalid submenu"},
      ErrorCase{"setSubmenuItemChecked(Nope, Recent, x, 1)", "Cannot find menu Nope for setSubmenuItemChecked."},
      ErrorCase{"setSubmenuItemChecked(Edit, Nope, x, 1)", "Cannot find menu item Nope for setSubmenuItemChecked."},
      ErrorCase{"setSubmenuItemChecked(Edit, Recent, zz, 1)", "Cannot find submenu item zz for setSubmenuItemChecked."}));

TEST_F(MenuBarTest, DigitsLookUpIdsAndOtherTextsMatchWithoutCase)
{
   // The ids are crossed on purpose: 5 must reach the menu Other by its id and leave Five, whose
   // id is 7, alone.
   runScript("T0.addMenu(Five, 7); T0.addMenu(Other, 5);");
   runScript("T0.setMenuVisible(5, false);");
   EXPECT_TRUE(bar->findMenu("Five")->visible);
   EXPECT_FALSE(bar->findMenu("Other")->visible);
   runScript("T0.setMenuVisible(FIVE, false);");
   EXPECT_FALSE(bar->findMenu("Five")->visible);

   // For submenu items the holder's argument decides: an id holder matches the submenu item by id.
   standardMenus();
   // Ids at all three levels: 2 is Edit, 21 is Recent and 211 is b.cs, the second submenu item. No
   // check mark bitmap has been set, so the mark is bitmap 0.
   runScript("T0.setSubmenuItemChecked(2, 21, 211, true);");
   GuiMenuBar::Item* recent = bar->findMenuItem(bar->findMenu("Edit"), "Recent");
   EXPECT_EQ(recent->submenuItems[1]->bitmapIndex, 0);
   runScript("T0.setSubmenuItemChecked(Edit, RECENT, \"A.CS\", true);");
   EXPECT_EQ(recent->submenuItems[0]->bitmapIndex, 0);
}

TEST_F(MenuBarTest, CheckingAnItemUnchecksOnlyCheckMarksOfItsGroup)
{
   // The last argument of addMenuItem is the check group: A, B and C share group 1 and D is alone
   // in group 2. Before B is checked, A and D carry the check mark 3 and C carries the plain
   // bitmap 5.
   runScript("T0.addMenu(View, 1); T0.setCheckmarkBitmapIndex(3);"
             "T0.addMenuItem(View, A, 1, \"\", 1); T0.addMenuItem(View, B, 2, \"\", 1); T0.addMenuItem(View, C, 3, \"\", 1);"
             "T0.addMenuItem(View, D, 4, \"\", 2);"
             "T0.setMenuItemChecked(View, A, true); T0.setMenuItemBitmap(View, C, 5); T0.setMenuItemChecked(View, D, true);");
   GuiMenuBar::Menu* view = bar->findMenu("View");
   // Within group 1 a bitmap equal to the check mark is taken away, so A goes from 3 to -1, which
   // stands for no bitmap, while C keeps its 5.
   runScript("T0.setMenuItemChecked(View, B, true);");
   EXPECT_EQ(view->items[0]->bitmapIndex, -1) << "the first lost its check mark";
   EXPECT_EQ(view->items[1]->bitmapIndex, 3);
   EXPECT_EQ(view->items[2]->bitmapIndex, 5) << "another bitmap stays";
   EXPECT_EQ(view->items[3]->bitmapIndex, 3) << "another group stays";
   runScript("T0.setMenuItemChecked(View, B, false);");
   EXPECT_EQ(view->items[1]->bitmapIndex, -1);
}

TEST_F(MenuBarTest, MenusLayOutFromThePaddingWithTheirMargins)
{
   runScript("T0.Padding = 10; T0.addMenu(File, 1); T0.addMenu(Edit, 2); T0.setMenuVisible(Edit, false);"
             "T0.addMenu(View, 3);");
   bar->updateLayout();
   GFont* font = bar->getControlProfile()->mFont;
   // The 12 is a margin of 6 on both sides of the text; the height of 18 is the bar's 20 less 1
   // above and below.
   const S32 fileWidth = S32(font->getStrWidth("File")) + 12;
   EXPECT_EQ(bar->findMenu("File")->bounds, RectI(10, 0, fileWidth, 18));
   // The hidden Edit takes no room, so View starts right where File ends.
   EXPECT_EQ(bar->findMenu("View")->bounds, RectI(10 + fileWidth, 0, S32(font->getStrWidth("View")) + 12, 18));

   // The margins are now 4 at the sides, 3 above and below, and 5 more for a bitmap. File becomes
   // its text width plus 8, and 20 - 6 = 14 high. View no longer counts its text and gets 0 + 8 +
   // 5 = 13 by 20 + 6 = 26.
   runScript("T0.setMenuMargins(4, 3, 5); T0.setMenuBitmapIndex(View, 0, true, true);");
   bar->updateLayout();
   EXPECT_EQ(bar->findMenu("File")->bounds.extent, Point2I(S32(font->getStrWidth("File")) + 8, 14));
   // A bitmap menu grows by the vertical margins; without images its bitmap is 0 wide.
   EXPECT_EQ(bar->findMenu("View")->bounds.extent, Point2I(0 + 8 + 5, 26));
}

TEST_F(MenuBarTest, ADropDownListsTheVisibleItemsAndChoosesByVisibleRow)
{
   runScript("T0.addMenu(\"File\", 1); T0.addMenuItem(File, \"Open\", 10, \"ctrl o\"); T0.addMenuItem(File, Hidden, 11);"
             "T0.addMenuItem(File, \"Close\", 12); T0.setMenuItemVisible(File, Hidden, false);");
   press("File");
   EXPECT_EQ(log(), "menu:1:File");
   GuiMenuTextListCtrl* list = bar->getItemList();
   ASSERT_NE(list, nullptr);
   ASSERT_EQ(list->getRowCount(), 2u);
   // A row is one string with tabs between its columns: two leading bytes, the item's text and its
   // accelerator. The three column offsets checked below belong to these parts.
   EXPECT_EQ(list->getRow(0).text, std::string("\x01\x01\tOpen\tctrl o"));
   GFont* font = bar->getControlProfile()->mFont;
   // The text column is as wide as the widest visible item. If that is 30 and the accelerator 40,
   // the cell is 40 + 30 + 6 = 76 wide and the accelerator starts at 35, which leaves 4 pixels
   // after the text and 1 at the right edge.
   const S32 tw = std::max(S32(font->getStrWidth("Close")), S32(font->getStrWidth("Open")));
   const S32 aw = S32(font->getStrWidth("ctrl o"));
   EXPECT_EQ(list->getCellSize(), Point2I(aw + tw + 6, S32(font->getHeight()) + 2));
   const Vector<S32>& columns = list->getColumnOffsets();
   EXPECT_EQ(std::vector<S32>(columns.begin(), columns.end()), (std::vector<S32>{-1, 1, tw + 5}));
   // The frame hangs below the menu, the list 3 pixels inside it.
   GuiControl* frame = list->getParent();
   GuiMenuBar::Menu* file = bar->findMenu("File");
   EXPECT_EQ(frame->getPosition(), bar->localToGlobalCoord(Point2I(file->bounds.point.x, file->bounds.extent.y)));
   EXPECT_EQ(list->getPosition(), Point2I(3, 3));
   // The frame adds the 3 pixel border on both sides, hence 6 in each direction.
   EXPECT_EQ(frame->getExtent(), list->getExtent() + Point2I(6, 6));

   chooseRow(list, 1);
   EXPECT_EQ(log(), "item:1:12:Close") << "the second visible row is the third item";
   EXPECT_EQ(bar->getBackground(), nullptr);
   EXPECT_EQ(bar->getPressedMenu(), nullptr);
}

TEST_F(MenuBarTest, SeparatorsDisabledItemsAndEmptyMenusChooseNothing)
{
   standardMenus();
   // Empty has an item, but a hidden one, so it has no row to show.
   runScript("T0.setMenuItemEnable(File, Close, false); T0.addMenu(Empty, 3); T0.addMenuItem(Empty, Gone, 30);"
             "T0.setMenuItemVisible(Empty, Gone, false);");
   press("File");
   log();
   EXPECT_FALSE(bar->getItemList()->isEntryActive(1)) << "the separator";
   chooseRow(bar->getItemList(), 1);
   EXPECT_EQ(log(), "");
   press("File");
   log();
   chooseRow(bar->getItemList(), 2);
   EXPECT_EQ(log(), "") << "a disabled item";

   press("Empty");
   // The menu callback still runs for a menu that has nothing to open, which gives a script the
   // chance to fill it first.
   EXPECT_EQ(log(), "menu:3:Empty");
   EXPECT_EQ(bar->getBackground(), nullptr) << "nothing opens";
   EXPECT_EQ(bar->getPressedMenu(), nullptr);
}

TEST_F(MenuBarTest, NearTheCanvasBottomTheDropDownOpensAbove)
{
   // The bar fills y = 460 to 480, the last rows of the canvas, so there is no room below it. The
   // frame's bottom edge must then meet the menu's top at 460.
   runScript("T0.position = \"0 460\"; T0.addMenu(File, 1); T0.addMenuItem(File, Open, 10);"
             "T0.addMenuItem(File, Close, 12);");
   press("File");
   GuiControl* frame = bar->getItemList()->getParent();
   const S32 menuTop = bar->localToGlobalCoord(bar->findMenu("File")->bounds.point).y;
   EXPECT_EQ(frame->getPosition().y + frame->getExtent().y, menuTop);
}

TEST_F(MenuBarTest, ListKeysChooseOrCancel)
{
   standardMenus();
   press("File");
   log();
   GuiMenuTextListCtrl* list = bar->getItemList();
   // Return acts on the selected row, so one is selected first; the Escape case below selects the
   // same row to show that a selection alone chooses nothing.
   list->setSelectedCell(Point2I(0, 0));
   EXPECT_TRUE(list->onKeyDown(key(KeyCode::KeyReturn)));
   Sim::advanceTime(1);
   EXPECT_EQ(log(), "item:1:10:Open");

   press("File");
   log();
   // The earlier list closed with the choice, so the new one must be fetched from the bar.
   list = bar->getItemList();
   list->setSelectedCell(Point2I(0, 0));
   EXPECT_TRUE(list->onKeyDown(key(KeyCode::KeyEscape)));
   Sim::advanceTime(1);
   EXPECT_EQ(log(), "");
   EXPECT_EQ(bar->getBackground(), nullptr);

   // A click outside closes without a choice; sleeping closes too.
   press("File");
   bar->getItemList()->setSelectedCell(Point2I(0, 0));
   bar->getBackground()->onMouseDown(mouse(600, 400));
   EXPECT_EQ(bar->getBackground(), nullptr);
   press("File");
   log();
   // Taking the content off the canvas puts the bar to sleep while its drop-down is open. The
   // drop-down must not outlast it, and closing this way counts as a cancel, so the log stays
   // empty.
   canvas->removeObject(control("T9"));
   EXPECT_FALSE(bar->isAwake());
   EXPECT_EQ(bar->getBackground(), nullptr);
   EXPECT_EQ(log(), "");
}

TEST_F(MenuBarTest, ASubmenuOpensBesideItsItemMovingUpAndLeftAtTheEdges)
{
   standardMenus();
   press("Edit");
   log();
   GuiMenuTextListCtrl* list = bar->getItemList();
   const Point2I listAt = list->localToGlobalCoord(Point2I(0, 0));
   const Point2I cell = list->getCellSize();
   // The hover is reported directly, with the list's place, its extent and its cell size as
   // arguments. The bar places the submenu from these, which lets the steps below pretend that the
   // list lies near an edge.
   bar->highlightedMenuItem(1, listAt, list->getExtent(), cell);
   EXPECT_EQ(log(), "sub:21");
   GuiMenuTextListCtrl* sub = bar->getSubmenuList();
   ASSERT_NE(sub, nullptr);
   ASSERT_EQ(sub->getRowCount(), 2u);
   EXPECT_EQ(sub->getCellSize().y, S32(bar->getControlProfile()->mFont->getHeight()) + 3);
   GuiControl* frame = sub->getParent();
   // The frame starts at the list's right edge, and its y is the row's top less 6. For a list at
   // (27, 21) that is 80 wide with cells 18 high, row 1 gives (107, 33).
   EXPECT_EQ(frame->getPosition(), Point2I(listAt.x + list->getExtent().x, cell.y + listAt.y - 6));
   // The same item again keeps it open; choosing a submenu row reports the holder's menu.
   bar->highlightedMenuItem(1, listAt, list->getExtent(), cell);
   // An empty log shows that onSubmenuSelect does not run again for the item whose submenu is
   // already open.
   EXPECT_EQ(log(), "");
   chooseRow(sub, 1);
   // The menu id reported is 2 for Edit, not 21 for the item that holds the submenu.
   EXPECT_EQ(log(), "item:2:211:b.cs");

   // At the right edge the frame flips to the left of the list; at the bottom it moves up.
   press("Edit");
   log();
   list = bar->getItemList();
   const Point2I farRight(600, 300);
   bar->highlightedMenuItem(1, farRight, list->getExtent(), cell);
   frame = bar->getSubmenuList()->getParent();
   const Point2I subExtent = bar->getSubmenuList()->getExtent();
   // If list and cell are both 80 wide and the submenu 30, the frame goes to 600 + 80 - 30 - 80 -
   // 6 = 564 instead of 680, which is off the 640 wide canvas.
   EXPECT_EQ(frame->getPosition().x, farRight.x + list->getExtent().x - subExtent.x - cell.x - 6);
   // Hovering Undo, which has no submenu, closes the open one. Without this step the next hover on
   // Recent would count as the same item and keep the submenu at its old place.
   bar->highlightedMenuItem(0, farRight, list->getExtent(), cell);
   const Point2I low(100, 470);
   bar->highlightedMenuItem(1, low, list->getExtent(), cell);
   frame = bar->getSubmenuList()->getParent();
   // Compared with the usual y, the frame moves up by the submenu's height less one cell and 9.
   // With a cell of 18 and a submenu of 38, it goes from 482 to 471.
   EXPECT_EQ(frame->getPosition().y, cell.y + low.y - 6 + cell.y - subExtent.y + 9);
}

TEST_F(MenuBarTest, AcceleratorsSelectTheMenuThenAVisibleEnabledItem)
{
   standardMenus();
   runScript("T0.addMenuItem(File, Broken, 13, \"ctrl-alt nosuchkey\");");
   bar->registerAccelerators();
   GuiMenuBar::Menu* file = bar->findMenu("File");
   // Accelerator indices start at 1, so 0 can mean that the item has none.
   EXPECT_EQ(file->items[0]->acceleratorIndex, 1);
   EXPECT_EQ(file->items[3]->acceleratorIndex, 0) << "a text that does not parse registers nothing";
   // The canvas must hold an entry that leads back to this bar with Open's index; entries for
   // other items do no harm to the search.
   bool found = false;
   for (const auto& accelerator : canvas->getAccelerators())
      found |= accelerator.ctrl.get() == bar && accelerator.index == 1;
   EXPECT_TRUE(found);

   bar->onAcceleratorDown(1);
   EXPECT_EQ(log(), "menu:1:File item:1:10:Open");
   // Open is hidden after registration, so index 1 still leads to its menu. The menu is announced
   // as before, and visibility is checked when the key arrives, so no item follows.
   runScript("T0.setMenuItemVisible(File, Open, false);");
   bar->onAcceleratorDown(1);
   EXPECT_EQ(log(), "menu:1:File");
}

TEST_F(MenuBarTest, MenusRebuiltInsideOnMenuSelectRunClean)
{
   standardMenus();
   // A function in the namespace of the object's name wins over the class's, so the log shows
   // "rebuild" in place of "menu:1:File". The callback clears the very menu being pressed, so the
   // bar may not go on using a menu or item it found before the call.
   runScript("function T0::onMenuSelect(%this, %id, %text) {"
             "   $T::log = $T::log @ \"rebuild \";"
             "   %this.clearMenus(); %this.addMenu(\"File\", 1); %this.addMenuItem(File, \"Fresh\", 40, \"ctrl o\");"
             "   %this.addMenu(Edit, 2); %this.addMenuItem(Edit, Undo, 20);"
             "}");
   // By a click: the menu is found again by its id and opens with the new items.
   press("File");
   EXPECT_EQ(log(), "rebuild");
   ASSERT_NE(bar->getItemList(), nullptr);
   EXPECT_EQ(bar->getItemList()->getRow(0).text, std::string("\x01\x01\tFresh\tctrl o"));
   chooseRow(bar->getItemList(), 0);
   EXPECT_EQ(log(), "item:1:40:Fresh");

   // By an accelerator: the item it named is gone, so nothing is chosen.
   bar->registerAccelerators();
   bar->onAcceleratorDown(1);
   // The rebuild adds a Fresh with the same id, text and key as the one registered, yet the new
   // item does not take over index 1.
   EXPECT_EQ(log(), "rebuild");

   // Items cleared under an open menu close it.
   press("Edit");
   log();
   runScript("T0.clearMenuItems(Edit);");
   EXPECT_EQ(bar->getBackground(), nullptr);
   EXPECT_EQ(bar->getPressedMenu(), nullptr);
   // TearDown empties the functions of GuiMenuBar but not this one, which is tied to the name T0
   // that SetUp gives each new bar.
   runScript("function T0::onMenuSelect(%this, %id, %text) {}");
}

TEST_F(MenuBarTest, HoverRaisesOnMouseInMenuOnThe31stTickAndLeavingEndsIt)
{
   standardMenus();
   // No press() comes before the hover here, so the layout that fills the bounds has to be asked
   // for.
   bar->updateLayout();
   EXPECT_FALSE(bar->isProcessingTicks());
   runScript("T0.setProcessTicks(true);");
   ASSERT_TRUE(bar->isProcessingTicks());
   const Point2I at = bar->localToGlobalCoord(bar->findMenu("File")->bounds.point + Point2I(2, 2));
   bar->onMouseMove(mouse(at.x, at.y));
   // The ticks are called by hand, so the count does not depend on a clock. Ticks 1 to 30 stay
   // silent, the 31st reports once, and the 32nd shows that the report is not repeated.
   for (int tick = 1; tick <= 30; ++tick)
      bar->processTick();
   EXPECT_EQ(log(), "");
   bar->processTick();
   EXPECT_EQ(log(), "in:1");
   bar->processTick();
   EXPECT_EQ(log(), "");
   bar->onMouseLeave(mouse(at.x, 100));
   EXPECT_EQ(log(), "in:0");
}

TEST_F(MenuBarTest, SeparatorsAndSubmenuArrowsDraw)
{
   standardMenus();
   press("File");
   GuiMenuTextListCtrl* list = bar->getItemList();
   const Point2I cell = list->getCellSize();
   // Drops what was drawn before, so the decoded lines come from this one cell.
   gl->clear();
   dglSetClipRect(RectI(0, 0, 640, 480));
   // The cell is drawn at the offset (50, 100) whatever its row; row 1 just picks the separator.
   // With a cell 18 high, the grey line lies at y = 109 and the white one right below it at 110.
   list->onRenderCell(Point2I(50, 100), Point2I(0, 1), false, false);
   std::vector<DrawOp> lines = decodeDrawing(*gl, {DrawOp::Line});
   ASSERT_EQ(lines.size(), 2u);
   EXPECT_EQ(lines[0].a.y, 100 + cell.y / 2);
   EXPECT_EQ(lines[0].color, ColorI(128, 128, 128, 255));
   EXPECT_EQ(lines[1].a.y, 100 + cell.y / 2 + 1);
   EXPECT_EQ(lines[1].color, ColorI(255, 255, 255, 255));
   EXPECT_EQ(lines[0].a.x, 50);

   // File's drop-down is closed by a click outside before Edit is pressed; row 1 of the new list
   // is then Recent, which has the arrow.
   bar->getBackground()->onMouseDown(mouse(600, 400));
   press("Edit");
   list = bar->getItemList();
   gl->clear();
   list->onRenderCell(Point2I(50, 100), Point2I(0, 1), false, false);
   lines = decodeDrawing(*gl, {DrawOp::Line});
   ASSERT_FALSE(lines.empty());
   // The arrow is 8 by 8 pixels, begins 12 from the cell's right edge and is centred on its
   // height. In a cell of 80 by 18, its upright side runs from (118, 105) to (118, 113), and the
   // last line starts at the tip, (126, 109).
   const S32 x = 50 + list->getCellSize().x - 12;
   const S32 y = 100 + list->getCellSize().y / 2 - 4;
   EXPECT_EQ(lines.front().a, Point2I(x, y));
   EXPECT_EQ(lines.front().b, Point2I(x, y + 8));
   EXPECT_EQ(lines.back().a, Point2I(x + 8, y + 4));
   EXPECT_EQ(lines.front().color, ColorI(0, 0, 0, 255));
}

TEST_F(MenuBarTest, AFormWithAMenuHoldsAWorkingBar)
{
   runScript("new GuiControlProfile(GuiFormMenuBarProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; modal = true; };"
             "new GuiFormCtrl(T5) { profile = P0; extent = \"300 200\"; HasMenu = true; }; T9.add(T5);");
   GuiMenuBar* formBar = dynamic_cast<GuiMenuBar*>(scriptObject(runScript("return T5.getMenuID();")));
   ASSERT_NE(formBar, nullptr);
   // A form turns the ticks on for its bar, while T0 needed setProcessTicks for them.
   EXPECT_TRUE(formBar->isProcessingTicks());
   runScript("%bar = T5.getMenuID(); %bar.addMenu(Tools, 4); %bar.addMenuItem(Tools, Run, 41);");
   formBar->updateLayout();
   // press() works on T0, so its steps are repeated here for the form's bar: layout first, then a
   // point 2 pixels inside the menu.
   const Point2I at = formBar->localToGlobalCoord(formBar->findMenu("Tools")->bounds.point + Point2I(2, 2));
   formBar->onMouseDown(mouse(at.x, at.y));
   EXPECT_EQ(log(), "menu:4:Tools");
   chooseRow(formBar->getItemList(), 0);
   EXPECT_EQ(log(), "item:4:41:Run");
   runScript("GuiFormMenuBarProfile.delete();");
}
