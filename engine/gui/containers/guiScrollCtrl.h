#pragma once
// A window onto a child larger than the control: it measures its first child, shows a vertical
// and a horizontal scroll bar as its modes ask, keeps the child within the scrollable range and
// scrolls it by arrows, pages, thumb drags, keys and the wheel. Scrolling moves the children (their
// positions are written directly); the scroll control itself never moves.
//
// The bars are drawn from the profile's bitmap array of 37 pictures (arrows, tracks, three-piece
// thumbs and the corner, each part as normal, pressed and disabled). Lists, trees and the other
// controls that need scrolling find the enclosing scroll control with `findEnclosingScrollCtrl`
// and ask it to show a rectangle, to scroll by a delta or to a position, or to take one step.

#include "dgl/gTexManager.h"
#include "gui/core/guiControl.h"

#include <vector>

class GuiScrollCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   /// The parts of the bars a press can land on.
   enum ScrollHitRegion : S32
   {
      UpArrow = 0,
      DownArrow = 1,
      LeftArrow = 2,
      RightArrow = 3,
      UpPage = 4,   ///< the vertical track above the thumb
      DownPage = 5, ///< the vertical track below the thumb
      LeftPage = 6,
      RightPage = 7,
      VertThumb = 8,
      HorizThumb = 9,
      None = 10,
   };

   /// When a bar shows.
   enum BarBehavior : S32
   {
      ScrollBarAlwaysOn = 0,
      ScrollBarAlwaysOff = 1,
      ScrollBarDynamic = 2, ///< only while the child is larger than the content area that way
   };

   /// The pictures of the bitmap array (normal, pressed and disabled follow one another).
   enum BitmapIndex : S32
   {
      BmpUp = 0,
      BmpDown = 3,
      BmpVThumbTopCap = 6,
      BmpVThumb = 9,
      BmpVThumbBottomCap = 12,
      BmpVPage = 15,
      BmpLeft = 18,
      BmpRight = 21,
      BmpHThumbLeftCap = 24,
      BmpHThumb = 27,
      BmpHThumbRightCap = 30,
      BmpHPage = 33,
      BmpResize = 36,
      BmpCount = 37,
   };
   enum BitmapState : S32
   {
      BmpNormal = 0,
      BmpPressed = 1,
      BmpDisabled = 2,
   };

   GuiScrollCtrl();
   DECLARE_CONOBJECT(GuiScrollCtrl);
   static void registerPersistentFields();

   void addObject(SimObject* object) override;
   using Parent::addObject;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void childResized(GuiControl* child) override;
   bool onWake() override;
   void onSleep() override;
   void onPreRender() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   GuiControl* findHitControl(const Point2I& point, S32 initialLayer = -1) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   bool onMouseWheelUp(const GuiEvent& event) override;
   bool onMouseWheelDown(const GuiEvent& event) override;
   bool onKeyDown(const GuiEvent& event) override;

   // ---- layout ---------------------------------------------------------------------------------
   /// Content area, bars, child range and thumbs, from the control's size and its first child.
   void layoutScrollArea();
   /// Takes the first child's position and extent; false without children.
   virtual bool measureChild();
   /// The arrow and track rectangles of the shown bars.
   virtual void placeScrollBars();
   /// Thumb lengths and positions of the enabled bars.
   void placeThumbs();
   /// The bar part under a point in control coordinates.
   ScrollHitRegion hitRegionAt(const Point2I& point) const;

   // ---- what the controls inside ask for -------------------------------------------------------
   /// Scrolls so that the scroll position becomes (x, y), clamped into the range.
   void scrollTo(S32 x, S32 y);
   void scrollBy(S32 dx, S32 dy);
   /// The least scroll that shows the rectangle, given in the scrolled child's coordinates.
   void scrollRectVisible(S32 x, S32 y, S32 width, S32 height);
   /// One step as if the region had been clicked.
   void scrollByRegion(ScrollHitRegion region);

   const Point2I& getScrollPosition() const { return mScrollOffset; }
   const Point2I& getContentExtent() const { return mContentExt; }
   const Point2I& getContentPosition() const { return mContentPos; }
   /// Where the scrolled child sits in the control: 0 or negative once scrolled.
   const Point2I& getChildPosition() const { return mChildPos; }
   const Point2I& getChildExtent() const { return mChildExt; }
   const Point2I& getChildMargin() const { return mChildMargin; }
   S32 getBarThickness() const { return mScrollBarThickness; }
   S32 getArrowLength() const { return mScrollBarArrowLength; }
   S32 getMinThumbLength() const { return mMinThumbLength; }
   bool hasHBar() const { return mHasHScrollBar; }
   bool hasVBar() const { return mHasVScrollBar; }
   bool isHBarEnabled() const { return mHBarEnabled; }
   bool isVBarEnabled() const { return mVBarEnabled; }
   S32 getHThumbPos() const { return mHThumbPos; }
   S32 getHThumbLength() const { return mHThumbLength; }
   S32 getVThumbPos() const { return mVThumbPos; }
   S32 getVThumbLength() const { return mVThumbLength; }
   const RectI& getUpArrowRect() const { return mUpArrowRect; }
   const RectI& getDownArrowRect() const { return mDownArrowRect; }
   const RectI& getLeftArrowRect() const { return mLeftArrowRect; }
   const RectI& getRightArrowRect() const { return mRightArrowRect; }
   const RectI& getHTrackRect() const { return mHTrackRect; }
   const RectI& getVTrackRect() const { return mVTrackRect; }
   ScrollHitRegion getHitRegion() const { return mHitRegion; }
   bool isPressed() const { return mPressed; }

