/*
 * Holds a list of rows, each with an id, a text and an active flag, and draws the text's
 * tab-separated pieces at the column offsets. Changes to the rows end in setSize, which turns the
 * row count and the widest row into the control's extent. Row widths are cached and measured only
 * when needed, so the code that changes rows must tell the cache before it calls setSize.
 * Selecting a row reports it to script, and script may change or delete the list while it runs.
 * The console methods at the end look up ids and rows and pass the work on to the class.
 */
#include "gui/controls/guiTextListCtrl.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "dgl/dgl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiPainters.h"
#include "platform/keyCodes.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

IMPLEMENT_CONOBJECT(GuiTextListCtrl);

namespace
{
/// The pixels left of a column's text.
constexpr S32 ColumnTextInset = 4;

/// The text from the column-th tab on (so later columns break ties); "" when the row has fewer.
const char* sortKey(const std::string& text, U32 column)
{
   // For "Ann\t12\tred", column 1 gives "12\tred" and column 3 gives "".
   const char* key = text.c_str();
   for (U32 i = 0; i < column; ++i)
   {
      key = std::strchr(key, '\t');
      if (!key)
         return "";
      ++key;
   }
   return key;
}

/// The number a key starts with; text that names no number (also "nan") counts as 0, so every
/// key has a place in the order.
F32 numericKey(const char* key)
{
   const F32 value = Str::toFloat(key);
   // A NaN compares false with every number, which would break the consistent ordering
   // std::stable_sort requires.
   return std::isnan(value) ? 0.0f : value;
}
} // namespace

GuiTextListCtrl::GuiTextListCtrl()
{
   // One grid column and no rows. The single text column at offset 0 shows a row's text up to its
   // first tab.
   mSize.set(1, 0);
   mActive = true;
   mColumnOffsets.push_back(0);
}

// Row widths depend on the column offsets, so changing these makes the cached widths useless.
// Nothing is measured or resized here; that waits for the next setSize.
bool GuiTextListCtrl::setColumnsField(void* object, const char* data)
{
   static_cast<GuiTextListCtrl*>(object)->forgetWidths();
   return true;
}

void GuiTextListCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("enumerate", TypeBool, Offset(mEnumerate, GuiTextListCtrl));
   addField("resizeCell", TypeBool, Offset(mResizeCell, GuiTextListCtrl));
   addProtectedField("columns", TypeS32Vector, Offset(mColumnOffsets, GuiTextListCtrl), &setColumnsField);
   addField("fitParentWidth", TypeBool, Offset(mFitParentWidth, GuiTextListCtrl));
   addField("clipColumnText", TypeBool, Offset(mClipColumnText, GuiTextListCtrl));
}

void GuiTextListCtrl::onRemove()
{
   // Clearing resizes the control and changes the selection, so it comes before the parent's
   // removal.
   clear();
   Parent::onRemove();
}

bool GuiTextListCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   forgetWidths(); // the font may differ from the one the widths were measured with
   // Without a font setSize leaves the cell size alone, so the size is worked out again here for
   // rows added earlier.
   setSize(mSize);
   return true;
}

// ---- rows ---------------------------------------------------------------------------------------

void GuiTextListCtrl::addEntry(S32 id, const char* text)
{
   Entry entry;
   entry.id = id;
   // The text is copied before the vector grows, so it may point into another row of this list.
   // Null becomes an empty text.
   entry.text = text ? text : "";
   mList.push_back(std::move(entry));
   // The stored row is passed, not the local one, because its measured width is kept in it. This
   // comes before setSize, which asks for the widest row.
   rowAdded(mList.back());
   setSize(Point2I(1, S32(mList.size())));
}

void GuiTextListCtrl::insertEntry(S32 id, const char* text, S32 index)
{
   if (mList.empty())
   {
      addEntry(id, text);
      return;
   }
   // An index equal to the row count appends; a negative one inserts at the front.
   index = std::clamp(index, 0, S32(mList.size()));
   Entry entry;
   entry.id = id;
   entry.text = text ? text : "";
   rowAdded(*mList.insert(mList.begin() + index, std::move(entry)));
   setSize(Point2I(1, S32(mList.size())));
}

