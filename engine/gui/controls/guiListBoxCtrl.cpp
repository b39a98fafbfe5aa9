/*
 * Keeps a list of owned items and the selection over them, draws the rows in view and turns clicks
 * and script calls into selection changes. A selection is held twice, as a flag in the item and as
 * a pointer in mSelectedItems, and both must change together. Single items are selected and
 * deselected in addSelection and removeSelection, which update that state first and then run a
 * script callback through raise. The callback may delete items or the list itself, so a caller
 * that goes on afterwards has to check that the list is alive and look its row up again.
 * Insertion, waking and a parent's resize measure the list anew through updateSize.
 */
#include "gui/controls/guiListBoxCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "dgl/dgl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "platform/event.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

IMPLEMENT_CONOBJECT(GuiListBoxCtrl);

// Splits on whitespace, so extra blanks between the words do not matter: "1 0.5 0" gives red 1,
// green 0.5, blue 0. Null counts as no words. On failure color is left as it was, and the values
// are not checked against a range.
bool parseListBoxColor(const char* text, ColorF& color)
{
   std::istringstream words(text ? text : "");
   std::vector<std::string> parts;
   for (std::string word; words >> word;)
      parts.push_back(word);
   if (parts.size() != 3)
      return false;
   color = ColorF(Str::toFloat(parts[0].c_str()), Str::toFloat(parts[1].c_str()), Str::toFloat(parts[2].c_str()), 1.0f);
   return true;
}

GuiListBoxCtrl::GuiListBoxCtrl()
{
   mActive = true;
}

void GuiListBoxCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("AllowMultipleSelections", TypeBool, Offset(mMultipleSelections, GuiListBoxCtrl));
   // Read in updateSize alone, so a change shows at the next insertion, wake or parent resize.
   addField("FitParentWidth", TypeBool, Offset(mFitParentWidth, GuiListBoxCtrl));
}

bool GuiListBoxCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // Measured again here because updateSize does nothing while the profile or its font is missing,
   // and items may have been added by then.
   updateSize();
   return true;
}

void GuiListBoxCtrl::parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent)
{
   Parent::parentResized(oldParentExtent, newParentExtent);
   updateSize();
}

// ---- items --------------------------------------------------------------------------------------

S32 GuiListBoxCtrl::insertItem(S32 index, const char* text, S32 data, const ColorF* color)
{
   if (!text)
   {
      Con::warn("GuiListBoxCtrl::insertItem - cannot add NULL string");
      return -1;
   }
   // Exactly this colour is refused. Script can reach it: "-1 -1 -1" parses to it, since
   // parseListBoxColor sets alpha to 1.
   if (color && color->red == -1.0f && color->green == -1.0f && color->blue == -1.0f && color->alpha == 1.0f)
   {
      Con::warn("GuiListBoxCtrl::insertItem - cannot add NULL color");
      return -1;
   }
   // Brings the index to 0 ... count, where count itself means append. With 4 items, 99 becomes 4
   // and -5 becomes 0.
   index = std::clamp(index, 0, getItemCount());
   // Each item has its own allocation, so the raw pointers in mSelectedItems and mLastClickItem
   // stay good when mItems grows or shifts.
   auto item = std::make_unique<Item>();
   item->text = text;
   item->data = data;
   if (color)
   {
      item->color = *color;
      item->hasColor = true;
   }
   mItems.insert(mItems.begin() + index, std::move(item));
   updateSize();
   return index;
}

S32 GuiListBoxCtrl::addItem(const char* text, S32 data, const ColorF* color)
{
   return insertItem(getItemCount(), text, data, color);
}

// Runs no script callback, even for a selected item.
void GuiListBoxCtrl::deleteItem(S32 index)
{
   if (!isValidIndex(index))
   {
      Con::warn("GuiListBoxCtrl::deleteItem - index out of range!");
      return;
   }
   // The raw pointers to the item have to go before the erase below, which destroys it.
   Item* item = mItems[size_t(index)].get();
   auto at = std::find(mSelectedItems.begin(), mSelectedItems.end(), item);
   if (at != mSelectedItems.end())
   {
      *at = mSelectedItems.back();
      mSelectedItems.pop_back();
   }
   if (mLastClickItem == item)
      mLastClickItem = nullptr;
   mItems.erase(mItems.begin() + index);
}

