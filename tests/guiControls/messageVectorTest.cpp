// Logs and chat on the fake GUI host: MessageVector's script methods and their errors; views that
// follow one vector (replayed on attach, emptied when the vector goes), their links, wrapping,
// odd row heights and the scroll to the bottom; the console's log view, command line and live
// expression.

#include "console/console.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiConsole.h"
#include "gui/controls/guiConsoleEditCtrl.h"
#include "gui/controls/guiConsoleTextCtrl.h"
#include "gui/controls/guiMessageVectorCtrl.h"
#include "gui/controls/messageVector.h"
#include "guiControlsFixture.h"
#include "dgl/dgl.h"
#include "platform/event.h"
#include "sim/simManager.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr U8 KeyTab = 2;
constexpr U8 KeyPageUp = 12;

class MessageVectorTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      // The three font colours differ so that a test can tell from a drawn colour which of them
      // was used. The monospaced font lets the wrapping test work out how many characters fit in a
      // row.
      runScript("new GuiControlProfile(ChatProfile) { fontType = \"DejaVu Sans Mono\"; fontSize = 14;"
                "  fontColor = \"10 20 30 255\"; fontColorHL = \"40 50 60 255\"; fontColorNA = \"70 80 90 255\"; };"
                "new MessageVector(Chat);");
   }
   void TearDown() override
   {
      // The order matters: the scroll controls and Plain go first and take their views with them,
      // so views are gone before the vector they may be attached to. The guard skips names a test
      // never created or that went with their parent.
      for (const char* name : {"S", "S2", "Plain", "Chat", "Chat2", "ChatProfile", "Line", "Live"})
         runScript(std::string("if (isObject(") + name + ")) " + name + ".delete();");
      GuiControlsTest::TearDown();
   }

   /// A view `name` 200 wide in a 200 x 100 scroll control `scroll`, awake.
   GuiMessageVectorCtrl* makeView(const std::string& scroll, const std::string& name, const std::string& fields = "")
   {
      // The extra fields come after the extent, so a caller can set the extent again and the later
      // value holds, as the link test does with "600 16".
      runScript("new GuiScrollCtrl(" + scroll + ") { extent = \"216 100\"; vScrollBar = \"alwaysOn\"; hScrollBar = \"alwaysOff\";"
                "  new GuiMessageVectorCtrl(" + name + ") { profile = ChatProfile; extent = \"200 16\"; " + fields + " }; };");
      control(scroll)->awaken();
      return control<GuiMessageVectorCtrl>(name);
   }

   /// The rows of a line as their texts.
   static std::vector<std::string> rowTexts(GuiMessageVectorCtrl* view, U32 line)
   {
      std::vector<std::string> rows;
      const GuiMessageVectorCtrl::LineLayout& layout = view->getLineLayout(line);
      for (const GuiMessageVectorCtrl::Range& row : layout.rows)
      {
         std::string text;
         // Row ranges include their last index, hence the <= here; a one-character row has first
         // equal to last.
         for (S32 i = row.first; i <= row.last; ++i)
            text += char(layout.text[size_t(i)]);
         rows.push_back(text);
      }
      return rows;
   }
};