void GuiTextListCtrl::removeEntry(S32 index)
{
   if (!isRowInList(index))
      return;
   // The width is read before the row is gone, as rowWidthChanged needs it to tell whether the
   // widest row was lost.
   const S32 width = mList[size_t(index)].width;
   mList.erase(mList.begin() + index);
   rowWidthChanged(width);
   setSize(Point2I(1, S32(mList.size())));
   // The selection is cleared whichever row was removed, since the rows after it have moved up by
   // one.
   selectCell(Point2I(-1, -1));
}

// Ids need not be unique: the first match wins, here and in the methods that look a row up by id.
// The search is linear.
S32 GuiTextListCtrl::findEntryById(S32 id) const
{
   for (size_t i = 0; i < mList.size(); ++i)
      if (mList[i].id == id)
         return S32(i);
   return -1;
}

S32 GuiTextListCtrl::findEntryByText(const char* text) const
{
   if (!text)
      return -1;
   for (size_t i = 0; i < mList.size(); ++i)
      if (Str::compareNoCase(mList[i].text.c_str(), text) == 0)
         return S32(i);
   return -1;
}

// An unknown id adds a row. For a known one, the old width is withdrawn before the new text is
// measured. If the widest row is 120 and this one was 80, only this row is measured, and 150
// becomes the new widest; if this one was 120, the maximum is taken again over all rows.
void GuiTextListCtrl::setEntryText(S32 id, const char* text)
{
   const S32 index = findEntryById(id);
   if (index < 0)
      addEntry(id, text);
   else
   {
      Entry& entry = mList[size_t(index)];
      entry.text = text ? text : "";
      const S32 width = entry.width;
      entry.width = -1;
      rowWidthChanged(width);
      rowAdded(entry);
      setSize(Point2I(1, S32(mList.size())));
   }
   setDirty();
}

void GuiTextListCtrl::setEntryActive(S32 id, bool active)
{
   const S32 index = findEntryById(id);
   if (index < 0 || mList[size_t(index)].active == active)
      return;
   mList[size_t(index)].active = active;
   // An inactive row may not stay selected.
   if (!active && isRowInList(mSelectedCell.y) && mList[size_t(mSelectedCell.y)].id == id)
      selectCell(Point2I(-1, -1));
   setDirty();
}

bool GuiTextListCtrl::isEntryActive(S32 id) const
{
   const S32 index = findEntryById(id);
   return index >= 0 && mList[size_t(index)].active;
}

void GuiTextListCtrl::clear()
{
   // Emptied at once rather than row by row: the result is the same, without resizing the control
   // once per row.
   mList.clear();
   // With no rows, widestRow() gives 1. When setSize asks for it, the widest row is known again,
   // and rows added next are measured one by one.
   mWidest = -1;
   setSize(Point2I(1, 0));
   // The hovered cell would otherwise name a row that no longer exists.
   mMouseOverCell.set(-1, -1);
   selectCell(Point2I(-1, -1));
}

S32 GuiTextListCtrl::getSelectedId() const
{
   return isRowInList(mSelectedCell.y) ? mList[size_t(mSelectedCell.y)].id : -1;
}

const char* GuiTextListCtrl::getValueText()
{
   // The pointer leads into the row's own string, so it lasts only until that row is changed or
   // removed, or the list is rearranged. No selection gives null, unlike an empty row, which gives
   // "".
   return isRowInList(mSelectedCell.y) ? mList[size_t(mSelectedCell.y)].text.c_str() : nullptr;
}

void GuiTextListCtrl::setValueText(const char* text)
{
   // A text that matches no row gives row -1, which clears the selection.
   selectCell(Point2I(0, findEntryByText(text)));
}

// ---- sorting ------------------------------------------------------------------------------------

void GuiTextListCtrl::sort(U32 column, bool ascending)
{
   if (mList.size() < 2)
      return;
   // Descending order swaps the comparison instead of reversing the result, so rows with equal
   // keys keep their earlier order both ways. Cached widths travel with their rows, so nothing
   // needs measuring afterwards.
   std::stable_sort(mList.begin(), mList.end(), [column, ascending](const Entry& a, const Entry& b) {
      const S32 order = Str::compareNoCase(sortKey(a.text, column), sortKey(b.text, column));
      return ascending ? order < 0 : order > 0;
   });
}