// The raw pointers are dropped before the items they point to. No callback runs, and the control
// keeps its size.
void GuiListBoxCtrl::clearItems()
{
   mSelectedItems.clear();
   mLastClickItem = nullptr;
   mItems.clear();
}

// Clears the flags through mSelectedItems, so the cost follows the number of selected items and
// not the length of the list.
void GuiListBoxCtrl::clearSelection()
{
   for (Item* item : mSelectedItems)
      item->selected = false;
   mSelectedItems.clear();
}

// Compares addresses without reading through the pointer, so null simply gives -1.
S32 GuiListBoxCtrl::indexOf(const Item* item) const
{
   for (size_t i = 0; i < mItems.size(); ++i)
      if (mItems[i].get() == item)
         return S32(i);
   return -1;
}

// Calls the script with the index and the item's text. The index must be valid. Once this returns
// false no member may be touched, and after true the items may still have changed.
bool GuiListBoxCtrl::raise(const char* callback, S32 index)
{
   // Room enough for any S32: "-2147483648" takes 12 bytes with its terminator.
   char indexText[16];
   std::snprintf(indexText, sizeof(indexText), "%d", index);
   const std::string text = mItems[size_t(index)]->text; // the callback may change the items
   const CheckedObjectPtr self(this);
   Con::executeArgs(this, 3, callback, indexText, text.c_str());
   return self.isAlive();
}

// An invalid index or an item already selected answers true without a callback, since the list
// still exists.
bool GuiListBoxCtrl::addSelection(S32 index)
{
   if (!isValidIndex(index))
      return true;
   Item* item = mItems[size_t(index)].get();
   if (mMultipleSelections)
   {
      if (item->selected)
         return true;
   }
   else
   {
      // The size is tested too, because several items can still be selected from before multiple
      // selection was switched off. Choosing one of them then clears the rest.
      if (mSelectedItems.size() == 1 && mSelectedItems[0] == item)
         return true;
      clearSelection();
   }
   // Flag and list are both set before the callback, so a script that queries the selection in
   // "onSelect" sees the new state.
   item->selected = true;
   mSelectedItems.insert(mSelectedItems.begin(), item);
   return raise("onSelect", index);
}

bool GuiListBoxCtrl::removeSelection(S32 index)
{
   if (!isValidIndex(index))
      return true;
   Item* item = mItems[size_t(index)].get();
   auto at = std::find(mSelectedItems.begin(), mSelectedItems.end(), item);
   if (at == mSelectedItems.end())
      return true;
   // erase keeps the order of the remaining entries. As in addSelection, the state is complete
   // before the script runs.
   mSelectedItems.erase(at);
   item->selected = false;
   return raise("onUnSelect", index);
}

// Items already selected are passed over without a callback, and items outside the range keep
// their selection in multiple mode. In single mode each step replaces the one before, so stop
// remains selected.
void GuiListBoxCtrl::setCurSelRange(S32 start, S32 stop)
{
   if (mItems.empty())
      return;
   // With 5 items, a range of 2 to 999999 becomes 2 to 4. The empty list has left above, as last
   // would be -1 and the clamp would have no valid range.
   const S32 last = getItemCount() - 1;
   start = std::clamp(start, 0, last);
   stop = std::clamp(stop, 0, last);
   if (start > stop)
      std::swap(start, stop);
   // Callbacks may delete items, or the list: the range is looked at again before every step.
   for (S32 i = start; i <= stop && i < getItemCount(); ++i)
      if (!addSelection(i))
         return;
}

// Scans the flags and not mSelectedItems, whose order follows selection and not the list.
S32 GuiListBoxCtrl::getSelectedItem() const
{
   for (size_t i = 0; i < mItems.size(); ++i)
      if (mItems[i]->selected)
         return S32(i);
   return -1;
}

// A single index comes without the trailing space: "4" for row 4 alone, but "1 4 " for rows 1 and
// 4.
std::string GuiListBoxCtrl::getSelectedItems() const
{
   if (mSelectedItems.empty())
      return "-1";
   if (mSelectedItems.size() == 1)
      return std::to_string(indexOf(mSelectedItems[0]));
   std::string out;
   for (size_t i = 0; i < mItems.size(); ++i)
      if (mItems[i]->selected)
         out += std::to_string(i) + " ";
   return out;
}