TEST_F(MessageVectorTest, ScriptMethodsKeepTaggedLinesAndReportBadIndexes)
{
   ConsoleCapture console;
   // The lines end up as "a", "b", "c", and a line pushed without a tag gets tag 0.
   runScript("Chat.pushBackLine(\"b\"); Chat.pushFrontLine(\"a\"); Chat.pushBackLine(\"c\", 7);");
   EXPECT_EQ(runScript("return Chat.getNumLines();"), "3");
   EXPECT_EQ(runScript("return Chat.getLineTag(0) SPC Chat.getLineTag(1) SPC Chat.getLineTag(2);"), "0 0 7");
   // Inserting at an index equal to the number of lines appends. With three lines, index 3 is
   // accepted; with the resulting four, index 5 is refused and the call returns 0.
   EXPECT_EQ(runScript("return Chat.insertLine(3, \"d\", 9);"), "1");
   EXPECT_EQ(runScript("return Chat.insertLine(5, \"x\");"), "0");
   EXPECT_EQ(runScript("return Chat.insertLine(-1, \"x\");"), "0");
   EXPECT_EQ(runScript("return Chat.getLineText(3);"), "d");
   // A tag that no line carries gives an empty text, and -1 when the index is asked for. The bars
   // make the empty text visible in the joined result.
   EXPECT_EQ(runScript("return Chat.getLineTextByTag(7) @ \"|\" @ Chat.getLineTextByTag(8) @ \"|\";"), "c||");
   EXPECT_EQ(runScript("return Chat.getLineIndexByTag(9) SPC Chat.getLineIndexByTag(8);"), "3 -1");
   EXPECT_EQ(runScript("return Chat.deleteLine(4) SPC Chat.deleteLine(-1) SPC Chat.deleteLine(0);"), "0 0 1");
   EXPECT_EQ(runScript("return Chat.getLineText(0);"), "b");

   struct BadIndex
   {
      const char* call;
      const char* result;
      const char* error;
   };
   // Three lines remain here, so 3 is the first bad index. The last entry does not fit in 32 bits
   // and must be reported as out of bounds instead of wrapping round to a valid line.
   const BadIndex cases[] = {
      {"Chat.getLineText(3)", "", "MessageVector::getLineText(con): out of bounds line"},
      {"Chat.getLineText(-1)", "", "MessageVector::getLineText(con): out of bounds line"},
      {"Chat.getLineTag(99999999999)", "0", "MessageVector::getLineTag(con): out of bounds line"},
   };
   for (const BadIndex& c : cases)
   {
      console.clear();
      EXPECT_EQ(runScript(std::string("return ") + c.call + ";"), c.result) << c.call;
      EXPECT_TRUE(console.contains(c.error)) << c.call;
   }

   runScript("Chat.clear();");
   EXPECT_EQ(runScript("return Chat.getNumLines();"), "0");
   console.clear();
   // Popping an empty vector returns 0 and reports an underflow. The console was cleared just
   // before, so the two messages must come from these calls.
   EXPECT_EQ(runScript("return Chat.popBackLine() SPC Chat.popFrontLine();"), "0 0");
   EXPECT_TRUE(console.contains("MessageVector::popBackLine(): underflow"));
   EXPECT_TRUE(console.contains("MessageVector::popFrontLine(): underflow"));
}

TEST_F(MessageVectorTest, ViewsFollowOneVectorAndForgetItWhenItGoes)
{
   GuiMessageVectorCtrl* first = makeView("S", "V1");
   GuiMessageVectorCtrl* second = makeView("S2", "V2");
   EXPECT_EQ(runScript("return V1.attach(Chat) SPC V2.attach(Chat);"), "1 1");
   runScript("Chat.pushBackLine(\"hello\");");
   EXPECT_EQ(first->getNumLines(), 1u);
   EXPECT_EQ(second->getNumLines(), 1u);

   for (int i = 1; i < 10; ++i)
      runScript("Chat.pushBackLine(\"line " + std::to_string(i) + "\");");
   // Late is placed under an awake parent before it is attached, because a sleeping view refuses
   // to attach. The vector already holds ten lines by then, so this view can get them through the
   // replay alone.
   runScript("new GuiMessageVectorCtrl(Late) { profile = ChatProfile; extent = \"200 16\"; }; new GuiControl(Plain) { extent = \"400 400\"; };"
             "Plain.add(Late);");
   control("Plain")->awaken();
   GuiMessageVectorCtrl* late = control<GuiMessageVectorCtrl>("Late");
   EXPECT_EQ(runScript("return Late.attach(Chat);"), "1");
   ASSERT_EQ(late->getNumLines(), 10u);
   EXPECT_EQ(rowTexts(late, 9), std::vector<std::string>{"line 9"});

   // Re-attaching warns and replays once; detaching replays the deletions.
   ConsoleCapture console;
   EXPECT_EQ(runScript("return Late.attach(Chat);"), "1");
   EXPECT_TRUE(console.contains("GuiMessageVectorCtrl::attach: overriding attachment"));
   // Still ten and not twenty: the lines of the old attachment must be dropped before the vector
   // is replayed.
   EXPECT_EQ(late->getNumLines(), 10u);
   runScript("Late.detach(); Late.detach();");
   EXPECT_EQ(late->getNumLines(), 0u);
   EXPECT_TRUE(console.contains("GuiMessageVectorCtrl: double detach"));
   // Two ways for the lookup to fail: Plain exists but is a GuiControl, and NoSuchThing names no
   // object at all. Both return 0 and leave the view detached.
   EXPECT_EQ(runScript("return Late.attach(\"Plain\");"), "0");
   EXPECT_TRUE(console.contains("Could not find MessageVector: Plain"));
   EXPECT_EQ(runScript("return Late.attach(NoSuchThing);"), "0");

   // The vector deleted under two views: both empty, one row high, detached; a line pushed to a
   // new vector reaches neither.
   runScript("Chat.delete();");
   for (GuiMessageVectorCtrl* view : {first, second})
   {
      EXPECT_FALSE(view->isAttached());
      EXPECT_EQ(view->getNumLines(), 0u);
      // An empty view keeps the height of one row instead of shrinking to nothing.
      EXPECT_EQ(view->getExtent().y, view->getRowHeight());
   }
   console.clear();
   // The warning shows that the view had already let go of the vector when the vector was deleted,
   // so this counts as a second detach.
   runScript("V1.detach();");
   EXPECT_TRUE(console.contains("GuiMessageVectorCtrl: double detach"));
}

