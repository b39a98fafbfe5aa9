// The tree view driven by a played journal, as a player's recorded input reaches it through the
// canvas: the whole engine opens its canvas under a virtual X server, shows a tree of sets (or of
// script items) and plays a journal this test writes. Clicks on the expand image and the text,
// Ctrl, Shift, double and right clicks, Return and the arrows; drags into each drop zone, onto a
// descendant, onto a leaf, onto the first row and of root items; the Alt edits and the Alt click.
// After each step the game reports the sets' membership and order, the tree's own order and the
// selection, so a move that loses or misplaces an object shows. Built with AddressSanitizer, the
// engine it runs is checked too.
//
// What it costs besides its own process (an X server and a child engine): two processors.
// ctest: PROCESSORS 2

#include "math/mPoint2.h"
#include "support/imageTools.h"
#include "support/journalGame.h"
#include "support/requiredTool.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr U16 KeyReturn = 3;
constexpr U16 KeyLeft = 15;
constexpr U16 KeyUp = 16;
constexpr U16 KeyRight = 17;
constexpr U16 KeyDown = 18;
constexpr U16 LeftButton = 0x100;
constexpr U16 RightButton = 0x101;

// Where the tree sits on the canvas, its rows' height and the width of each line-art piece.
constexpr S32 TreeX = 20;
constexpr S32 TreeY = 40;
constexpr S32 Row = 20;
constexpr S32 Piece = 8;
constexpr S32 Tab = 16;

/// The canvas point in a row: on the text of an item of that level, dy pixels from the middle.
Point2I onText(S32 row, S32 level, S32 dy = 0)
{
   return Point2I(TreeX + level * Tab + Piece + 6, TreeY + row * Row + Row / 2 + dy);
}
/// The canvas point on the expand image (the line-art piece) of a row.
Point2I onImage(S32 row, S32 level)
{
   return Point2I(TreeX + level * Tab + Piece / 2, TreeY + row * Row + Row / 2);
}

/// Writes with Pillow a bitmap array of 13 solid pieces of Piece x Piece, one row of them, cut
/// apart by magenta separators (the colour of the top-left pixel).
void writeTreeArt(const std::string& folder)
{
   const std::string program = "import sys\n"
                               "from PIL import Image, ImageDraw\n"
                               "n, s = 13, int(sys.argv[1])\n"
                               "image = Image.new('RGB', (n * (s + 1), s + 2), (255, 0, 255))\n"
                               "draw = ImageDraw.Draw(image)\n"
                               "for i in range(n):\n"
                               "    draw.rectangle([i * (s + 1), 1, i * (s + 1) + s - 1, s], fill=(40 + 15 * i, 90, 200))\n"
                               "image.save('treeArt.png')\n";
   std::string output;
   ASSERT_EQ(runCommand("cd " + shellQuoted(folder) + " && " + pythonWithPillow() + " -c " + shellQuoted(program) +
                           " " + std::to_string(Piece),
                        &output),
             0)
      << output;
}

// The screen: a tree at (20, 40) without a scroll control, rebuilt for every case by reset().
// "sets" opens LevelSet { GA { O1 O2 } GB { O3 O4 } } expanded throughout, rows:
//    0 LevelSet, 1 GA, 2 O1, 3 O2, 4 GB, 5 O3, 6 O4
// "items" holds the script items parent { c1 c2 } and quiet (ids 1 to 4), the parent collapsed.
constexpr const char* kGame = R"(
new GuiControlProfile(GuiDefaultProfile) { fontType = "DejaVu Sans"; fontSize = 12; modal = true; };
new GuiControlProfile(TreeProfile) { fontType = "DejaVu Sans"; fontSize = 12; bitmap = "treeArt"; canKeyFocus = true; modal = true; };

openJournalCanvas("Zemora tree journal");

// A set's members, nested sets in brackets: "GA[O1 O2] GB[O3 O4]".
function sets(%set)
{
   %text = "";
   for (%i = 0; %i < %set.getCount(); %i++)
   {
      %member = %set.getObject(%i);
      %text = %text @ (%i ? " " : "") @ %member.getName();
      if (%member.isMemberOfClass("SimSet"))
         %text = %text @ "[" @ sets(%member) @ "]";
   }
   return %text;
}
// The item's name in the tree: the object's name for an object item, else its text.
function itemName(%item)
{
   %object = Tree.getItemValue(%item);
   return isObject(%object) ? %object.getName() : Tree.getItemText(%item);
}
// The tree's own order from an item on along its siblings, children in brackets.
function treeOrder(%item)
{
   %text = "";
   for (; %item; %item = Tree.getNextSibling(%item))
   {
      %text = %text @ (%text $= "" ? "" : " ") @ itemName(%item);
      %child = Tree.getChild(%item);
      if (%child)
         %text = %text @ "[" @ treeOrder(%child) @ "]";
   }
   return %text;
}
function rows() { return getWord(Tree.getExtent(), 1) / 20; }
function selectedName()
{
   %object = Tree.getSelectedObject();
   return isObject(%object) ? %object.getName() : "none";
}
// What a drag left: the sets, the tree (which must agree) and the selection.
function dropped(%label)
{
   state(%label, sets(LevelSet) @ "|" @ treeOrder(Tree.getChild(Tree.getFirstRootItem())) @ "|" @ selectedName());
}
function note() { log(Tree.getSelectedItem() @ "/" @ rows()); }

