// The tree view awake on the fake GUI host: the console errors of bad calls, a deep tree, clicks,
// keys, the hierarchy edits with Alt, drag and drop between sets (read back from the sets), the
// periodic rebuild, waking, and the drop line and indents read back from the recording GL table.

#include "gui/controls/guiTreeViewCtrl.h"
#include "guiControlsFixture.h"
#include "platform/event.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr U8 KeyReturn = 3;
constexpr U8 KeyLeft = 15;
constexpr U8 KeyUp = 16;
constexpr U8 KeyRight = 17;
constexpr U8 KeyDown = 18;
constexpr U8 KeyDelete = 21;
constexpr S32 Row = 20;   // itemHeight
constexpr S32 Piece = 8;  // width of each bitmap-array piece

class TreeViewTest : public GuiControlsTest
{
protected:
   void TearDown() override
   {
      runScript("if (isObject(TreeSets)) TreeSets.delete(); if (isObject(TreeArt)) TreeArt.delete();");
      GuiControlsTest::TearDown();
   }

   /// An awake tree "T0" at the canvas origin inside "T1", with a profile whose bitmap array has
   /// 13 pieces of 8 x 8; its callbacks append to $log.
   GuiTreeViewCtrl* makeTree(const std::string& fields = "")
   {
      std::vector<ColorI> pieces;
      for (int i = 0; i < 13; ++i)
         pieces.push_back(ColorI(U8(10 * i + 50), 90, 200, 255));
      std::unique_ptr<GBitmap> image(bitmapArrayImage({pieces}, Piece, Piece));
      writeImage("treeArt.png", *image);
      runScript("new GuiControlProfile(TreeArt) { bitmap = \"treeArt\"; fontType = \"DejaVu Sans\"; fontSize = 14;"
                "  fillColorHL = \"0 0 200 255\"; };"
                "new GuiControl(T1) { extent = \"400 400\"; new GuiTreeViewCtrl(T0) { profile = TreeArt; " +
                fields + " }; };"
                "function T0::onSelect(%this, %id) { $log = $log @ \"[select \" @ %id @ \"]\"; }"
                "function T0::onRightMouseDown(%this, %id, %point, %object) { $log = $log @ \"[right \" @ %id @ \",\" @ %point @ \",\" @ %object @ \"]\"; }"
                "function T0::onKeyDown(%this, %modifier, %key) { $log = $log @ \"[key \" @ %modifier @ \" \" @ %key @ \"]\"; }"
                "function T0::onInstantGroupSelected(%this, %id) { $log = $log @ \"[group \" @ %id @ \"]\"; }"
                "function T0::onDefineIcons(%this) { return true; }"
                "$log = \"\";");
      control("T1")->awaken();
      return control<GuiTreeViewCtrl>("T0");
   }

   /// Sets "TreeSets" { G1 { O1 O2 } G2 { O3 O4 } }, opened in the tree and expanded throughout.
   /// Rows: TreeSets 0, G1 1, O1 2, O2 3, G2 4, O3 5, O4 6.
   void openSets(GuiTreeViewCtrl* tree)
   {
      runScript("new SimGroup(TreeSets) { new SimGroup(G1) { new ScriptObject(O1); new ScriptObject(O2); };"
                "  new SimGroup(G2) { new ScriptObject(O3); new ScriptObject(O4); }; };"
                "T0.open(TreeSets);"
                "for (%i = 0; %i < 3; %i++) { %name = getWord(\"TreeSets G1 G2\", %i);"
                "  T0.expandItem(T0.findItemByObjectId(%name.getId())); T0.buildVisibleTree(false); }");
      ASSERT_EQ(tree->getVisibleList().size(), 7u) << "every set expanded";
   }