TEST_F(MessageVectorTest, SleepingViewsDoNotAttachAndSleepDetaches)
{
   runScript("new GuiMessageVectorCtrl(Asleep) { profile = ChatProfile; };");
   // The control was created but never awakened, so attach() returns 0.
   EXPECT_EQ(runScript("return Asleep.attach(Chat);"), "0");
   runScript("Asleep.delete();");

   GuiMessageVectorCtrl* view = makeView("S", "V");
   runScript("V.attach(Chat); Chat.pushBackLine(\"x\");");
   // Sleep is sent to the scroll control and reaches the view inside it, which detaches without a
   // script call.
   control("S")->sleep();
   EXPECT_FALSE(view->isAttached());
   // The vector no longer calls the view: deleting the view, then pushing, touches nothing freed.
   runScript("S.delete(); Chat.pushBackLine(\"y\");");
   EXPECT_EQ(runScript("return Chat.getNumLines();"), "2");
}

TEST_F(MessageVectorTest, LinksCoverTheAddressAndAClickReportsIt)
{
   GuiMessageVectorCtrl* view = makeView("S", "V", "extent = \"600 16\"; allowedMatches[0] = \"http\"; allowedMatches[1] = \"FTP\";");
   runScript("function V::urlClickCallback(%this, %url) { $clicked = %url; } $clicked = \"\";"
             "V.attach(Chat); Chat.pushBackLine(\"see http://example.org/a?b=1 now and FTP://host too\");");
   const GuiMessageVectorCtrl::LineLayout& line = view->getLineLayout(0);
   ASSERT_EQ(line.links.size(), 1u) << "an entry in capitals never matches";
   EXPECT_EQ(line.links[0].matchIndex, 0);
   // "see " takes indexes 0 to 3, so the link starts at 4. The address has 24 characters and the
   // last index is inclusive, which gives 4 + 24 - 1 = 27; the space after it is not part of the
   // link.
   EXPECT_EQ(line.links[0].first, 4);
   EXPECT_EQ(line.links[0].last, 4 + S32(std::strlen("http://example.org/a?b=1")) - 1);

   // A click inside the link's run, pressed and released there.
   GFont* f = view->getControlProfile()->mFont;
   // The width of the first eight characters ends just after "http", which puts the point well
   // inside the link whatever the font's metrics are.
   const S32 x = S32(f->getStrNWidth(reinterpret_cast<const UTF8*>("see http"), 8));
   const Point2I at = view->localToGlobalCoord(Point2I(x, 2));
   // Both start at -1, so the zeros expected below must have been written by the call.
   S32 hitLine = -1, hitLink = -1;
   view->findLinkAt(at, hitLine, hitLink);
   EXPECT_EQ(hitLine, 0);
   EXPECT_EQ(hitLink, 0);
   view->onMouseDown(mouse(at.x, at.y));
   view->onMouseUp(mouse(at.x, at.y));
   EXPECT_EQ(runScript("return $clicked;"), "http://example.org/a?b=1");

   // Pressed on the link, released on plain text: nothing.
   runScript("$clicked = \"\";");
   view->onMouseDown(mouse(at.x, at.y));
   // Two pixels in is still within the word "see", outside the link. The callback therefore
   // depends on where the button is released as well as on where it was pressed.
   const Point2I plain = view->localToGlobalCoord(Point2I(2, 2));
   view->onMouseUp(mouse(plain.x, plain.y));
   EXPECT_EQ(runScript("return $clicked;"), "");
}

