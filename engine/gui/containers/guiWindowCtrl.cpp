/*
 * Runs a movable window drawn from pictures in its profile's bitmap array, and gives windows and
 * tab pages their shared Tab key search. onWake must find all the pictures first, since title
 * height, resize grips, buttons and drawing are measured from them. A mouse press sets flags for
 * one kind of action and locks the mouse, dragging applies the move or resize relative to the
 * bounds at the press, and the release clears the flags and carries out a button's action.
 * mStandardBounds keeps the normal bounds while the window is minimized or maximized, and restore
 * goes back to them.
 */
#include "gui/containers/guiWindowCtrl.h"

#include "console/console.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiHost.h"
#include "math/mathTypes.h"
#include "platform/event.h"
#include "platform/keyCodes.h"

#include <algorithm>
#include <set>

IMPLEMENT_CONOBJECT(GuiWindowCtrl);

namespace
{
// Minimized windows sit in slots of this pitch along the parent's bottom edge, each slot 2 pixels
// narrower than the pitch.
constexpr S32 MinimizedSlotPitch = 100;
constexpr S32 MinimizedWidth = 98;

/// A source rectangle with `horizontal` pixels taken off the left and right and `vertical` off the
/// top and bottom: stretched pieces sample away from their edges, which filtering would smear.
RectI shrunk(const RectI& rect, S32 horizontal, S32 vertical)
{
   // Both edges lose the amount, so the extent shrinks by twice as much: a piece 10 wide at x 30
   // with 1 taken off becomes 8 wide at x 31.
   return RectI(rect.point.x + horizontal, rect.point.y + vertical, rect.extent.x - 2 * horizontal,
                rect.extent.y - 2 * vertical);
}
} // namespace

GuiWindowCtrl::GuiWindowCtrl()
{
   mExtent.set(100, 200);
   mIsContainer = true;
   mActive = true;
   mCloseCommand = StringTable->insert("");
}

GuiWindowCtrl::~GuiWindowCtrl() = default;

void GuiWindowCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("resizeWidth", TypeBool, Offset(mResizeWidth, GuiWindowCtrl));
   addField("resizeHeight", TypeBool, Offset(mResizeHeight, GuiWindowCtrl));
   addField("canMove", TypeBool, Offset(mCanMove, GuiWindowCtrl));
   addField("canClose", TypeBool, Offset(mCanClose, GuiWindowCtrl));
   addField("canMinimize", TypeBool, Offset(mCanMinimize, GuiWindowCtrl));
   addField("canMaximize", TypeBool, Offset(mCanMaximize, GuiWindowCtrl));
   addField("minSize", TypePoint2I, Offset(mMinSize, GuiWindowCtrl));
   addField("closeCommand", TypeString, Offset(mCloseCommand, GuiWindowCtrl));
}

// ---- life ---------------------------------------------------------------------------------------

bool GuiWindowCtrl::onWake()
{
   if (!Parent::onWake())
      return false;

   mBitmapBounds.clear();
   if (mProfile)
   {
      mProfile->createBitmapArray();
      mBitmapBounds = mProfile->getBitmapArrayRects();
      mTextureHandle = mProfile->mTextureHandle;
   }
   // placeTitleButtons and onRender index the rectangles by fixed picture numbers, so a profile
   // with fewer than BmpCount pictures cannot serve a window and the wake is refused.
   if (mBitmapBounds.size() < size_t(BmpCount))
   {
      // The failed wake deletes the window; give back what the wake so far took, so the profile
      // and the texture are not held by a window that no longer exists.
      mBitmapBounds.clear();
      mTextureHandle = TextureHandle();
      // Undoes the parent's successful wake above, which has to be balanced before failure is
      // reported.
      Parent::onSleep();
      return false;
   }

   // The title bar is the close picture plus 4 pixels, and the grips are half of it: a picture 18
   // high gives a title of 22 and grips of 11.
   mTitleHeight = mBitmapBounds[BmpClose].extent.y + 4;
   mResizeRightWidth = mTitleHeight / 2;
   mResizeBottomHeight = mTitleHeight / 2;
   // An earlier resize could not place the buttons, as they need an awake window and its pictures,
   // so it is done here.
   placeTitleButtons();

   // Ctrl+Tab steps through windows by this number. It counts the siblings before this one that
   // have a first responder, so the third such window gets 2. A window without a first responder
   // of its own keeps -1.
   mTabIndex = -1;
   GuiControl* parent = getParent();
   if (parent && mFirstResponder)
   {
      mTabIndex = 0;
      for (SimObject* object : *parent)
      {
         if (object == this)
            break;
         GuiWindowCtrl* sibling = dynamic_cast<GuiWindowCtrl*>(object);
         if (sibling && sibling->getFirstResponder())
            ++mTabIndex;
      }
   }
   return true;
}

