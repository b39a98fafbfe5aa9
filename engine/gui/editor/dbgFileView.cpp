/*
 * Shows a source file in a debugger, one row per line, with breakpoint marks, an arrow at the
 * stopped line, text search and picking of $ and % variables. open() splits the file into heap
 * strings that mLines owns, and the script methods then mark lines in it. Mouse handlers and
 * findString set one highlight range, which onRenderCell draws on the selected row. Script and
 * line arguments count from 1, rows and characters from 0. Callbacks may delete the view, so code
 * that continues after one checks a CheckedObjectPtr first.
 */
#include "gui/editor/dbgFileView.h"

#include "console/console.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "core/stringFunctions.h"
#include "dgl/dgl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

IMPLEMENT_CONOBJECT(DbgFileView);

namespace
{
   // The colon is included so that a scoped name such as $Game::Time is taken as one name.
   bool isNameChar(char c)
   {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
   }

   /// Hovered names and drawn blocks look at most this far into a line.
   constexpr U32 ConsideredChars = 255;
}

DbgFileView::~DbgFileView()
{
   freeLines();
}

// The texts come from new[] in buildLines, and this is where they are released; both the
// destructor and open() rely on it.
void DbgFileView::freeLines()
{
   for (SourceLine& line : mLines)
      delete[] line.text;
   mLines.clear();
}

// Splits null-terminated text into lines, each a new[] string the caller must free. Tabs become
// three spaces, wherever they stand, and carriage returns are dropped. "a\n\nb" gives three lines,
// the middle one empty; "a\n" gives one, and empty text none.
Vector<char*> DbgFileView::buildLines(const char* text)
{
   Vector<char*> lines;
   const char* start = text;
   while (*start)
   {
      const char* end = std::strchr(start, '\n');
      const char* stop = end ? end : start + std::strlen(start);
      U32 length = 0;
      // This count must match what the copy loop below writes, or the buffer overflows: a, tab, b,
      // carriage return count 1 + 3 + 1 + 0 = 5, plus the terminator.
      for (const char* c = start; c < stop; c++)
         length += *c == '\t' ? 3 : *c == '\r' ? 0 : 1;
      char* line = new char[length + 1];
      char* out = line;
      for (const char* c = start; c < stop; c++)
      {
         if (*c == '\t')
         {
            std::memcpy(out, "   ", 3);
            out += 3;
         }
         else if (*c != '\r')
            *out++ = *c;
      }
      *out = 0;
      lines.push_back(line);
      if (!end)
         break;
      // A newline at the very end starts no line of its own.
      start = end + 1;
   }
   return lines;
}

S32 DbgFileView::textWidth(const char* text, U32 count)
{
   return mFont ? S32(mFont->getStrNWidth(reinterpret_cast<const UTF8*>(text), count)) : 0;
}

// The view has a single column, as wide as its widest line plus the margin where the text starts.
// Without a font the row height stays as it was, which is why onWake calculates the size again.
void DbgFileView::computeCellSize()
{
   S32 width = 1;
   for (const SourceLine& line : mLines)
      width = std::max(width, textWidth(line.text, U32(std::strlen(line.text))) + TextX);
   mCellSize.set(width, mFont ? S32(mFont->getHeight()) + 2 : mCellSize.y);
}

bool DbgFileView::onWake()
{
   if (!Parent::onWake())
      return false;
   // Hover and drag state from before the view slept no longer fits the cursor, so both start
   // afresh.
   clearHover();
   mDragging = false;
   computeCellSize();
   setSize(Point2I(1, S32(mLines.size())));
   return true;
}