void GuiTextListCtrl::sortNumerical(U32 column, bool ascending)
{
   if (mList.size() < 2)
      return;
   // Only the leading number counts, so later columns do not break ties here. To order by column 1
   // and then by column 2, sort by column 2 first and by column 1 last.
   std::stable_sort(mList.begin(), mList.end(), [column, ascending](const Entry& a, const Entry& b) {
      const F32 x = numericKey(sortKey(a.text, column));
      const F32 y = numericKey(sortKey(b.text, column));
      return ascending ? x < y : x > y;
   });
}

// ---- size ---------------------------------------------------------------------------------------

void GuiTextListCtrl::forgetWidths()
{
   mWidthsStale = true;
   mWidest = -1;
}

void GuiTextListCtrl::rowWidthChanged(S32 oldWidth)
{
   // Only losing the widest row can make the list narrower.
   if (oldWidth < 0 || oldWidth >= mWidest)
      mWidest = -1;
}

// Finds the rightmost edge that any column's text reaches. With offsets 0 and 60 and pieces 25 and
// 14 pixels wide, the edges are 25 and 74, so the row is 74 wide. The font must be present, which
// setSize and rowAdded check beforehand.
S32 GuiTextListCtrl::measureRow(const Entry& entry)
{
   S32 width = 1;
   const char* piece = entry.text.c_str();
   for (U32 column = 0; column < mColumnOffsets.size(); ++column)
   {
      const char* tab = std::strchr(piece, '\t');
      const size_t length = tab ? size_t(tab - piece) : std::strlen(piece);
      // A negative offset hides the column: its piece is not measured, but is still passed over so
      // that the next piece meets its own column.
      if (mColumnOffsets[column] >= 0)
      {
         const std::string text(piece, length);
         const S64 right = S64(mColumnOffsets[column]) + mFont->getStrWidth(reinterpret_cast<const UTF8*>(text.c_str()));
         // The width so far is the lower bound of the clamp, so it can only grow, and the 64-bit
         // sum cannot overflow on the way.
         width = S32(std::clamp<S64>(right, width, INT32_MAX));
      }
      if (!tab)
         break;
      piece = tab + 1;
   }
   return width;
}

S32 GuiTextListCtrl::widestRow()
{
   // Two levels of forgetting: stale widths discard every row's measurement, while a negative
   // mWidest alone only takes the maximum again, measuring just the rows that have no width yet.
   if (mWidthsStale)
   {
      for (Entry& entry : mList)
         entry.width = -1;
      mWidthsStale = false;
      mWidest = -1;
   }
   if (mWidest < 0)
   {
      mWidest = 1;
      for (Entry& entry : mList)
      {
         if (entry.width < 0)
            entry.width = measureRow(entry);
         mWidest = std::max(mWidest, entry.width);
      }
   }
   return mWidest;
}

void GuiTextListCtrl::rowAdded(Entry& entry)
{
   // While the widest row is known, a new row is measured alone, so filling a list row by row
   // measures each row once.
   if (mWidest < 0)
      return;
   if (!mFont || mWidthsStale)
   {
      // The row cannot be measured now, so the known maximum no longer covers the list and is
      // dropped.
      mWidest = -1;
      return;
   }
   entry.width = measureRow(entry);
   mWidest = std::max(mWidest, entry.width);
}

void GuiTextListCtrl::setSize(Point2I size)
{
   mSize = size;
   if (mFont)
   {
      // Fitting to the parent takes the scroll control's content width and never asks for the
      // widest row, so rows are not measured on this path. If the parent is no scroll control, the
      // cell keeps its earlier width.
      if (size.x == 1 && mFitParentWidth)
      {
         if (GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent()))
            mCellSize.x = scroll->getContentExtent().x;
      }
      else
         mCellSize.x = S32(std::min<S64>(S64(widestRow()) + 8, INT32_MAX));
      mCellSize.y = S32(mFont->getHeight()) + 2;
   }
   // Counted in 64 bits and cut to the largest S32, so a very long list cannot wrap to a negative
   // extent. Ten rows with a 14-pixel font give 10 * 16 = 160 pixels plus the header.
   const S64 width = S64(size.x) * mCellSize.x + mHeaderDim.x;
   const S64 height = S64(size.y) * mCellSize.y + mHeaderDim.y;
   resize(mPosition, Point2I(S32(std::min<S64>(width, INT32_MAX)), S32(std::min<S64>(height, INT32_MAX))));
}

