#pragma once
// A captioned container that collapses to its title bar: a click on the title (or `setCollapsed`)
// hides its first child and shrinks the pane to the title's height; the next click restores the
// size it had and shows the child again. The caption may come from the control's language table.
// Title, toggle image and bar are drawn from the profile's bitmap array.

#include "core/resManager.h"
#include "dgl/gFont.h"
#include "gui/core/guiControl.h"

#include <vector>

class GuiPaneControl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum BitmapIndex : S32
   {
      BmpCollapsedToggle = 0,
      BmpExpandedToggle = 1,
      BmpBarLeft = 2,
      BmpBarMiddle = 3,
      BmpBarRight = 4,
   };

   GuiPaneControl();
   DECLARE_CONOBJECT(GuiPaneControl);
   static void registerPersistentFields();

   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   bool onWake() override;
   void onSleep() override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;

   /// Takes the caption from the language table by the identifier in the named script variable
   /// (nothing when the variable is empty).
   virtual void setCaptionID(const char* variableName);
   /// Takes the caption from the language table by identifier (kept when the table has none).
   virtual void setCaptionID(S32 id);

   void setCollapsed(bool collapsed);
   bool isCollapsed() const { return mCollapsed; }
   const char* getCaption() const { return mCaption; }
   const Point2I& getTitleSize() const { return mTitleSize; }
   const Point2I& getRestoreExtent() const { return mOriginalExtent; }

private:
   bool titleContains(const Point2I& localPoint) const { return localPoint.y < mTitleSize.y; }

   Resource<GFont> mFont;
   bool mCollapsable = true;
   bool mCollapsed = false;
   bool mBarBehindText = true;
   /// The control's own copy, as scripts may retitle the pane with a changing value.
   OwnedText mCaption;
   const char* mCaptionID = nullptr;
   Point2I mOriginalExtent{10, 10};
   Point2I mTitleSize{20, 20};
   std::vector<RectI> mBitmapBounds;
   bool mMouseOver = false;
   bool mDepressed = false;
};
