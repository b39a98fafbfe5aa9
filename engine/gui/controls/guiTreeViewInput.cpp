// The tree view's rows: layout and drawing, the mouse, the keys and drag and drop.

#include "console/console.h"
#include "core/frameAllocator.h"
#include "core/stringFunctions.h"
#include "dgl/dgl.h"
#include "gl/platformGL.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"
#include "platform/event.h"
#include "platform/keyCodes.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Bitmap-array entries of the profile: line art 0 to 10, then these two.
constexpr size_t ArtAncestorLine = 11;
// lineArtIndex yields 1 to 10, so this entry and the ancestor line begin just past its range.
constexpr size_t ArtHotExpand = 12;
// The two icon constants index the tree's icon table, not the profile's bitmap array, so 11 here
// does not clash with the ancestor line above.
constexpr S32 IconHidden = 11;
constexpr S32 IconLocked = 14;

// How long the drop marker runs from the tree's left edge.
constexpr S32 DropLineLength = 250;
} // namespace

// ---- waking and the periodic rebuild -------------------------------------------------------------

bool GuiTreeViewCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // The line art, the hot image and the widths used by the hit test come from this array, so a
   // tree whose profile yields no bitmaps does not wake.
   if (!mProfile || mProfile->createBitmapArray() <= 0)
      return false;
   if (mDestroyOnSleep)
   {
      // Both callbacks may delete the tree, which then fails to wake.
      const CheckedObjectPtr self(this);
      // The tree is emptied before the callback, so that a script filling it in "onWake" starts
      // from nothing and its items are not thrown away afterwards.
      destroyTree();
      Con::executeArgs(this, 1, "onWake");
      if (!self)
         return false;
      // A true answer means that the script has loaded its own icons; otherwise null below selects
      // the default list.
      const bool iconsDefined = Str::toBool(Con::executeArgs(this, 1, "onDefineIcons"));
      if (!self)
         return false;
      if (!iconsDefined)
         buildIconTable(nullptr);
   }
   // The row must hold both the text and the first bitmap: a font height of 14 and a bitmap 18
   // high give rows of 18. The profile is tested again because callbacks may have run since the
   // first test.
   if (mProfile && mProfile->mAutoSizeHeight)
   {
      S32 height = mProfile->mFont ? S32(mProfile->mFont->getHeight()) : 0;
      const std::vector<RectI>& rects = mProfile->getBitmapArrayRects();
      if (!rects.empty())
         height = std::max(height, rects[0].extent.y);
      mItemHeight = height;
   }
   return true;
}

void GuiTreeViewCtrl::onSleep()
{
   // Its "onSleep" callback may delete the control.
   const CheckedObjectPtr self(this);
   Parent::onSleep();
   if (!self)
      return;
   // Read after the test of self, since the member is gone if the callback deleted the control.
   // With the flag off, the items stay for the next waking.
   if (mDestroyOnSleep)
      destroyTree();
}

void GuiTreeViewCtrl::onPreRender()
{
   if (!mFirstRoot)
      return;
   // The counter is raised before the comparison, so an interval of 30 rebuilds on the 31st call.
   // This lets changes made without a rebuild reach the rows without paying for one in each frame.
   if (++mRebuildCounter > mRebuildInterval)
   {
      buildVisibleTree(false);
      mRebuildCounter = 0;
   }
}

// ---- hit test -----------------------------------------------------------------------------------

S32 GuiTreeViewCtrl::imageWidth(S32 index) const
{
   // An index without a bitmap has width 0 and so takes no room, both in the hit test and in the
   // drawing.
   if (!mProfile || index < 0)
      return 0;
   const std::vector<RectI>& rects = mProfile->getBitmapArrayRects();
   return size_t(index) < rects.size() ? rects[size_t(index)].extent.x : 0;
}

// Splits the row from left to right into indent, image, text and the rest. True means that item is
// set; flags alone prove nothing, since a grid row without an item leaves HitRow set and answers
// false.
bool GuiTreeViewCtrl::hitTest(const Point2I& canvasPoint, Item*& item, U32& flags)
{
   item = nullptr;
   flags = 0;
   // A cell dimension below 1 would divide by zero: such a tree is never hit.
   if (mCellSize.x < 1 || mCellSize.y < 1)
      return false;
   const Point2I point = globalToLocalCoord(canvasPoint);
   // Must come before the divisions, which round toward zero: with rows of 20, a y of -5 would
   // otherwise give row 0.
   if (point.x < 0 || point.y < 0)
      return false;
   const S32 row = point.y / mCellSize.y;
   const S32 column = point.x / mCellSize.x;
   if (column >= mSize.x || row >= mSize.y)
      return false;
   flags = HitRow;
   if (size_t(row) >= mVisibleList.size())
      return false;
   item = mVisibleList[size_t(row)];
   // The sum is 64 bits wide, so a deep level times the tab size cannot overflow. At level 2 with
   // tabs of 16 the indent covers 0 to 31, and an image 18 wide covers 32 to 49.
   S64 x = S64(item->level) * mTabSize;
   if (point.x < x)
   {
      flags |= HitIndent;
      return true;
   }
   S32 image;
   // For object items, 3 and 7 are the expanded and collapsed base entries of lineArtIndex; their
   // width stands for the expand image.
   if (item->isInspectorData())
      image = isExpanded(item) ? 3 : 7;
   else
      image = isExpanded(item) ? item->expandedImage : item->normalImage;
   x += imageWidth(image);
   if (point.x < x)
   {
      flags |= HitImage;
      return true;
   }
   x += mTextOffset + textWidth(item);
   if (point.x < x)
      flags |= HitText;
   // A point right of the text is still a hit, with HitRow alone, so a click there can select the
   // row.
   return true;
}