// ---- input --------------------------------------------------------------------------------------

void GuiTextListCtrl::onCellSelected(Point2I cell)
{
   // A cleared selection arrives as a row outside the list and runs neither the callback nor the
   // command.
   if (!isRowInList(cell.y))
      return;
   const Entry& entry = mList[size_t(cell.y)];
   char id[16];
   std::snprintf(id, sizeof(id), "%d", entry.id);
   // The callback may change the list; the text is passed as it was.
   const std::string text = entry.text;
   const CheckedObjectPtr self(this);
   Con::executeArgs(this, 3, "onSelect", id, text.c_str());
   // The callback may delete the list, and its command with it.
   if (self && mConsoleCommand && mConsoleCommand[0])
      Con::evaluate(mConsoleCommand, false);
}

bool GuiTextListCtrl::onKeyDown(const GuiEvent& event)
{
   // The key counts as handled, so it goes no further while the list cannot respond.
   if (!mVisible || !mActive || !mAwake)
      return true;

   const S32 rows = S32(mList.size());
   // One pixel more than all the rows together, so Home and End scroll by at least the whole list
   // from any position.
   const S64 listHeight = S64(rows) * mCellSize.y + 1;
   auto clampStep = [](S64 step) { return S32(std::clamp<S64>(step, INT32_MIN, INT32_MAX)); };
   S32 step = 0;
   // The commands and callbacks below may delete the list.
   const CheckedObjectPtr self(this);
   switch (event.keyCode)
   {
   case KeyCode::KeyReturn:
      if (mAltConsoleCommand && mAltConsoleCommand[0])
         Con::evaluate(mAltConsoleCommand, false);
      break;
   case KeyCode::KeyEnd:
      if (rows)
      {
         // The keys write the selected row directly instead of going through selectCell, so
         // onCellSelected is not called from here.
         mSelectedCell.y = rows - 1;
         step = clampStep(listHeight);
      }
      break;
   case KeyCode::KeyHome:
      if (rows)
      {
         mSelectedCell.y = 0;
         step = clampStep(-listHeight);
      }
      break;
   case KeyCode::KeyLeft:
   case KeyCode::KeyUp:
      if (mSelectedCell.y > 0)
      {
         --mSelectedCell.y;
         step = -mCellSize.y;
      }
      break;
   case KeyCode::KeyRight:
   case KeyCode::KeyDown:
      // With nothing selected the row is -1, so Down selects row 0, while Up does nothing. In an
      // empty list -1 < -1 is false and Down does nothing either.
      if (mSelectedCell.y < rows - 1)
      {
         ++mSelectedCell.y;
         step = mCellSize.y;
      }
      break;
   case KeyCode::KeyDelete:
      if (isRowInList(mSelectedCell.y))
      {
         char id[16];
         std::snprintf(id, sizeof(id), "%d", mList[size_t(mSelectedCell.y)].id);
         // Script is only told of the key; the row stays unless the callback removes it. The id
         // was formatted beforehand, so it outlives the row.
         Con::executeArgs(this, 2, "onDeleteKey", id);
      }
      break;
   default:
      return Parent::onKeyDown(event);
   }

   if (!self)
      return true;
   // The selection moves by one row and the view by one row's height, which keeps the row at the
   // same place in the view where there is room to scroll.
   if (GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent()))
      scroll->scrollBy(0, step);
   return true;
}

// ---- drawing ------------------------------------------------------------------------------------

