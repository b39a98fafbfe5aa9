// DbgFileView, the debugger's source pane: lines built from a file, find, break marks and the
// stop line from script, gutter clicks, watches on a double click and dragged character ranges
// from the mouse, and files that are binary or hold one very long line.

#include "gui/core/guiCanvas.h"
#include "gui/editor/dbgFileView.h"
#include "guiControls/guiControlsFixture.h"
#include "core/resManager.h"
#include "dgl/dgl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
   const char* const gCode = "function go(%count)\n"       // 1
                             "{\n"                          // 2
                             "   $total = %count + 1;\n"    // 3
                             "   echo(\"foo x foo\");\n"    // 4
                             "}\n";                         // 5

   // Opens files in a view that sits awake in a small holder control. What the view reports to
   // script is gathered in $heard, so a test can drive the mouse and then compare one string.
   class DbgFileViewTest : public GuiControlsTest
   {
   protected:
      void SetUp() override
      {
         GuiControlsTest::SetUp();
         // Carriage returns and a tab in one short file: the first must vanish from the lines, the
         // second becomes three spaces.
         dir.writeFile("scripts/crlf.cs", "a\r\n\tb\r\n");
         dir.writeFile("scripts/code.cs", gCode);
         dir.writeFile("scripts/empty.cs", "");
         std::string binary;
         // The factor is odd, so each run of 256 values of i gives every byte value once. The file
         // therefore starts with a zero byte and holds zeros, line ends and bytes above 127
         // throughout.
         for (int i = 0; i < 4096; i++)
            binary += char((i * 7919) & 0xFF);
         dir.writeFile("scripts/binary.dso", binary);
         // One line of 100001 characters and a short one after it. Only the first character
         // differs, so a search for "y" matches at character 1 and not at the line's start.
         std::string longLine(100001, 'y');
         longLine[0] = 'x';
         longLine.append("\nshort\n");
         dir.writeFile("scripts/long.cs", longLine);
         std::string many;
         for (int i = 1; i <= 40; i++)
            many += "line " + std::to_string(i) + (i == 30 ? " needle" : "") + "\n";
         dir.writeFile("scripts/many.cs", many);
         // The tests open files by names relative to the temporary folder, so the folder has to be
         // a resource path before the first open.
         ResourceManager::addPath(dir.path().c_str());
         // Each callback appends one word such as "set3" to $heard; trim drops the space in front
         // of the first. The callbacks only take notes and set no break themselves.
         runScript("new GuiControl(Holder) { extent = \"500 100\"; new DbgFileView(View) { extent = \"500 100\"; }; };"
                   "function View::onSetBreakPoint(%this, %line) { $heard = trim($heard SPC \"set\" @ %line); }"
                   "function View::onRemoveBreakPoint(%this, %line) { $heard = trim($heard SPC \"remove\" @ %line); }"
                   "function View::onSetWatch(%this, %name) { $heard = trim($heard SPC \"watch\" @ %name); }"
                   "$heard = \"\";");
         control("Holder")->awaken();
         view = control<DbgFileView>("View");
         ASSERT_NE(view, nullptr);
         // Taken once the controls are awake. The tests measure with the same font the view draws
         // with, so they hold whatever its glyph widths are.
         font = control("View")->getControlProfile()->mFont;
         ASSERT_FALSE(font.isNull());
      }
      void TearDown() override
      {
         // The font goes before the texture manager does.
         font = Resource<GFont>();
         runScript("Holder.delete();");
         GuiControlsTest::TearDown();
      }
      // Width in pixels of a text in the view's font. Added to 44, where a row's text begins, it
      // gives the x just behind that text, which is the left edge of the next character.
      S32 width(const std::string& text) { return S32(font->getStrWidth(reinterpret_cast<const UTF8*>(text.c_str()))); }
      /// A canvas point on a row (0-based), x pixels into the row.
      GuiEvent onRow(S32 row, S32 x, U8 clicks = 1)
      {
         // Counting from the view's own position keeps the point on the row when the view has been
         // moved; the half cell aims at the row's middle, away from its neighbours.
         const S32 top = view->getPosition().y;
         return mouse(x, top + view->getCellSize().y * row + view->getCellSize().y / 2, clicks);
      }

      DbgFileView* view = nullptr;
      Resource<GFont> font;
   };

   TEST_F(DbgFileViewTest, OpenBuildsLinesOnceAndRefusesEmptyFiles)
   {
      EXPECT_EQ(runScript("return View.open(\"scripts/crlf.cs\");"), "1");
      ASSERT_EQ(view->getLineCount(), 2u) << "a trailing newline adds no line";
      EXPECT_STREQ(view->getLine(0).text, "a");
      EXPECT_STREQ(view->getLine(1).text, "   b");
      // The cell is as wide as the longest line plus the 44 pixels in front of the text. The tab
      // counts with the width of its three spaces.
      EXPECT_EQ(view->getCellSize().x, width("   b") + 44);
      EXPECT_EQ(view->getGridSize(), Point2I(1, 2));
      EXPECT_EQ(runScript("return View.findString(\"   b\");"), "1");

      // The same name again: no reload, even though the file changed.
      dir.writeFile("scripts/crlf.cs", "one\ntwo\nthree\n");
      EXPECT_EQ(runScript("return View.open(\"scripts/crlf.cs\");"), "1");
      EXPECT_EQ(view->getLineCount(), 2u);

      // An empty file is refused just like a missing one, with the same console message.
      for (const char* name : {"scripts/empty.cs", "scripts/missing.cs"})
      {
         ConsoleCapture capture;
         EXPECT_EQ(runScript(std::string("return View.open(\"") + name + "\");"), "0") << name;
         EXPECT_TRUE(capture.contains(std::string("DbgFileView: unable to open file ") + name + ".")) << name;
      }
      EXPECT_EQ(runScript("return View.open(\"\");"), "0");
      EXPECT_EQ(view->getLineCount(), 2u) << "a refused file leaves the shown one";
   }

   TEST_F(DbgFileViewTest, FindWalksTheMatchesThenStartsOver)
   {
      runScript("View.open(\"scripts/code.cs\");");
      struct Step
      {
         const char* text;
         const char* found;
         S32 start, end;
      };
      // The steps share the view's search state, so their order matters. "FOO" and "foo" count as
      // the same text: the second step goes on from 9 to 15, the third finds no more and clears
      // the range, and the fourth starts from the top. "$total" stands above the last match and is
      // still found, because a new text starts over. An empty text fails but keeps the old range.
      const Step steps[] = {
         {"FOO", "1", 9, 12}, {"foo", "1", 15, 18}, {"foo", "0", -1, -1}, {"Foo", "1", 9, 12},
         {"$total", "1", 3, 9}, {"", "0", 3, 9}, {"nowhere", "0", -1, -1},
      };
      for (const Step& step : steps)
      {
         SCOPED_TRACE(step.text);
         EXPECT_EQ(runScript(std::string("return View.findString(\"") + step.text + "\");"), step.found);
         EXPECT_EQ(view->getHighlightStart(), step.start);
         EXPECT_EQ(view->getHighlightEnd(), step.end);
      }
   }

   TEST_F(DbgFileViewTest, BreaksAndTheStopLineFromScript)
   {
      // Script counts lines from 1 and the file has five, so 0, 6, -1 and 99 all fall outside and
      // must change nothing. getLine counts from 0.
      runScript("View.open(\"scripts/code.cs\"); View.setBreakPosition(0); View.setBreakPosition(6);"
                "View.setBreak(-1); View.setBreak(99);");
      for (U32 i = 0; i < view->getLineCount(); i++)
         EXPECT_FALSE(view->getLine(i).breakPosition || view->getLine(i).hasBreak) << i;
      runScript("View.setBreakPosition(3); View.setBreak(3); View.setBreakPosition(5);");
      EXPECT_TRUE(view->getLine(2).hasBreak);
      // Removing a break leaves the line able to take one again; only clearBreakPositions takes
      // that away.
      runScript("View.removeBreak(3);");
      EXPECT_FALSE(view->getLine(2).hasBreak);
      EXPECT_TRUE(view->getLine(2).breakPosition);
      runScript("View.clearBreakPositions();");
      EXPECT_FALSE(view->getLine(2).breakPosition || view->getLine(4).breakPosition);

      runScript("View.setCurrentLine(3, true);");
      EXPECT_EQ(runScript("return View.getCurrentLine();"), "scripts/code.cs\t3");
      EXPECT_EQ(view->getSelectedCell(), Point2I(0, 2));
      const Point2I position = view->getPosition();
      // -1 stands for no stop line. It is reported back as it is, and the view must not scroll to
      // it.
      runScript("View.setCurrentLine(-1, 1);");
      EXPECT_EQ(runScript("return View.getCurrentLine();"), "scripts/code.cs\t-1");
      EXPECT_EQ(view->getPosition(), position) << "no scrolling";
   }

   TEST_F(DbgFileViewTest, GutterClicksWatchesAndDraggedRanges)
   {
      runScript("View.open(\"scripts/code.cs\"); View.setBreakPosition(3);");
      view->onMouseDown(onRow(2, 6));
      view->onMouseUp(onRow(2, 6));
      view->onMouseDown(onRow(1, 6)); // no break position there
      // The callback only noted the first click, so the break is set here; the next click then
      // finds one and reports "remove3".
      runScript("View.setBreak(3);");
      view->onMouseDown(onRow(2, 12));
      EXPECT_EQ(runScript("return $heard;"), "set3 remove3");

      // A double click on the selected row's "%count" watches it, sigil and all.
      runScript("$heard = \"\";");
      // Just behind "%co", which is on the "u", character 15. The whole word [12, 18) has to be
      // found from a point in its middle.
      const S32 inCount = 44 + width("   $total = %co");
      // The first click selects the row, which the double click needs in order to watch a name.
      view->onMouseDown(onRow(2, inCount));
      view->onMouseUp(onRow(2, inCount));
      view->onMouseDown(onRow(2, inCount, 2));
      view->onMouseUp(onRow(2, inCount, 2));
      EXPECT_EQ(runScript("return $heard;"), "watch%count");
      EXPECT_EQ(view->getHighlightStart(), 12);
      EXPECT_EQ(view->getHighlightEnd(), 18);

      // A drag from "t" of $total back to the "$": [3, 5); past the end: to the line's end + 1.
      const S32 onT = 44 + width("   $") + 1;
      view->onMouseDown(onRow(2, onT));
      // One pixel into the text is the first leading space, character 0. The drag began on
      // character 4, which stays in the range, so it becomes [0, 5).
      view->onMouseDragged(onRow(2, 44 + 1));
      EXPECT_EQ(view->getHighlightStart(), 0);
      EXPECT_EQ(view->getHighlightEnd(), 5);
      // The same press dragged the other way: the range now starts at character 4 itself. The line
      // has 23 characters, so its end is 24.
      view->onMouseDragged(onRow(2, 499));
      EXPECT_EQ(view->getHighlightStart(), 4);
      EXPECT_EQ(view->getHighlightEnd(), S32(std::string("   $total = %count + 1;").size()) + 1);
      view->onMouseUp(onRow(2, 499));
   }

   TEST_F(DbgFileViewTest, TheHoveredVariableGoesToTheDebuggerOnlyWhenItChangesWhileStopped)
   {
      GuiCanvas* canvas = new GuiCanvas();
      ASSERT_TRUE(canvas->registerObject());
      GuiCanvas::setCanvas(canvas);
      runScript("View.open(\"scripts/code.cs\");"
                "function DbgSetCursorWatch(%name) { $watched = $watched @ \"[\" @ %name @ \"]\"; }"
                "$watched = \"\";");
      // Two pixels into the third row, where both variables stand.
      const S32 row = view->getCellSize().y * 2 + 2;
      const Point2I onTotal(44 + width("   $to"), row), onCount(44 + width("   $total = %co"), row);
      // One pixel back from the end of the "+" is still on the "+", which belongs to no variable.
      const Point2I onPlus(44 + width("   $total = %count +") - 1, row);
      struct Step
      {
         const char* script; ///< run before the frame
         Point2I cursor;
         const char* heard;  ///< what DbgSetCursorWatch received in this frame
         const char* hovered;
      };
      // Each step starts from the hovered name and stop line that the one before it left. The
      // second step hears nothing because "$total" was already hovered when execution stopped. In
      // the last one the stop line is gone, so the debugger is told "nothing" although the name is
      // still hovered.
      const Step steps[] = {
         // Not stopped: every frame tells the debugger there is nothing to watch.
         {"", onTotal, "[]", "$total"},
         // Stopped: a name is told when it changes, not again while the mouse rests on it.
         {"View.setCurrentLine(3, true);", onTotal, "", "$total"},
         {"", onCount, "[%count]", "%count"},
         {"", onCount, "", "%count"},
         {"", onPlus, "[]", ""},
         {"", onTotal, "[$total]", "$total"},
         {"View.setCurrentLine(-1, true);", onTotal, "[]", "$total"},
      };
      for (const Step& step : steps)
      {
         SCOPED_TRACE(step.heard);
         // Emptied after the step's own script, so that only what the frame itself sends is
         // compared.
         runScript(std::string(step.script) + "$watched = \"\";");
         canvas->setCursorPos(step.cursor);
         // The cursor is looked up here, before drawing, so it has to be placed first.
         view->onPreRender();
         EXPECT_EQ(runScript("return $watched;"), step.heard);
         EXPECT_STREQ(view->getHoverVariable(), step.hovered);
      }
      canvas->deleteObject();
   }

   TEST_F(DbgFileViewTest, CharacterUnderAnX)
   {
      // An empty text has no character at any x. Otherwise an x left of the text gives the first
      // character, and one at or past its end gives -1; a character's right edge already belongs
      // to the next.
      EXPECT_EQ(view->charAtX("", 0), -1);
      EXPECT_EQ(view->charAtX("abc", 0), 0);
      EXPECT_EQ(view->charAtX("abc", width("a")), 1);
      EXPECT_EQ(view->charAtX("abc", width("abc")), -1);
      EXPECT_EQ(view->charAtX("abc", -5), 0);
   }

   /// The corners of the glyph quads drawn, in order, without their tint: where each lands and
   /// what of the font's sheet it shows.
   struct GlyphCorner
   {
      float x, y, u, v;
      // Exact comparison of floats is fine here: both sides come from the same text drawing at the
      // same whole-pixel positions.
      bool operator==(const GlyphCorner& other) const = default;
   };
   std::vector<GlyphCorner> glyphCorners(const GLRecorder& recorder)
   {
      std::vector<GlyphCorner> corners;
      // Joining the corners of all draws makes the comparison independent of how many draw calls
      // the glyphs were spread over.
      for (const GLArrayDraw& draw : recorder.arrayDraws())
         for (const GLArrayVertex& vertex : draw.vertices)
            corners.push_back({vertex.x, vertex.y, vertex.u, vertex.v});
      return corners;
   }

   TEST_F(DbgFileViewTest, TheGutterMarksAndHighlightsAsDrawn)
   {
      // Line 1 may take a breakpoint, line 3 has one, execution stopped on line 4.
      runScript("View.open(\"scripts/code.cs\"); View.setBreakPosition(1); View.setBreakPosition(3); View.setBreak(3);"
                "View.setCurrentLine(4, true);");
      const S32 rowHeight = view->getCellSize().y;
      const GuiControlProfile* profile = view->getControlProfile();
      /// What the text alone draws at x on the row whose top is y.
      const auto textAlone = [&](S32 x, S32 y, const char* text) {
         // This empties the recorder the view's drawing is recorded in too, so all expected
         // corners must be collected before the cell is rendered.
         gl->clear();
         dglDrawText(font, Point2I(x, y), reinterpret_cast<const UTF8*>(text));
         return glyphCorners(*gl);
      };
      struct Row
      {
         S32 line;
         std::vector<const char*> gutter; ///< the marks, drawn before the line's text
         std::vector<S32> gutterX;
      };
      const Row rows[] = {
         {1, {"-"}, {DbgFileView::BreakMarkX}},
         {2, {}, {}},
         {3, {"#"}, {DbgFileView::BreakMarkX}},
         {4, {"=>"}, {DbgFileView::CurrentLineMarkX}},
      };
      for (const Row& row : rows)
      {
         SCOPED_TRACE(row.line);
         const S32 top = rowHeight * (row.line - 1);
         std::vector<GlyphCorner> expected;
         for (size_t i = 0; i < row.gutter.size(); i++)
         {
            const std::vector<GlyphCorner> mark = textAlone(row.gutterX[i], top, row.gutter[i]);
            // A mark without glyphs would add nothing to the expected corners, and a view that
            // forgot the mark would then pass.
            ASSERT_FALSE(mark.empty()) << row.gutter[i] << " drew no glyph";
            expected.insert(expected.end(), mark.begin(), mark.end());
         }
         const std::vector<GlyphCorner> text = textAlone(DbgFileView::TextX, top, view->getLine(U32(row.line - 1)).text);
         expected.insert(expected.end(), text.begin(), text.end());
         gl->clear();
         view->onRenderCell(Point2I(0, top), Point2I(0, row.line - 1), false, false);
         const std::vector<GlyphCorner> drawn = glyphCorners(*gl);
         EXPECT_TRUE(drawn == expected) << drawn.size() << " corners drawn, " << expected.size() << " expected";
         EXPECT_TRUE(drawnShapes(*gl, DrawOp::Fill).empty()) << "no highlight on a row not selected";
      }

      // The selected stop line without a range: one bar behind the whole row.
      const S32 top = rowHeight * 3;
      gl->clear();
      view->onRenderCell(Point2I(0, top), Point2I(0, 3), true, false);
      std::vector<DrawOp> fills = drawnShapes(*gl, DrawOp::Fill);
      ASSERT_EQ(fills.size(), 1u);
      // The bar begins two pixels left of the text at 44, and stands out three pixels above and
      // below the row.
      EXPECT_EQ(fills[0], DrawOp::fill(RectI(42, top - 3, view->getCellSize().x + 4, rowHeight + 6), profile->mFillColorHL));

      // A found range: a bar from its first character to its end, two pixels wider.
      ASSERT_EQ(runScript("return View.findString(\"echo\");"), "1");
      gl->clear();
      view->onRenderCell(Point2I(0, top), Point2I(0, 3), true, false);
      fills = drawnShapes(*gl, DrawOp::Fill);
      ASSERT_EQ(fills.size(), 1u);
      const S32 left = width("   "), right = width("   echo");
      EXPECT_EQ(fills[0], DrawOp::fill(RectI(DbgFileView::TextX + left, top - 3, right - left + 2, rowHeight + 6),
                                       profile->mFillColorHL));
   }

   TEST_F(DbgFileViewTest, AMatchOffScreenScrollsToTheFifthRow)
   {
      runScript("new GuiScrollCtrl(Scroller) { extent = \"500 200\"; new DbgFileView(Deep) { extent = \"500 200\"; }; };"
                "");
      control("Scroller")->awaken();
      runScript("Deep.open(\"scripts/many.cs\");");
      DbgFileView* deep = control<DbgFileView>("Deep");
      ASSERT_NE(deep, nullptr);
      const S32 rowHeight = deep->getCellSize().y;
      // If all 40 rows fitted, the match would already be in view and nothing would scroll.
      ASSERT_GT(rowHeight * 40, 200) << "the file must not fit";
      ASSERT_EQ(deep->getLineCount(), 40u);
      ASSERT_EQ(runScript("return Deep.findString(\"needle\");"), "1");
      // Line 30 is row 29: the view moves up so that it is the fifth row shown, and the scroll
      // control knows it (the selection's own scroll into view has nothing left to do).
      GuiScrollCtrl* scroller = control<GuiScrollCtrl>("Scroller");
      const S32 shownTop = scroller->getContentPosition().y;
      EXPECT_EQ(deep->getPosition().y + rowHeight * 29 - shownTop, rowHeight * 4);
      // Row 29 as the fifth row shown leaves four rows above it, so the content is scrolled by 29
      // - 4 = 25 rows.
      EXPECT_EQ(scroller->getScrollPosition().y, rowHeight * 25);
      EXPECT_EQ(deep->getSelectedCell(), Point2I(0, 29));
      // A match already in view moves nothing.
      const Point2I position = deep->getPosition();
      ASSERT_EQ(runScript("return Deep.findString(\"line 28\");"), "1");
      EXPECT_EQ(deep->getPosition(), position);
      // The fixture's TearDown deletes only Holder, so this test removes its own controls.
      runScript("Scroller.delete();");
   }

   TEST_F(DbgFileViewTest, BinaryFilesAndVeryLongLinesOpenAndDraw)
   {
      for (const char* name : {"scripts/binary.dso", "scripts/long.cs"})
      {
         SCOPED_TRACE(name);
         EXPECT_EQ(runScript(std::string("return View.open(\"") + name + "\");"), "1");
         // Puts marks, a stop line and a found range on the rows, so that the drawing below goes
         // through all of them with this content.
         runScript("View.setBreakPosition(1); View.setBreak(2); View.setCurrentLine(1, true); View.findString(\"y\");");
         gl->clear();
         // The binary file's line count depends on its bytes, so at most 50 rows are drawn.
         for (U32 row = 0; row < view->getLineCount() && row < 50; row++)
            view->onRenderCell(Point2I(0, S32(row) * view->getCellSize().y), Point2I(0, S32(row)), row == 0, false);
         view->onMouseDown(onRow(0, 200));
         view->onMouseDragged(onRow(0, 400));
         view->onMouseUp(onRow(0, 400));
      }
      // The long file was opened last, so these figures are its own: two lines, and a cell as wide
      // as the 100001 characters.
      EXPECT_EQ(view->getLineCount(), 2u);
      EXPECT_GT(view->getCellSize().x, 1000);
   }
}