TEST_F(MessageVectorTest, LongLinesWrapAtSpacesWithIndentedRows)
{
   GuiMessageVectorCtrl* view = makeView("S", "V");
   runScript("V.attach(Chat);");
   GFont* f = view->getControlProfile()->mFont;
   const S32 glyph = S32(f->getStrWidth(reinterpret_cast<const UTF8*>("a")));
   // Both divisions below use this width, so a font that measured nothing has to stop the test
   // here.
   ASSERT_GT(glyph, 0);
   // Monospace: 200 pixels hold 200 / glyph characters, and 190 the indented rows.
   const S32 perRow = 200 / glyph;
   // Rows after the first are indented by 10 pixels and hold less. With a glyph 8 pixels wide, the
   // first row holds 200 / 8 = 25 characters and the later ones 190 / 8 = 23.
   const S32 perIndentedRow = 190 / glyph;
   std::string words;
   // Three full rows' worth of text in pieces of five characters, so wrapping must give at least
   // three rows.
   while (S32(words.size()) < perRow * 3)
      words += "word ";
   runScript("Chat.pushBackLine(\"" + words + "\");");
   const std::vector<std::string> rows = rowTexts(view, 0);
   ASSERT_GE(rows.size(), 3u);
   EXPECT_LE(S32(rows[0].size()), perRow);
   // Each piece is five characters long, so a break at the last space that fits leaves at most
   // four places unused. For 28 characters per row, the first row would hold 25, which is above 28
   // - 5 = 23.
   EXPECT_GT(S32(rows[0].size()), perRow - 5);
   EXPECT_EQ(rows[0].back(), ' ') << "the break falls on the last space that fits";
   // The last row is left out because it holds whatever remains and was not ended by a break.
   for (size_t r = 1; r + 1 < rows.size(); ++r)
   {
      EXPECT_LE(S32(rows[r].size()), perIndentedRow) << r;
      EXPECT_EQ(rows[r].back(), ' ') << r;
   }
   EXPECT_EQ(view->getExtent().y, S32(rows.size()) * view->getRowHeight());

   // A newline ends a row and belongs to none; a word longer than a row is cut where it stops
   // fitting.
   runScript("Chat.pushBackLine(\"one\\ntwo\"); Chat.pushBackLine(\"" + std::string(size_t(perRow + 3), 'x') + "\");");
   EXPECT_EQ(rowTexts(view, 1), (std::vector<std::string>{"one", "two"}));
   const std::vector<std::string> cut = rowTexts(view, 2);
   ASSERT_EQ(cut.size(), 2u);
   // The line has three characters more than fit and no space to break at, so the first row is
   // filled completely and the remaining three go to the second.
   EXPECT_EQ(S32(cut[0].size()), perRow);

   // One line of 5,000 characters: every character lands in exactly one row.
   std::string huge;
   for (int i = 0; i < 1000; ++i)
      huge += "abcd ";
   runScript("Chat.pushBackLine(\"" + huge + "\");");
   size_t total = 0;
   for (const std::string& row : rowTexts(view, 3))
      total += row.size();
   // The spaces at the breaks must stay in their rows, or the sum would fall short of the 5,000
   // characters.
   EXPECT_EQ(total, huge.size());
}