// A leaf gets 2 when a sibling follows and 1 when it is the last. A parent starts at 3 when
// expanded or 7 when collapsed and adds 0 when alone, 1 with a next sibling only, 2 with something
// above only, and 3 with both. A collapsed parent between two siblings therefore gets 7 + 3 = 10.
S32 GuiTreeViewCtrl::lineArtIndex(const Item* item) const
{
   if (!isParentItem(item))
      return item->next ? 2 : 1;
   S32 index = isExpanded(item) ? 3 : 7;
   const bool above = item->parent || item->previous;
   if (!above)
      index += item->next ? 1 : 0;
   else
      index += item->next ? 3 : 2;
   return index;
}

// ---- drawing ------------------------------------------------------------------------------------

void GuiTreeViewCtrl::onRenderCell(Point2I offset, Point2I cell, bool, bool)
{
   if (mVisibleList.empty() || cell.y < 0 || size_t(cell.y) >= mVisibleList.size() || !mProfile)
      return;
   Item* item = mVisibleList[size_t(cell.y)];
   // The item holds its object weakly, so the object may be gone while the row remains. Leaving
   // here is what allows the code below to use the object pointer without another test.
   if (item->isInspectorData() && !item->getObject())
      return;
   const std::vector<RectI>& art = mProfile->getBitmapArrayRects();
   const TextureHandle& sheet = mProfile->mTextureHandle;
   // Art that the profile's array lacks is skipped, so a short array loses lines but cannot be
   // read past its end.
   auto drawArt = [&](size_t index, const Point2I& at) {
      if (index < art.size() && sheet)
         dglDrawBitmapRegion(sheet, at, art[index]);
   };
   dglClearBitmapTint();

   Point2I pen = offset;
   if (mTreeState & TreeShowLines)
   {
      // Walks outward from the parent, one tab to the left per ancestor. For level 2, tabs of 16
      // and offset 0, the parent's column is 16 and the grandparent's 0. A line is drawn where the
      // ancestor has a following sibling, because that branch continues below this row.
      S32 x = offset.x + item->level * mTabSize;
      const Item* ancestor = item->parent;
      for (S32 i = 0; i < item->level && ancestor; ++i, ancestor = ancestor->parent)
      {
         x -= mTabSize;
         if (ancestor->next)
            drawArt(ArtAncestorLine, Point2I(x, pen.y));
      }
   }
   pen.x = offset.x + item->level * mTabSize;
   const bool parent = isParentItem(item);
   const bool expanded = isExpanded(item);
   // Drawn first at the same position, so the ordinary expand image lies on top of the highlight.
   if (parent && item->has(Item::HotImage))
      drawArt(ArtHotExpand, pen);
   const S32 artIndex = lineArtIndex(item);
   drawArt(size_t(artIndex), pen);
   // Kept for later: the pen stays at the left edge of the line art while the icons are placed,
   // and this width is added after them.
   const S32 artWidth = imageWidth(artIndex);

   auto drawIcon = [&](S32 index) {
      const TextureHandle& icon = getIcon(index);
      // Index 0 is the default image of a script item and means that no icon is wanted.
      if (index == 0 || !icon)
         return;
      // The image's own size: the texture may be padded to a power of two, and placing by that
      // would shift and misalign every icon whose sides are not powers of two.
      const S32 width = S32(icon.getBitmapWidth());
      // The icon goes one of its own widths right of the pen, then the pen moves by that width.
      // With the pen at 32 and an icon 16 wide it is drawn at 48 and the pen becomes 48; line art
      // 16 wide then brings it to 64, just past the icon.
      const S32 height = S32(icon.getBitmapHeight());
      const S32 y = pen.y + (mItemHeight > height ? (mItemHeight - height) / 2 : 0);
      dglDrawBitmap(icon, Point2I(pen.x + width, y));
      pen.x += width;
   };
   if (item->isInspectorData())
   {
      SimObject* object = item->getObject();
      // The locked and hidden markers use the same scheme as drawIcon, moving first and drawing
      // then, so an object with both shows them side by side before its own icon.
      if (object->isLocked() && getIcon(IconLocked))
      {
         pen.x += S32(getIcon(IconLocked).getBitmapWidth());
         dglDrawBitmap(getIcon(IconLocked), pen);
      }
      if (object->isHidden() && getIcon(IconHidden))
      {
         pen.x += S32(getIcon(IconHidden).getBitmapWidth());
         dglDrawBitmap(getIcon(IconHidden), pen);
      }
      const bool group = dynamic_cast<SimGroup*>(object) != nullptr;
      // Icons of parent items follow their expansion and are worked out at each drawing; a leaf
      // keeps the icon stored in its item. The active group comes second because its icons 3 and 4
      // must replace the ordinary ones.
      if (parent)
         item->icon = group ? (expanded ? 1 : 2) : 2;
      if (item->id == mActiveGroupItemId && group)
         item->icon = expanded ? 3 : 4;
      drawIcon(item->icon);
   }
   else
      drawIcon(expanded ? item->expandedImage : item->normalImage);
   pen.x += artWidth;

   // The display text lives in frame scratch memory for this row only.
   const std::string composed = getDisplayText(item);
   FrameAllocator::ScopedBuffer<char> text(U32(composed.size() + 1));
   std::memcpy(text.get(), composed.c_str(), composed.size() + 1);
   GFont* font = mProfile->mFont;
   const S32 width = font ? S32(font->getStrWidth(reinterpret_cast<const UTF8*>(text.get()))) : 0;
   pen.x += mTextOffset;
   const RectI textRect(pen, Point2I(width + 2 * mTextOffset, mCellSize.y));

   ColorI color = mProfile->mFontColors[GuiControlProfile::FontColor];
   // Selection wins over the mouse highlight. The active group's colour is applied after both and
   // changes the text alone, so a selected active group keeps the selection background.
   if (item->has(Item::Selected))
   {
      dglFillRect(textRect, mProfile->mFillColorHL);
      color = mProfile->mFontColors[GuiControlProfile::FontColorSEL];
   }
   else if (item->has(Item::HotText))
   {
      dglFillRect(textRect, mProfile->mFontColors[GuiControlProfile::FontColorNA]);
      color = mProfile->mFontColors[GuiControlProfile::FontColorHL];
   }
   if (item->id == mActiveGroupItemId)
      color = mProfile->mFontColors[GuiControlProfile::FontColorHL];
   dglSetBitmapTint(color.toColorF());
   if (font)
   {
      const S32 fontHeight = S32(font->getHeight());
      // Centres the text in the row; a font taller than the row starts at its top instead of above
      // it.
      const S32 y = pen.y + (mItemHeight > fontHeight ? (mItemHeight - fontHeight) / 2 : 0);
      dglDrawText(font, Point2I(pen.x + 2, y), reinterpret_cast<const UTF8*>(text.get()), mProfile->mFontColors, 9);
   }
}

void GuiTreeViewCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   // The rows are drawn first, so that the drop marker lies over them.
   Parent::onRender(offset, updateRect);
   dglSetClipRect(updateRect);
   if (mDragMidPoint == DropOnto || !mSupportMouseDragging)
      return;
   S64 y = offset.y;
   // The marker sits on the upper or lower edge of the dragged-over row. With rows of 20 and an
   // offset of 0, row 3 gives 60 for above and 80 for below.
   if (mDragMidPoint == DropAbove)
      y += S64(mCurrentDragCell) * mItemHeight;
   else
      y += S64(mCurrentDragCell + 1) * mItemHeight;
   // Brings the 64-bit position back into 32 bits; the halved limits leave headroom for arithmetic
   // on the coordinate further on.
   const S32 lineY = S32(std::clamp<S64>(y, INT32_MIN / 2, INT32_MAX / 2));
   const ColorI grey(128, 128, 128, 255);
   glLineWidth(2.0f);
   dglDrawLine(offset.x, lineY, offset.x + DropLineLength, lineY, grey);
   glLineWidth(1.0f);
   glDisable(GL_TEXTURE_2D);
   glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
   dglDrawRotatedQuad(Point2F(F32(offset.x + DropLineLength / 2), F32(lineY)), 6.0f, F32(M_PI / 2.0));
}

// ---- mouse --------------------------------------------------------------------------------------

void GuiTreeViewCtrl::clearHotBits(S32 row)
{
   // The row may be -1 or date from a longer list, so it is checked against the present rows.
   if (row >= 0 && size_t(row) < mVisibleList.size())
      mVisibleList[size_t(row)]->state &= ~U32(Item::HotImage | Item::HotText);
}

