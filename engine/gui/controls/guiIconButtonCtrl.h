#pragma once
// A button with a background from its profile, an icon at its left or right (or stretched over
// it) and a caption at a configurable place.

#include "dgl/gTexManager.h"
#include "gui/controls/guiButtonCtrl.h"

class GuiIconButtonCtrl : public GuiButtonCtrl
{
   typedef GuiButtonCtrl Parent;

public:
   enum IconLocation : S32
   {
      IconLocLeft = 0,
      IconLocRight = 1,
      IconLocNone = 2,
   };
   enum TextLocation : S32
   {
      TextLocNone = 0,
      TextLocBottom = 1,
      TextLocRight = 2,
      TextLocTop = 3,
      TextLocLeft = 4,
      TextLocCenter = 5,
   };

   GuiIconButtonCtrl();
   DECLARE_CONOBJECT(GuiIconButtonCtrl);
   static void registerPersistentFields();

   bool onWake() override;
   void onSleep() override;
   void inspectPostApply() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   /// Stores the icon's file name; while awake also loads it.
   void setBitmap(const char* name);
   const char* getIconBitmapName() const { return mIconBitmapName; }
   const TextureHandle& getIconTexture() const { return mIconTexture; }

protected:
   const char* mIconBitmapName = nullptr;
   TextureHandle mIconTexture;
   S32 mIconLocation = IconLocLeft;
   S32 mTextLocation = TextLocLeft;
   S32 mTextMargin = 4;
   Point2I mButtonMargin{4, 4};
   bool mFitBitmapToButton = false;
};