TEST_F(MessageVectorTest, OddRowHeightsAndViewsOutsideScrollControlsStaySafe)
{
   // A spacing that cancels the font's height leaves rows one pixel high.
   runScript("new GuiControl(Plain) { extent = \"300 300\"; new GuiMessageVectorCtrl(V) { profile = ChatProfile; extent = \"100 20\"; lineSpacing = -1000; }; };");
   control("Plain")->awaken();
   GuiMessageVectorCtrl* view = control<GuiMessageVectorCtrl>("V");
   EXPECT_EQ(view->getRowHeight(), 1);
   runScript("V.attach(Chat); for (%i = 0; %i < 5; %i++) Chat.pushBackLine(\"row\" @ %i);");
   // Five lines in rows one pixel high make a view 5 pixels high.
   EXPECT_EQ(view->getExtent().y, 5);
   S32 line = 0, link = 0;
   const Point2I at = view->localToGlobalCoord(Point2I(1, 3));
   view->findLinkAt(at, line, link);
   EXPECT_EQ(line, 3);
   EXPECT_EQ(link, -1);
   gl->clear();
   // Nothing drawn is checked. The call just has to finish with rows of this height.
   view->onRender(view->localToGlobalCoord(Point2I(0, 0)), RectI(Point2I(0, 0), Point2I(300, 300)));

   // Narrower than the indent: every later row holds one character, for a line of 100,000 of them
   // with links all along.
   view->resize(view->getPosition(), Point2I(5, view->getExtent().y));
   // The matches are set before the line is pushed, and the vector is cleared so that the new line
   // has index 0.
   runScript("V.allowedMatches[0] = \"http\"; V.allowedMatches[1] = \"never\"; Chat.clear();");
   std::string huge;
   while (huge.size() < 100000)
      huge += "http://x ";
   runScript("Chat.pushBackLine(\"" + huge + "\");");
   const GuiMessageVectorCtrl::LineLayout& layout = view->getLineLayout(0);
   EXPECT_EQ(layout.links.size(), huge.size() / 9);
   S32 covered = 0;
   for (const GuiMessageVectorCtrl::Range& row : layout.rows)
      covered += row.last - row.first + 1;
   // The inclusive ranges must add up to the full length, so that no character is dropped or
   // counted twice even when a row has room for just one.
   EXPECT_EQ(covered, S32(huge.size()));
}

TEST_F(MessageVectorTest, AViewAtTheBottomStaysThereAndAResizeRewraps)
{
   GuiMessageVectorCtrl* view = makeView("S", "V");
   GuiScrollCtrl* scroll = control<GuiScrollCtrl>("S");
   runScript("V.attach(Chat); for (%i = 0; %i < 40; %i++) Chat.pushBackLine(\"line \" @ %i);");
   EXPECT_GT(scroll->getScrollPosition().y, 0);
   // At the bottom, the scroll position plus the visible height reaches the height of the child,
   // so the last line is in view.
   EXPECT_GE(scroll->getScrollPosition().y + scroll->getContentExtent().y, scroll->getChildExtent().y);

   // Scrolled up, it stays where it is.
   scroll->scrollTo(0, 10);
   runScript("Chat.pushBackLine(\"more\");");
   EXPECT_EQ(scroll->getScrollPosition().y, 10);

   // Narrower: the long line wraps into more rows.
   runScript("Chat.pushBackLine(\"a b c d e f g h i j k l m n o p q r s t u v w x y z a b c d e f g\");");
   // The forty numbered lines have indexes 0 to 39 and "more" has 40, so the long line is 41. Its
   // rows are counted while the view is still 200 wide, to compare with the count at 100.
   const size_t before = view->getLineLayout(41).rows.size();
   view->parentResized(Point2I(200, 100), Point2I(200, 100));
   view->resize(view->getPosition(), Point2I(100, view->getExtent().y));
   view->parentResized(Point2I(200, 100), Point2I(200, 100));
   EXPECT_GT(view->getLineLayout(41).rows.size(), before);
}

