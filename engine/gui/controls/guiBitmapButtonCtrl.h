#pragma once
// Buttons drawn from pictures: four pictures found from one base name with the suffixes "_n",
// "_h", "_d" and "_i" (normal, highlighted, pressed, inactive); the text variant also draws its
// caption over the picture. Without any picture they draw as push buttons.

#include "dgl/gTexManager.h"
#include "gui/controls/guiButtonCtrl.h"

class GuiBitmapButtonCtrl : public GuiButtonCtrl
{
   typedef GuiButtonCtrl Parent;

public:
   GuiBitmapButtonCtrl();
   DECLARE_CONOBJECT(GuiBitmapButtonCtrl);
   static void registerPersistentFields();

   bool onWake() override;
   void onSleep() override;
   void inspectPostApply() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   /// Stores the base name; while awake also loads the four pictures.
   void setBitmap(const char* name);
   const char* getBitmapName() const { return mBitmapName; }

   /// The picture the button's state shows now (may be empty).
   const TextureHandle& getStateTexture() const;
   const TextureHandle& getNormalTexture() const { return mTextureNormal; }
   const TextureHandle& getHighlightTexture() const { return mTextureHilight; }
   const TextureHandle& getDepressedTexture() const { return mTextureDepressed; }
   const TextureHandle& getInactiveTexture() const { return mTextureInactive; }

protected:
   const char* mBitmapName = nullptr;
   TextureHandle mTextureNormal;
   TextureHandle mTextureHilight;
   TextureHandle mTextureDepressed;
   TextureHandle mTextureInactive;
};

class GuiBitmapButtonTextCtrl : public GuiBitmapButtonCtrl
{
   typedef GuiBitmapButtonCtrl Parent;

public:
   DECLARE_CONOBJECT(GuiBitmapButtonTextCtrl);
   void onRender(Point2I offset, const RectI& updateRect) override;
};