   static std::string members(const char* set)
   {
      return runScript(std::string("%s = \"\"; for (%i = 0; %i < ") + set + ".getCount(); %i++) %s = %s @ " + set +
                       ".getObject(%i).getName() @ \" \"; return %s;");
   }
   static S32 itemOf(const char* objectName)
   {
      return std::stoi(runScript(std::string("return T0.findItemByObjectId(") + objectName + ".getId());"));
   }
   /// A point in a row: x pixels in, and dy pixels from the row's middle.
   static GuiEvent at(S32 row, S32 x, S32 dy = 0, U8 clicks = 1, U8 modifier = 0)
   {
      return mouse(x, row * Row + Row / 2 + dy, clicks, modifier);
   }
   /// The canvas x of an item's text in a row of the given level.
   static S32 textX(S32 level) { return level * 16 + Piece + 4; }

   /// Presses on the row's text, drags to (row, dy) and lets go there.
   static void drag(GuiTreeViewCtrl* tree, S32 fromRow, S32 fromLevel, S32 toRow, S32 toLevel, S32 dy)
   {
      tree->onMouseDown(at(fromRow, textX(fromLevel)));
      tree->onMouseDragged(at(toRow, textX(toLevel), dy));
      tree->onMouseUp(at(toRow, textX(toLevel), dy));
   }
   std::string log() { return runScript("return $log;"); }
};

TEST_F(TreeViewTest, BadCallsGiveTheirErrorAndChangeNothing)
{
   GuiTreeViewCtrl* tree = makeTree();
   runScript("$a = T0.insertItem(0, \"a\"); $b = T0.insertItem($a, \"b\"); $gone = T0.insertItem($a, \"gone\");"
             "T0.removeItem($gone);");
   struct Case
   {
      const char* call;
      const char* error;
      const char* result;
   } cases[] = {
      {"T0.insertItem(-1, \"x\")", "GuiTreeViewCtrl::insertItem: invalid parent id!", "0"},
      {"T0.insertItem(99, \"x\")", "GuiTreeViewCtrl::insertItem: invalid parent id!", "0"},
      {"T0.insertItem($gone, \"x\")", "GuiTreeViewCtrl::insertItem: parent item invalid!", "0"},
      {"T0.getChild(0)", "GuiTreeViewCtrl::getChild: invalid item id!", "0"},
      {"T0.getParent(2147483647)", "GuiTreeViewCtrl::getParent: invalid item id!", "0"},
      {"T0.getNextSibling(-2)", "GuiTreeViewCtrl::getNextSibling: invalid item id!", "0"},
      {"T0.getPrevSibling($gone)", "GuiTreeViewCtrl::getPrevSibling: invalid item id!", "0"},
      {"T0.getItemText(7)", "GuiTreeViewCtrl::getItemText: invalid item id!", ""},
      {"T0.getItemValue(\"junk\")", "GuiTreeViewCtrl::getItemValue: invalid item id!", ""},
      {"T0.expandItem(50)", "GuiTreeViewCtrl::setItemExpanded: invalid item id!", "0"},
      {"T0.editItem(50, \"x\", \"y\")", "GuiTreeViewCtrl::editItem: invalid item id!", "0"},
      {"T0.moveItemUp(50)", "GuiTreeViewCtrl::moveItemUp: invalid item id!", ""},
      {"T0.moveItemUp($b)", "GuiTreeViewCtrl::moveItemUp: Unable to move item up, bad data!", ""},
      {"T0.moveItemDown(-9)", "GuiTreeViewCtrl::moveItemDown: invalid item id!", ""},
      {"T0.moveItemDown($b)", "GuiTreeViewCtrl::moveItemDown: no next sibling?", ""},
      {"T0.getTextToRoot(50, \"/\")", "GuiTreeViewCtrl::getTextToRoot: invalid start item id!", ""},
   };
   for (const Case& c : cases)
   {
      ConsoleCapture capture;
      EXPECT_EQ(runScript(std::string("return ") + c.call + ";"), c.result) << c.call;
      EXPECT_TRUE(capture.contains(c.error)) << c.call;
   }
   // Neither the calls above nor these quiet ones changed the tree.
   runScript("T0.removeSelection(-1); T0.addSelection(123456); T0.selectItem(999, false); T0.scrollVisible(77);"
             "T0.removeAllChildren(0); T0.lockSelection(); T0.addChildSelectionByValue(99, \"\");");
   EXPECT_EQ(tree->getItemCount(), 2);
   EXPECT_EQ(runScript("return T0.getTextToRoot($b, \" > \");"), "a > b");
   EXPECT_EQ(tree->getSelectedItems().size(), 0u);
}