bool DbgFileView::open(const char* fileName)
{
   if (!fileName || !*fileName)
      return false;
   const InternedString name = StringTable->insert(fileName);
   // Interned names are equal exactly when their pointers are. Opening the file already shown
   // reloads nothing, so its marks remain.
   if (name == mFileName)
      return true;

   // A missing or empty file fails here, before anything is changed, so the view goes on showing
   // the previous file.
   const U32 size = ResourceManager::getSize(fileName);
   Stream* stream = size ? ResourceManager::openStream(fileName) : nullptr;
   if (!stream)
   {
      Con::print("DbgFileView: unable to open file %s.", fileName);
      return false;
   }
   // The extra zero byte terminates the text, which buildLines needs for its string searches.
   std::vector<char> text(size + 1, 0);
   stream->read(size, text.data());
   ResourceManager::closeStream(stream);

   mFileName = name;
   freeLines();
   setSize(Point2I(1, 0));
   for (char* line : buildLines(text.data()))
   {
      SourceLine source;
      source.text = line;
      mLines.push_back(source);
   }
   computeCellSize();
   setSize(Point2I(1, S32(mLines.size())));
   return true;
}

// Brings a line, counted from 1, into view and selects its row. Without a parent it does neither.
void DbgFileView::scrollToLine(S32 line)
{
   GuiControl* parent = getParent();
   if (!parent)
      return;
   const S32 h = mCellSize.y;
   // The top of the row in the parent's coordinates. A row that is cut off, or just touches the
   // lower edge, counts as out of view.
   const S32 y = h * (line - 1) + mPosition.y;
   const S32 parentHeight = parent->getExtent().y;
   if (y < 0 || y >= parentHeight - h)
   {
      const S32 top = std::min(0, std::max(-(h * (line - 5)), parentHeight - mExtent.y));
      // A scroll control moves its child itself: moved behind its back, it would keep its old
      // offset, and the selection's scroll into view below would move the view as far again.
      if (GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(parent))
         scroll->scrollTo(scroll->getScrollPosition().x, -top);
      else
         resize(Point2I(mPosition.x, top), mExtent);
   }
   setSelectedCell(Point2I(0, line - 1));
}

// With selected true, records the stop in the file now shown, so open() must come first; a
// negative line then removes the arrow without scrolling. With selected false, the recorded stop
// stays and the view only moves to the line.
void DbgFileView::setCurrentLine(S32 line, bool selected)
{
   if (selected)
   {
      mStopFileName = mFileName;
      mStopLine = line;
      mHighlightStart = mHighlightEnd = -1;
      if (line < 0)
         return;
   }
   scrollToLine(line);
}

const char* DbgFileView::getCurrentLine()
{
   // File and line are separated by a tab; the text is cut to fit 512 bytes including its
   // terminator.
   char* result = Con::allocReturnBuffer(512);
   std::snprintf(result, 512, "%s\t%d", mStopFileName ? mStopFileName : "", mStopLine);
   return result;
}

void DbgFileView::clearBreakPositions()
{
   for (SourceLine& line : mLines)
      line.breakPosition = line.hasBreak = false;
}

// Marks a line that may take a breakpoint, while setBreak marks one that has it. The two flags are
// independent, and lines outside the file are ignored.
void DbgFileView::setBreakPosition(S32 line)
{
   if (line >= 1 && line <= S32(mLines.size()))
      mLines[U32(line - 1)].breakPosition = true;
}

void DbgFileView::setBreak(S32 line)
{
   if (line >= 1 && line <= S32(mLines.size()))
      mLines[U32(line - 1)].hasBreak = true;
}

void DbgFileView::removeBreak(S32 line)
{
   if (line >= 1 && line <= S32(mLines.size()))
      mLines[U32(line - 1)].hasBreak = false;
}