void GuiTreeViewCtrl::markHotBits(const GuiEvent& event)
{
   Item* item = nullptr;
   U32 flags = 0;
   if (!hitTest(event.mousePoint, item, flags))
      return;
   // A row is hit over its image or over its text, never both.
   if (flags & (HitImage | HitText))
      item->state |= flags & HitImage ? Item::HotImage : Item::HotText;
   // Repaints the cell even when neither image nor text was hit, because a highlight may just have
   // been cleared from it.
   setCellDirty(mMouseOverCell);
}

void GuiTreeViewCtrl::onMouseMove(const GuiEvent& event)
{
   // The order matters: the parent's handler replaces mMouseOverCell, so the old row has to lose
   // its highlight before that and the new one gets it after.
   clearHotBits(mMouseOverCell.y);
   Parent::onMouseMove(event);
   if (mMouseOverCell.y >= 0)
      markHotBits(event);
}

void GuiTreeViewCtrl::onMouseEnter(const GuiEvent& event)
{
   Parent::onMouseEnter(event);
   // Entering is treated as a move too, so the row under the pointer lights up at once.
   onMouseMove(event);
}

void GuiTreeViewCtrl::onMouseLeave(const GuiEvent& event)
{
   // The old cell is needed for clearing and repainting, so it is reset last. Row -1 then makes
   // later calls of clearHotBits do nothing.
   clearHotBits(mMouseOverCell.y);
   if (mMouseOverCell.x >= 0)
      setCellDirty(mMouseOverCell);
   mMouseOverCell.set(-1, -1);
   onCellHighlighted(mMouseOverCell);
}

// Handles a press in three stages: selection according to the modifier keys, the console command
// on a double click, and the expansion toggle. Script code can run between the stages, so the
// control and the item are checked again before each later one.
void GuiTreeViewCtrl::onMouseDown(const GuiEvent& event)
{
   if (!mActive || !mAwake || !mVisible)
   {
      Parent::onMouseDown(event);
      return;
   }
   if (mProfile && mProfile->mCanKeyFocus)
      setFirstResponder();
   mDropStartRow = 0;
   mDragMidPoint = DropOnto;
   Item* item = nullptr;
   U32 flags = 0;
   if (!hitTest(event.mousePoint, item, flags))
      return;
   const S32 id = item->id;
   // The id and the generation together identify the item later. A removal shows in the lookup by
   // id, while a destroyed and refilled tree shows in the generation, even if the same id and
   // address came back.
   const U32 generation = mGeneration;
   // Every selection step and callback below may delete the tree.
   const CheckedObjectPtr self(this);
   auto selected = [this](const Item* target) {
      return std::find(mSelectedItems.begin(), mSelectedItems.end(), target) != mSelectedItems.end();
   };

   if (event.modifier & SI_CTRL)
   {
      if (selected(item))
         removeSelection(id);
      else
         addSelection(id);
   }
   else if ((event.modifier & SI_SHIFT) && !mSelectedItems.empty())
   {
      // The front of the list is the item selected last, and the range extends from it.
      Item* anchor = mSelectedItems.front();
      auto found = std::find(mVisibleList.begin(), mVisibleList.end(), anchor);
      const S32 anchorRow = found == mVisibleList.end() ? 0 : S32(found - mVisibleList.begin());
      const S32 mouseRow = cellAt(event.mousePoint).y;
      // An anchor hidden in a collapsed branch was given row 0, so the row is compared with the
      // anchor itself before it is used.
      if (size_t(anchorRow) < mVisibleList.size() && mVisibleList[size_t(anchorRow)] == anchor && mouseRow >= 0)
      {
         // The anchor is left out because it is selected already. From anchor row 5, a click on
         // row 2 gives 2 to 4, a click on row 8 gives 6 to 8, and a click on row 5 gives the empty
         // range 6 to 5.
         const S32 from = mouseRow < anchorRow ? mouseRow : anchorRow + 1;
         const S32 to = mouseRow < anchorRow ? anchorRow - 1 : mouseRow;
         // Ids first: each addSelection may rebuild the visible list.
         std::vector<S32> ids;
         for (S32 row = from; row <= to && size_t(row) < mVisibleList.size(); ++row)
            if (!selected(mVisibleList[size_t(row)]))
               ids.push_back(mVisibleList[size_t(row)]->id);
         for (S32 rangeId : ids)
         {
            // An earlier addSelection may have removed or selected this item, so it is looked up
            // afresh by its id.
            if (Item* rangeItem = getItem(rangeId); rangeItem && !selected(rangeItem))
               addSelection(rangeId);
            if (!self)
               return;
         }
      }
   }
   else if (event.modifier & SI_ALT)
   {
      if (item->isInspectorData() && item->getObject())
      {
         if (dynamic_cast<SimGroup*>(item->getObject()))
         {
            char groupId[16];
            std::snprintf(groupId, sizeof(groupId), "%d", S32(item->getObject()->getId()));
            // Set before the callback, so that the script already finds the new group in the
            // variable.
            Con::setVariable("instantGroup", groupId);
            Con::executeArgs(this, 2, "onInstantGroupSelected", groupId);
            if (!self)
               return;
         }
         mActiveGroupItemId = id;
      }
   }
   else if (!(flags & HitImage) && !selected(item))
   {
      // Reached for an item that is not yet selected and was not hit on its image. A click on the
      // image thus toggles without touching the selection, and a press on a selected item keeps
      // the whole selection, ready to be dragged.
      clearSelection();
      if (!self)
         return;
      setItemSelected(id, true);
   }

   // Past this point the item pointer is used again, so the control, the generation and the item
   // must all be unchanged.
   if (!self || generation != mGeneration || getItem(id) != item)
      return;
   if ((flags & HitText) && event.mouseClickCount > 1 && mAltConsoleCommand && mAltConsoleCommand[0])
   {
      Con::evaluate(mAltConsoleCommand, false);
      if (!self || generation != mGeneration || getItem(id) != item)
         return;
   }
   if (isParentItem(item) && (mFullRowSelect || (flags & HitImage)))
   {
      const bool expand = !isExpanded(item);
      // An object item's expansion is kept in its object, a script item's in its state bits, so
      // the toggle has to write to the place that isExpanded reads.
      if (item->isInspectorData())
      {
         if (item->getObject())
            item->getObject()->setExpanded(expand);
      }
      else if (expand)
         item->state |= Item::Expanded;
      else
         item->state &= ~U32(Item::Expanded);
      if (!item->isInspectorData() && item->has(Item::SetObject))
         onObjectItemExpand(item);
      scrollVisible(item);
      // Outside a scroll control the rows still follow the new expansion.
      if (!dynamic_cast<GuiScrollCtrl*>(getParent()))
         buildVisibleTree(false);
   }
}

