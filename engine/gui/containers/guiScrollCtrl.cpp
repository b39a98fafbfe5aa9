/*
 * Shows a window onto content that may be larger than itself, and scrolls by moving the children's
 * stored positions. The layout runs on waking, resizing, adding a child and a child's resize; it
 * settles which bars exist, then the content area, the child's range, the bar rectangles and last
 * the thumbs, each step reading the one before. Mouse, wheel, keys and scripts then lead to
 * scrollTo, which clamps the target, moves the children together and places the thumbs again. The
 * first child alone sets the scroll range and the step sizes. A held button is remembered as a hit
 * region and repeated from onPreRender.
 */
#include "gui/containers/guiScrollCtrl.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "dgl/dgl.h"
#include "gui/core/guiHost.h"
#include "gui/core/guiPainters.h"
#include "math/mathTypes.h"
#include "platform/event.h"
#include "platform/keyCodes.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>
#include <climits>

IMPLEMENT_CONOBJECT(GuiScrollCtrl);

namespace
{
const FieldEnumTable::Entry gScrollBarEntries[] = {
   {GuiScrollCtrl::ScrollBarAlwaysOn, "alwaysOn"},
   {GuiScrollCtrl::ScrollBarAlwaysOff, "alwaysOff"},
   {GuiScrollCtrl::ScrollBarDynamic, "dynamic"},
};
// The count must match the entries above.
const FieldEnumTable gScrollBarTable = {3, gScrollBarEntries};

// Held buttons step again after these many milliseconds (the first step waits half a second more).
constexpr U32 ArrowRepeatInterval = 20;
constexpr U32 PageRepeatInterval = 200;
// Added to the time stamp at the press, so an arrow first repeats after 520 ms and a page after
// 700 ms.
constexpr U32 FirstRepeatDelay = 500;

/// a * b / c in 64 bits (c > 0): a child of millions of pixels overflows 32-bit products.
S32 mulDiv(S64 a, S64 b, S64 c)
{
   // The quotient is cut towards zero and must itself fit 32 bits. A range of 3,000,000 times a
   // thumb offset of 2,000 is 6,000,000,000, too large for a 32-bit product, though the result is
   // small.
   return S32(a * b / c);
}

/// The thumb's length and position along a track of length trackLength starting at trackStart.
void thumbGeometry(S32 trackLength, S32 trackStart, S32 contentSize, S32 childSize, S32 scroll, S32 minimum,
                   bool constantLength, S32& length, S32& position)
{
   // The thumb is to the track as the content area is to the child. A track of 160 starting at 16,
   // a content area of 200 and a child of 800 give a thumb of 40; at scroll 300 of 600 it has
   // moved 60 of its 120 free pixels and sits at 76.
   length = constantLength ? minimum : std::max(mulDiv(trackLength, contentSize, childSize), minimum);
   // A track no longer than the thumb leaves it no room to move: it sits at the track's start.
   const S32 room = std::max(trackLength - length, 0);
   // The divisor is the scroll range, so callers may come here only when the child is larger than
   // the content area.
   position = mulDiv(room, scroll, childSize - contentSize) + trackStart;
}
} // namespace

// The search starts at the parent, so a scroll control passed in finds the one around it and not
// itself. The nearest one wins; null gives null.
GuiScrollCtrl* findEnclosingScrollCtrl(GuiControl* control)
{
   for (GuiControl* walk = control ? control->getParent() : nullptr; walk; walk = walk->getParent())
      if (GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(walk))
         return scroll;
   return nullptr;
}

GuiScrollCtrl::GuiScrollCtrl()
{
   mExtent.set(200, 200);
   mIsContainer = true;
}

void GuiScrollCtrl::registerPersistentFields()
{
   // The bar modes, thumb mode and margin are plain fields read by the layout, so a new value
   // shows once the layout runs again.
   Parent::registerPersistentFields();
   addField("willFirstRespond", TypeBool, Offset(mWillFirstRespond, GuiScrollCtrl));
   addField("hScrollBar", TypeEnum, Offset(mForceHScrollBar, GuiScrollCtrl), 1, &gScrollBarTable);
   addField("vScrollBar", TypeEnum, Offset(mForceVScrollBar, GuiScrollCtrl), 1, &gScrollBarTable);
   addField("constantThumbHeight", TypeBool, Offset(mUseConstantHeightThumb, GuiScrollCtrl));
   addField("childMargin", TypePoint2I, Offset(mChildMargin, GuiScrollCtrl));
}

// ---- life ---------------------------------------------------------------------------------------