// Answers the first match when several items share the text. The text must not be null, as it goes
// straight to the comparison.
S32 GuiListBoxCtrl::findItemText(const char* text, bool caseSensitive) const
{
   for (size_t i = 0; i < mItems.size(); ++i)
   {
      const char* itemText = mItems[i]->text.c_str();
      if (caseSensitive ? std::strcmp(itemText, text) == 0 : Str::compareNoCase(itemText, text) == 0)
         return S32(i);
   }
   return -1;
}

void GuiListBoxCtrl::updateSize()
{
   if (!mProfile || !mProfile->mFont)
      return;
   GFont* font = mProfile->mFont;
   mItemHeight = S32(font->getHeight()) + 2;
   GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
   // The width comes from the scroll control only when it is the direct parent. Otherwise the
   // widest text decides, and an empty list gets 1 + 6 = 7.
   if (mFitParentWidth && scroll)
      mItemWidth = scroll->getContentExtent().x;
   else
   {
      S32 widest = 1;
      for (const auto& item : mItems)
         widest = std::max(widest, S32(font->getStrWidth(reinterpret_cast<const UTF8*>(item->text.c_str()))));
      mItemWidth = widest + 6;
   }
   // Multiplied in 64 bits, so a very long list cannot overflow before the limit is applied. With
   // a font height of 14 a row is 16 high and 10 items make 160.
   const S64 height = S64(getItemCount()) * mItemHeight;
   resize(mPosition, Point2I(mItemWidth, S32(std::min<S64>(height, GuiMaxCoordinate))));
}

// ---- drawing ------------------------------------------------------------------------------------

void GuiListBoxCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   if (!mProfile || mItemHeight <= 0)
      return;
   for (S32 c = 0; c < getItemCount(); ++c)
   {
      const S32 top = offset.y + c * mItemHeight;
      // Rows above the update rectangle are skipped, and the first row below it ends the loop.
      // With rows 16 high, offset.y -40 and an update area from 0 to 100, row 2 (top -8) is the
      // first drawn and row 9 (top 104) stops the loop.
      if (top + mItemHeight < updateRect.point.y)
         continue;
      if (top > updateRect.point.y + updateRect.extent.y)
         break;
      const Item& item = *mItems[size_t(c)];
      S32 x = offset.x + mProfile->mTextOffset.x;
      if (item.hasColor)
      {
         // The centre of the swatch: a 5 by 5 fill inside a 7 by 7 outline whose left edge is at
         // x. The row then moves 6 to the right, and the inset of 2 in onRenderItem starts the
         // text area 8 past the swatch's left edge.
         const Point2I at(x + 3, top + 8);
         dglFillRect(RectI(at.x - 2, at.y - 2, 5, 5), item.color.toColorI());
         dglDrawRect(RectI(at.x - 3, at.y - 3, 7, 7), ColorI(0, 0, 0, 255));
         x += 6;
      }
      onRenderItem(RectI(x, top, mItemWidth, mItemHeight), item);
   }
   // Sets the clip back to the update area, so that a change made by an onRenderItem override does
   // not outlast the loop.
   dglSetClipRect(updateRect);
}

void GuiListBoxCtrl::onRenderItem(const RectI& itemRect, const Item& item)
{
   if (item.selected)
      dglFillRect(itemRect, mProfile->mFillColor);
   dglSetBitmapTint(mProfile->mFontColors[GuiControlProfile::FontColor].toColorF());
   renderJustifiedText(itemRect.point + Point2I(2, 0), itemRect.extent, item.text.c_str());
}

// ---- the mouse ----------------------------------------------------------------------------------