void GuiWindowCtrl::onSleep()
{
   // The handle is given up while asleep, so that a sleeping window does not hold on to the
   // texture; onWake takes it from the profile again.
   mTextureHandle = TextureHandle();
   Parent::onSleep();
}

void GuiWindowCtrl::placeTitleButtons()
{
   // resize calls this at any time, also before the window has woken, when there are no pictures
   // to measure.
   if (!mAwake || mBitmapBounds.size() < size_t(BmpCount) || !mProfile)
      return;
   const S32 w = mBitmapBounds[BmpClose].extent.x;
   const S32 h = mBitmapBounds[BmpClose].extent.y;
   const S32 y = mProfile->mTextOffset.y;
   S32 closeX, maximizeX, minimizeX;
   // A title on the left puts the buttons on the right, and any other alignment puts them on the
   // left, with close outermost in both cases. For a window 200 wide, a text offset of 4 and
   // buttons 16 wide, the first case gives close 180, maximize 162 and minimize 144; the second
   // gives close 4, minimize 22 and maximize 40.
   if (mProfile->mAlignment == GuiControlProfile::LeftJustify)
   {
      closeX = mExtent.x - mProfile->mTextOffset.x - w;
      maximizeX = closeX - (w + 2);
      minimizeX = closeX - 2 * (w + 2);
   }
   else
   {
      closeX = mProfile->mTextOffset.x;
      minimizeX = closeX + w + 2;
      maximizeX = closeX + 2 * (w + 2);
   }
   mCloseButton.set(closeX, y, w, h);
   mMaximizeButton.set(maximizeX, y, w, h);
   mMinimizeButton.set(minimizeX, y, w, h);
}

void GuiWindowCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   Parent::resize(newPosition, newExtent);
   // Buttons at the right end depend on the width, so they must follow each change of extent.
   placeTitleButtons();
}

// ---- state --------------------------------------------------------------------------------------

bool GuiWindowCtrl::isMinimized(S32& slot)
{
   // The slot is filled in whatever the answer. A hidden window answers false even if minimized,
   // so minimize treats its slot as free.
   slot = mMinimizeIndex;
   return mMinimized && mVisible;
}

bool GuiWindowCtrl::isDrawnActive()
{
   // When nothing has the focus, or there is no canvas, the window counts as active; otherwise the
   // focus must lie inside it.
   GuiCanvas* canvas = getRootCanvas();
   GuiControl* focus = canvas ? canvas->getFirstResponder() : nullptr;
   return !focus || focus->isChildOfControl(this);
}

void GuiWindowCtrl::bringToFront()
{
   GuiControl* parent = getParent();
   if (!parent)
      return;
   // The focus is set after the reorder, back to the control inside the window that last had it,
   // so that keys go to the window just raised.
   parent->reorderObject(this);
   if (mFirstResponder)
      setFirstResponderControl(mFirstResponder);
}

S32 GuiWindowCtrl::minimizeSlotsPerRow(S32 parentWidth)
{
   // At least one, because minimize divides by the result. A parent 640 wide has room for 6.
   return std::max(1, parentWidth / MinimizedSlotPitch);
}