bool GuiScrollCtrl::onWake()
{
   if (!Parent::onWake())
      return false;

   // Emptied first, since an empty array is what marks the bars as not drawable below and in
   // canDrawBars.
   mBitmapBounds.clear();
   if (mProfile)
   {
      mTextureHandle = mProfile->mTextureHandle;
      // Nearest filtering keeps a stretched piece from blending with the neighbouring pictures in
      // the same bitmap.
      if (mTextureHandle)
         mTextureHandle.setFilterNearest();
      // An incomplete array is not copied at all, so the drawing code can index any piece without
      // checking each one.
      if (mProfile->createBitmapArray() >= BmpCount)
         mBitmapBounds = mProfile->getBitmapArrayRects();
   }

   if (mBitmapBounds.size() >= size_t(BmpCount))
   {
      // The vertical bar's pictures give the measures for both bars: the horizontal bar takes its
      // height from this width and its arrows' length from the up arrow's height.
      mScrollBarThickness = mBitmapBounds[BmpVPage].extent.x;
      mScrollBarArrowLength = mBitmapBounds[BmpUp].extent.y;
      // The shortest thumb is its two end caps with nothing between them.
      mMinThumbLength = mBitmapBounds[BmpVThumbBottomCap].extent.y + mBitmapBounds[BmpVThumbTopCap].extent.y;
   }
   else
   {
      // Without the whole array the bars cannot be drawn; the control still scrolls by wheel and
      // keys, with bars of the default sizes.
      const char* profileName = mProfile ? (mProfile->getName() ? mProfile->getName() : mProfile->getIdString()) : "";
      Con::warn("GuiScrollCtrl::onWake: profile %s has no bitmap array of %d pictures; the scroll bars are not drawn",
                profileName, S32(BmpCount));
      mBitmapBounds.clear();
      mScrollBarThickness = 16;
      mScrollBarArrowLength = 16;
      mMinThumbLength = 16;
   }

   // Comes last because the layout uses the thickness, arrow length and thumb length set above.
   layoutScrollArea();
   return true;
}

void GuiScrollCtrl::onSleep()
{
   // Its "onSleep" callback may delete the control.
   const CheckedObjectPtr self(this);
   Parent::onSleep();
   if (!self)
      return;
   // Lets go of the texture while asleep; canDrawBars fails without it, and onWake takes it again.
   mTextureHandle = TextureHandle();
}

void GuiScrollCtrl::addObject(SimObject* object)
{
   // The child must be in the list before the layout, which measures the first entry.
   Parent::addObject(object);
   layoutScrollArea();
}

void GuiScrollCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   // The layout reads mExtent, so the new size has to be stored first.
   Parent::resize(newPosition, newExtent);
   layoutScrollArea();
}

void GuiScrollCtrl::childResized(GuiControl* child)
{
   // Which child changed does not matter: the layout measures the first one afresh.
   layoutScrollArea();
}

// ---- layout -------------------------------------------------------------------------------------

S32 GuiScrollCtrl::borderThickness() const
{
   // Without a profile the layout assumes a border of one pixel.
   return mProfile ? mProfile->mBorderThickness : 1;
}

// Copies the first child's rectangle into the members that the layout and scrollTo work on.
// Returns false, leaving them as they were, when there is no child or the first object is not a
// control.
bool GuiScrollCtrl::measureChild()
{
   GuiControl* child = size() ? dynamic_cast<GuiControl*>(at(0)) : nullptr;
   if (!child)
      return false;
   mChildPos = child->getPosition();
   mChildExt = child->getExtent();
   return true;
}