bool DbgFileView::findString(const char* text)
{
   if (!text || !*text)
      return false;
   // The same text, ignoring case, continues from the last match; other text, or a search after a
   // failed one, starts at the top.
   const bool fromTop = mFindLine == -1 || Str::compareNoCase(text, mFindText) != 0;
   const S32 firstLine = fromTop ? 0 : mFindLine;
   Str::format(mFindText, sizeof(mFindText), "%s", text);
   const U32 length = U32(std::strlen(mFindText));

   for (S32 row = firstLine; row < S32(mLines.size()); row++)
   {
      const char* line = mLines[U32(row)].text;
      const S32 lineLength = S32(std::strlen(line));
      S32 position = 0;
      // Searching "foo" in "foo foo" first highlights 0 to 3; the repeat starts at character 1 and
      // finds 4 to 7. If a click has removed the highlight, the line is searched from its
      // beginning.
      if (!fromTop && row == mFindLine && mHighlightStart >= 0)
         position = mHighlightStart + 1;
      for (; position + S32(length) <= lineLength; position++)
         if (Str::compareNNoCase(line + position, mFindText, length) == 0)
         {
            mFindLine = row;
            // Selecting the line raises "onSelect", which may delete the view.
            const CheckedObjectPtr self(this);
            scrollToLine(row + 1);
            if (!self)
               return true;
            // The end is exclusive, as in all highlight ranges here.
            mHighlightStart = position;
            mHighlightEnd = position + S32(length);
            return true;
         }
   }
   // Forgetting the line makes the next search start at the top again.
   mHighlightStart = mHighlightEnd = mFindLine = -1;
   setSelectedCell(Point2I(-1, -1));
   return false;
}

// Measures ever longer prefixes until one reaches past x, so characters may differ in width. With
// characters 8 wide, x 20 is passed by the third prefix (24) and gives index 2. An x left of the
// text gives 0; one beyond its end gives -1.
S32 DbgFileView::charAtX(const char* text, S32 x)
{
   if (!text || !*text)
      return -1;
   const U32 length = std::min<U32>(U32(std::strlen(text)), 512);
   for (U32 n = 1; n <= length; n++)
      if (textWidth(text, n) > x)
         return S32(n) - 1;
   return -1;
}

bool DbgFileView::cellUnder(Point2I canvasPoint, Point2I& cell, Point2I& local)
{
   local = globalToLocalCoord(canvasPoint);
   if (mCellSize.x <= 0 || mCellSize.y <= 0)
      return false;
   // Division rounds towards zero, so a y of -3 would otherwise land in row 0.
   cell.set(local.x / mCellSize.x, local.y < 0 ? -1 : local.y / mCellSize.y);
   return local.x >= 0 && cell.x == 0 && cell.y >= 0 && cell.y < S32(mLines.size());
}

void DbgFileView::clearHover()
{
   mHoverVariable[0] = 0;
   mHoverValue[0] = 0;
}

bool DbgFileView::findHoverVariable(Point2I canvasPoint)
{
   Point2I cell, local;
   if (!cellUnder(canvasPoint, cell, local))
      return false;
   const char* text = mLines[U32(cell.y)].text;
   const S32 under = charAtX(text, local.x - TextX);
   const S32 considered = std::min<S32>(S32(std::strlen(text)), S32(ConsideredChars));
   if (under < 0 || under >= considered)
      return false;
   // Walks left over name characters to the $ or % that must precede them, then right to the end.
   // In "%obj.x", pointing at b gives "%obj"; pointing at x stops at the dot and gives nothing.
   S32 i = under;
   while (i >= 0 && isNameChar(text[i]))
      i--;
   if (i < 0 || (text[i] != '$' && text[i] != '%'))
   {
      clearHover();
      return false;
   }
   S32 end = i + 1;
   while (end < considered && isNameChar(text[end]))
      end++;
   // A long name is cut to fit the buffer, but the range stored below covers the whole name, so
   // the highlight does too.
   const S32 length = std::min<S32>(end - i, S32(sizeof(mHoverVariable)) - 1);
   std::memcpy(mHoverVariable, text + i, size_t(length));
   mHoverVariable[length] = 0;
   mHoverVarStart = i;
   mHoverVarEnd = end;
   return true;
}

