#pragma once
// A captioned panel of the tool screens: a title bar drawn from the profile's bitmap array with
// the caption (shortened with "..." when it does not fit), an optional menu bar of the developer
// tools in the title's corner, and exactly one content child below. A movable form is dragged by
// its title inside its parent. It stores the names of a content library and a content entry for
// the scripts that fill it, and reads neither.

#include "core/ownedText.h"
#include "core/resManager.h"
#include "dgl/gFont.h"
#include "gui/core/guiControl.h"

#include <string>
#include <vector>

class GuiFormCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum BitmapIndex : S32
   {
      BmpTitleSizeA = 0, ///< not drawn: 0 and 1 size the title area
      BmpTitleSizeB = 1,
      BmpBarLeft = 2,
      BmpBarMiddle = 3,
      BmpBarRight = 4,
   };

   GuiFormCtrl();
   ~GuiFormCtrl() override;
   DECLARE_CONOBJECT(GuiFormCtrl);
   static void registerPersistentFields();

   bool onAdd() override;
   void addObject(SimObject* object) override;
   using Parent::addObject;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   bool onWake() override;
   void onSleep() override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;

   void setCaption(const char* caption);
   const char* getCaption() const { return mCaption; }
   /// What the title shows: the short caption while the whole one does not fit.
   const char* getShownCaption() const { return mUseSmallCaption ? mSmallCaption.c_str() : mCaption; }
   /// The menu bar's id, 0 without one.
   S32 getMenuId() const;
   const Point2I& getTitleSize() const { return mThumbSize; }

   /// The longest prefix of text that, followed by "...", is narrower than available in the font
   /// ("" when none is).
   static std::string shortenToWidth(GFont* font, const char* text, S32 available);

private:
   bool hasBitmapArray() const { return !mBitmapBounds.empty(); }

   /// The control's own copy, as scripts may retitle the form with a changing value.
   OwnedText mCaption;
   const char* mContentLibrary = nullptr;
   const char* mContent = nullptr;
   bool mCanMove = false;
   bool mHasMenu = false;

   Resource<GFont> mFont;
   std::string mSmallCaption;
   bool mUseSmallCaption = false;
   Point2I mThumbSize{20, 20};
   WatchedObjectPtr<GuiControl> mMenuBar; ///< cleared when a script deletes the menu bar
   std::vector<RectI> mBitmapBounds;

   bool mMouseMovingWin = false;
   Point2I mMouseDownPosition{0, 0};
   RectI mOrigBounds;
   bool mMouseOver = false;
};