void GuiScrollCtrl::layoutScrollArea()
{
   const S32 b = borderThickness();
   mContentPos.set(b + mChildMargin.x, b + mChildMargin.y);
   // Before any bar takes its share: a 200x200 control with a border of 1 and no margin has a
   // content area of 198x198 at (1, 1).
   mContentExt.set(mExtent.x - 2 * mChildMargin.x - 2 * b, mExtent.y - 2 * mChildMargin.y - 2 * b);

   // Each layout starts from the forced bars only, so a dynamic bar disappears again once the
   // child fits.
   mHasVScrollBar = mForceVScrollBar == ScrollBarAlwaysOn;
   mHasHScrollBar = mForceHScrollBar == ScrollBarAlwaysOn;
   mHBarEnabled = mVBarEnabled = false;
   setDirty();

   if (measureChild())
   {
      // Forced bars take their space first, so the tests for dynamic bars see the area that is
      // really left.
      if (mHasVScrollBar)
         mContentExt.x -= mScrollBarThickness;
      if (mHasHScrollBar)
         mContentExt.y -= mScrollBarThickness;

      // The horizontal bar is decided first because it lowers the height that the vertical test
      // compares.
      if (mContentExt.x < mChildExt.x && mForceHScrollBar == ScrollBarDynamic)
      {
         mContentExt.y -= mScrollBarThickness;
         mHasHScrollBar = true;
      }
      // One bar can bring on the other. With an area of 198x198, bars of 16 and a child of
      // 190x400, the width fits at first; the vertical bar cuts it to 182, which is less than 190,
      // so the horizontal bar appears too and the area ends as 182x182.
      if (mContentExt.y < mChildExt.y && mForceVScrollBar == ScrollBarDynamic)
      {
         mHasVScrollBar = true;
         mContentExt.x -= mScrollBarThickness;
         // The new vertical bar may make the child too wide now.
         if (mContentExt.x < mChildExt.x && !mHasHScrollBar && mForceHScrollBar == ScrollBarDynamic)
         {
            mHasHScrollBar = true;
            mContentExt.y -= mScrollBarThickness;
         }
      }

      // Keep the child in range: no gap at the top-left, and none at the bottom-right unless the
      // child is smaller than the content area.
      auto backIntoRange = [](S32 contentStart, S32 contentSize, S32 childStart, S32 childSize) {
         if (childStart > contentStart)
            return contentStart - childStart;
         // A positive gap means the child ends before the content area does.
         const S32 gap = (contentStart + contentSize) - (childStart + childSize);
         // Closes the gap without pulling the child's start past the area's start. In an area from
         // 1 to 199, a child at -101 with size 250 ends at 149 and moves by 50; one at -49 with
         // size 100 has a gap of 148 but moves only 50, to the start.
         if (gap > 0)
            return std::min(gap, contentStart - childStart);
         return 0;
      };
      const Point2I shift(backIntoRange(mContentPos.x, mContentExt.x, mChildPos.x, mChildExt.x),
                          backIntoRange(mContentPos.y, mContentExt.y, mChildPos.y, mChildExt.y));
      if (shift.x || shift.y)
      {
         // The control children move by the same amount, which keeps their places relative to the
         // first. Positions are stored directly, because a child's resize can report back through
         // childResized and start this layout again.
         for (SimObject* object : *this)
            if (GuiControl* child = dynamic_cast<GuiControl*>(object))
               child->storePosition(child->getPosition() + shift);
         mChildPos += shift;
      }

      // Enabled means there is something to scroll, not that a bar is shown: an always-on bar may
      // be disabled, and an always-off axis may still scroll by wheel or keys.
      mHBarEnabled = mContentExt.x < mChildExt.x;
      mVBarEnabled = mContentExt.y < mChildExt.y;
      // The offset is how far the child's start lies before the area's start: an area at 1 and a
      // child at -99 give 100. The shift above has made sure it is not negative.
      mScrollOffset = mContentPos - mChildPos;
   }

   // The bars go first, since the thumbs are placed along their tracks.
   placeScrollBars();
   placeThumbs();
}

// Computes the arrow and track rectangles in the control's own coordinates. A bar that is not
// shown keeps its old rectangles, so hit testing and drawing check the mHas flags before using
// them.
void GuiScrollCtrl::placeScrollBars()
{
   const S32 b = borderThickness();
   const S32 t = mScrollBarThickness;
   const S32 a = mScrollBarArrowLength;
   const S32 W = mExtent.x, H = mExtent.y;
   if (mHasHScrollBar)
   {
      const S32 y = H - t - b - 1;
      mLeftArrowRect = RectI(b, y, a, t);
      // Makes room for the vertical bar at the corner. With a width of 200, a border of 1 and
      // sizes of 16, the arrow starts at 167 and the track covers 150 pixels from 17.
      mRightArrowRect = RectI(W - a - (mHasVScrollBar ? t : 0) - b, y, a, t);
      mHTrackRect = RectI(b + a, y, mRightArrowRect.point.x - b - a, t);
   }
   if (mHasVScrollBar)
   {
      const S32 x = W - t - b;
      mUpArrowRect = RectI(x, b, t, a);
      // The extra pixel matches the one by which the horizontal bar is raised. With a height of
      // 200, a border of 1 and sizes of 16, the arrow covers 166 to 181 and the horizontal bar
      // begins at 182.
      mDownArrowRect = RectI(x, H - a - (mHasHScrollBar ? t + 1 : 0) - b, t, a);
      mVTrackRect = RectI(x, b + a, t, mDownArrowRect.point.y - b - a);
   }
}