TEST_F(MessageVectorTest, TheConsoleLogFollowsNewLinesAtTheBottomOnly)
{
   runScript("new GuiScrollCtrl(S) { extent = \"300 200\"; vScrollBar = \"alwaysOn\"; hScrollBar = \"alwaysOff\";"
             "  new GuiConsole(Log) { profile = ChatProfile; }; };");
   control("S")->awaken();
   GuiConsole* log = control<GuiConsole>("Log");
   GuiScrollCtrl* scroll = control<GuiScrollCtrl>("S");
   Con::clearLog();
   for (int i = 0; i < 10000; ++i)
      Con::print("console line %d", i);
   // The view is not told about each printed line. It catches up with the log here, so a test must
   // call this before it looks at the grid or the scroll position.
   log->onPreRender();
   ConsoleLogEntry* entries = nullptr;
   U32 count = 0;
   // The size is taken from the log itself and not assumed to be 10,000. The lock is released at
   // once because just the count is used afterwards; the entries must not be read past that point.
   Con::lockLog(entries, count);
   Con::unlockLog();
   EXPECT_EQ(log->getGridSize().y, S32(count));
   EXPECT_GE(scroll->getScrollPosition().y + scroll->getContentExtent().y, scroll->getChildExtent().y);

   scroll->scrollTo(0, 100);
   Con::print("one more");
   log->onPreRender();
   EXPECT_EQ(log->getGridSize().y, S32(count) + 1);
   EXPECT_EQ(scroll->getScrollPosition().y, 100);

   // Warnings and errors in their colours.
   Con::warn("a warning");
   Con::error("an error");
   log->onPreRender();
   // "one more" took the row with index count, so the warning is at count + 1 and the error at
   // count + 2. They are expected in the profile's fontColorHL and fontColorNA.
   for (const auto& [row, expected] : {std::pair{S32(count) + 1, ColorI(40, 50, 60, 255)}, std::pair{S32(count) + 2, ColorI(70, 80, 90, 255)}})
   {
      log->onRenderCell(Point2I(0, 0), Point2I(0, row), false, false);
      ColorI tint;
      // The cell's text is drawn with the bitmap tint, so the tint left behind after the call
      // tells which colour was chosen.
      dglGetBitmapTint(tint);
      EXPECT_EQ(tint, expected) << row;
   }
}

// A new console view is 64 by 64 with cells one pixel high: its height must not pass for 64 lines
// already measured, or the first lines of the log never widen the cells and show clipped.
TEST_F(MessageVectorTest, TheConsoleLogMeasuresItsFirstLinesAtTheDefaultExtent)
{
   // Fewer lines than the 64 pixels of the default height, exactly as many, and more. With exactly
   // 64, a height mistaken for a line count would look as if nothing had changed.
   for (const int lineCount : {3, 64, 100})
   {
      SCOPED_TRACE(lineCount);
      runScript("if (isObject(S)) S.delete();"
                "new GuiScrollCtrl(S) { extent = \"300 200\";  new GuiConsole(Log) { profile = ChatProfile; }; };");
      control("S")->awaken();
      GuiConsole* log = control<GuiConsole>("Log");
      // The test depends on this starting size, so it stops here if the default extent is ever
      // changed.
      ASSERT_EQ(log->getExtent(), Point2I(64, 64));
      Con::clearLog();
      // Only the first line is wide, and the others are a single "x". Cells as wide as required
      // below can therefore come from nowhere but the first line.
      const std::string wide(50, 'W');
      Con::print("%s", wide.c_str());
      for (int i = 1; i < lineCount; ++i)
         Con::print("x");
      log->onPreRender();
      EXPECT_EQ(log->getGridSize().y, lineCount);
      // A lower bound of 6 pixels per character, 300 in all, keeps the check independent of the
      // font's exact width.
      EXPECT_GE(log->getCellSize().x, 50 * 6) << "the first line's width sets the cells";
      EXPECT_GT(log->getCellSize().y, 1);
      EXPECT_EQ(log->getExtent().y, lineCount * log->getCellSize().y);
   }
}