new GuiControl(Screen) { extent = "640 480"; };
Canvas.setContent(Screen);

function reset(%kind)
{
   if (isObject(Tree))
      Tree.delete();
   if (isObject(LevelSet))
      LevelSet.delete();
   new GuiTreeViewCtrl(Tree) { profile = TreeProfile; position = "20 40"; altCommand = "$alt++;"; };
   Screen.add(Tree);
   $alt = 0;
   if (%kind $= "items")
   {
      %p = Tree.insertItem(0, "parent");
      Tree.insertItem(%p, "c1");
      Tree.insertItem(%p, "c2");
      Tree.insertItem(0, "quiet");
   }
   else
   {
      new SimGroup(LevelSet)
      {
         new SimGroup(GA) { new ScriptObject(O1); new ScriptObject(O2); };
         new SimGroup(GB) { new ScriptObject(O3); new ScriptObject(O4); };
      };
      Tree.open(LevelSet);
      for (%i = 0; %i < 3; %i++)
      {
         Tree.expandItem(Tree.findItemByObjectId(getWord("LevelSet GA GB", %i).getId()));
         Tree.buildVisibleTree(false);
      }
   }
   $log = "";
}
function Tree::onDefineIcons(%this) { return true; }
function Tree::onSelect(%this, %id) { log("select" @ %id); }
function Tree::onRightMouseDown(%this, %id, %point, %object)
{
   log("right" SPC %id SPC "at" SPC %point SPC (%object $= "" ? "-" : %object.getName()));
}
function Tree::onInstantGroupSelected(%this, %id) { log("group" SPC %id.getName()); }

playJournal($journalFile);
)";

/// A drag and drop: from an item's text to a point in another row, dy from its middle.
struct DragCase
{
   const char* name;
   const char* setup; // console line run after the reset
   S32 fromRow, fromLevel, toRow, toLevel, dy;
   const char* result; // sets | the tree under LevelSet | the selected object
};

const DragCase kDrags[] = {
   {"onto a group", "", 2, 2, 4, 1, 0, "GA[O2] GB[O1 O3 O4]|GA[O2] GB[O1 O3 O4]|O1"},
   // A fifth of 20 is 4: 4 from the middle still drops onto the row, 5 above or below it.
   {"4 above the middle is onto", "", 2, 2, 4, 1, -4, "GA[O2] GB[O1 O3 O4]|GA[O2] GB[O1 O3 O4]|O1"},
   {"above a member", "", 2, 2, 6, 2, -5, "GA[O2] GB[O3 O1 O4]|GA[O2] GB[O3 O1 O4]|O1"},
   {"above a first member", "", 3, 2, 5, 2, -6, "GA[O1] GB[O2 O3 O4]|GA[O1] GB[O2 O3 O4]|O2"},
   {"below a member", "", 2, 2, 5, 2, 5, "GA[O2] GB[O3 O1 O4]|GA[O2] GB[O3 O1 O4]|O1"},
   {"below a last member: after its group", "", 2, 2, 6, 2, 6, "GA[O2] GB[O3 O4] O1|GA[O2] GB[O3 O4] O1|O1"},
   {"below an expanded group: its first member", "", 6, 2, 1, 1, 6, "GA[O4 O1 O2] GB[O3]|GA[O4 O1 O2] GB[O3]|O4"},
   {"a group above another", "", 4, 1, 1, 1, -6, "GB[O3 O4] GA[O1 O2]|GB[O3 O4] GA[O1 O2]|GB"},
   {"onto its own descendant: nothing", "", 1, 1, 3, 2, 0, "GA[O1 O2] GB[O3 O4]|GA[O1 O2] GB[O3 O4]|GA"},
   {"onto a leaf without item drops: the leaf's parent", "Tree.DragToItemAllowed = false;", 5, 2, 2, 2, 0,
    "GA[O3 O1 O2] GB[O4]|GA[O3 O1 O2] GB[O4]|O3"},
   {"onto the first row: refused", "", 2, 2, 0, 0, 0, "GA[O1 O2] GB[O3 O4]|GA[O1 O2] GB[O3 O4]|O1"},
   {"without dragging on: nothing", "Tree.MouseDragging = false;", 2, 2, 4, 1, 0,
    "GA[O1 O2] GB[O3 O4]|GA[O1 O2] GB[O3 O4]|O1"},
};