void GuiScrollCtrl::placeThumbs()
{
   // The enabled test also guards the division in thumbGeometry, as it means the child is larger
   // than the area.
   if (mHBarEnabled)
      thumbGeometry(mHTrackRect.extent.x, mHTrackRect.point.x, mContentExt.x, mChildExt.x, mScrollOffset.x,
                    mMinThumbLength, mUseConstantHeightThumb, mHThumbLength, mHThumbPos);
   if (mVBarEnabled)
      thumbGeometry(mVTrackRect.extent.y, mVTrackRect.point.y, mContentExt.y, mChildExt.y, mScrollOffset.y,
                    mMinThumbLength, mUseConstantHeightThumb, mVThumbLength, mVThumbPos);
}

// Tells which part of a bar lies under a point given in the control's own coordinates. A hidden or
// disabled bar gives None, so pressing it does nothing.
GuiScrollCtrl::ScrollHitRegion GuiScrollCtrl::hitRegionAt(const Point2I& point) const
{
   if (mVBarEnabled && mHasVScrollBar)
   {
      if (rectContainsPoint(mUpArrowRect, point))
         return UpArrow;
      if (rectContainsPoint(mDownArrowRect, point))
         return DownArrow;
      if (rectContainsPoint(mVTrackRect, point))
      {
         // The thumb splits the track in three. With a thumb of 40 at 76, a y of 75 is the page
         // above, 76 to 115 the thumb, and 116 the page below.
         if (point.y < mVThumbPos)
            return UpPage;
         if (point.y < mVThumbPos + mVThumbLength)
            return VertThumb;
         return DownPage;
      }
   }
   if (mHBarEnabled && mHasHScrollBar)
   {
      if (rectContainsPoint(mLeftArrowRect, point))
         return LeftArrow;
      if (rectContainsPoint(mRightArrowRect, point))
         return RightArrow;
      if (rectContainsPoint(mHTrackRect, point))
      {
         if (point.x < mHThumbPos)
            return LeftPage;
         if (point.x < mHThumbPos + mHThumbLength)
            return HorizThumb;
         return RightPage;
      }
   }
   return None;
}

// ---- scrolling ----------------------------------------------------------------------------------

void GuiScrollCtrl::scrollTo(S32 x, S32 y)
{
   // Without children there is nothing to move, and the measured child sizes may be left from an
   // earlier one.
   if (!size())
      return;
   setDirty();
   // The lower bound is applied last on purpose: a child smaller than the area makes the upper
   // limit negative, and the outer max then turns the result into 0.
   x = std::max(std::min(x, mChildExt.x - mContentExt.x), 0);
   y = std::max(std::min(y, mChildExt.y - mContentExt.y), 0);
   // Old minus new, since the children move against the scroll: going from 0 to 50 moves them by
   // -50.
   const Point2I delta = mScrollOffset - Point2I(x, y);
   mChildPos += delta;
   for (SimObject* object : *this)
      if (GuiControl* child = dynamic_cast<GuiControl*>(object))
         child->storePosition(child->getPosition() + delta);
   mScrollOffset.set(x, y);
   // Scrolling changes neither the bars nor the content area, so only the thumbs are placed again.
   placeThumbs();
}

void GuiScrollCtrl::scrollBy(S32 dx, S32 dy)
{
   // Widened: a caller's delta added to the position may leave the 32-bit range before clamping.
   auto add = [](S32 a, S32 b) { return S32(std::clamp<S64>(S64(a) + b, INT_MIN, INT_MAX)); };
   scrollTo(add(mScrollOffset.x, dx), add(mScrollOffset.y, dy));
}

// Scrolls as little as possible to bring a rectangle, measured from the content's own start, into
// view. Nothing happens when it already shows.
void GuiScrollCtrl::scrollRectVisible(S32 x, S32 y, S32 width, S32 height)
{
   // A rectangle larger than the view is cut to the view's size, so its top-left part is what gets
   // shown.
   width = std::min(width, mContentExt.x);
   height = std::min(height, mContentExt.y);
   auto step = [](S32 start, S32 size, S32 scroll, S32 visible) {
      if (start < scroll)
         return start - scroll;
      // With scroll 100 and a view of 198, a rectangle at 280 of size 40 ends 22 past the view and
      // gives 22; one at 50 gives -50 in the branch above.
      const S32 past = start + size - (scroll + visible);
      return past > 0 ? past : 0;
   };
   const S32 dx = step(x, width, mScrollOffset.x, mContentExt.x);
   const S32 dy = step(y, height, mScrollOffset.y, mContentExt.y);
   if (dx || dy)
      scrollBy(dx, dy);
}

