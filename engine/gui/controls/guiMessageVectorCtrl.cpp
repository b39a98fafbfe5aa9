/*
 * Shows the lines of a MessageVector as wrapped rows with clickable links. Once attached, the view
 * is a spectator: the vector reports insertions and deletions, and each inserted line is searched
 * for links, wrapped into rows and split into runs, in that order, because the runs are built from
 * the other two. Then the first-row numbers below the change are renewed and the control is
 * resized. Drawing and hit testing rely on those numbers rising from line to line, as they find
 * their line by binary search. Ranges of rows, links and runs include their last character.
 */
#include "gui/controls/guiMessageVectorCtrl.h"

#include "console/consoleTypes.h"
#include "console/console.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "gui/containers/guiScrollCtrl.h"
#include "sim/simManager.h"

#include <algorithm>
#include <climits>
#include <cstring>

IMPLEMENT_CONOBJECT(GuiMessageVectorCtrl);

namespace
{
bool endsLink(UTF16 c)
{
   // Punctuation does not end a link, so a comma written directly after an address becomes part of
   // it.
   return c == ' ' || c == '\t' || c == '\n';
}

UTF16 asciiLower(UTF16 c)
{
   // Each unit maps to exactly one unit, so a position found in the lowered copy is valid in the
   // original text too.
   return (c >= 'A' && c <= 'Z') ? UTF16(c - 'A' + 'a') : c;
}

/// The scroll control the view sits in, when it is at the bottom of its content.
bool isAtBottom(GuiScrollCtrl* scroll)
{
   // A null scroll control gives false. Content shorter than the visible area counts as at the
   // bottom: at position 0 with 100 visible and 60 of content, 100 >= 60 holds.
   return scroll && S64(scroll->getScrollPosition().y) + scroll->getContentExtent().y >= scroll->getChildExtent().y;
}
} // namespace

GuiMessageVectorCtrl::GuiMessageVectorCtrl() = default;

GuiMessageVectorCtrl::~GuiMessageVectorCtrl()
{
   // Never left on a vector's spectator list: the vector would call a freed view.
   if (mMessageVector)
      mMessageVector->unregisterSpectator(this);
}

void GuiMessageVectorCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("lineSpacing", TypeS32, Offset(mLineSpacing, GuiMessageVectorCtrl));
   // Scripts set the indent under this name: the distance by which every row after a line's first
   // is moved right and narrowed.
   addField("lineContinuedIndex", TypeS32, Offset(mLineContinuationIndent, GuiMessageVectorCtrl));
   addField("allowedMatches", TypeString, Offset(mAllowedMatches, GuiMessageVectorCtrl), MaxAllowedMatches);
   addField("matchColor", TypeColorI, Offset(mMatchColor, GuiMessageVectorCtrl));
   addField("maxColorIndex", TypeS32, Offset(mMaxColorIndex, GuiMessageVectorCtrl));
}

// ---- life cycle ---------------------------------------------------------------------------------

bool GuiMessageVectorCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   if (!mProfile || mProfile->mFont.isNull())
   {
      // Undoes the parent's wake-up, which has already succeeded, so that a refused wake does not
      // leave the control half awake.
      Parent::onSleep();
      return false;
   }
   return true;
}

void GuiMessageVectorCtrl::onSleep()
{
   // Sleeping ends the attachment, and onWake does not restore it: a script has to attach the
   // vector again.
   if (mMessageVector)
      detach();
   Parent::onSleep();
}

void GuiMessageVectorCtrl::onRemove()
{
   if (mMessageVector)
      detach();
   Parent::onRemove();
}

void GuiMessageVectorCtrl::parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent)
{
   Parent::parentResized(oldParentExtent, newParentExtent);
   // Kept in a local because detach clears the member before attach needs it.
   if (MessageVector* vector = mMessageVector)
   {
      // Every row depends on the width: the lines are laid out again from the vector.
      detach();
      attach(vector);
   }
}

// ---- attachment ---------------------------------------------------------------------------------

