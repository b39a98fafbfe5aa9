#pragma once
// A tool-palette button: a radio button drawn as a centred icon over a pressed or hover background
// picture.

#include "dgl/gTexManager.h"
#include "gui/controls/guiButtonCtrl.h"

class GuiToolboxButtonCtrl : public GuiButtonCtrl
{
   typedef GuiButtonCtrl Parent;

public:
   GuiToolboxButtonCtrl();
   DECLARE_CONOBJECT(GuiToolboxButtonCtrl);
   static void registerPersistentFields();

   bool onWake() override;
   void onSleep() override;
   void inspectPostApply() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   enum Picture
   {
      NormalPicture,
      LoweredPicture,
      HoverPicture,
   };
   /// Stores a picture's name; while awake also loads it (an empty name loads nothing).
   void setPicture(Picture which, const char* name);
   const TextureHandle& getTexture(Picture which) const;

protected:
   const char* mNormalBitmapName = nullptr;
   const char* mLoweredBitmapName = nullptr;
   const char* mHoverBitmapName = nullptr;
   TextureHandle mTextureNormal;
   TextureHandle mTextureLowered;
   TextureHandle mTextureHover;
};