void GuiWindowCtrl::restore()
{
   GuiControl* parent = getParent();
   if (!parent)
      return;
   const Point2I& room = parent->getExtent();
   // The parent may have shrunk since the bounds were saved, so the position is pulled back
   // inside: a window 200 wide saved at x 500 returns to 440 in a parent 640 wide. The outer max
   // wins for a window larger than its parent, which then starts at 0. The minimized and maximized
   // flags are left to the caller.
   const Point2I position(std::max(0, std::min(mStandardBounds.point.x, room.x - mStandardBounds.extent.x)),
                          std::max(0, std::min(mStandardBounds.point.y, room.y - mStandardBounds.extent.y)));
   resize(position, mStandardBounds.extent);
}

void GuiWindowCtrl::minimize()
{
   // The window must have a parent by now; onMouseUp returns early when there is none.
   GuiControl* parent = getParent();
   const Point2I& room = parent->getExtent();
   // A parent with no room for even one slot leaves the window as it is, with no state changed.
   if (room.x < MinimizedSlotPitch || room.y < mTitleHeight + 3)
      return;

   // The bounds of a maximized window are not worth keeping: mStandardBounds already holds the
   // normal ones, saved when it was maximized.
   if (!mMaximized)
      mStandardBounds = getBounds();
   else
      mMaximized = false;

   // Every minimized sibling's slot is taken; the lowest free one is ours. There is always one,
   // however many windows are minimized already.
   std::set<S32> taken;
   for (SimObject* object : *parent)
   {
      GuiWindowCtrl* sibling = dynamic_cast<GuiWindowCtrl*>(object);
      S32 slot = -1;
      if (sibling && sibling != this && sibling->isMinimized(slot) && slot >= 0)
         taken.insert(slot);
   }
   // Slots 0, 1 and 3 taken gives 2. The search ends because the set is finite.
   S32 slot = 0;
   while (taken.count(slot))
      ++slot;

   const S32 perRow = minimizeSlotsPerRow(room.x);
   // Slots fill from left to right and rows stack upwards from the bottom. In a 640 by 480 parent
   // with a title of 22, slot 0 sits at (2, 454), and slot 7 is column 1 of the second row at
   // (102, 430).
   const Point2I position((slot % perRow) * MinimizedSlotPitch + 2, room.y - (slot / perRow + 1) * (mTitleHeight + 2) - 2);
   resize(position, Point2I(MinimizedWidth, mTitleHeight));
   mMinimizeIndex = slot;
   mMinimized = true;
}

// ---- input --------------------------------------------------------------------------------------

GuiControl* GuiWindowCtrl::findHitControl(const Point2I& point, S32 initialLayer)
{
   // A minimized window is only its title bar: nothing inside it can be hit.
   if (mMinimized)
      return this;
   return Parent::findHitControl(point, initialLayer);
}

void GuiWindowCtrl::onMouseDown(const GuiEvent& event)
{
   setDirty();
   // Bounds and pointer at the press are the base for the whole drag, so they are taken before
   // anything can move the window.
   mOrigBounds = getBounds();
   mMouseDownPosition = event.mousePoint;
   const Point2I p = globalToLocalCoord(event.mousePoint);
   bringToFront();

   // Cleared on each press, so that at most one button or the move is chosen below. Only the two
   // resize flags may be set together, for a drag by the corner.
   mPressClose = mPressMaximize = mPressMinimize = false;
   mMouseMovingWin = mMouseResizeWidth = mMouseResizeHeight = false;
   if (p.y < mTitleHeight)
   {
      // Buttons are tested before the move because they lie on the title bar. One that is not
      // allowed is skipped, and a press on its place moves the window instead.
      if (mCanClose && rectContainsPoint(mCloseButton, p))
         mPressClose = true;
      else if (mCanMaximize && rectContainsPoint(mMaximizeButton, p))
         mPressMaximize = true;
      else if (mCanMinimize && rectContainsPoint(mMinimizeButton, p))
         mPressMinimize = true;
      else
         mMouseMovingWin = mCanMove;
   }
   else
   {
      mMouseResizeWidth = mResizeWidth && p.x > mExtent.x - mResizeRightWidth;
      mMouseResizeHeight = mResizeHeight && p.y > mExtent.y - mResizeBottomHeight;
   }

   if (mMouseMovingWin || mMouseResizeWidth || mMouseResizeHeight || mPressClose || mPressMaximize || mPressMinimize)
   {
      // The lock keeps drag and release events coming here after the pointer has left the window;
      // onMouseUp ends it.
      mouseLock();
      return;
   }
   // A press that starts no window action goes to the control under it. The hit may be the window
   // itself, and calling that would recurse.
   GuiControl* hit = findHitControl(p);
   if (hit && hit != this)
      hit->onMouseDown(event);
}