bool GuiMessageVectorCtrl::attach(MessageVector* vector)
{
   // A sleeping view may have no font to measure with; onWake checks for one.
   if (!vector || !mAwake)
      return false;
   if (mMessageVector)
   {
      Con::warn("GuiMessageVectorCtrl::attach: overriding attachment");
      detach();
   }
   // Set before registering: lineInserted ignores calls while this is null, so lines reported
   // during the registration itself would be lost.
   mMessageVector = vector;
   vector->registerSpectator(&GuiMessageVectorCtrl::spectatorCallback, this);
   return true;
}

void GuiMessageVectorCtrl::detach()
{
   if (!mMessageVector)
   {
      Con::warn("GuiMessageVectorCtrl::detach: not attached!");
      return;
   }
   mMessageVector->unregisterSpectator(this);
   mMessageVector = nullptr;
}

void GuiMessageVectorCtrl::spectatorCallback(void* spectatorKey, MessageVector::SpectatorMessage message, U32 index)
{
   // The key is the view that attach passed as this when registering.
   GuiMessageVectorCtrl* view = static_cast<GuiMessageVectorCtrl*>(spectatorKey);
   switch (message)
   {
   case MessageVector::LineInserted:
      view->lineInserted(index);
      break;
   case MessageVector::LineDeleted:
      view->lineDeleted(index);
      break;
   case MessageVector::VectorDeletion:
      view->vectorDeleted();
      break;
   }
}

// ---- layout -------------------------------------------------------------------------------------

S32 GuiMessageVectorCtrl::getRowHeight() const
{
   // Without a font the height counts as 0 and the spacing alone decides. The sum is made in 64
   // bits and held between 1 and INT_MAX: a font of 14 with a spacing of 2 gives 16, with -20 it
   // gives 1.
   const S32 fontHeight = (mProfile && !mProfile->mFont.isNull()) ? S32(mProfile->mFont->getHeight()) : 0;
   // A spacing at or below minus the font's height would give rows of no height, which every
   // hit test divides by.
   return std::max<S64>(S64(fontHeight) + mLineSpacing, 1) > INT_MAX ? INT_MAX
                                                                     : S32(std::max<S64>(S64(fontHeight) + mLineSpacing, 1));
}

S32 GuiMessageVectorCtrl::getTotalRows() const
{
   if (mLines.empty())
      return 0;
   // The last line's first row plus its own rows is the total, so this is right only after
   // updateRowIndexes has run.
   return mLines.back().firstRow + S32(mLines.back().rows.size());
}

void GuiMessageVectorCtrl::findLinks(LineLayout& line) const
{
   // The text carries a terminating zero added by lineInserted, which the length leaves out.
   const S32 length = S32(line.text.size()) - 1;
   std::vector<UTF16> lower(line.text.size());
   for (size_t i = 0; i < line.text.size(); ++i)
      lower[i] = asciiLower(line.text[i]);

   // The entries as units, each followed by "://"; written in capitals they never match the
   // lower-cased text, as scripts are told.
   std::vector<UTF16> patterns[MaxAllowedMatches];
   for (S32 m = 0; m < MaxAllowedMatches; ++m)
   {
      const char* entry = mAllowedMatches[m];
      // An unset entry leaves its pattern empty, and empty patterns are skipped in the search.
      if (!entry || !entry[0])
         continue;
      const WideStringBuffer wide(reinterpret_cast<const UTF8*>(entry));
      const U32 units = std::min<U32>(wide.length(), MaxMatchLength);
      patterns[m].assign(wide.utf16(), wide.utf16() + units);
      for (const char c : {':', '/', '/'})
         patterns[m].push_back(UTF16(c));
   }

   // Each entry's next hit is kept until the search passes it, so an entry that never matches
   // is looked for once, not once per link.
   S32 nextHit[MaxAllowedMatches];
   for (S32& hit : nextHit)
      hit = -1;
   S32 position = 0;
   while (position < length)
   {
      S32 bestAt = -1;
      S32 bestMatch = -1;
      for (S32 m = 0; m < MaxAllowedMatches; ++m)
      {
         if (patterns[m].empty() || nextHit[m] == length)
            continue;
         // A hit behind the position lies in a link already taken, or is the starting -1, and is
         // searched for again from here. A result equal to length marks an entry with no hit left.
         if (nextHit[m] < position)
         {
            const auto hit = std::search(lower.begin() + position, lower.begin() + length, patterns[m].begin(), patterns[m].end());
            nextHit[m] = S32(hit - lower.begin());
            if (nextHit[m] == length)
               continue;
         }
         const S32 at = nextHit[m];
         // The leftmost hit wins, and for two entries hitting at the same place the one with the
         // lower index.
         if (bestAt < 0 || at < bestAt)
         {
            bestAt = at;
            bestMatch = m;
         }
      }
      if (bestAt < 0)
         break;
      S32 end = bestAt;
      while (end < length && !endsLink(line.text[size_t(end)]))
         ++end;
      line.links.push_back({bestMatch, bestAt, end - 1});
      position = end;
   }
}