// Reports the click to the script without changing the selection. Object items pass their object's
// id as a further argument. The item is not used after the callback, so no check of the tree is
// needed there.
void GuiTreeViewCtrl::onRightMouseDown(const GuiEvent& event)
{
   if (!mActive || !mAwake || !mVisible)
   {
      Parent::onRightMouseDown(event);
      return;
   }
   Item* item = nullptr;
   U32 flags = 0;
   if (!hitTest(event.mousePoint, item, flags))
      return;
   // A 32-bit number takes at most 11 characters, so the point needs 24 bytes with its blank and
   // terminator, and an id needs 12.
   char id[16], point[32], objectId[16];
   std::snprintf(id, sizeof(id), "%d", item->id);
   std::snprintf(point, sizeof(point), "%d %d", event.mousePoint.x, event.mousePoint.y);
   if (item->isInspectorData() && item->getObject())
   {
      std::snprintf(objectId, sizeof(objectId), "%d", S32(item->getObject()->getId()));
      Con::executeArgs(this, 4, "onRightMouseDown", id, point, objectId);
   }
   else
      Con::executeArgs(this, 3, "onRightMouseDown", id, point);
}

void GuiTreeViewCtrl::onMouseDragged(const GuiEvent& event)
{
   if (!mSupportMouseDragging || !mActive || !mAwake || !mVisible || mSelectedItems.empty())
      return;
   // The parent's handler is called directly to update mMouseOverCell; the tree's own onMouseMove
   // would also highlight the row, which is wanted here only for a drop onto it.
   Parent::onMouseMove(event);
   // Keeps the mouse events coming to the tree while the pointer is outside it; onMouseUp releases
   // the lock.
   mouseLock();
   mCurrentDragCell = mMouseOverCell.y;
   mDragged = true;
   if (mPreviousDragCell >= 0)
      clearHotBits(mPreviousDragCell);
   const S32 localY = globalToLocalCoord(event.mousePoint).y;
   // The distance from the row's middle chooses the zone. With rows of 20, row 3 has its middle at
   // 70 and a tolerance of 4: y from 66 to 74 drops onto the row, 65 and less above it, 75 and
   // more below it.
   const S64 d = S64(localY) - (S64(mItemHeight) * mCurrentDragCell + mItemHeight / 2);
   if ((d < 0 ? -d : d) > mItemHeight / 5)
   {
      mDragMidPoint = d >= 0 ? DropBelow : DropAbove;
      return;
   }
   mDragMidPoint = DropOnto;
   mPreviousDragCell = mCurrentDragCell;
   if (mCurrentDragCell >= 0 && size_t(mCurrentDragCell) < mVisibleList.size())
      markHotBits(event);
}