void GuiWindowCtrl::onMouseDragged(const GuiEvent& event)
{
   GuiCanvas* canvas = getRootCanvas();
   if (!canvas)
      return;
   GuiControl* parent = getParent();
   // Measured from the press rather than from the last event, so that clamping at the parent's
   // edge loses nothing: when the pointer comes back, the window follows it exactly.
   const Point2I delta = event.mousePoint - mMouseDownPosition;
   Point2I newPosition = mPosition;
   Point2I newExtent = mExtent;

   if (mMouseMovingWin)
   {
      if (!parent)
         return;
      const Point2I& room = parent->getExtent();
      // Keeps the window inside the parent: 200 wide in a parent of 640 it stops at x 440, and a
      // window larger than the parent stays at 0.
      newPosition.x = std::max(0, std::min(mOrigBounds.point.x + delta.x, room.x - mExtent.x));
      newPosition.y = std::max(0, std::min(mOrigBounds.point.y + delta.y, room.y - mExtent.y));
   }
   else if (mPressClose || mPressMaximize || mPressMinimize)
   {
      // The repaint lets the held button change its picture as the pointer leaves it or returns;
      // the bounds stay untouched.
      setDirty();
      return;
   }
   else
   {
      // With no parent or no resize flag set nothing is to be done, and the code after the
      // branches may rely on a parent.
      if (!parent || (!mMouseResizeWidth && !mMouseResizeHeight))
         return;
      const Point2I& room = parent->getExtent();
      // The minimum outranks the parent's size. From a width of 200 in a parent of 640, dragging
      // 900 to the right stops at 640, and dragging 300 to the left gives -100, which is raised to
      // the minimum extent.
      if (mMouseResizeWidth)
         newExtent.x = std::max({0, mMinExtent.x, std::min(mOrigBounds.extent.x + delta.x, room.x)});
      if (mMouseResizeHeight)
         newExtent.y = std::max({0, mMinExtent.y, std::min(mOrigBounds.extent.y + delta.y, room.y)});
   }

   // Marks the area the window is about to leave, which has to happen while mPosition and mExtent
   // still hold the old values.
   canvas->addDirtyRect(RectI(parent->localToGlobalCoord(mPosition), mExtent));
   resize(newPosition, newExtent);
}