TEST_F(MessageVectorTest, TheCommandLineCompletesNamesAndPagesTheLog)
{
   // Two functions share the prefix typed below, so Tab has something to cycle through. The
   // maximum length of 8000 leaves room for the padded lines of over 5,000 characters further
   // down.
   runScript("function zzCompleteMeFirst() {} function zzCompleteMeSecond() {}"
             "new GuiControl(Plain) { extent = \"300 300\"; new GuiConsoleEditCtrl(Line) { profile = ChatProfile; extent = \"300 20\"; maxLength = 8000; }; };");
   control("Plain")->awaken();
   GuiConsoleEditCtrl* line = control<GuiConsoleEditCtrl>("Line");
   line->setText("echo(zzCompleteM");
   // Completion works at the cursor, so it is moved to the end of the typed text. The name to
   // complete starts after the bracket, and "echo(" has to survive.
   line->setCursorPos(S32(line->getTextLength()));
   line->onKeyDown(key(KeyTab));
   const std::string first = line->getEditText();
   // rfind with position 0 tests whether the text starts with this prefix. Which of the two
   // functions is offered first is left open; the second Tab just has to give a different one.
   EXPECT_EQ(first.rfind("echo(zzCompleteMe", 0), 0u) << first;
   EXPECT_EQ(line->getCursorPos(), S32(first.size()));
   line->onKeyDown(key(KeyTab));
   const std::string second = line->getEditText();
   EXPECT_NE(second, first);
   line->onKeyDown(key(KeyTab, SI_LSHIFT));
   EXPECT_EQ(std::string(line->getEditText()), first) << "Shift+Tab cycles back";

   // Lines past the old 1,023-byte buffer complete whole; one beyond the console's print buffer is
   // left as typed.
   for (const size_t padding : {size_t(2000), size_t(5000)})
   {
      // The space separates the padding from the name, so the last word alone is completed. The
      // final "F" leaves zzCompleteMeFirst as the one match, which makes the result predictable.
      const std::string prefix = std::string(padding, 'x') + " zzCompleteMeF";
      line->setText(prefix.c_str());
      line->setCursorPos(S32(line->getTextLength()));
      line->onKeyDown(key(KeyTab));
      const std::string after = line->getEditText();
      // The expected outcome is decided by the console's own constant, so the test follows if the
      // buffer size is changed.
      if (padding < size_t(Con::PrintBufferSize))
         EXPECT_EQ(after, std::string(padding, 'x') + " zzCompleteMeFirst");
      else
         EXPECT_EQ(after, prefix);
   }

   // No scroll control beside it: Page Up turns the search off for good.
   EXPECT_TRUE(line->usesSiblingScroller());
   line->onKeyDown(key(KeyPageUp));
   EXPECT_FALSE(line->usesSiblingScroller());
}

TEST_F(MessageVectorTest, ALiveExpressionChangesEveryFrameAndSizesToItsText)
{
   // LiveProfile copies ChatProfile and then turns on sizing in both directions, so the control's
   // extent should follow its text.
   runScript("new GuiControlProfile(LiveProfile : ChatProfile) { autoSizeWidth = true; autoSizeHeight = true; };"
             "new GuiConsoleTextCtrl(Live) { profile = LiveProfile; expression = \"$liveText\"; };");
   GuiConsoleTextCtrl* live = control<GuiConsoleTextCtrl>("Live");
   live->awaken();
   ASSERT_TRUE(live->isAwake());
   GFont* f = live->getControlProfile()->mFont;
   runScript("$liveText = \"short\";");
   // Setting the variable does not touch the control. The expression is evaluated here, so each
   // change needs this call before the result or the extent is read.
   live->onPreRender();
   EXPECT_EQ(live->getResult(), "short");
   // The control is as large as its text plus 4 pixels in each direction.
   EXPECT_EQ(live->getExtent().x, S32(f->getStrWidth(reinterpret_cast<const UTF8*>("short"))) + 4);
   EXPECT_EQ(live->getExtent().y, S32(f->getHeight()) + 4);
   runScript("$liveText = \"a much longer text\";");
   live->onPreRender();
   EXPECT_EQ(live->getExtent().x, S32(f->getStrWidth(reinterpret_cast<const UTF8*>("a much longer text"))) + 4);
   // Going back to a short text checks that the control shrinks as well as grows.
   runScript("$liveText = \"s\";");
   live->onPreRender();
   EXPECT_EQ(live->getExtent().x, S32(f->getStrWidth(reinterpret_cast<const UTF8*>("s"))) + 4);

   // The expression can be replaced while the control is awake, and the next pre-render already
   // uses the new one.
   runScript("Live.expression = \"getSimTime()\";");
   live->onPreRender();
   const std::string before = live->getResult();
   // Simulation time is moved on by hand, so getSimTime() gives another value on the next
   // evaluation without the test having to wait.
   Sim::advanceTime(32);
   live->onPreRender();
   EXPECT_NE(live->getResult(), before);
   runScript("LiveProfile.delete();");
}
} // namespace