// Turns a bar region into one scroll step. The wheel and the keys come here too, with a region
// picked by hand, so each axis is checked again for something to scroll. Thumbs and None cause no
// movement.
void GuiScrollCtrl::scrollByRegion(ScrollHitRegion region)
{
   setDirty();
   GuiControl* child = size() ? dynamic_cast<GuiControl*>(at(0)) : nullptr;
   if (!child)
      return;
   U32 rowHeight = 0, columnWidth = 0;
   child->getScrollLineSizes(&rowHeight, &columnWidth);
   // Capped so that the unsigned size fits a signed step and can be negated for the opposite
   // direction.
   const S32 row = S32(std::min<U32>(rowHeight, INT_MAX));
   const S32 column = S32(std::min<U32>(columnWidth, INT_MAX));
   // A page keeps one row of the old view in sight: an area of 198 with rows of 16 moves by 182.
   // If a row is as high as the area or higher, the step falls to 1 pixel, so a page still moves.
   const S32 pageHeight = mContentExt.y > row ? mContentExt.y - row : 1;
   const S32 pageWidth = mContentExt.x > column ? mContentExt.x - column : 1;

   if (mVBarEnabled)
   {
      switch (region)
      {
      case UpArrow: scrollBy(0, -row); break;
      case DownArrow: scrollBy(0, row); break;
      case UpPage: scrollBy(0, -pageHeight); break;
      case DownPage: scrollBy(0, pageHeight); break;
      default: break;
      }
   }
   if (mHBarEnabled)
   {
      switch (region)
      {
      case LeftArrow: scrollBy(-column, 0); break;
      case RightArrow: scrollBy(column, 0); break;
      case LeftPage: scrollBy(-pageWidth, 0); break;
      case RightPage: scrollBy(pageWidth, 0); break;
      default: break;
      }
   }
}

// ---- input --------------------------------------------------------------------------------------

GuiControl* GuiScrollCtrl::findHitControl(const Point2I& point, S32 initialLayer)
{
   const S32 b = mProfile ? mProfile->mBorderThickness : 0;
   // The border belongs to the control itself, so children scrolled underneath it are not hit.
   if (point.x < b || point.y < b)
      return this;
   // Only points inside the border and clear of the bars are passed on to the children; on a bar
   // the scroll control must get the press even where a child reaches below it.
   if (point.x < mExtent.x - b - (mHasVScrollBar ? mScrollBarThickness : 0) &&
       point.y < mExtent.y - b - (mHasHScrollBar ? mScrollBarThickness : 0))
      return Parent::findHitControl(point, initialLayer);
   return this;
}

void GuiScrollCtrl::onMouseDown(const GuiEvent& event)
{
   mouseLock();
   setDirty();
   const Point2I point = globalToLocalCoord(event.mousePoint);
   // The region is fixed at the press and kept until release, so a drag stays with the part it
   // began on.
   mHitRegion = hitRegionAt(point);
   mPressed = true;
   // The stamp is put into the future, which holds back the repeats in onPreRender while the first
   // step below happens at once.
   mLastStepTime = GuiHost::get().getVirtualMilliseconds() + FirstRepeatDelay;
   scrollByRegion(mHitRegion);

   if (mHitRegion == VertThumb)
   {
      mDragAnchor = mScrollOffset;
      // Remembers where inside the thumb it was grabbed; without this the thumb would jump to put
      // its start under the pointer.
      mGrabOffset = point.y - mVThumbPos;
   }
   else if (mHitRegion == HorizThumb)
   {
      mDragAnchor = mScrollOffset;
      mGrabOffset = point.x - mHThumbPos;
   }
}