void GuiWindowCtrl::onMouseUp(const GuiEvent& event)
{
   // The flags are copied and cleared before any action, because the action may run script or
   // return early, and no press may outlive the release.
   const bool closing = mPressClose;
   const bool maximizing = mPressMaximize;
   const bool minimizing = mPressMinimize;
   mPressClose = mPressMaximize = mPressMinimize = false;
   mouseUnlock();
   mMouseMovingWin = mMouseResizeWidth = mMouseResizeHeight = false;

   GuiControl* parent = getParent();
   if (!parent)
      return;
   const Point2I p = globalToLocalCoord(event.mousePoint);

   // The release must land on the button that was pressed; letting go elsewhere cancels the
   // action.
   if (closing && rectContainsPoint(mCloseButton, p))
   {
      // The command may delete this window: nothing of it is touched afterwards.
      Con::evaluate(mCloseCommand);
      return;
   }
   if (maximizing && rectContainsPoint(mMaximizeButton, p))
   {
      if (mMaximized)
      {
         restore();
         mMaximized = false;
      }
      else
      {
         // Going from minimized straight to maximized keeps the bounds saved by minimize, since
         // the current ones are only those of the title bar in its slot. The slot is given back.
         if (!mMinimized)
            mStandardBounds = getBounds();
         else
         {
            mMinimized = false;
            mMinimizeIndex = -1;
         }
         resize(Point2I(0, 0), parent->getExtent());
         mMaximized = true;
      }
      return;
   }
   if (minimizing && rectContainsPoint(mMinimizeButton, p))
   {
      if (mMinimized)
      {
         // Leads to the normal bounds even if the window was maximized before it was minimized, as
         // minimize clears mMaximized.
         restore();
         mMinimized = false;
         mMinimizeIndex = -1;
      }
      else
         minimize();
   }
}

void GuiWindowCtrl::pushResizeCursor(S32 shape)
{
   if (smCursorShapePushed == shape)
      return;
   // The previous shape is popped before the new one is pushed, so at most one cursor of ours is
   // on the host's stack and a single pop removes it. The value -1 means that none is.
   popResizeCursor();
   GuiHost::get().pushCursor(shape);
   smCursorShapePushed = shape;
}

void GuiWindowCtrl::popResizeCursor()
{
   if (smCursorShapePushed == -1)
      return;
   GuiHost::get().popCursor();
   smCursorShapePushed = -1;
}

void GuiWindowCtrl::getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event)
{
   const Point2I p = globalToLocalCoord(event.mousePoint);
   // The strip lies inside the window: a width of 200 and a grip of 11 cover x 189 to 199. Where
   // right and bottom meet, the diagonal cursor needs both directions allowed; otherwise the one
   // that is allowed decides, and with neither the pushed cursor is removed.
   const bool inRight = p.x >= mExtent.x - mResizeRightWidth && p.x < mExtent.x && p.y >= 0 && p.y < mExtent.y;
   const bool inBottom = p.x >= 0 && p.x < mExtent.x && p.y >= mExtent.y - mResizeBottomHeight && p.y < mExtent.y;
   if (inRight && inBottom && mResizeWidth && mResizeHeight)
      pushResizeCursor(CursorDiagonal);
   else if (inBottom && mResizeHeight)
      pushResizeCursor(CursorNorthSouth);
   else if (inRight && mResizeWidth)
      pushResizeCursor(CursorEastWest);
   else
      popResizeCursor();
}

bool GuiWindowCtrl::onKeyDown(const GuiEvent& event)
{
   // A window that is hidden, inactive or asleep answers true without acting on the key or passing
   // it to the parent class.
   if (!mVisible || !mActive || !mAwake)
      return true;

   if (event.keyCode == KeyCode::KeyTab && (event.modifier & SI_CTRL))
   {
      GuiControl* parent = getParent();
      if (parent)
      {
         // The windows are collected first, because bringToFront reorders the very child list
         // being read.
         std::vector<GuiWindowCtrl*> windows;
         for (SimObject* object : *parent)
            if (GuiWindowCtrl* window = dynamic_cast<GuiWindowCtrl*>(object))
               windows.push_back(window);
         // Looks for the next higher index and, failing that, wraps to 0: among 0, 1 and 2, window
         // 2 hands over to window 0. A window with index -1 goes to 0 directly. If no other window
         // qualifies, the key falls through to the parent class.
         for (GuiWindowCtrl* window : windows)
            if (window->mTabIndex == mTabIndex + 1)
            {
               window->bringToFront();
               return true;
            }
         GuiWindowCtrl* first = nullptr;
         for (GuiWindowCtrl* window : windows)
            if (window->mTabIndex == 0)
               first = window;
         if (first && first != this)
         {
            first->bringToFront();
            return true;
         }
      }
   }
   return Parent::onKeyDown(event);
}