protected:
   /// Moves the pointer over the children again after the content scrolled under it; false
   /// once their callbacks deleted this control.
   bool showChildrenThePointer(const GuiEvent& event);
   virtual void drawVScrollBar(const Point2I& offset);
   virtual void drawHScrollBar(const Point2I& offset);
   virtual void drawScrollCorner(const Point2I& offset);

   /// The profile's border thickness, 1 without a profile.
   S32 borderThickness() const;
   /// The bar pictures can be drawn: a full array and the texture.
   bool canDrawBars() const;
   S32 pictureFor(S32 first, ScrollHitRegion region, bool enabled) const;
   bool pressedOn(ScrollHitRegion region) const { return mPressed && mHitRegion == region; }

   std::vector<RectI> mBitmapBounds; ///< the profile's array, taken at wake
   TextureHandle mTextureHandle;
   Point2I mChildMargin{0, 0};
   S32 mScrollBarThickness = 16;
   S32 mScrollBarArrowLength = 16;
   /// How far the pointer may stray from the track while it drags the thumb.
   S32 mScrollBarDragTolerance = 130;

   bool mHasHScrollBar = false;
   bool mHasVScrollBar = false;
   bool mHBarEnabled = false;
   bool mVBarEnabled = false;

   Point2I mContentPos{0, 0};
   Point2I mContentExt{0, 0};
   Point2I mChildPos{0, 0};
   Point2I mChildExt{0, 0};
   Point2I mScrollOffset{0, 0};

   Point2I mDragAnchor{0, 0}; ///< the scroll position when the thumb drag began
   S32 mGrabOffset = 0;       ///< pointer minus thumb position at the press
   U32 mLastStepTime = 0;     ///< virtual milliseconds of the held button's last step

   S32 mHThumbLength = 0;
   S32 mHThumbPos = 0;
   S32 mVThumbLength = 0;
   S32 mVThumbPos = 0;
   S32 mMinThumbLength = 16;

   RectI mUpArrowRect;
   RectI mDownArrowRect;
   RectI mLeftArrowRect;
   RectI mRightArrowRect;
   RectI mHTrackRect;
   RectI mVTrackRect;

   bool mPressed = false;
   ScrollHitRegion mHitRegion = None;

   S32 mForceHScrollBar = ScrollBarAlwaysOn;
   S32 mForceVScrollBar = ScrollBarAlwaysOn;
   bool mUseConstantHeightThumb = false;
   bool mWillFirstRespond = true;
};

/// The first scroll control up the parent chain of a control (not the control itself), or null.
GuiScrollCtrl* findEnclosingScrollCtrl(GuiControl* control);