// Returns how many leading characters fit the width, or 0 when not even the first does. It relies
// on a longer prefix never being narrower. For 20 characters of which 13 fit, 2, 4 and 8 pass and
// 16 fails; then 12 passes, 14 fails and 13 passes.
S32 GuiMessageVectorCtrl::countFitting(const UTF16* text, S32 length, S32 width) const
{
   GFont* font = mProfile->mFont;
   auto fits = [&](S32 count) { return S64(font->getStrNWidthPrecise(text, U32(count))) <= width; };
   if (length <= 0 || !fits(1))
      return 0;
   // Doubling finds a prefix that does not fit without measuring the whole rest of a long line;
   // halving then finds the longest that does.
   S32 good = 1;
   S32 bad = length + 1;
   for (S32 step = 2; step <= length; step = step > length / 2 ? length : step * 2)
   {
      if (!fits(step))
      {
         bad = step;
         break;
      }
      good = step;
      // Needed to end the loop: from length on, the step would stay the same.
      if (step == length)
         break;
   }
   while (bad - good > 1)
   {
      const S32 middle = good + (bad - good) / 2;
      if (fits(middle))
         good = middle;
      else
         bad = middle;
   }
   return std::min(good, length);
}

// Cuts the text into rows that wrap at blanks where possible. An empty row has its last one before
// its first: "ab\n\ncd" gives 0 to 1, 3 to 2 and 4 to 5, and an empty message still gets one row,
// 0 to -1.
void GuiMessageVectorCtrl::wrapRows(LineLayout& line)
{
   const UTF16* text = line.text.data();
   const S32 length = S32(line.text.size()) - 1;
   const S32 fullWidth = mExtent.x;
   const S32 indentedWidth = S32(std::max<S64>(S64(mExtent.x) - mLineContinuationIndent, INT_MIN));

   // Newlines end rows and belong to none; a row too wide is cut and its rest measured in turn.
   // Rows are appended as they are made, so a line of thousands of rows costs no reshuffling.
   S32 start = 0;
   for (S32 i = 0; i <= length; ++i)
   {
      if (i < length && text[i] != '\n')
         continue;
      if (i == length && start == length && !line.rows.empty())
         break; // a newline at the very end opens no further row
      Range row{start, i - 1};
      while (row.last - row.first + 1 > 1)
      {
         const S32 rowLength = row.last - row.first + 1;
         // Only the very first row has the full width; rows after a newline are indented just like
         // wrapped ones.
         const S32 available = line.rows.empty() ? fullWidth : indentedWidth;
         const S32 fitting = countFitting(text + row.first, rowLength, available);
         if (fitting >= rowLength)
            break;
         // The last fitting character, or the first when none fits; back to a blank before it.
         S32 cut = row.first + std::max(fitting, 1) - 1;
         if (text[cut] != ' ' && text[cut] != '\t')
         {
            S32 blank = cut - 1;
            while (blank >= row.first && text[blank] != ' ' && text[blank] != '\t')
               --blank;
            if (blank >= row.first)
               cut = blank;
         }
         if (cut >= row.last)
            break;
         line.rows.push_back({row.first, cut});
         row.first = cut + 1;
      }
      line.rows.push_back(row);
      start = i + 1;
   }
   if (line.rows.empty())
      line.rows.push_back({0, -1});
}

