#pragma once
// A window inside the canvas: a titled frame (the title is its text) with close, maximize and
// minimize buttons, a body holding child controls, moved by its title bar, resized by its right
// and bottom strips, maximized to fill its parent, minimized into a small slot along the parent's
// bottom, cycled among its sibling windows by Ctrl+Tab, and keeping Tab focus inside itself. It
// is drawn entirely from the profile's bitmap array of 23 pictures.

#include "dgl/gTexManager.h"
#include "gui/controls/guiTextCtrl.h"

#include <vector>

class GuiWindowCtrl : public GuiTextCtrl
{
   typedef GuiTextCtrl Parent;

public:
   /// The pictures of the bitmap array; the pressed look of a button follows its normal one.
   enum BitmapIndex : S32
   {
      BmpClose = 0,
      BmpMaximize = 3,
      BmpRestore = 6,
      BmpMinimize = 9,
      BmpActiveTitle = 12,   ///< left end, right end, middle
      BmpInactiveTitle = 15, ///< left end, right end, middle
      BmpLeft = 18,
      BmpRight = 19,
      BmpBottomLeft = 20,
      BmpBottom = 21,
      BmpBottomRight = 22,
      BmpCount = 23,
   };

   /// Platform cursor shapes of the resize strips.
   enum ResizeCursor : S32
   {
      CursorEastWest = 3,
      CursorNorthSouth = 4,
      CursorDiagonal = 8,
   };

   GuiWindowCtrl();
   ~GuiWindowCtrl() override;
   DECLARE_CONOBJECT(GuiWindowCtrl);
   static void registerPersistentFields();

   void getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   bool onWake() override;
   void onSleep() override;
   GuiControl* findHitControl(const Point2I& point, S32 initialLayer = -1) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   GuiControl* findPrevTabable(GuiControl* curResponder, bool firstCall = true) override;
   GuiControl* findNextTabable(GuiControl* curResponder, bool firstCall = true) override;
   bool onKeyDown(const GuiEvent& event) override;

   /// True when minimized and visible; the slot it occupies goes to `slot` either way.
   bool isMinimized(S32& slot);
   bool isMaximized() const { return mMaximized; }
   /// Puts the window last among its siblings (drawn on top, hit first) and gives the focus back
   /// to the control inside that had it.
   void bringToFront();
   /// The button rectangles from the size of the close picture and the profile's text offset.
   void placeTitleButtons();

   S32 getTitleHeight() const { return mTitleHeight; }
   S32 getResizeStripWidth() const { return mResizeRightWidth; }
   S32 getResizeStripHeight() const { return mResizeBottomHeight; }
   const RectI& getCloseButton() const { return mCloseButton; }
   const RectI& getMaximizeButton() const { return mMaximizeButton; }
   const RectI& getMinimizeButton() const { return mMinimizeButton; }
   S32 getTabIndex() const { return mTabIndex; }
   S32 getMinimizeSlot() const { return mMinimizeIndex; }
   /// Drawn with the active title: no control has the canvas's focus, or the focus is inside.
   bool isDrawnActive();

   /// Slots for minimized windows in each row along the parent's bottom, so that every slot lies
   /// inside a parent of that width.
   static S32 minimizeSlotsPerRow(S32 parentWidth);

private:
   /// Back to the bounds from before minimizing or maximizing, pulled inside the parent.
   void restore();
   void minimize();
   void pushResizeCursor(S32 shape);
   void popResizeCursor();

   bool mResizeWidth = true;
   bool mResizeHeight = true;
   bool mCanMove = true;
   bool mCanClose = true;
   bool mCanMinimize = true;
   bool mCanMaximize = true;
   Point2I mMinSize{50, 50};
   const char* mCloseCommand = nullptr;

   S32 mTitleHeight = 20;
   S32 mResizeRightWidth = 10;
   S32 mResizeBottomHeight = 10;

   bool mMouseMovingWin = false;
   bool mMouseResizeWidth = false;
   bool mMouseResizeHeight = false;
   bool mPressClose = false;
   bool mPressMinimize = false;
   bool mPressMaximize = false;
   bool mMinimized = false;
   bool mMaximized = false;

   Point2I mMouseDownPosition{0, 0};
   RectI mOrigBounds;
   RectI mStandardBounds;

   RectI mCloseButton{80, 2, 16, 16};
   RectI mMaximizeButton{62, 2, 16, 16};
   RectI mMinimizeButton{44, 2, 16, 16};
   S32 mMinimizeIndex = -1;
   S32 mTabIndex = -1;

   std::vector<RectI> mBitmapBounds;
   TextureHandle mTextureHandle;
};

/// The Tab search of a container that keeps focus inside itself (windows, tab pages): the next (or
/// previous) tab-able control after current among the container's children, wrapping round to the
/// first (or last); null when current is not inside the container. The answer is also written to
/// `remembered`, the container's remembered first responder.
GuiControl* findTabableWithin(GuiControl* container, GuiControl* current, bool firstCall, bool forward,
                              GuiControl*& remembered);