void DbgFileView::onPreRender()
{
   setDirty();
   char previous[sizeof(mHoverVariable)];
   // Saved before findHoverVariable overwrites it, so that the script is told of a variable only
   // when the name changes.
   std::memcpy(previous, mHoverVariable, sizeof(previous));
   GuiCanvas* canvas = GuiCanvas::getCanvas();
   const bool hovered = canvas && findHoverVariable(canvas->getCursorPos());
   // Only a debugger script that defines it hears of the variable.
   if (!Con::isFunction("DbgSetCursorWatch"))
      return;
   // Variables are reported only while execution is stopped; otherwise, or with nothing hovered,
   // an empty name goes out on each pass.
   if (hovered && mStopLine >= 0)
   {
      if (Str::compareNoCase(mHoverVariable, previous) != 0)
         Con::executeFunctionArgs(2, "DbgSetCursorWatch", mHoverVariable);
   }
   else
      Con::executeFunctionArgs(2, "DbgSetCursorWatch", "");
}

void DbgFileView::onMouseDown(const GuiEvent& event)
{
   Point2I cell, local;
   if (!mActive || !cellUnder(event.mousePoint, cell, local))
   {
      Parent::onMouseDown(event);
      return;
   }
   // The margin left of the text handles breakpoints and never changes the selection.
   if (local.x <= CurrentLineMarkX)
   {
      const SourceLine& line = mLines[U32(cell.y)];
      if (line.breakPosition)
      {
         char number[16];
         std::snprintf(number, sizeof(number), "%d", cell.y + 1);
         // The view only asks: the mark changes when the script answers with setBreak or
         // removeBreak.
         Con::executeArgs(this, 2, line.hasBreak ? "onRemoveBreakPoint" : "onSetBreakPoint", number);
      }
      return;
   }

   // Taken before the selection changes, so a double click sets a watch only on a row that was
   // already selected.
   const S32 previousRow = mSelectedCell.y;
   // The selection's callbacks and "onSetWatch" may delete the view.
   const CheckedObjectPtr self(this);
   setSelectedCell(Point2I(0, cell.y));
   if (!self)
      return;
   mHighlightStart = mHighlightEnd = -1;
   if (mSelectedCell.y == previousRow && event.mouseClickCount > 1 && findHoverVariable(event.mousePoint))
   {
      Con::executeArgs(this, 2, "onSetWatch", mHoverVariable);
      if (!self)
         return;
      mHighlightStart = mHoverVarStart;
      mHighlightEnd = mHoverVarEnd;
      return;
   }
   // The selection's callbacks may have changed the selection or the lines, so the row is checked
   // again before use.
   if (mSelectedCell.y < 0 || mSelectedCell.y >= S32(mLines.size()))
      return;
   const S32 c = charAtX(mLines[U32(mSelectedCell.y)].text, local.x - TextX);
   if (c < 0)
      return;
   // The lock is held until onMouseUp. A press beyond the end of the text has returned above and
   // starts no drag.
   mouseLock();
   setFirstResponder();
   mDragging = true;
   mDragAnchorChar = c;
}

void DbgFileView::onMouseDragged(const GuiEvent& event)
{
   if (!mDragging || mSelectedCell.y < 0 || mSelectedCell.y >= S32(mLines.size()))
      return;
   const char* text = mLines[U32(mSelectedCell.y)].text;
   const Point2I local = globalToLocalCoord(event.mousePoint);
   const S32 c = charAtX(text, local.x - TextX);
   // The range includes both the anchor and the character under the cursor: from anchor 5,
   // dragging to 2 gives 2 to 6, and to 8 gives 5 to 9. Beyond the text it ends at length + 1, the
   // highest end onRenderCell accepts.
   if (c < 0)
   {
      mHighlightStart = mDragAnchorChar;
      mHighlightEnd = S32(std::strlen(text)) + 1;
   }
   else if (c < mDragAnchorChar)
   {
      mHighlightStart = c;
      mHighlightEnd = mDragAnchorChar + 1;
   }
   else
   {
      mHighlightStart = mDragAnchorChar;
      mHighlightEnd = c + 1;
   }
}