// Divides each row into plain stretches, with link -1, and link stretches. A row 0 to 15 with a
// link 4 to 12 becomes 0 to 3, 4 to 12 and 13 to 15. A link wrapped over several rows gets a run
// in each, all with the same link index, so a click may start on one row and end on another.
void GuiMessageVectorCtrl::splitRuns(LineLayout& line) const
{
   line.runs.assign(line.rows.size(), {});
   // Rows and links both run left to right: the links that end before a row are passed for good.
   size_t firstLink = 0;
   for (size_t r = 0; r < line.rows.size(); ++r)
   {
      const Range row = line.rows[r];
      std::vector<Run>& runs = line.runs[r];
      S32 position = row.first;
      while (firstLink < line.links.size() && line.links[firstLink].last < row.first)
         ++firstLink;
      for (size_t l = firstLink; l < line.links.size() && position <= row.last; ++l)
      {
         const Link& link = line.links[l];
         if (link.last < position || link.first > row.last)
            continue;
         if (link.first > position)
            runs.push_back({-1, position, link.first - 1});
         const S32 first = std::max(position, link.first);
         const S32 last = std::min(row.last, link.last);
         runs.push_back({S32(l), first, last});
         position = last + 1;
      }
      // An empty row gets one empty run, so each row has at least one; drawing and hit testing
      // stop at it.
      if (position <= row.last || runs.empty())
         runs.push_back({-1, position, row.last});
   }
}

void GuiMessageVectorCtrl::updateRowIndexes(U32 fromLine)
{
   // Lines above the change keep their numbers, so counting resumes from the one just before it.
   // Lines of 1, 3 and 2 rows start at rows 0, 1 and 4.
   S32 row = fromLine > 0 ? mLines[fromLine - 1].firstRow + S32(mLines[fromLine - 1].rows.size()) : 0;
   for (size_t i = fromLine; i < mLines.size(); ++i)
   {
      mLines[i].firstRow = row;
      row = S32(std::min<S64>(S64(row) + S64(mLines[i].rows.size()), INT_MAX));
   }
   resizeToRows();
}

void GuiMessageVectorCtrl::resizeToRows()
{
   // No rows count as one, so the control never shrinks to no height. The product is made in 64
   // bits and capped before it becomes a coordinate.
   const S64 height = std::max<S64>(getTotalRows(), 1) * getRowHeight();
   resize(mPosition, Point2I(mExtent.x, S32(std::min<S64>(height, INT_MAX))));
}

void GuiMessageVectorCtrl::lineInserted(U32 index)
{
   // An index equal to the number of laid-out lines appends. The line must already be in the
   // vector, since its text is read from there.
   if (!mMessageVector || index > mLines.size() || index >= mMessageVector->getNumLines() || !mProfile ||
       mProfile->mFont.isNull())
      return;
   GuiScrollCtrl* scroll = findEnclosingScrollCtrl(this);
   // Asked before the new rows make the control taller, because afterwards a view that was at the
   // end would no longer seem to be.
   const bool wasAtBottom = isAtBottom(scroll);

   LineLayout layout;
   const WideStringBuffer wide(reinterpret_cast<const UTF8*>(mMessageVector->getLine(index).text.c_str()));
   layout.text.assign(wide.utf16(), wide.utf16() + wide.length());
   // findLinks and wrapRows subtract this zero from the size, and onMouseUp needs it to find the
   // end of the text.
   layout.text.push_back(0);
   findLinks(layout);
   wrapRows(layout);
   splitRuns(layout);
   mLines.insert(mLines.begin() + index, std::move(layout));
   updateRowIndexes(index);

   // Follows new messages only if the reader was at the end; someone who has scrolled up is left
   // in place. isAtBottom is false for null, so scroll is set here.
   if (wasAtBottom)
      scroll->scrollTo(0, INT_MAX);
}