void GuiTextListCtrl::onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver)
{
   if (!isRowInList(cell.y) || !mProfile)
      return;
   const Entry& entry = mList[size_t(cell.y)];
   ColorI color;
   // Inactive comes first: such a row gets the inactive colour and no highlight box, even when
   // selected or under the mouse.
   if (!entry.active)
      color = mProfile->mFontColors[GuiControlProfile::FontColorNA];
   else if (selected || (mouseOver && mProfile->mMouseOverSelected))
   {
      // The box reaches one pixel above and one below the cell, over the edges of its neighbours.
      renderFilledBorder(RectI(offset.x, offset.y - 1, mCellSize.x, mCellSize.y + 2), mProfile->mBorderColorHL,
                         mProfile->mFillColorHL);
      color = mProfile->mFontColors[GuiControlProfile::FontColorHL];
   }
   else
      color = mProfile->mFontColors[mouseOver ? GuiControlProfile::FontColorHL : GuiControlProfile::FontColor];
   dglSetBitmapTint(color.toColorF());
   if (!mFont)
      return;

   const char* piece = entry.text.c_str();
   // Splits the text just as measureRow does, and the two must agree: a column drawn here but not
   // measured there could run past the cell. Pieces after the last column are not drawn.
   for (U32 column = 0; column < mColumnOffsets.size(); ++column)
   {
      const char* tab = std::strchr(piece, '\t');
      const size_t length = tab ? size_t(tab - piece) : std::strlen(piece);
      const S32 columnOffset = mColumnOffsets[column];
      if (columnOffset >= 0)
      {
         const std::string text(piece, length);
         const Point2I at(offset.x + columnOffset + ColumnTextInset, offset.y);
         // The last column has no right neighbour to run into, so it is not clipped.
         const bool clipped = mClipColumnText && column + 1 < mColumnOffsets.size();
         if (!clipped)
            dglDrawText(mFont, at, reinterpret_cast<const UTF8*>(text.c_str()), mProfile->mFontColors, 9);
         else
         {
            const RectI previous = dglGetClipRect();
            // The clip ends where the next column begins: with offsets 0 and 60 it starts at 4 and
            // is 56 pixels wide. It is intersected with the clip already in force so that text
            // cannot leave the visible area, and a column left with no width draws nothing.
            RectI clip(at.x, offset.y, mColumnOffsets[column + 1] - columnOffset - ColumnTextInset, mCellSize.y);
            if (clip.extent.x > 0 && intersectRects(clip, previous))
            {
               dglSetClipRect(clip);
               dglDrawText(mFont, at, reinterpret_cast<const UTF8*>(text.c_str()), mProfile->mFontColors, 9);
               // Put back at once, or the columns and rows drawn next would be cut to this column.
               dglSetClipRect(previous);
            }
         }
      }
      if (!tab)
         break;
      piece = tab + 1;
   }
}

// ---- script -------------------------------------------------------------------------------------

CONSOLE_METHOD(GuiTextListCtrl, getSelectedId, S32, 2, 2, "() The selected row's id, -1 when none.")
{
   return object->getSelectedId();
}

CONSOLE_METHOD(GuiTextListCtrl, setSelectedById, void, 3, 3, "(int id) Selects the first row with the id.")
{
   // An unknown id leaves the selection as it was, while setSelectedRow clears it for an unknown
   // row.
   const S32 index = object->findEntryById(Str::toInt(argv[2]));
   if (index >= 0)
      object->selectCell(Point2I(0, index));
}

CONSOLE_METHOD(GuiTextListCtrl, setSelectedRow, void, 3, 3, "(int row) Selects the row; a row outside the list clears the selection.")
{
   object->selectCell(Point2I(0, Str::toInt(argv[2])));
}

CONSOLE_METHOD(GuiTextListCtrl, getSelectedRow, S32, 2, 2, "() The selected row, -1 when none.")
{
   return object->getSelectedRow();
}

CONSOLE_METHOD(GuiTextListCtrl, clearSelection, void, 2, 2, "() Selects nothing.")
{
   object->selectCell(Point2I(-1, -1));
}

CONSOLE_METHOD(GuiTextListCtrl, addRow, S32, 4, 5, "(int id, string text, int row=append) Adds a row; returns the row count before.")
{
   // The count before is also the row number of an appended row.
   const S32 before = S32(object->getRowCount());
   if (argc == 4)
      object->addEntry(Str::toInt(argv[2]), argv[3]);
   else
      object->insertEntry(Str::toInt(argv[2]), argv[3], Str::toInt(argv[4]));
   return before;
}