// Moves the Tab focus within one container. Each child is asked in turn for the next or previous
// stop after current, and when none answers the search wraps to the container's first or last one.
// remembered is the caller's own member and receives the result.
GuiControl* findTabableWithin(GuiControl* container, GuiControl* current, bool firstCall, bool forward,
                              GuiControl*& remembered)
{
   // Children hand on the search state through these static pointers, so only the outermost call
   // may reset them; the calls to the children below pass false.
   if (firstCall)
   {
      if (forward)
         GuiControl::smCurResponder = nullptr;
      else
         GuiControl::smPrevResponder = nullptr;
   }
   // A container that does not hold the focus stays out of the search, and remembered keeps its
   // value.
   if (!current || !current->isChildOfControl(container))
      return nullptr;
   for (SimObject* object : *container)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(object);
      if (!child)
         continue;
      GuiControl* answer = forward ? child->findNextTabable(current, false) : child->findPrevTabable(current, false);
      if (answer)
      {
         remembered = answer;
         return answer;
      }
   }
   // Past the last control (or before the first): Tab wraps round inside the container.
   GuiControl* wrapped = forward ? container->findFirstTabable() : container->findLastTabable();
   // This stores whatever the wrap found, so a null result clears the caller's memory too.
   remembered = wrapped;
   return wrapped;
}

GuiControl* GuiWindowCtrl::findNextTabable(GuiControl* curResponder, bool firstCall)
{
   return findTabableWithin(this, curResponder, firstCall, true, mFirstResponder);
}

GuiControl* GuiWindowCtrl::findPrevTabable(GuiControl* curResponder, bool firstCall)
{
   return findTabableWithin(this, curResponder, firstCall, false, mFirstResponder);
}

// ---- drawing ------------------------------------------------------------------------------------

void GuiWindowCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   // Without a font or the full set of pictures the window falls back to plain drawing by the
   // parent class, since the code below indexes the pictures without further checks.
   if (!mProfile || mFont.isNull() || mBitmapBounds.size() < size_t(BmpCount))
   {
      Parent::onRender(offset, updateRect);
      return;
   }
   const std::vector<RectI>& b = mBitmapBounds;
   const S32 W = mExtent.x;
   const S32 H = mExtent.y;
   // Three title pictures follow each other from base: left corner, right corner and the stretched
   // middle. Activity only selects which trio is used.
   const S32 base = isDrawnActive() ? BmpActiveTitle : BmpInactiveTitle;
   auto w = [&](S32 n) { return b[n].extent.x; };
   auto h = [&](S32 n) { return b[n].extent.y; };

   dglFillRect(RectI(offset.x + w(BmpLeft), offset.y + h(base + 2), W - w(BmpRight) - w(BmpLeft),
                     H - h(BmpBottom) - h(base + 2)),
               mProfile->mFillColor);

   dglClearBitmapTint();
   // Corners are drawn at their own size and the edges stretched between them: with corners 10 and
   // 12 wide, the middle of a window 200 wide spans 178.
   dglDrawBitmapRegion(mTextureHandle, offset, b[base]);
   dglClearBitmapTint();
   dglDrawBitmapRegion(mTextureHandle, Point2I(offset.x + W - w(base + 1), offset.y), b[base + 1]);
   dglClearBitmapTint();
   dglDrawBitmapRegionStretched(mTextureHandle,
                                RectI(offset.x + w(base), offset.y, W - w(base + 1) - w(base), h(base + 2)),
                                shrunk(b[base + 2], 1, 0));

   dglClearBitmapTint();
   dglDrawBitmapRegionStretched(mTextureHandle,
                                RectI(offset.x, offset.y + h(base), w(BmpLeft), H - h(BmpBottomLeft) - h(base)),
                                shrunk(b[BmpLeft], 0, 1));
   dglClearBitmapTint();
   dglDrawBitmapRegionStretched(mTextureHandle,
                                RectI(offset.x + W - w(BmpRight), offset.y + h(base + 1), w(BmpRight),
                                      H - h(BmpBottomRight) - h(base + 1)),
                                shrunk(b[BmpRight], 0, 1));
   dglClearBitmapTint();
   dglDrawBitmapRegion(mTextureHandle, Point2I(offset.x, offset.y + H - h(BmpBottomLeft)), b[BmpBottomLeft]);
   dglClearBitmapTint();
   dglDrawBitmapRegion(mTextureHandle, Point2I(offset.x + W - w(BmpBottomRight), offset.y + H - h(BmpBottomRight)),
                       b[BmpBottomRight]);
   dglClearBitmapTint();
   dglDrawBitmapRegionStretched(mTextureHandle,
                                RectI(offset.x + w(BmpBottomLeft), offset.y + H - h(BmpBottom),
                                      W - w(BmpBottomRight) - w(BmpBottomLeft), h(BmpBottom)),
                                shrunk(b[BmpBottom], 1, 0));

   // The title.
   dglSetBitmapTint(mProfile->mFontColors[GuiControlProfile::FontColor].toColorF());
   const S32 textWidth = S32(mFont->getStrWidth(reinterpret_cast<const UTF8*>(mText)));
   const S32 room = W - w(BmpLeft) - w(BmpRight);
   S32 x = 0;
   // A title wider than the space between the side borders starts at the left whatever the
   // alignment, so that its beginning can be read.
   if (textWidth <= room)
   {
      if (mProfile->mAlignment == GuiControlProfile::RightJustify)
         x = room - textWidth;
      else if (mProfile->mAlignment == GuiControlProfile::CenterJustify)
         x = (room - textWidth) / 2;
   }
   dglDrawText(mFont, Point2I(offset.x + x + mProfile->mTextOffset.x, offset.y + mProfile->mTextOffset.y),
               reinterpret_cast<const UTF8*>(mText));

   // The buttons; a pressed one shows pressed only while the pointer is still over it.
   Point2I pointer(-1, -1);
   // The starting point of (-1, -1) lies outside the window, so without a canvas no button is
   // drawn as pressed.
   if (GuiCanvas* canvas = getRootCanvas())
      pointer = globalToLocalCoord(canvas->getCursorPos());
   if (mCanClose)
   {
      // The pressed picture directly follows the normal one in the array, hence the added 1.
      const S32 entry = BmpClose + (mPressClose && rectContainsPoint(mCloseButton, pointer) ? 1 : 0);
      // The title left the font colour as the tint, which would otherwise colour the button
      // pictures.
      dglClearBitmapTint();
      dglDrawBitmapRegion(mTextureHandle, offset + mCloseButton.point, b[entry]);
   }
   if (mCanMaximize)
   {
      // On a maximized window this button leads back to the normal bounds, so it shows the restore
      // picture; the minimize button below does the same on a minimized window.
      const S32 entry = (mMaximized ? BmpRestore : BmpMaximize) + (mPressMaximize && rectContainsPoint(mMaximizeButton, pointer) ? 1 : 0);
      dglClearBitmapTint();
      dglDrawBitmapRegion(mTextureHandle, offset + mMaximizeButton.point, b[entry]);
   }
   if (mCanMinimize)
   {
      const S32 entry = (mMinimized ? BmpRestore : BmpMinimize) + (mPressMinimize && rectContainsPoint(mMinimizeButton, pointer) ? 1 : 0);
      dglClearBitmapTint();
      dglDrawBitmapRegion(mTextureHandle, offset + mMinimizeButton.point, b[entry]);
   }

   // The children of a minimized window are left out of drawing, matching findHitControl, which
   // does not let them be hit.
   if (!mMinimized)
      renderChildren(offset, updateRect);
}