void GuiScrollCtrl::onMouseDragged(const GuiEvent& event)
{
   const Point2I point = globalToLocalCoord(event.mousePoint);
   setDirty();
   if (mHitRegion != VertThumb && mHitRegion != HorizThumb)
   {
      // Arrows and pages look pressed, and repeat, only while the pointer stays on them.
      mPressed = hitRegionAt(point) == mHitRegion;
      return;
   }

   const bool vertical = mHitRegion == VertThumb;
   const RectI& track = vertical ? mVTrackRect : mHTrackRect;
   // The track widened on each side by the tolerance, so a slightly unsteady drag beside the bar
   // still counts.
   const RectI reach(track.point.x - mScrollBarDragTolerance, track.point.y - mScrollBarDragTolerance,
                     track.extent.x + 2 * mScrollBarDragTolerance, track.extent.y + 2 * mScrollBarDragTolerance);
   if (!rectContainsPoint(reach, point))
   {
      // Strayed too far: the content goes back to where the drag began until the pointer returns.
      scrollTo(mDragAnchor.x, mDragAnchor.y);
      return;
   }

   if (vertical)
   {
      const S32 thumbAt = point.y - mGrabOffset;
      // The free length the thumb can travel. It divides below, so a thumb that fills its track
      // ends the drag step early.
      const S32 room = mVTrackRect.extent.y - mVThumbLength;
      if (thumbAt == mVThumbPos || room <= 0)
         return;
      // The reverse of thumbGeometry: with a range of 600, 120 free pixels and a track from 16, a
      // thumb wanted at 76 gives 600 * 60 / 120 = 300. Pointers past the ends give values that
      // scrollTo clamps, and the other axis stays where the drag began.
      scrollTo(mDragAnchor.x, mulDiv(mChildExt.y - mContentExt.y, thumbAt - mVTrackRect.point.y, room));
   }
   else
   {
      const S32 thumbAt = point.x - mGrabOffset;
      const S32 room = mHTrackRect.extent.x - mHThumbLength;
      if (thumbAt == mHThumbPos || room <= 0)
         return;
      // Same calculation along x, with the vertical position held at the drag's start.
      scrollTo(mulDiv(mChildExt.x - mContentExt.x, thumbAt - mHTrackRect.point.x, room), mDragAnchor.y);
   }
}

void GuiScrollCtrl::onMouseUp(const GuiEvent& event)
{
   mouseUnlock();
   setDirty();
   // Clearing the region and the pressed flag also ends the repeats.
   mHitRegion = None;
   mPressed = false;
}

void GuiScrollCtrl::onPreRender()
{
   // Relies on the order of the regions: arrows come first, then pages up to RightPage, and the
   // thumbs and None after them have no repeat.
   if (!mPressed || mHitRegion > RightPage)
      return;
   const U32 interval = mHitRegion <= RightArrow ? ArrowRepeatInterval : PageRepeatInterval;
   // With a press at 1000 the stamp is 1500, so at 1100 the difference is -400 and nothing is due;
   // read as unsigned it would be huge and step at once.
   const U32 now = GuiHost::get().getVirtualMilliseconds();
   // Signed: the first step is due after the press's extra delay, which lies in the future.
   if (S32(now - mLastStepTime) >= S32(interval))
   {
      // Stamped with the present time and not the due time, so a slow frame costs steps and does
      // not cause a burst of them afterwards.
      mLastStepTime = now;
      scrollByRegion(mHitRegion);
   }
}

// Returns false when a callback has deleted this control; the caller must then return without
// touching any member.
bool GuiScrollCtrl::showChildrenThePointer(const GuiEvent& event)
{
   // The content moved under the pointer: the children see where it now is. Their mouse
   // callbacks may delete any child or this control: the walk goes over checked copies and
   // stops once this control is gone.
   const CheckedObjectPtr self(this);
   const std::vector<CheckedObjectPtr> children(begin(), end());
   for (const CheckedObjectPtr& held : children)
   {
      if (GuiControl* child = dynamic_cast<GuiControl*>(held.get()))
         child->onMouseMove(event);
      if (!self)
         return false;
   }
   return true;
}

bool GuiScrollCtrl::onMouseWheelUp(const GuiEvent& event)
{
   if (!mAwake || !mVisible)
      return false;
   // Kept to see whether the step moved anything. When the child is at its end or fits vertically,
   // the position stays the same and the wheel goes to the parent.
   const Point2I before = mChildPos;
   // One row for each event, or a page while Ctrl is held.
   scrollByRegion((event.modifier & SI_CTRL) ? UpPage : UpArrow);
   // The event counts as handled when the control is gone, because its parent can no longer be
   // asked for.
   if (!showChildrenThePointer(event))
      return true;
   // Already at the end: an enclosing area scrolls instead.
   if (getParent() && before == mChildPos)
      return getParent()->onMouseWheelUp(event);
   return true;
}