CONSOLE_METHOD(GuiTextListCtrl, setRowById, void, 4, 4, "(int id, string text) Sets the text of the first row with the id, or adds one.")
{
   object->setEntryText(Str::toInt(argv[2]), argv[3]);
}

CONSOLE_METHOD(GuiTextListCtrl, sort, void, 3, 4, "(int column, bool ascending=true) Orders the rows by text from the column on.")
{
   // A negative column counts as 0. Converted directly, -1 would become 4294967295, and every row
   // would have the same empty key.
   object->sort(U32(std::max(Str::toInt(argv[2]), 0)), argc == 3 || Str::toBool(argv[3]));
}

CONSOLE_METHOD(GuiTextListCtrl, sortNumerical, void, 3, 4, "(int column, bool ascending=true) Orders the rows by number from the column on.")
{
   object->sortNumerical(U32(std::max(Str::toInt(argv[2]), 0)), argc == 3 || Str::toBool(argv[3]));
}

CONSOLE_METHOD(GuiTextListCtrl, clear, void, 2, 2, "() Removes every row.")
{
   object->clear();
}

CONSOLE_METHOD(GuiTextListCtrl, rowCount, S32, 2, 2, "() The number of rows.")
{
   return S32(object->getRowCount());
}

CONSOLE_METHOD(GuiTextListCtrl, getRowId, S32, 3, 3, "(int row) The row's id, -1 outside the list.")
{
   const S32 row = Str::toInt(argv[2]);
   return object->isRowInList(row) ? object->getRow(U32(row)).id : -1;
}

CONSOLE_METHOD(GuiTextListCtrl, getRowTextById, const char*, 3, 3, "(int id) The text of the first row with the id, \"\" when none.")
{
   const S32 index = object->findEntryById(Str::toInt(argv[2]));
   if (index < 0)
      return "";
   const std::string& text = object->getRow(U32(index)).text;
   // Script gets a copy with its terminator, since the row's own string may change or vanish while
   // script still holds the result.
   char* out = Con::allocReturnBuffer(U32(text.size() + 1));
   std::memcpy(out, text.c_str(), text.size() + 1);
   return out;
}

CONSOLE_METHOD(GuiTextListCtrl, getRowNumById, S32, 3, 3, "(int id) The row of the first row with the id, -1 when none.")
{
   return object->findEntryById(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiTextListCtrl, getRowText, const char*, 3, 3, "(int row) The row's text, \"\" outside the list.")
{
   const S32 row = Str::toInt(argv[2]);
   if (!object->isRowInList(row))
      return "";
   const std::string& text = object->getRow(U32(row)).text;
   char* out = Con::allocReturnBuffer(U32(text.size() + 1));
   std::memcpy(out, text.c_str(), text.size() + 1);
   return out;
}

CONSOLE_METHOD(GuiTextListCtrl, removeRowById, void, 3, 3, "(int id) Removes the first row with the id.")
{
   // An unknown id gives -1, which removeEntry ignores, so the selection is kept as well.
   object->removeEntry(object->findEntryById(Str::toInt(argv[2])));
}

CONSOLE_METHOD(GuiTextListCtrl, removeRow, void, 3, 3, "(int row) Removes the row.")
{
   object->removeEntry(Str::toInt(argv[2]));
}

CONSOLE_METHOD(GuiTextListCtrl, scrollVisible, void, 3, 3, "(int row) Scrolls the enclosing scroll control to show the row.")
{
   object->scrollCellVisible(Point2I(0, Str::toInt(argv[2])));
}

CONSOLE_METHOD(GuiTextListCtrl, findTextIndex, S32, 3, 3, "(string text) The first row whose text equals the text, case ignored; -1 when none.")
{
   return object->findEntryByText(argv[2]);
}

CONSOLE_METHOD(GuiTextListCtrl, setRowActive, void, 4, 4, "(int id, bool active) Makes the first row with the id active or inactive.")
{
   object->setEntryActive(Str::toInt(argv[2]), Str::toBool(argv[3]));
}

CONSOLE_METHOD(GuiTextListCtrl, isRowActive, bool, 3, 3, "(int id) Whether the first row with the id is active; false when none.")
{
   return object->isEntryActive(Str::toInt(argv[2]));
}