void GuiMessageVectorCtrl::lineDeleted(U32 index)
{
   if (index >= mLines.size())
      return;
   // The other lines need no new layout, as their ranges index their own text; only their row
   // numbers change.
   mLines.erase(mLines.begin() + index);
   updateRowIndexes(index);
}

void GuiMessageVectorCtrl::vectorDeleted()
{
   // The vector is going away, so the view just forgets it and does not unregister.
   mMessageVector = nullptr;
   mLines.clear();
   resize(mPosition, Point2I(mExtent.x, getRowHeight()));
}

// ---- drawing ------------------------------------------------------------------------------------

void GuiMessageVectorCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   Parent::onRender(offset, updateRect);
   if (!mMessageVector || !mProfile || mProfile->mFont.isNull())
      return;
   GFont* font = mProfile->mFont;
   const S32 rowHeight = getRowHeight();
   const S32 fontHeight = S32(font->getHeight());
   const ColorI& fontColor = mProfile->mFontColors[GuiControlProfile::FontColor];
   // Clamped before the conversion, since a negative number would turn into a huge unsigned one.
   const U32 maxColorIndex = U32(std::clamp(mMaxColorIndex, 0, 9));

   // Only the lines whose rows reach the update rectangle are visited.
   const S64 firstVisibleRow = std::max<S64>((S64(updateRect.point.y) - offset.y - fontHeight) / rowHeight, 0);
   // Finds the first line starting after the row and steps back to the one containing it: with
   // first rows 0, 1 and 4, row 2 leads to the second line.
   auto line = std::upper_bound(mLines.begin(), mLines.end(), firstVisibleRow,
                                [](S64 row, const LineLayout& l) { return row < l.firstRow; });
   if (line != mLines.begin())
      --line;
   for (; line != mLines.end(); ++line)
   {
      const S64 lineTop = S64(offset.y) + S64(line->firstRow) * rowHeight;
      // Lines are in row order, so all that follow lie below the rectangle too.
      if (lineTop >= S64(updateRect.point.y) + updateRect.extent.y)
         break;
      ColorI running = fontColor;
      for (size_t r = 0; r < line->rows.size(); ++r)
      {
         const S64 y = lineTop + S64(r) * rowHeight;
         // Tested with the font's height, not the row's: with a negative spacing the letters reach
         // beyond their row.
         if (y + fontHeight <= updateRect.point.y || y >= S64(updateRect.point.y) + updateRect.extent.y)
            continue;
         S32 x = offset.x + (r == 0 ? 0 : mLineContinuationIndent);
         for (const Run& run : line->runs[r])
         {
            if (run.last < run.first)
               break;
            const UTF16* text = line->text.data() + run.first;
            const U32 count = U32(run.last - run.first + 1);
            const Point2I at(x, S32(y));
            S32 advance;
            if (run.link < 0)
            {
               dglSetBitmapTint(running.toColorF());
               dglSetTextBaseColor(fontColor.toColorF());
               advance = dglDrawTextCount(font, at, text, count, mProfile->mFontColors, maxColorIndex);
               // Colour codes carry on into the following runs and rows of the line.
               dglGetBitmapTint(running);
            }
            else
            {
               dglGetBitmapTint(running);
               dglSetBitmapTint(mMatchColor.toColorF());
               dglSetTextBaseColor(fontColor.toColorF());
               advance = dglDrawTextCount(font, at, text, count);
               dglSetBitmapTint(running.toColorF());
               const S32 underline = S32(y) + S32(font->getBaseline()) + 1;
               dglDrawLine(x, underline, x + advance, underline, mMatchColor);
            }
            // The next run starts where this one ended, so the runs of a row must be drawn from
            // left to right.
            x += advance;
         }
      }
   }
   dglClearBitmapTint();
}

// ---- links under the mouse ----------------------------------------------------------------------