TEST_F(TreeViewTest, DeepTreesBuildAndFreeWithoutExhaustingTheStack)
{
   GuiTreeViewCtrl* tree = makeTree();
   constexpr S32 Depth = 100000;
   S32 parent = 0;
   for (S32 i = 0; i < Depth; ++i)
      parent = tree->insertItem(parent, "n");
   ASSERT_EQ(parent, Depth) << "ids stay 32-bit past 32,767";
   EXPECT_TRUE(tree->setItemExpanded(parent, true));
   tree->buildVisibleTree(false);
   EXPECT_EQ(tree->getVisibleList().size(), size_t(Depth));
   EXPECT_EQ(tree->getVisibleList().back()->level, Depth - 1);
   EXPECT_EQ(tree->getTextToRoot(parent, "/").size(), size_t(2 * Depth - 1)) << "the whole path, uncut";
   tree->buildVisibleTree(true);
   EXPECT_TRUE(tree->removeItem(1));
   EXPECT_EQ(tree->getItemCount(), 0);
   EXPECT_EQ(tree->getFirstRoot(), nullptr);
}

TEST_F(TreeViewTest, ClicksExpandSelectAndRaiseTheirCallbacks)
{
   GuiTreeViewCtrl* tree = makeTree("altCommand = \"$alt++;\";");
   runScript("$p = T0.insertItem(0, \"parent\"); $c1 = T0.insertItem($p, \"child one\");"
             "$c2 = T0.insertItem($p, \"child two\"); $q = T0.insertItem(0, \"quiet\"); $alt = 0;");
   ASSERT_EQ(tree->getVisibleList().size(), 2u) << "the parent starts collapsed";

   // The expand image of a collapsed parent expands it and leaves the selection alone.
   tree->onMouseDown(at(0, 3));
   EXPECT_EQ(tree->getVisibleList().size(), 4u);
   EXPECT_TRUE(tree->getSelectedItems().empty());

   // A click on a text selects the row alone; Ctrl adds and removes; Shift adds the range.
   tree->onMouseDown(at(1, textX(1)));
   EXPECT_EQ(runScript("return T0.getSelectedItemList();"), runScript("return $c1 @ \" \";"));
   tree->onMouseDown(at(3, textX(0), 0, 1, SI_LCTRL));
   EXPECT_EQ(tree->getSelectedItems().size(), 2u);
   tree->onMouseDown(at(3, textX(0), 0, 1, SI_RCTRL));
   EXPECT_EQ(tree->getSelectedItems().size(), 1u);
   tree->onMouseDown(at(3, textX(0), 0, 1, SI_LSHIFT));
   EXPECT_EQ(tree->getSelectedItems().size(), 3u) << "rows 1 to 3";

   // A double click on a text runs AltCommand once, and so does Return.
   tree->onMouseDown(at(2, textX(1), 0, 2));
   EXPECT_EQ(runScript("return $alt;"), "1");
   EXPECT_TRUE(tree->onKeyDown(key(KeyReturn)));
   EXPECT_EQ(runScript("return $alt;"), "2");

   // The right button reports the item and the canvas point.
   runScript("$log = \"\";");
   tree->onRightMouseDown(at(3, textX(0)));
   EXPECT_EQ(log(), "[right " + runScript("return $q;") + "," + std::to_string(textX(0)) + " 70,]");

   // With fullRowSelect a click on a collapsed parent's text selects and expands it.
   tree->setItemExpanded(1, false);
   tree->buildVisibleTree(false);
   runScript("T0.fullRowSelect = true;");
   tree->onMouseDown(at(0, textX(0)));
   EXPECT_EQ(tree->getSelectedItemId(), 1);
   EXPECT_EQ(tree->getVisibleList().size(), 4u);

   // A click below the rows or a zero row height misses.
   const size_t before = tree->getSelectedItems().size();
   tree->onMouseDown(at(30, textX(0)));
   runScript("T0.itemHeight = 0;");
   tree->buildVisibleTree(false);
   tree->onMouseDown(at(1, textX(0)));
   GuiTreeViewCtrl::Item* item = nullptr;
   U32 flags = 0;
   EXPECT_FALSE(tree->hitTest(Point2I(textX(0), 5), item, flags));
   EXPECT_EQ(tree->getSelectedItems().size(), before);
}