class Recorder
{
public:
   explicit Recorder(JournalWriter& journal) : mJournal(journal) {}

   void console(const std::string& line)
   {
      mJournal.console(line);
      mJournal.time(100);
   }
   /// A click 600 ms clear of the next, so that no two make a double click.
   void click(Point2I at, U16 button = LeftButton, U8 modifier = 0)
   {
      mJournal.move(at.x, at.y, modifier);
      mJournal.button(button, SI_MAKE, modifier);
      mJournal.button(button, SI_BREAK, modifier);
      mJournal.time(600);
   }
   void doubleClick(Point2I at)
   {
      mJournal.move(at.x, at.y);
      mJournal.click(LeftButton);
      mJournal.time(50);
      mJournal.click(LeftButton);
      mJournal.time(600);
   }
   /// Pressed at one point, dragged through the middle way to another and released there.
   void drag(Point2I from, Point2I to)
   {
      mJournal.move(from.x, from.y);
      mJournal.button(LeftButton, SI_MAKE);
      mJournal.time(50);
      mJournal.move((from.x + to.x) / 2, (from.y + to.y) / 2);
      mJournal.time(50);
      mJournal.move(to.x, to.y);
      mJournal.time(50);
      mJournal.button(LeftButton, SI_BREAK);
      mJournal.time(600);
   }
   void key(U16 code, U8 modifier = 0)
   {
      mJournal.key(SI_MAKE, code, modifier);
      mJournal.key(SI_BREAK, code, modifier);
      mJournal.time(100);
   }

private:
   JournalWriter& mJournal;
};

void writeJournal(JournalWriter& journal)
{
   Recorder r(journal);

   // ---- clicks and keys on script items ----
   r.console("reset(\"items\"); state(\"items\", rows() SPC Tree.getSelectedItemsCount());");
   r.click(onImage(0, 0));
   r.console("state(\"expand image\", rows() SPC Tree.getSelectedItemsCount());");
   r.click(onText(1, 1));
   r.console("report(\"text click\");");
   r.click(onText(3, 0), LeftButton, SI_LCTRL);
   r.console("state(\"ctrl click\", Tree.getSelectedItemList());");
   r.click(onText(3, 0), LeftButton, SI_LCTRL);
   r.console("state(\"ctrl click again\", Tree.getSelectedItemList());");
   r.click(onText(3, 0), LeftButton, SI_LSHIFT);
   r.console("state(\"shift click\", Tree.getSelectedItemsCount());");
   r.doubleClick(onText(2, 1));
   r.console("state(\"double click\", $alt SPC Tree.getSelectedItemsCount());");
   r.key(KeyReturn);
   r.console("state(\"return\", $alt); $log = \"\";");
   r.click(onText(3, 0), RightButton);
   r.console("report(\"right click\");");
   r.click(onImage(0, 0));
   r.console("state(\"collapsed\", rows());");
   r.console("Tree.fullRowSelect = true;");
   r.click(onText(0, 0));
   r.console("state(\"full row\", rows() SPC Tree.getSelectedItem() SPC Tree.getSelectedItemsCount()); $log = \"\";");
   for (U16 code : {KeyDown, KeyDown, KeyDown, KeyDown, KeyUp, KeyLeft, KeyLeft, KeyRight, KeyRight})
   {
      r.key(code);
      r.console("note();");
   }
   r.console("report(\"arrows\");");

   // ---- drags ----
   for (const DragCase& c : kDrags)
   {
      r.console(std::string("reset(\"sets\"); ") + c.setup);
      r.drag(onText(c.fromRow, c.fromLevel), onText(c.toRow, c.toLevel, c.dy));
      r.console(std::string("dropped(\"") + c.name + "\");");
   }

   // Root items: LevelSet collapsed with two script roots after it (rows: LevelSet, s1, s2).
   r.console("reset(\"sets\"); Tree.expandItem(Tree.getFirstRootItem(), false); Tree.buildVisibleTree(false);"
             "Tree.insertItem(0, \"s1\"); Tree.insertItem(0, \"s2\");");
   r.drag(onText(2, 0), onText(1, 0, -6));
   r.console("state(\"a root above a root\", treeOrder(Tree.getFirstRootItem()) SPC Tree.getItemCount());");
   r.drag(onText(0, 0), onText(2, 0, 6));
   r.console("state(\"the first root below the last\", treeOrder(Tree.getFirstRootItem()) SPC Tree.getItemCount()"
             " SPC Tree.getPrevSibling(Tree.getFirstRootItem()) SPC sets(LevelSet));");
   r.drag(onText(1, 0), onText(2, 0));
   r.console("state(\"a root onto a collapsed set\", treeOrder(Tree.getFirstRootItem()) SPC Tree.getItemCount()"
             " SPC sets(LevelSet));");

   // ---- the Alt edits ----
   r.console("reset(\"sets\");");
   r.click(onText(2, 2));
   r.key(KeyRight, SI_LALT);
   r.console("dropped(\"alt right on a first child\");");
   r.click(onText(1, 1));
   r.key(KeyLeft, SI_LALT);
   r.console("dropped(\"alt left on a child of the root\");");
   r.click(onText(4, 1));
   r.key(KeyRight, SI_LALT);
   r.console("dropped(\"alt right\");");
   r.key(KeyLeft, SI_LALT);
   r.console("dropped(\"alt left\");");
   r.key(KeyUp, SI_LALT);
   r.console("dropped(\"alt up\");");
   r.key(KeyDown, SI_LALT);
   r.console("dropped(\"alt down\");");
   r.console("$log = \"\";");
   r.click(onText(4, 1), LeftButton, SI_LALT);
   r.console("log($instantGroup $= GB.getId()); report(\"alt click\");");
   r.click(onText(5, 2), RightButton);
   r.console("report(\"right click on an object\");");
   r.console("finish();");
}