void GuiMessageVectorCtrl::findLinkAt(const Point2I& canvasPoint, S32& lineIndex, S32& linkIndex)
{
   lineIndex = -1;
   linkIndex = -1;
   const Point2I point = globalToLocalCoord(canvasPoint);
   if (point.x < 0 || point.y < 0 || point.x >= mExtent.x || point.y >= mExtent.y || mLines.empty() || !mProfile ||
       mProfile->mFont.isNull())
      return;
   // With rows 16 high, y = 40 falls in row 2. If the lines start at rows 0, 1 and 4, that is the
   // second row of the second line.
   const S32 row = point.y / getRowHeight();
   auto line = std::upper_bound(mLines.begin(), mLines.end(), row,
                                [](S32 r, const LineLayout& l) { return r < l.firstRow; });
   if (line == mLines.begin())
      return;
   --line;
   const S32 rowInLine = row - line->firstRow;
   if (rowInLine >= S32(line->rows.size()))
      return;
   S64 x = rowInLine == 0 ? 0 : mLineContinuationIndent;
   if (point.x < x)
      return;
   GFont* font = mProfile->mFont;
   for (const Run& run : line->runs[size_t(rowInLine)])
   {
      if (run.last < run.first)
         break;
      x += font->getStrNWidth(line->text.data() + run.first, U32(run.last - run.first + 1));
      // The runs' widths add up from the left, so the first right edge beyond the point belongs to
      // the run under it. A point past the last run hits nothing.
      if (x > point.x)
      {
         lineIndex = S32(line - mLines.begin());
         linkIndex = run.link;
         return;
      }
   }
}

void GuiMessageVectorCtrl::onMouseDown(const GuiEvent& event)
{
   mouseUnlock();
   mMouseDown = true;
   findLinkAt(event.mousePoint, mMouseSpecialLine, mMouseSpecialRef);
}

void GuiMessageVectorCtrl::onMouseUp(const GuiEvent& event)
{
   mouseUnlock();
   // The press is copied and cleared before any return, so it cannot be matched with a later
   // release.
   const bool wasDown = mMouseDown;
   const S32 pressedLine = mMouseSpecialLine;
   const S32 pressedLink = mMouseSpecialRef;
   mMouseDown = false;
   mMouseSpecialLine = -1;
   mMouseSpecialRef = -1;
   if (!wasDown || pressedLink < 0)
      return;
   S32 line, link;
   findLinkAt(event.mousePoint, line, link);
   // A click counts only if the release meets the same link as the press. Since the pressed link
   // is not negative, a match also means the line index is valid below.
   if (line != pressedLine || link != pressedLink)
      return;
   const LineLayout& layout = mLines[size_t(line)];
   const Link& hit = layout.links[size_t(link)];
   // The count includes the last character: a link 4 to 12 gives 9 units.
   const WideStringBuffer address = WideStringBuffer(layout.text.data()).slice(U32(hit.first), U32(hit.last - hit.first + 1));
   WideStringBuffer copy(address);
   // Comes last, with the address held in a local: the script may detach the vector or change its
   // lines, and neither the layout nor the control is used afterwards.
   Con::executeArgs(this, 2, "urlClickCallback", reinterpret_cast<const char*>(copy.utf8()));
}

// ---- script methods -----------------------------------------------------------------------------

CONSOLE_METHOD(GuiMessageVectorCtrl, attach, bool, 3, 3, "(MessageVector item) Shows the vector's lines.")
{
   // Gives null both for an unknown name and for an object of another type, so the two end in the
   // same error.
   MessageVector* vector = dynamic_cast<MessageVector*>(Sim::findObject(argv[2]));
   if (!vector)
   {
      Con::error("Could not find MessageVector: %s", argv[2]);
      return false;
   }
   return object->attach(vector);
}

CONSOLE_METHOD(GuiMessageVectorCtrl, detach, void, 2, 2, "() Stops showing the vector.")
{
   if (!object->isAttached())
   {
      Con::warn("GuiMessageVectorCtrl: double detach");
      return;
   }
   object->detach();
}
