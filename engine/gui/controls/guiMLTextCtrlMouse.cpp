// Points to text positions, mouse selection, link clicks and Ctrl+C of the mark-up control.

#include "console/console.h"
#include "dgl/gFont.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "platform/event.h"
#include "platform/keyCodes.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>
#include <cmath>

namespace
{
/// A release closer than this to its press is a click, not a drag: it clears the selection.
constexpr F32 ClickSlop = 3.0f;
} // namespace

const LayoutAtom* GuiMLTextCtrl::findHitAtom(const Point2I& localPoint)
{
   if (!layOutIfStale())
      return nullptr;
   for (const LayoutLine* line = mLayout.getLines(); line; line = line->next)
   {
      if (localPoint.y < line->y)
         return nullptr;
      if (localPoint.y >= line->y + line->height)
         continue;
      for (const LayoutAtom* atom = line->atoms; atom; atom = atom->next)
      {
         if (localPoint.x < atom->x)
            return nullptr;
         if (localPoint.x < atom->x + atom->width)
            return atom;
      }
      return nullptr;
   }
   return nullptr;
}

S32 GuiMLTextCtrl::getTextPosition(const Point2I& localPoint)
{
   if (!layOutIfStale())
      return 0;
   const UTF16* text = mTextBuffer.utf16();
   for (const LayoutLine* line = mLayout.getLines(); line; line = line->next)
   {
      if (localPoint.y >= line->y + line->height)
         continue;
      if (localPoint.y < line->y)
         return line->textStart;
      for (const LayoutAtom* atom = line->atoms; atom; atom = atom->next)
      {
         if (localPoint.x < atom->x)
            return atom->textStart;
         if (localPoint.x < atom->x + atom->width)
         {
            GFont* font = atom->style->font->font.operator->();
            return atom->textStart +
                   S32(font->getBreakPos(text + atom->textStart, U32(atom->length), U32(localPoint.x - atom->x), false));
         }
      }
      return line->textStart + line->length;
   }
   return S32(mTextBuffer.length()) - 1;
}

S32 GuiMLTextCtrl::clampedTextPositionAt(const Point2I& canvasPoint)
{
   return std::clamp(getTextPosition(globalToLocalCoord(canvasPoint)), 0, S32(mTextBuffer.length()));
}

bool GuiMLTextCtrl::isOverPressedLink(const Point2I& canvasPoint)
{
   const LayoutAtom* atom = findHitAtom(globalToLocalCoord(canvasPoint));
   return mHitURL && atom && atom->link == mHitURL;
}

void GuiMLTextCtrl::onMouseDown(const GuiEvent& event)
{
   if (!mActive)
      return;
   // A stale layout is laid out first, and its "onResize" may delete the control.
   const CheckedObjectPtr self(this);
   const LayoutAtom* atom = findHitAtom(globalToLocalCoord(event.mousePoint));
   if (!self)
      return;
   if (!mIsEditCtrl)
   {
      forgetPressedLink();
      mHitURL = atom ? atom->link : nullptr;
      if (mHitURL)
         mHitURL->pressed = true;
   }
   setFirstResponder();
   mouseLock();
   mSelectionActive = false;
   const S32 anchor = clampedTextPositionAt(event.mousePoint);
   if (!self)
      return;
   mSelectionAnchor = anchor;
   mSelectionAnchorDropped = event.mousePoint;
   mVertMoveAnchorValid = false;
   setDirty();
}

void GuiMLTextCtrl::onMouseDragged(const GuiEvent& event)
{
   if (!mActive || !isMouseLocked())
      return;
   // As in onMouseDown, a reflow may delete the control.
   const CheckedObjectPtr self(this);
   if (mHitURL)
   {
      const bool over = isOverPressedLink(event.mousePoint);
      if (!self)
         return;
      if (mHitURL)
         mHitURL->pressed = over;
   }
   else
   {
      const S32 index = clampedTextPositionAt(event.mousePoint);
      if (!self)
         return;
      if (index == mSelectionAnchor)
         mSelectionActive = false;
      else
      {
         mSelectionActive = true;
         mSelectionStart = std::min(index, mSelectionAnchor);
         mSelectionEnd = std::max(index, mSelectionAnchor) - 1;
      }
      mCursorPosition = index;
      mDirty = true;
   }
   setDirty();
}

void GuiMLTextCtrl::onMouseUp(const GuiEvent& event)
{
   if (!mActive || !isMouseLocked())
      return;
   mouseUnlock();
   const CheckedObjectPtr self(this);
   const bool releasedOnLink = mHitURL && mHitURL->pressed && isOverPressedLink(event.mousePoint);
   if (!self)
      return;
   if (releasedOnLink && mHitURL)
   {
      // The target goes out as its own copy: the callback may change the text, and with it the
      // layout the link lives in.
      UTF8* target = mTextBuffer.newUTF8Substring(U32(mHitURL->textStart), U32(mHitURL->length));
      mHitURL->pressed = false;
      mHitURL = nullptr;
      Con::executeArgs(this, 2, "onURL", reinterpret_cast<const char*>(target));
      delete[] target;
      if (self)
         setDirty();
      return;
   }
   forgetPressedLink();
   const F32 dx = F32(event.mousePoint.x - mSelectionAnchorDropped.x);
   const F32 dy = F32(event.mousePoint.y - mSelectionAnchorDropped.y);
   if (std::sqrt(dx * dx + dy * dy) < ClickSlop)
      mSelectionActive = false;
   // Kept within the text like the press and the drag: below the last line the position is
   // length - 1, which an empty text would turn into -1.
   const S32 cursor = clampedTextPositionAt(event.mousePoint);
   if (!self)
      return;
   mCursorPosition = cursor;
   mVertMoveAnchorValid = false;
   setDirty();
}

bool GuiMLTextCtrl::onKeyDown(const GuiEvent& event)
{
   if ((event.modifier & SI_CTRL) && event.keyCode == KeyCode::KeyC)
   {
      if (mSelectionActive)
      {
         copyToClipboard(mSelectionStart, mSelectionEnd);
         setDirty();
      }
      return true;
   }
   return Parent::onKeyDown(event);
}