TEST(TreeViewJournalTest, RecordedClicksDragsAndAltEditsMoveItemsAndTheirObjects)
{
   ZEMORA_REQUIRE_DISPLAY();
   if (pythonWithPillow().empty())
      ZEMORA_MISSING_TOOL("Pillow is not installed");
   TempDirectory game;
   writeTreeArt(game.path().string());
   const std::string printed = playJournalGame(game, "tree.jrn", writeJournal, kGame);
   ZEMORA_EXPECT_JOURNAL_PLAYED(printed);

   const std::string quiet = std::to_string(TreeX + Piece + 6) + " " + std::to_string(TreeY + 3 * Row + Row / 2);
   const std::string o3 = std::to_string(TreeX + 2 * Tab + Piece + 6) + " " + std::to_string(TreeY + 5 * Row + Row / 2);
   std::vector<std::pair<std::string, std::string>> expected = {
      {"items", "2 0"},
      {"expand image", "4 0"},  // expanded, nothing selected
      {"text click", "select2"},
      {"ctrl click", "4 2 "},   // newest first
      {"ctrl click again", "2 "},
      {"shift click", "3"},     // rows 1 to 3
      {"double click", "1 3"},  // AltCommand once; the selected row stays selected
      {"return", "2"},
      {"right click", "right 4 at " + quiet + " -"},
      {"collapsed", "2"},
      {"full row", "4 1 1"},    // selected and expanded
      // Down: c1, c2, quiet, none below (stays); Up: the expanded parent's last child; Left: the
      // parent, then it collapses; Right: it expands, then its first child.
      {"arrows", "select2 2/4 select3 3/4 select4 4/4 4/4 select3 3/4 select1 1/4 1/2 1/4 select2 2/4"},
   };
   for (const DragCase& c : kDrags)
      expected.emplace_back(c.name, c.result);
   const std::vector<std::pair<std::string, std::string>> rest = {
      {"a root above a root", "LevelSet[GA[O1 O2] GB[O3 O4]] s2 s1 9"},
      {"the first root below the last", "s2 s1 LevelSet[GA[O1 O2] GB[O3 O4]] 9 0 GA[O1 O2] GB[O3 O4]"},
      // s1 goes into the collapsed set, which expands: its members stay where they were.
      {"a root onto a collapsed set", "s2 LevelSet[s1 GA[O1 O2] GB[O3 O4]] 9 GA[O1 O2] GB[O3 O4]"},
      {"alt right on a first child", "GA[O1 O2] GB[O3 O4]|GA[O1 O2] GB[O3 O4]|O1"},
      {"alt left on a child of the root", "GA[O1 O2] GB[O3 O4]|GA[O1 O2] GB[O3 O4]|GA"},
      {"alt right", "GA[O1 O2 GB[O3 O4]]|GA[O1 O2 GB[O3 O4]]|GB"},
      {"alt left", "GA[O1 O2] GB[O3 O4]|GA[O1 O2] GB[O3 O4]|GB"},
      // The rows swap; the set order stays.
      {"alt up", "GA[O1 O2] GB[O3 O4]|GB[O3 O4] GA[O1 O2]|GB"},
      {"alt down", "GA[O1 O2] GB[O3 O4]|GA[O1 O2] GB[O3 O4]|GB"},
      {"alt click", "group GB 1"},
      {"right click on an object", "right 6 at " + o3 + " O3"},
   };
   expected.insert(expected.end(), rest.begin(), rest.end());
   EXPECT_EQ(journalReports(printed), expected) << printed;
}
} // namespace