TEST_F(TreeViewTest, KeysNavigateAndOtherKeysAreReported)
{
   GuiTreeViewCtrl* tree = makeTree();
   runScript("$p = T0.insertItem(0, \"p\"); $c1 = T0.insertItem($p, \"c1\"); $c2 = T0.insertItem($p, \"c2\");"
             "$q = T0.insertItem(0, \"q\"); T0.expandItem($p); T0.buildVisibleTree(false); T0.selectItem($c1);");
   auto selected = [&] { return tree->getSelectedItemId(); };
   EXPECT_TRUE(tree->onKeyDown(key(KeyDown)));
   EXPECT_EQ(selected(), 3);
   EXPECT_TRUE(tree->onKeyDown(key(KeyDown)));
   EXPECT_EQ(selected(), 4) << "the parent's next sibling";
   EXPECT_FALSE(tree->onKeyDown(key(KeyDown))) << "nothing below the last row";
   EXPECT_TRUE(tree->onKeyDown(key(KeyUp)));
   EXPECT_EQ(selected(), 3) << "the last child of the expanded previous sibling";
   EXPECT_TRUE(tree->onKeyDown(key(KeyLeft)));
   EXPECT_EQ(selected(), 1) << "to the parent";
   EXPECT_TRUE(tree->onKeyDown(key(KeyLeft)));
   EXPECT_EQ(tree->getVisibleList().size(), 2u) << "collapsed";
   EXPECT_FALSE(tree->onKeyDown(key(KeyLeft))) << "a collapsed root goes nowhere";
   EXPECT_FALSE(tree->onKeyDown(key(KeyUp)));
   EXPECT_TRUE(tree->onKeyDown(key(KeyRight)));
   EXPECT_EQ(tree->getVisibleList().size(), 4u) << "expanded";
   EXPECT_TRUE(tree->onKeyDown(key(KeyRight)));
   EXPECT_EQ(selected(), 2) << "to the first child";
   EXPECT_FALSE(tree->onKeyDown(key(KeyRight))) << "a leaf";
   EXPECT_EQ(tree->getSelectedItems().size(), 1u);

   runScript("$log = \"\";");
   tree->onKeyDown(key(40));
   EXPECT_EQ(log(), "[key 0 40]");
}