void GuiListBoxCtrl::onMouseDown(const GuiEvent& event)
{
   const Point2I local = globalToLocalCoord(event.mousePoint);
   if (local.y < 0 || mItemHeight <= 0)
      return;
   const S32 row = local.y / mItemHeight;
   if (!isValidIndex(row))
      return;
   Item* hit = mItems[size_t(row)].get();
   // Each script call below may delete this control, so watched is tested before any member is
   // read again.
   WatchedObjectPtr<GuiListBoxCtrl> watched(this);

   if (mMultipleSelections)
   {
      if (event.modifier & SI_CTRL)
      {
         if (hit->selected)
         {
            // Returns at once, so a Ctrl click that deselects leaves mLastClickItem, the start of
            // the next Shift range, where it was.
            removeSelection(row);
            return;
         }
         addSelection(row);
      }
      else if (event.modifier & SI_SHIFT)
      {
         // The range starts at the item clicked last, wherever it has moved to since, and falls
         // back to a single selection when there is none. This click then becomes the new start:
         // click 2, Shift 5 and Shift 7 select 2 to 5, then 5 to 7.
         const S32 last = indexOf(mLastClickItem);
         if (last >= 0)
            setCurSelRange(last, row);
         else
            addSelection(row);
      }
      else
      {
         const S32 first = getSelectedItem();
         if (first >= 0 && first != row)
            clearSelection();
         addSelection(row);
      }
      // hit may point to a destroyed item by now, so it is compared with the row's current pointer
      // and not read through.
      if (!watched || !isValidIndex(row) || mItems[size_t(row)].get() != hit)
         return;
      if (hit == mLastClickItem && event.mouseClickCount == 2 && isMethod("onDoubleClick"))
         Con::executeArgs(this, 1, "onDoubleClick");
      if (watched && isValidIndex(row) && mItems[size_t(row)].get() == hit)
         mLastClickItem = hit;
      return;
   }

   // Taken before the selection changes: in single mode a double click counts only on a row that
   // was already selected, which the first of the two clicks has seen to.
   const bool wasSelected = hit->selected;
   if (!wasSelected)
   {
      clearSelection();
      addSelection(row);
   }
   else
   {
      if (event.mouseClickCount == 2 && isMethod("onDoubleClick"))
         Con::executeArgs(this, 1, "onDoubleClick");
      // Tested again, as "onDoubleClick" may have deleted the control. This command also runs for
      // a third click, unlike the callback above.
      if (watched && event.mouseClickCount > 1 && mAltConsoleCommand && mAltConsoleCommand[0])
         Con::evaluate(mAltConsoleCommand, false);
   }
   if (watched && isValidIndex(row) && mItems[size_t(row)].get() == hit)
      mLastClickItem = hit;
}

void GuiListBoxCtrl::onMouseDragged(const GuiEvent& event)
{
   Parent::onMouseDragged(event);
   if (isMethod("onMouseDragged"))
      Con::executeArgs(this, 1, "onMouseDragged");
}

// ---- script -------------------------------------------------------------------------------------

namespace
{
// Copies the text with its terminator into a console buffer, because a std::string local to the
// caller is gone once the console method returns.
const char* returnText(const std::string& text)
{
   char* out = Con::allocReturnBuffer(U32(text.size() + 1));
   std::memcpy(out, text.c_str(), text.size() + 1);
   return out;
}
} // namespace

// Switching this off leaves the present selection alone until the next addSelection clears it.
CONSOLE_METHOD(GuiListBoxCtrl, setMultipleSelection, void, 3, 3, "(bool allow) Allows several selected items.")
{
   object->setMultipleSelection(Str::toBool(argv[2]));
}

CONSOLE_METHOD(GuiListBoxCtrl, clearItems, void, 2, 2, "() Deletes every item.")
{
   object->clearItems();
}

CONSOLE_METHOD(GuiListBoxCtrl, clearSelection, void, 2, 2, "() Deselects every item, silently.")
{
   object->clearSelection();
}

CONSOLE_METHOD(GuiListBoxCtrl, setSelected, void, 3, 4, "(int index, bool setting=true) Selects or deselects the item.")
{
   const S32 index = Str::toInt(argv[2]);
   // argc counts two entries ahead of the script's own arguments, so 3 means that the setting was
   // left out.
   if (argc == 3 || Str::toBool(argv[3]))
   {
      if (!object->isValidIndex(index))
         Con::warn("GuiListBoxCtrl::addSelection- index out of range!");
      else
         object->addSelection(index);
   }
   else if (!object->isValidIndex(index))
      Con::warn("GuiListBoxCtrl::removeSelection - index out of range!");
   else
      object->removeSelection(index);
}

CONSOLE_METHOD(GuiListBoxCtrl, getItemCount, S32, 2, 2, "() The number of items.")
{
   return object->getItemCount();
}

CONSOLE_METHOD(GuiListBoxCtrl, getSelCount, S32, 2, 2, "() The number of selected items.")
{
   return object->getSelCount();
}

CONSOLE_METHOD(GuiListBoxCtrl, getSelectedItem, S32, 2, 2, "() The first selected item in list order, -1 when none.")
{
   return object->getSelectedItem();
}

CONSOLE_METHOD(GuiListBoxCtrl, getSelectedItems, const char*, 2, 2, "() The selected indexes in list order; -1 when none.")
{
   return returnText(object->getSelectedItems());
}