void DbgFileView::onMouseUp(const GuiEvent& event)
{
   mouseUnlock();
   mDragging = false;
}

void DbgFileView::onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver)
{
   if (!mProfile || !mFont || cell.y < 0 || cell.y >= S32(mLines.size()))
      return;
   const SourceLine& line = mLines[U32(cell.y)];
   const ColorI normal = mProfile->mFontColors[GuiControlProfile::FontColor];
   const ColorI highlight = mProfile->mFontColors[GuiControlProfile::FontColorHL];
   auto text = [&](S32 x, const char* what, const ColorI& color) {
      dglSetBitmapTint(color.toColorF());
      dglDrawText(mFont, Point2I(offset.x + x, offset.y), reinterpret_cast<const UTF8*>(what), mProfile->mFontColors, 9);
   };

   if (line.hasBreak)
      text(BreakMarkX, "#", highlight);
   else if (line.breakPosition)
      text(BreakMarkX, "-", normal);
   // The arrow appears only while the shown file is the one where execution stopped, so opening
   // another file hides it.
   if (mFileName && mFileName == mStopFileName && cell.y + 1 == mStopLine)
      text(CurrentLineMarkX, "=>", highlight);

   if (selected)
   {
      const S32 length = S32(std::strlen(line.text));
      if (mHighlightStart < 0)
         dglFillRect(RectI(offset.x + 42, offset.y - 3, mCellSize.x + 4, mCellSize.y + 6), mProfile->mFillColorHL);
      else if (mHighlightStart < mHighlightEnd && mHighlightEnd <= length + 1)
      {
         const U32 considered = std::min<U32>(U32(length), ConsideredChars);
         const S32 left = textWidth(line.text, std::min<U32>(U32(mHighlightStart), considered));
         const S32 right = textWidth(line.text, std::min<U32>(U32(mHighlightEnd), considered));
         dglFillRect(RectI(offset.x + TextX + left, offset.y - 3, right - left + 2, mCellSize.y + 6),
                     mProfile->mFillColorHL);
      }
   }
   // Drawn after the highlight, which would otherwise cover it.
   text(TextX, line.text, line.hasBreak ? highlight : normal);
}

// ---- script methods ------------------------------------------------------------------------------

CONSOLE_METHOD(DbgFileView, open, bool, 3, 3, "(filename) Shows the file.")
{
   return object->open(argv[2]);
}

CONSOLE_METHOD(DbgFileView, setCurrentLine, void, 4, 4, "(line, selected) Marks the line where execution stopped.")
{
   object->setCurrentLine(Str::toInt(argv[2]), Str::toBool(argv[3]));
}

CONSOLE_METHOD(DbgFileView, getCurrentLine, const char*, 2, 2, "() The file and line where execution stopped.")
{
   return object->getCurrentLine();
}

CONSOLE_METHOD(DbgFileView, clearBreakPositions, void, 2, 2, "() Clears every break position and breakpoint.")
{
   object->clearBreakPositions();
}

CONSOLE_METHOD(DbgFileView, setBreakPosition, void, 3, 3, "(line) A breakpoint may be set on the line.")
{
   object->setBreakPosition(Str::toInt(argv[2]));
}

CONSOLE_METHOD(DbgFileView, setBreak, void, 3, 3, "(line) Marks a breakpoint on the line.")
{
   object->setBreak(Str::toInt(argv[2]));
}

// The break position stays, so a line that has one shows "-" again.
CONSOLE_METHOD(DbgFileView, removeBreak, void, 3, 3, "(line) Clears the breakpoint mark of the line.")
{
   object->removeBreak(Str::toInt(argv[2]));
}

// Repeated calls with the same text step through the matches, return false once after the last,
// and then begin again at the top.
CONSOLE_METHOD(DbgFileView, findString, bool, 3, 3, "(findThis) Finds the next match and scrolls to it.")
{
   return object->findString(argv[2]);
}