TEST_F(TreeViewTest, AltArrowsEditTheHierarchyAndItsSets)
{
   GuiTreeViewCtrl* tree = makeTree();
   openSets(tree);
   auto select = [&](const char* name) {
      runScript("T0.clearSelection();");
      tree->setItemSelected(itemOf(name), true);
   };
   // Alt+Right on a first child and Alt+Left on a child of the root do nothing.
   select("O1");
   EXPECT_TRUE(tree->onKeyDown(key(KeyRight, SI_LALT)));
   select("G1");
   EXPECT_TRUE(tree->onKeyDown(key(KeyLeft, SI_LALT)));
   EXPECT_EQ(members("TreeSets"), "G1 G2 ");
   EXPECT_EQ(members("G1"), "O1 O2 ");

   // Alt+Down swaps the rows through moveItemUp and leaves the set order alone.
   select("O1");
   tree->onKeyDown(key(KeyDown, SI_LALT));
   EXPECT_EQ(tree->getItem(itemOf("G1"))->child->id, itemOf("O2"));
   EXPECT_EQ(members("G1"), "O1 O2 ");
   tree->onKeyDown(key(KeyUp, SI_LALT));
   EXPECT_EQ(tree->getItem(itemOf("G1"))->child->id, itemOf("O1"));

   // Alt+Right of G2 under G1 moves the group into G1; Alt+Left brings it back after G1.
   select("G2");
   tree->onKeyDown(key(KeyRight, SI_LALT));
   EXPECT_EQ(members("TreeSets"), "G1 ");
   EXPECT_EQ(members("G1"), "O1 O2 G2 ");
   tree->onKeyDown(key(KeyLeft, SI_LALT));
   EXPECT_EQ(members("TreeSets"), "G1 G2 ");
   EXPECT_EQ(members("G1"), "O1 O2 ");
   EXPECT_EQ(members("G2"), "O3 O4 ") << "the moved group kept its members";

   // Indenting an object under an object that is no set would leave it in no set: refused.
   select("O2");
   tree->onKeyDown(key(KeyRight, SI_LALT));
   EXPECT_EQ(members("G1"), "O1 O2 ");
   EXPECT_EQ(tree->getItem(itemOf("O2"))->parent->id, itemOf("G1"));
}

TEST_F(TreeViewTest, DeleteKeyAndAltClickActOnObjects)
{
   GuiTreeViewCtrl* tree = makeTree();
   openSets(tree);
   // Alt on a group makes it the instant group.
   tree->onMouseDown(at(4, textX(1), 0, 1, SI_LALT));
   EXPECT_EQ(runScript("return $instantGroup;"), runScript("return G2.getId();"));
   EXPECT_EQ(log(), "[group " + runScript("return G2.getId();") + "]");

   tree->onMouseDown(at(2, textX(2)));
   tree->onMouseDown(at(6, textX(2), 0, 1, SI_LCTRL));
   EXPECT_TRUE(tree->onKeyDown(key(KeyDelete)));
   EXPECT_EQ(members("G1"), "O2 ");
   EXPECT_EQ(members("G2"), "O3 ");
   EXPECT_EQ(runScript("return isObject(O1) + isObject(O4);"), "0");
}

TEST_F(TreeViewTest, DragZonesFollowTheDistanceFromTheRowMiddle)
{
   GuiTreeViewCtrl* tree = makeTree();
   openSets(tree);
   tree->onMouseDown(at(2, textX(2)));
   struct Case
   {
      S32 dy;
      S32 zone;
      S32 lineY; // -1: no line
   } cases[] = {
      {0, GuiTreeViewCtrl::DropOnto, -1},
      {4, GuiTreeViewCtrl::DropOnto, -1},  // a fifth of 20 is 4: still onto
      {-4, GuiTreeViewCtrl::DropOnto, -1},
      {5, GuiTreeViewCtrl::DropBelow, 4 * Row},
      {-5, GuiTreeViewCtrl::DropAbove, 3 * Row},
   };
   for (const Case& c : cases)
   {
      tree->onMouseDragged(at(3, textX(2), c.dy));
      EXPECT_EQ(tree->getDragMidPoint(), c.zone) << c.dy;
      gl->clear();
      tree->onRender(Point2I(0, 0), RectI(0, 0, 400, 400));
      std::vector<DrawOp> lines = decodeDrawing(*gl, {DrawOp::Line});
      if (c.lineY < 0)
         EXPECT_TRUE(lines.empty()) << c.dy;
      else
      {
         ASSERT_EQ(lines.size(), 1u) << c.dy;
         EXPECT_EQ(lines[0].a, Point2I(0, c.lineY)) << c.dy;
         EXPECT_EQ(lines[0].b, Point2I(250, c.lineY)) << c.dy;
         EXPECT_EQ(lines[0].color, ColorI(128, 128, 128, 255)) << c.dy;
      }
   }
}

