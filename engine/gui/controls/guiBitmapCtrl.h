#pragma once
// One image file shown stretched over the control, or tiled at its own size from a scrollable
// start offset. The base of the fading splash image.

#include "dgl/gTexManager.h"
#include "gui/core/guiControl.h"

class GuiBitmapCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiBitmapCtrl();
   ~GuiBitmapCtrl() override;
   DECLARE_CONOBJECT(GuiBitmapCtrl);
   static void registerPersistentFields();

   bool onWake() override;
   void onSleep() override;
   void inspectPostApply() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   /// Stores the name and loads the image (an empty name removes it), awake or not.
   void setBitmap(const char* name);
   /// Moves the tiling's start: each value grows by half the image's size and is kept in 0..255.
   void setValue(S32 x, S32 y);

   const char* getBitmapName() const { return mBitmapName; }
   const TextureHandle& getTexture() const { return mTextureHandle; }
   Point2I getStartOffset() const { return mStartPoint; }
   bool getWrap() const { return mWrap; }

protected:
   const char* mBitmapName = nullptr;
   TextureHandle mTextureHandle;
   Point2I mStartPoint{0, 0};
   bool mWrap = false;

private:
   static bool setBitmapField(void* object, const char* data);
};