CONSOLE_METHOD(GuiListBoxCtrl, findItemText, S32, 3, 4, "(string text, bool caseSensitive=false) The first item of that text, -1 when none.")
{
   if (!argv[2][0])
   {
      Con::warn("GuiListBoxCtrl::findItemText - No Text Specified!");
      return -1;
   }
   return object->findItemText(argv[2], argc > 3 && Str::toBool(argv[3]));
}

// In multiple mode this adds to the selection and does not replace it. The -1 is tested before the
// range check, which would reject it.
CONSOLE_METHOD(GuiListBoxCtrl, setCurSel, void, 3, 3, "(int index) Selects the item; -1 deselects all.")
{
   const S32 index = Str::toInt(argv[2]);
   if (index == -1)
      object->clearSelection();
   else if (!object->isValidIndex(index))
      Con::warn("GuiListBoxCtrl::setCurSel - index out of range!");
   else
      object->addSelection(index);
}

CONSOLE_METHOD(GuiListBoxCtrl, setCurSelRange, void, 3, 4, "(int start, int stop=999999) Selects the items from start to stop.")
{
   object->setCurSelRange(Str::toInt(argv[2]), argc > 3 ? Str::toInt(argv[3]) : 999999);
}

CONSOLE_METHOD(GuiListBoxCtrl, addItem, void, 3, 4, "(string text, string color=none) Appends an item, with \"r g b\" a swatch.")
{
   if (argc == 3)
   {
      object->addItem(argv[2]);
      return;
   }
   // A local is enough, as insertItem copies the colour into the item. A colour that does not
   // parse adds no item at all.
   ColorF color;
   if (!parseListBoxColor(argv[3], color))
   {
      Con::warn("GuiListBoxCtrl::addItem() - Invalid number of parameters for the color!");
      return;
   }
   object->addItem(argv[2], 0, &color);
}

CONSOLE_METHOD(GuiListBoxCtrl, setItemColor, void, 4, 4, "(int index, string color) Gives the item a swatch.")
{
   const S32 index = Str::toInt(argv[2]);
   if (!object->isValidIndex(index))
   {
      Con::warn("GuiListBoxCtrl::setItemColor - invalid index");
      return;
   }
   ColorF color;
   if (!parseListBoxColor(argv[3], color))
   {
      Con::warn("GuiListBoxCtrl::setItemColor - Invalid number of parameters for the color!");
      return;
   }
   object->getItem(index).color = color;
   object->getItem(index).hasColor = true;
}

CONSOLE_METHOD(GuiListBoxCtrl, clearItemColor, void, 3, 3, "(int index) Removes the item's swatch.")
{
   const S32 index = Str::toInt(argv[2]);
   if (!object->isValidIndex(index))
   {
      Con::warn("GuiListBoxCtrl::setItemColor - invalid index");
      return;
   }
   object->getItem(index).hasColor = false;
}

// Script gives the text first and the index second, the reverse of the C++ method.
CONSOLE_METHOD(GuiListBoxCtrl, insertItem, void, 4, 4, "(string text, int index) Inserts an item at the index (at most the count).")
{
   object->insertItem(std::max(Str::toInt(argv[3]), 0), argv[2]);
}

CONSOLE_METHOD(GuiListBoxCtrl, deleteItem, void, 3, 3, "(int index) Deletes the item.")
{
   object->deleteItem(Str::toInt(argv[2]));
}

// An invalid index answers an empty string, which a script cannot tell from an item whose text is
// empty.
CONSOLE_METHOD(GuiListBoxCtrl, getItemText, const char*, 3, 3, "(int index) The item's text.")
{
   const S32 index = Str::toInt(argv[2]);
   if (!object->isValidIndex(index))
   {
      Con::warn("GuiListBoxCtrl::getItemText - index out of range!");
      return "";
   }
   return returnText(object->getItem(index).text);
}

// Changes the text in place, so the item keeps its selection, data and colour. An empty text is
// refused.
CONSOLE_METHOD(GuiListBoxCtrl, setItemText, void, 4, 4, "(int index, string text) Replaces the item's text.")
{
   const S32 index = Str::toInt(argv[2]);
   if (!argv[3][0])
   {
      Con::warn("GuiListBoxCtrl::setItemText - Invalid Text Specified!");
      return;
   }
   if (!object->isValidIndex(index))
   {
      Con::warn("GuiListBoxCtrl::setItemText - index out of range!");
      return;
   }
   object->getItem(index).text = argv[3];
}