TEST_F(TreeViewTest, DropsMoveObjectsBetweenSetsKeepingTheirOrder)
{
   struct Case
   {
      const char* name;
      const char* fields;
      S32 fromRow, fromLevel, toRow, toLevel, dy;
      const char* g1;
      const char* g2;
      const char* root;
   } cases[] = {
      {"onto a group: first member", "", 2, 2, 4, 1, 0, "O2 ", "O1 O3 O4 ", "G1 G2 "},
      {"between two members", "", 2, 2, 5, 2, 6, "O2 ", "O3 O1 O4 ", "G1 G2 "},
      {"above a first member", "", 3, 2, 5, 2, -6, "O1 ", "O2 O3 O4 ", "G1 G2 "},
      {"onto a leaf, no item drops: the leaf's parent", "DragToItemAllowed = false;", 5, 2, 2, 2, 0,
       "O3 O1 O2 ", "O4 ", "G1 G2 "},
      {"onto a leaf object: no set to join, refused", "", 2, 2, 5, 2, 0, "O1 O2 ", "O3 O4 ", "G1 G2 "},
      {"onto its own descendant: nothing", "", 1, 1, 3, 2, 0, "O1 O2 ", "O3 O4 ", "G1 G2 "},
      {"onto the first row: refused", "", 2, 2, 0, 0, 0, "O1 O2 ", "O3 O4 ", "G1 G2 "},
      {"below the last child of a group: after the group", "", 2, 2, 6, 2, 6, "O2 ", "O3 O4 ", "G1 G2 O1 "},
   };
   for (const Case& c : cases)
   {
      GuiTreeViewCtrl* tree = makeTree(c.fields);
      openSets(tree);
      drag(tree, c.fromRow, c.fromLevel, c.toRow, c.toLevel, c.dy);
      EXPECT_EQ(members("G1"), c.g1) << c.name;
      EXPECT_EQ(members("G2"), c.g2) << c.name;
      EXPECT_EQ(members("TreeSets"), c.root) << c.name;
      EXPECT_EQ(tree->getDragMidPoint(), GuiTreeViewCtrl::DropOnto) << c.name;
      runScript("T1.delete(); TreeSets.delete(); TreeArt.delete();");
   }
}

TEST_F(TreeViewTest, DraggingRootItemsKeepsTheRootChain)
{
   GuiTreeViewCtrl* tree = makeTree();
   openSets(tree);
   runScript("T0.expandItem(T0.getFirstRootItem(), false); T0.buildVisibleTree(false);"
             "$s1 = T0.insertItem(0, \"s1\"); $s2 = T0.insertItem(0, \"s2\");");
   ASSERT_EQ(tree->getVisibleList().size(), 3u);
   const S32 setRoot = tree->getFirstRoot()->id;
   // s2 above s1: between the set and s1.
   drag(tree, 2, 0, 1, 0, -6);
   auto chain = [&] {
      std::string ids;
      for (GuiTreeViewCtrl::Item* root = tree->getFirstRoot(); root; root = root->next)
         ids += root->getObject() ? "set " : root->text + " ";
      return ids;
   };
   EXPECT_EQ(chain(), "set s2 s1 ");
   // The first root itself below the last: the chain starts at the next root.
   runScript("T0.clearSelection();");
   drag(tree, 0, 0, 2, 0, 6);
   EXPECT_EQ(chain(), "s2 s1 set ");
   EXPECT_EQ(tree->getFirstRoot()->previous, nullptr);
   EXPECT_EQ(tree->getItemCount(), 9);
   EXPECT_EQ(tree->getItem(setRoot)->parent, nullptr);
}