bool GuiScrollCtrl::onMouseWheelDown(const GuiEvent& event)
{
   if (!mAwake || !mVisible)
      return false;
   // Works as in onMouseWheelUp, with the bottom of the range as the end.
   const Point2I before = mChildPos;
   scrollByRegion((event.modifier & SI_CTRL) ? DownPage : DownArrow);
   if (!showChildrenThePointer(event))
      return true;
   if (getParent() && before == mChildPos)
      return getParent()->onMouseWheelDown(event);
   return true;
}

bool GuiScrollCtrl::onKeyDown(const GuiEvent& event)
{
   // Keys are taken only when the field asks for it. Unlike the wheel, a scroll key is used up
   // even when the content is already at its end.
   if (mWillFirstRespond)
   {
      switch (event.keyCode)
      {
      case KeyCode::KeyPageDown: scrollByRegion(DownPage); return true;
      case KeyCode::KeyPageUp: scrollByRegion(UpPage); return true;
      case KeyCode::KeyLeft: scrollByRegion(LeftArrow); return true;
      case KeyCode::KeyUp: scrollByRegion(UpArrow); return true;
      case KeyCode::KeyRight: scrollByRegion(RightArrow); return true;
      case KeyCode::KeyDown: scrollByRegion(DownArrow); return true;
      default: break;
      }
   }
   return Parent::onKeyDown(event);
}

// ---- drawing ------------------------------------------------------------------------------------

bool GuiScrollCtrl::canDrawBars() const
{
   // The drawing code indexes the array unchecked, so both the full set of pictures and the
   // texture are required here.
   return mBitmapBounds.size() >= size_t(BmpCount) && mTextureHandle;
}

// Each part has a group of pictures for its states, and this adds the state to the group's first
// index. Disabled comes before pressed, so a bar with nothing to scroll cannot look pressed.
S32 GuiScrollCtrl::pictureFor(S32 first, ScrollHitRegion region, bool enabled) const
{
   if (!enabled)
      return first + BmpDisabled;
   return first + (pressedOn(region) ? BmpPressed : BmpNormal);
}

void GuiScrollCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   const RectI bounds(offset, mExtent);
   if (mProfile)
   {
      // Background and border come first, then the bars, and the children last inside their own
      // clip.
      if (mProfile->mOpaque)
         dglFillRect(bounds, mProfile->mFillColor);
      if (mProfile->mBorder)
         renderFilledBorder(bounds, mProfile->mBorderColor, mProfile->mFillColor);
   }

   if (canDrawBars())
   {
      if (mHasVScrollBar)
         drawVScrollBar(offset);
      if (mHasHScrollBar)
         drawHScrollBar(offset);
      if (mHasVScrollBar && mHasHScrollBar)
         drawScrollCorner(offset);
   }

   RectI contentClip(offset + mContentPos, mContentExt);
   // Very thick bars or margins can leave no content area; the children are then not drawn.
   if (mContentExt.x > 0 && mContentExt.y > 0 && intersectRects(contentClip, updateRect))
   {
      // Clipping to the content area keeps scrolled children from being painted over the bars and
      // border.
      dglSetClipRect(contentClip);
      renderChildren(offset, contentClip);
   }
}

// Draws from top to bottom with one moving point: arrow, page, thumb, page, arrow. Each piece
// starts where the one before it ended.
void GuiScrollCtrl::drawVScrollBar(const Point2I& offset)
{
   const RectI* piece = mBitmapBounds.data();
   auto stretchDown = [&](S32 index, Point2I& at, S32 end) {
      if (at.y < end)
         dglDrawBitmapRegionStretched(mTextureHandle, RectI(at.x, at.y, piece[index].extent.x, end - at.y), piece[index]);
      // Moved even when nothing was drawn, so an empty stretch still leaves the next piece in its
      // right place.
      at.y = end;
   };
   dglClearBitmapTint();
   Point2I at = offset + mUpArrowRect.point;

   dglDrawBitmapRegion(mTextureHandle, at, piece[pictureFor(BmpUp, UpArrow, mVBarEnabled)]);
   at.y += mScrollBarArrowLength;

   // A disabled bar has no thumb, so a single page piece reaches from one arrow to the other.
   stretchDown(pictureFor(BmpVPage, UpPage, mVBarEnabled), at,
               offset.y + (mVBarEnabled ? mVThumbPos : mDownArrowRect.point.y));

   if (mVBarEnabled)
   {
      const S32 s = pressedOn(VertThumb) ? BmpPressed : BmpNormal;
      dglDrawBitmapRegion(mTextureHandle, at, piece[BmpVThumbTopCap + s]);
      at.y += piece[BmpVThumbTopCap + s].extent.y;
      // Ends where the bottom cap must start. A thumb of 40 at 76 with caps of 5 has its middle
      // from 81 up to 111.
      stretchDown(BmpVThumb + s, at, offset.y + mVThumbPos + mVThumbLength - piece[BmpVThumbBottomCap + s].extent.y);
      dglDrawBitmapRegion(mTextureHandle, at, piece[BmpVThumbBottomCap + s]);
      at.y += piece[BmpVThumbBottomCap + s].extent.y;
      stretchDown(pictureFor(BmpVPage, DownPage, true), at, offset.y + mVTrackRect.point.y + mVTrackRect.extent.y - 1);
   }

   dglDrawBitmapRegion(mTextureHandle, at, piece[pictureFor(BmpDown, DownArrow, mVBarEnabled)]);
}

