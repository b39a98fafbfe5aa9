// The text list on the fake GUI host: its cell size (the scroll control's content width, or the
// widest row), tab-separated columns drawn at their offsets and clipped, the highlight and the
// colours of rows, the keys (moves that raise nothing, Return, Delete, scrolling the parent), and
// the sort orders checked against Python's.

#include "dgl/dgl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiTextListCtrl.h"
#include "guiControlsFixture.h"
#include "support/pythonSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace
{
class TextListCtrlTest : public GuiControlsTest
{
protected:
   void TearDown() override
   {
      // Named objects outlive the test otherwise, and the next test's names would find them.
      for (const char* name : {"S", "ListProfile"})
         runScript(std::string("if (isObject(") + name + ")) " + name + ".delete();");
      GuiControlsTest::TearDown();
   }

   /// A list "L" in a 200 x 200 scroll control "S", awake, with the given fields.
   GuiTextListCtrl* makeList(const std::string& fields = "")
   {
      runScript("new GuiControlProfile(ListProfile) { fontType = \"DejaVu Sans\"; fontSize = 14;"
                "  fontColor = \"10 20 30 255\"; fontColorHL = \"40 50 60 255\"; fontColorNA = \"70 80 90 255\";"
                "  borderColorHL = \"1 2 3 255\"; fillColorHL = \"4 5 6 255\"; };"
                "new GuiScrollCtrl(S) { extent = \"200 200\"; vScrollBar = \"alwaysOn\"; hScrollBar = \"alwaysOff\";"
                "  new GuiTextListCtrl(L) { profile = ListProfile; " + fields + " }; };"
                "function L::onSelect(%this, %id, %text) { $select = $select @ \"[\" @ %id @ \":\" @ %text @ \"]\"; }"
                "function L::onDeleteKey(%this, %id) { $deleted = %id; }"
                "$select = \"\"; $deleted = \"\";");
      control("S")->awaken();
      return control<GuiTextListCtrl>("L");
   }

   GFont* font() { return control("L")->getControlProfile()->mFont; }

   /// The leftmost vertex of each text draw of the last render, relative to x.
   std::vector<S32> textStarts(S32 x)
   {
      std::vector<S32> starts;
      for (const GLArrayDraw& draw : gl->arrayDraws())
      {
         if (draw.vertices.empty())
            continue;
         float left = draw.vertices[0].x;
         for (const GLArrayVertex& vertex : draw.vertices)
            left = std::min(left, vertex.x);
         starts.push_back(S32(left) - x);
      }
      return starts;
   }
};

TEST_F(TextListCtrlTest, TheCellTakesTheScrollWidthOrTheWidestRow)
{
   GuiTextListCtrl* list = makeList();
   const S32 rowHeight = S32(font()->getHeight()) + 2;
   runScript("L.addRow(1, \"short\"); L.addRow(2, \"a much longer row\");");
   const S32 contentWidth = control<GuiScrollCtrl>("S")->getContentExtent().x;
   EXPECT_EQ(list->getCellSize(), Point2I(contentWidth, rowHeight));
   EXPECT_EQ(list->getExtent(), Point2I(contentWidth, 2 * rowHeight));

   runScript("S.delete();");
   list = makeList("fitParentWidth = false; columns = \"0 100\";");
   runScript("L.addRow(1, \"short\"); L.addRow(2, \"wide\tsecond column\");");
   const S32 widest = 100 + S32(font()->getStrWidth(reinterpret_cast<const UTF8*>("second column")));
   EXPECT_EQ(list->getCellSize().x, widest + 8);
   // The widest row leaves and the list narrows; a changed row is measured anew.
   runScript("L.removeRowById(2);");
   EXPECT_EQ(list->getCellSize().x, S32(font()->getStrWidth(reinterpret_cast<const UTF8*>("short"))) + 8);
   runScript("L.setRowById(1, \"x\tyy\");");
   EXPECT_EQ(list->getCellSize().x, 100 + S32(font()->getStrWidth(reinterpret_cast<const UTF8*>("yy"))) + 8);
   // New columns remeasure every row.
   runScript("L.columns = \"0 10\"; L.addRow(3, \"\");");
   EXPECT_EQ(list->getCellSize().x, 10 + S32(font()->getStrWidth(reinterpret_cast<const UTF8*>("yy"))) + 8);
   runScript("L.clear();");
   EXPECT_EQ(list->getCellSize().x, 1 + 8) << "the widest of no rows is 1";
}

TEST_F(TextListCtrlTest, ColumnsDrawAtTheirOffsetsAndHiddenOnesNot)
{
   GuiTextListCtrl* list = makeList("columns = \"0 -1 60\";");
   runScript("L.addRow(7, \"a\tb\tc\");");
   gl->clear();
   const Point2I at(20, 30);
   list->onRenderCell(at, Point2I(0, 0), false, false);
   std::vector<S32> starts = textStarts(at.x);
   ASSERT_EQ(starts.size(), 2u) << "the second piece is hidden";
   EXPECT_GE(starts[0], 4);
   EXPECT_LT(starts[0], 4 + 3);
   EXPECT_GE(starts[1], 64);
   EXPECT_LT(starts[1], 64 + 3);

   // Clipped columns end at the next offset; the last one is not clipped, and the clip returns.
   runScript("L.columns = \"0 30 60\"; L.clipColumnText = true;");
   dglSetClipRect(RectI(0, 0, 640, 480));
   gl->clear();
   list->onRenderCell(at, Point2I(0, 0), false, false);
   const S32 cellHeight = list->getCellSize().y;
   const std::vector<DrawOp> clips = drawnShapes(*gl, DrawOp::Clip);
   ASSERT_EQ(clips.size(), 4u);
   EXPECT_EQ(clips[0].rect, RectI(at.x + 4, at.y, 26, cellHeight));
   EXPECT_EQ(clips[1].rect, RectI(0, 0, 640, 480));
   EXPECT_EQ(clips[2].rect, RectI(at.x + 34, at.y, 26, cellHeight));
   EXPECT_EQ(clips[3].rect, RectI(0, 0, 640, 480));
   EXPECT_EQ(textStarts(at.x).size(), 3u);
}

TEST_F(TextListCtrlTest, SelectedRowsAreHighlightedAndInactiveRowsGreyed)
{
   GuiTextListCtrl* list = makeList();
   runScript("L.addRow(1, \"one\"); L.addRow(2, \"two\");");
   const Point2I cell = list->getCellSize();
   auto textColor = [&]() {
      const GLArrayVertex& vertex = gl->arrayDraws().at(0).vertices.at(0);
      return ColorI(vertex.color[0], vertex.color[1], vertex.color[2], vertex.color[3]);
   };

   gl->clear();
   list->onRenderCell(Point2I(5, 40), Point2I(0, 0), true, false);
   const std::vector<DrawOp> shapes = drawnShapes(*gl, DrawOp::Fill);
   ASSERT_FALSE(shapes.empty());
   EXPECT_EQ(shapes[0].color, ColorI(4, 5, 6, 255));
   EXPECT_EQ(drawnShapes(*gl, DrawOp::Outline).at(0).area(), RectI(5, 39, cell.x, cell.y + 2));
   EXPECT_EQ(drawnShapes(*gl, DrawOp::Outline).at(0).color, ColorI(1, 2, 3, 255));
   EXPECT_EQ(textColor(), ColorI(40, 50, 60, 255));

   gl->clear();
   list->onRenderCell(Point2I(5, 40), Point2I(0, 1), false, false);
   EXPECT_TRUE(drawnShapes(*gl, DrawOp::Fill).empty());
   EXPECT_EQ(textColor(), ColorI(10, 20, 30, 255));

   // Deactivating the selected row clears the selection; inactive rows are greyed, never lit.
   runScript("L.setSelectedRow(1); L.setRowActive(2, false);");
   EXPECT_EQ(list->getSelectedCell(), Point2I(-1, -1));
   EXPECT_EQ(runScript("return L.isRowActive(2) SPC L.isRowActive(1) SPC L.isRowActive(99);"), "0 1 0");
   gl->clear();
   list->onRenderCell(Point2I(5, 40), Point2I(0, 1), true, true);
   EXPECT_TRUE(drawnShapes(*gl, DrawOp::Fill).empty());
   EXPECT_EQ(textColor(), ColorI(70, 80, 90, 255));
}

TEST_F(TextListCtrlTest, KeysMoveTheRowQuietlyAndScrollTheParent)
{
   GuiTextListCtrl* list = makeList("altCommand = \"$alt = $alt + 1;\";");
   runScript("$alt = 0; for (%i = 0; %i < 40; %i++) L.addRow(100 + %i, \"row\" SPC %i);");
   GuiScrollCtrl* scroll = control<GuiScrollCtrl>("S");
   const S32 rowHeight = list->getCellSize().y;

   EXPECT_TRUE(list->onKeyDown(key(18)));
   EXPECT_EQ(list->getSelectedCell(), Point2I(-1, 0)) << "no column selected, so no row lit";
   EXPECT_EQ(runScript("return L.getSelectedId() SPC L.getSelectedRow();"), "100 0");
   EXPECT_EQ(scroll->getScrollPosition().y, rowHeight);
   EXPECT_TRUE(list->onKeyDown(key(13)));
   EXPECT_EQ(list->getSelectedRow(), 39);
   EXPECT_EQ(scroll->getScrollPosition().y, scroll->getChildExtent().y - scroll->getContentExtent().y);
   EXPECT_TRUE(list->onKeyDown(key(16)));
   EXPECT_EQ(list->getSelectedRow(), 38);
   EXPECT_TRUE(list->onKeyDown(key(14)));
   EXPECT_EQ(list->getSelectedRow(), 0);
   EXPECT_EQ(scroll->getScrollPosition().y, 0);
   EXPECT_EQ(runScript("return $select;"), "") << "key moves raise nothing";

   EXPECT_TRUE(list->onKeyDown(key(3)));
   EXPECT_EQ(runScript("return $alt;"), "1");
   EXPECT_TRUE(list->onKeyDown(key(21)));
   EXPECT_EQ(runScript("return $deleted;"), "100");

   // Selecting through script reports the row's id and text.
   runScript("L.setSelectedById(105);");
   EXPECT_EQ(runScript("return $select;"), "[105:row 5]");
   EXPECT_EQ(std::string(list->getValueText()), "row 5");
   list->setValueText("ROW 7");
   EXPECT_EQ(list->getSelectedRow(), 7);
   list->setValueText("no such row");
   EXPECT_EQ(list->getValueText(), nullptr);
}

TEST_F(TextListCtrlTest, SortOrdersAgreeWithPython)
{
   // Distinct keys, so any correct sort gives one order.
   const std::vector<std::string> texts = {"banana", "Apple", "cherry", "apricot", "Blueberry", "_under", "Zed",
                                           "[bracket", "date\tz", "10", "9", "a b", "A c"};
   const std::vector<std::string> numbers = {"x\t10", "y\t9", "z\t-2.5", "w\t1e3", "v\t0.25", "u\t7abc"};
   GuiTextListCtrl* list = makeList();
   auto fill = [&](const std::vector<std::string>& rows) {
      list->clear();
      for (size_t i = 0; i < rows.size(); ++i)
         list->addEntry(S32(i), rows[i].c_str());
   };
   auto read = [&]() {
      std::string joined;
      for (U32 i = 0; i < list->getRowCount(); ++i)
         joined += list->getRow(i).text + "\n";
      return joined;
   };
   // One Python run (it starts slowly) prints the three orders, each row on a line, each order
   // closed by a line "--"; the texts come first, then the numbered rows after a "|" argument.
   const char* program = "import sys, re\n"
                         "args = sys.argv[1:]; cut = args.index('|')\n"
                         "texts, numbers = args[:cut], args[cut + 1:]\n"
                         "def number(t):\n"
                         "    m = re.match(r'[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?', t.split('\\t', 1)[1])\n"
                         "    return float(m.group(0)) if m else 0.0\n"
                         "for order in (sorted(texts, key=str.lower), sorted(texts, key=str.lower, reverse=True),\n"
                         "              sorted(numbers, key=number)):\n"
                         "    print('\\n'.join(order)); print('--')\n";
   std::vector<std::string> arguments = texts;
   arguments.push_back("|");
   arguments.insert(arguments.end(), numbers.begin(), numbers.end());
   const std::string expected = runPython(dir.path().string(), program, arguments);

   std::string actual;
   fill(texts);
   list->sort(0, true);
   actual += read() + "--\n";
   list->sort(0, false);
   actual += read() + "--\n";
   fill(numbers);
   list->sortNumerical(1, true);
   actual += read() + "--\n";
   EXPECT_EQ(actual, expected);
}
} // namespace