TEST_F(TreeViewTest, ThePeriodicRebuildShowsExpansionsAndNewMembers)
{
   GuiTreeViewCtrl* tree = makeTree();
   openSets(tree);
   runScript("T0.expandItem(T0.findItemByObjectId(G1.getId()), false); G2.add(new ScriptObject(O5));");
   for (int frame = 0; frame < 30; ++frame)
      tree->onPreRender();
   EXPECT_EQ(tree->getVisibleList().size(), 7u) << "not yet";
   tree->onPreRender();
   EXPECT_EQ(tree->getVisibleList().size(), 6u) << "G1 collapsed, O5 shown";
}

TEST_F(TreeViewTest, WakingEmptiesTheTreeAndRaisesItsCallbacks)
{
   GuiTreeViewCtrl* tree = makeTree("autoSizeHeight = 1;");
   runScript("T0.insertItem(0, \"a\");"
             "function T0::onWake(%this) { $log = $log @ \"[wake]\"; }"
             "function T0::onDefineIcons(%this) { $log = $log @ \"[icons]\"; return true; }"
             "$log = \"\"; TreeArt.autoSizeHeight = true;");
   control("T1")->sleep();
   control("T1")->awaken();
   EXPECT_EQ(tree->getItemCount(), 0);
   EXPECT_EQ(log(), "[wake][wake][icons]") << "the base's onWake, then the tree's own";
   EXPECT_GE(tree->getItemHeight(), Piece) << "from the font and entry 0";

   // A profile without a bitmap array: the tree does not wake (and is deleted).
   runScript("new GuiControlProfile(Plain); new GuiControl(T2) { new GuiTreeViewCtrl(T3) { profile = Plain; }; };");
   control("T2")->awaken();
   EXPECT_EQ(runScript("return isObject(T3);"), "0");
   runScript("T2.delete(); Plain.delete();");
}

TEST_F(TreeViewTest, RowsIndentByLevelAndDrawTheirLineArt)
{
   GuiTreeViewCtrl* tree = makeTree("tabSize = 20; textOffset = 5;");
   runScript("$p = T0.insertItem(0, \"p\"); $c = T0.insertItem($p, \"c\"); $d = T0.insertItem($p, \"d\");"
             "$q = T0.insertItem(0, \"q\"); T0.expandItem($p); T0.buildVisibleTree(false);");
   // Line-art entries: parent expanded with a next sibling 4; children 2 (next) and 1 (last); q 1.
   std::vector<S32> art;
   for (GuiTreeViewCtrl::Item* item : tree->getVisibleList())
      art.push_back(tree->lineArtIndex(item));
   EXPECT_EQ(art, (std::vector<S32>{4, 2, 1, 1}));
   runScript("T0.expandItem($p, false); T0.buildVisibleTree(false);");
   EXPECT_EQ(tree->lineArtIndex(tree->getVisibleList()[0]), 8) << "collapsed with a next sibling";
   runScript("T0.expandItem($p); T0.buildVisibleTree(false);");

   gl->clear();
   tree->onRender(Point2I(0, 0), RectI(0, 0, 400, 400));
   std::vector<DrawOp> pieces = decodeDrawing(*gl, {DrawOp::Bitmap});
   // Row 1 (level 1): the ancestor line at x 0 (p has a next sibling), then its art at x 20.
   std::vector<Point2I> row1;
   for (const DrawOp& op : pieces)
      if (op.rect.point.y == Row && op.rect.extent.x == Piece)
         row1.push_back(op.rect.point);
   ASSERT_EQ(row1.size(), 2u);
   EXPECT_EQ(row1[0], Point2I(0, Row));
   EXPECT_EQ(row1[1], Point2I(20, Row));

   // A selected row fills its text rectangle from after the art and the text offset.
   tree->setItemSelected(2, true);
   gl->clear();
   tree->onRender(Point2I(0, 0), RectI(0, 0, 400, 400));
   std::vector<DrawOp> fills = decodeDrawing(*gl, {DrawOp::Fill});
   ASSERT_EQ(fills.size(), 1u);
   EXPECT_EQ(fills[0].a, Point2I(20 + Piece + 5, Row));
   EXPECT_EQ(fills[0].color, ColorI(0, 0, 200, 255));
}
} // namespace