void GuiTreeViewCtrl::onMouseUp(const GuiEvent& event)
{
   if (!mActive || !mAwake || !mVisible)
      return;
   mouseUnlock();
   if (mSelectedItems.empty())
   {
      mDragMidPoint = DropOnto;
      return;
   }
   // Only onMouseDragged sets this flag, so a plain click ends here without moving items.
   if (!mDragged)
      return;
   mDragged = false;
   if (!(mTreeState & TreeEditable))
   {
      mDragMidPoint = DropOnto;
      return;
   }
   Parent::onMouseMove(event);
   if (mMouseOverCell.y == mDropStartRow)
   {
      mDragMidPoint = DropOnto;
      return;
   }
   mDropStartRow = mMouseOverCell.y;
   Item* target = nullptr;
   U32 flags = 0;
   if (!hitTest(event.mousePoint, target, flags))
   {
      mDragMidPoint = DropOnto;
      return;
   }
   target->state &= ~U32(Item::HotImage | Item::HotText);
   dropSelectedOn(target);
   // Reset after the drop, because dropSelectedOn reads the zone to choose where the items go.
   mDragMidPoint = DropOnto;
}

void GuiTreeViewCtrl::leaveSet(SimSet* set, SimObject* object)
{
   if (!set || !object || !set->isMember(object))
      return;
   // removeObject may swap the last member into the hole; moving the former last member to the
   // end again restores the order the others had.
   SimObject* formerLast = set->last();
   // With members A B C D, removing B may leave A D C; sending D to the end gives A C D. If the
   // object was the last member itself, no other member changed place and nothing is moved.
   set->removeObject(object);
   if (formerLast && formerLast != object && set->isMember(formerLast))
      set->reorderObject(formerLast);
}

// Climbs the parent links from the item, which counts as its own ancestor. The cost is the item's
// depth, not the size of the tree.
bool GuiTreeViewCtrl::isAncestorOrSelf(const Item* ancestor, const Item* item) const
{
   for (const Item* walk = item; walk; walk = walk->parent)
      if (walk == ancestor)
         return true;
   return false;
}

// Moves the selected items to the place given by target and mDragMidPoint. The refusals come
// first, so that a drop is turned down before any item has moved; then each item is relinked and
// its object's set membership follows.
void GuiTreeViewCtrl::dropSelectedOn(Item* target)
{
   // Dropping an item on itself or into its own subtree would make the parent links a loop, so one
   // such item refuses the whole drop.
   for (const Item* selected : mSelectedItems)
      if (isAncestorOrSelf(selected, target))
         return;

   Item* newParent = target;
   // When dropping onto leaves is not allowed, the items go to the leaf's parent instead; a root
   // leaf has none, and the drop is refused.
   if (mDragMidPoint == DropOnto && !mDragToItemAllowed && !isParentItem(target))
   {
      if (target->parent && isParentItem(target->parent))
         newParent = target->parent;
      else
         return;
   }
   // An object item must not leave its set for a place under no set at all: the object would
   // end up in no set while the tree still showed it.
   Item* landing = target->parent;
   // Works out in advance the parent that the switch below will give the items. The two sets of
   // conditions have to stay in step, or the check that follows would test the wrong place.
   if (mDragMidPoint == DropOnto)
      landing = newParent;
   else if (mDragMidPoint == DropBelow)
   {
      if (isParentItem(target) && isExpanded(target))
         landing = target;
      else if (!target->next && target->parent && target->parent->parent)
         landing = target->parent->parent;
   }
   if (!nearestObjectSet(landing))
      for (const Item* selected : mSelectedItems)
         if (selected->isInspectorData() && selected->getObject() && nearestObjectSet(selected->parent))
            return;

   Item* reference = target;
   if (mDragMidPoint == DropOnto)
      reference = newParent;
   else if (mDragMidPoint == DropAbove && target->previous)
      reference = target->previous;

   // A copy, because expanding a parent inside the loop may change the selection and so invalidate
   // an iterator over the member.
   const std::vector<Item*> moving = mSelectedItems;
   for (Item* item : moving)
   {
      // A selected item may sit under another selected item that moved already: both stay
      // consistent because each move only relinks the one item.
      Item* oldParent = item->parent;
      item->state &= ~U32(Item::HotImage | Item::HotText);
      SimSet* oldSet = nearestObjectSet(oldParent);
      unlinkItem(item);
      switch (mDragMidPoint)
      {
      // The selection runs newest first and each item goes in front of the one before it, so the
      // item selected first ends up on top.
      case DropOnto: linkFirstChild(item, newParent); break;
      case DropAbove:
         // Read after the item was unlinked, so the previous sibling cannot be the item itself.
         // For the next item it is the one just placed, which keeps the group together above the
         // target.
         if (target->previous)
            linkAfter(item, target->previous);
         else
            linkFirstChild(item, target->parent);
         break;
      default:
         // Below an open parent means before its first child. Below the last child of a nested
         // parent means after that parent, one level up. Any other target gets the item as its
         // next sibling.
         if (isParentItem(target) && isExpanded(target))
            linkFirstChild(item, target);
         else if (!target->next && target->parent && target->parent->parent)
            linkAfter(item, target->parent);
         else
            linkAfter(item, target);
         break;
      }
      if (item->parent && !item->parent->has(Item::Expanded))
         setItemExpanded(item->parent->id, true);

      SimObject* object = item->isInspectorData() ? item->getObject() : nullptr;
      SimSet* newSet = nearestObjectSet(item->parent);
      // A move among the same siblings changes the order alone, so the object then stays in its
      // set and is just reordered.
      const bool moved = item->parent != oldParent;
      if (object && oldSet && moved)
         leaveSet(oldSet, object);
      // A set must not become a member of itself, which the comparison with newSet rules out.
      if (object && newSet && object != newSet)
      {
         if (moved && !newSet->isMember(object))
            newSet->addObject(object);
         Item* next = item->next;
         Item* previous = item->previous;
         // Brings the set's order in line with the tree. The object is put before the object of
         // the next row, or, when that row has none, the previous row's object is put before it.
         if (next && next->isInspectorData() && next->getObject())
            newSet->reorderObject(object, next->getObject());
         else if (previous && previous->isInspectorData() && previous->getObject())
            newSet->reorderObject(previous->getObject(), object);
      }
      // A script item has no object of its own, but object items below it belong to the set above
      // it and must change sets with it. Members below an object item stay in that item's own set.
      if (!item->isInspectorData() && newSet && oldSet && item->child)
         moveSubtreeObjects(item->child, item, oldSet, newSet);
   }
   scrollVisible(reference);
   buildVisibleTree(false);
}