// The same walk as the vertical bar, from left to right, with the thumb's left and right caps in
// place of top and bottom.
void GuiScrollCtrl::drawHScrollBar(const Point2I& offset)
{
   const RectI* piece = mBitmapBounds.data();
   auto stretchRight = [&](S32 index, Point2I& at, S32 end) {
      if (at.x < end)
         dglDrawBitmapRegionStretched(mTextureHandle, RectI(at.x, at.y, end - at.x, piece[index].extent.y), piece[index]);
      at.x = end;
   };
   dglClearBitmapTint();
   Point2I at = offset + mLeftArrowRect.point;

   dglDrawBitmapRegion(mTextureHandle, at, piece[pictureFor(BmpLeft, LeftArrow, mHBarEnabled)]);
   at.x += mLeftArrowRect.extent.x;

   stretchRight(pictureFor(BmpHPage, LeftPage, mHBarEnabled), at,
                offset.x + (mHBarEnabled ? mHThumbPos : mRightArrowRect.point.x));

   if (mHBarEnabled)
   {
      const S32 s = pressedOn(HorizThumb) ? BmpPressed : BmpNormal;
      dglDrawBitmapRegion(mTextureHandle, at, piece[BmpHThumbLeftCap + s]);
      at.x += piece[BmpHThumbLeftCap + s].extent.x;
      // Stops short of the thumb's end by the right cap's width, so the cap finishes exactly at
      // the thumb's end.
      stretchRight(BmpHThumb + s, at, offset.x + mHThumbPos + mHThumbLength - piece[BmpHThumbRightCap + s].extent.x);
      dglDrawBitmapRegion(mTextureHandle, at, piece[BmpHThumbRightCap + s]);
      at.x += piece[BmpHThumbRightCap + s].extent.x;
      stretchRight(pictureFor(BmpHPage, RightPage, true), at, offset.x + mHTrackRect.point.x + mHTrackRect.extent.x - 1);
   }

   dglDrawBitmapRegion(mTextureHandle, at, piece[pictureFor(BmpRight, RightArrow, mHBarEnabled)]);
}

void GuiScrollCtrl::drawScrollCorner(const Point2I& offset)
{
   // The corner is the square between the right arrow and the control's edge. It is free only when
   // both bars show, as the arrow is moved left just in that case.
   const Point2I at(offset.x + mRightArrowRect.point.x + mRightArrowRect.extent.x, offset.y + mRightArrowRect.point.y);
   dglDrawBitmapRegion(mTextureHandle, at, mBitmapBounds[BmpResize]);
}

// ---- script -------------------------------------------------------------------------------------

CONSOLE_METHOD(GuiScrollCtrl, scrollToTop, void, 2, 2, "() Scrolls to the top-left.")
{
   object->scrollTo(0, 0);
}

CONSOLE_METHOD(GuiScrollCtrl, scrollToBottom, void, 2, 2, "() Scrolls to the bottom, keeping the left edge.")
{
   // scrollTo cuts the huge value down to the last position, so the content's height need not be
   // known here. The horizontal position becomes 0.
   object->scrollTo(0, INT_MAX);
}

CONSOLE_METHOD(GuiScrollCtrl, setScrollPosition, void, 4, 4, "(int x, int y) Scrolls to the position, clamped into the range.")
{
   object->scrollTo(Str::toInt(argv[2]), Str::toInt(argv[3]));
}

CONSOLE_METHOD(GuiScrollCtrl, getScrollPositionX, S32, 2, 2, "() The horizontal scroll position.")
{
   return object->getScrollPosition().x;
}

CONSOLE_METHOD(GuiScrollCtrl, getScrollPositionY, S32, 2, 2, "() The vertical scroll position.")
{
   return object->getScrollPosition().y;
}