// Walks the subtree in row order through the links, without recursion, and moves each object it
// meets from oldSet to newSet. It does not go below object items, since what lies there belongs to
// them, but it does descend into script items.
void GuiTreeViewCtrl::moveSubtreeObjects(Item* first, Item* owner, SimSet* oldSet, SimSet* newSet)
{
   if (!oldSet)
      return;
   Item* walk = first;
   while (walk && walk != owner && walk != owner->next)
   {
      if (walk->isInspectorData())
      {
         if (SimObject* object = walk->getObject())
         {
            leaveSet(oldSet, object);
            if (newSet && object != newSet)
               newSet->addObject(object);
         }
         if (walk->next)
            walk = walk->next;
         else
         {
            // Climb until a level with a following sibling, never past the owner.
            Item* up = walk->parent;
            while (up && up != owner && !up->next)
               up = up->parent;
            walk = (!up || up == owner) ? nullptr : up->next;
         }
      }
      else if (walk->child)
         walk = walk->child;
      else if (walk->next)
         walk = walk->next;
      else
      {
         Item* up = walk->parent;
         while (up && up != owner && !up->next)
            up = up->parent;
         walk = (!up || up == owner) ? nullptr : up->next;
      }
   }
}

// ---- keys ---------------------------------------------------------------------------------------

bool GuiTreeViewCtrl::moveSelection(Item* current, Item* target)
{
   // The id is taken first, because unselecting the current item can run script code that removes
   // the target; afterwards the target is looked up again instead of trusting the pointer.
   const S32 targetId = target->id;
   const CheckedObjectPtr self(this);
   setItemSelected(current->id, false);
   if (!self)
      return true;
   setItemSelected(targetId, true);
   if (self)
      scrollVisible(getItem(targetId));
   return true;
}

// Alt with an arrow key reshapes the tree: up and down swap siblings, right makes the item the
// last child of its previous sibling, and left places it after its parent. Where items change
// parents, their objects change sets as well.
bool GuiTreeViewCtrl::editHierarchy(Item* item, const GuiEvent& event)
{
   switch (event.keyCode)
   {
   case KeyCode::KeyUp:
      if (item->previous)
         moveItemUp(item->id);
      break;
   case KeyCode::KeyDown:
      // Moving down is the next sibling moving up, so both keys share one operation.
      if (item->next)
         moveItemUp(item->next->id);
      break;
   case KeyCode::KeyRight:
   {
      Item* newParent = item->previous;
      if (!newParent)
         break;
      // Has to be read before the item is unlinked, since its parent link leads to the old set.
      SimSet* oldSet = nearestObjectSet(item->parent);
      SimObject* object = item->isInspectorData() ? item->getObject() : nullptr;
      // Indenting an object under an object that is no set would leave it in no set at all.
      if (object && oldSet && !nearestObjectSet(newParent))
         break;
      unlinkItem(item);
      if (object)
         leaveSet(oldSet, object);
      linkLastChild(item, newParent);
      if (!newParent->has(Item::Expanded))
         setItemExpanded(newParent->id, true);
      SimSet* newSet = nearestObjectSet(newParent);
      if (object && newSet && object != newSet)
         newSet->addObject(object);
      else if (!item->isInspectorData() && item->child && oldSet && newSet)
         moveSubtreeObjects(item->child, item, oldSet, newSet);
      break;
   }
   case KeyCode::KeyLeft:
   {
      Item* oldParent = item->parent;
      // A grandparent is required, so an item directly below a root stays there and does not
      // become a root itself.
      if (!oldParent || !oldParent->parent)
         break;
      SimSet* oldSet = nearestObjectSet(oldParent);
      SimObject* object = item->isInspectorData() ? item->getObject() : nullptr;
      if (object && oldSet && !nearestObjectSet(oldParent->parent))
         break;
      unlinkItem(item);
      linkAfter(item, oldParent);
      if (object)
         leaveSet(oldSet, object);
      SimSet* newSet = nearestObjectSet(item->parent);
      if (object && newSet && object != newSet)
      {
         newSet->addObject(object);
         // Script items have no place in a set, so the search passes over them to the next object
         // item, and the object is put before that one's object.
         for (Item* following = item->next; following; following = following->next)
            if (following->isInspectorData())
            {
               if (following->getObject())
                  newSet->reorderObject(object, following->getObject());
               break;
            }
      }
      else if (!item->isInspectorData() && item->child && oldSet && newSet)
         moveSubtreeObjects(item->child, item, oldSet, newSet);
      buildVisibleTree(false);
      break;
   }
   default: return Parent::onKeyDown(event);
   }
   if (getItem(item->id) == item)
      scrollVisible(item);
   return true;
}

// Return and Delete are handled first, then other keys without modifiers are reported to the
// script. The report does not use up the key: navigation still follows, provided the control
// survived the callback.
bool GuiTreeViewCtrl::onKeyDown(const GuiEvent& event)
{
   if (!mVisible || !mActive || !mAwake)
      return true;
   if (event.modifier == 0)
   {
      if (event.keyCode == KeyCode::KeyReturn)
      {
         if (mAltConsoleCommand && mAltConsoleCommand[0])
            Con::evaluate(mAltConsoleCommand, false);
         return true;
      }
      // When deleting is not allowed, the key falls through to the script callback like any other.
      if (event.keyCode == KeyCode::KeyDelete && mDeleteObjectAllowed)
      {
         if (!mSelectedItems.empty())
            deleteSelection();
         return true;
      }
      char modifier[16], keyCode[16];
      std::snprintf(modifier, sizeof(modifier), "%d", event.modifier);
      std::snprintf(keyCode, sizeof(keyCode), "%d", event.keyCode);
      const CheckedObjectPtr self(this);
      Con::executeArgs(this, 3, "onKeyDown", modifier, keyCode);
      if (!self)
         return true;
   }
   // Moving by keys needs a single starting item. The test comes after the callback because the
   // script may have changed the selection.
   if (mSelectedItems.size() != 1)
      return true;
   Item* item = mSelectedItems.front();

   if ((mTreeState & TreeEditable) && (event.modifier & SI_ALT))
      return editHierarchy(item, event);

   switch (event.keyCode)
   {
   case KeyCode::KeyLeft:
      // The first press closes an open item and keeps it selected; the next one goes to the
      // parent. A closed root has nowhere to go and answers false.
      if (isExpanded(item))
      {
         setItemExpanded(item->id, false);
         scrollVisible(item);
         buildVisibleTree(false);
         return true;
      }
      if (!item->parent)
         return false;
      return moveSelection(item, item->parent);
   case KeyCode::KeyUp:
   {
      Item* target = item->previous;
      if (!target)
      {
         if (!item->parent)
            return false;
         return moveSelection(item, item->parent);
      }
      // The row above a sibling's subtree end is its deepest open last descendant: if A is open
      // with children B and C, going up from the item after A selects C, not A.
      while (isParentItem(target) && isExpanded(target) && target->child)
      {
         target = target->child;
         while (target->next)
            target = target->next;
      }
      return moveSelection(item, target);
   }
   case KeyCode::KeyRight:
      if (!isParentItem(item))
         return false;
      // The counterpart of the left key: a closed parent opens first, and the next press steps to
      // its first child.
      if (isExpanded(item))
      {
         if (!item->child)
            return false;
         return moveSelection(item, item->child);
      }
      setItemExpanded(item->id, true);
      scrollVisible(item);
      buildVisibleTree(false);
      return true;
   case KeyCode::KeyDown:
   {
      if (isParentItem(item) && isExpanded(item) && item->child)
         return moveSelection(item, item->child);
      // Without an open child, the next row is the next sibling of the item or of its nearest
      // ancestor that has one. From the last child of A this is A's next sibling; on the tree's
      // last row none is found.
      for (Item* walk = item; walk; walk = walk->parent)
         if (walk->next)
            return moveSelection(item, walk->next);
      return false;
   }
   default: return Parent::onKeyDown(event);
   }
}
