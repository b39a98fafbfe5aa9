#pragma once
// One image too large for a single texture, cut into 256 x 256 chunk textures, shown stretched
// over the control or tiled at its own size. The name comes from `bitmap` or from the control's
// bound variable.

#include "dgl/gTexManager.h"
#include "gui/core/guiControl.h"

class GuiChunkedBitmapCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiChunkedBitmapCtrl();
   DECLARE_CONOBJECT(GuiChunkedBitmapCtrl);
   static void registerPersistentFields();

   bool onWake() override;
   void onSleep() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   /// Shows another image: an awake control sleeps and wakes around the change.
   void setBitmap(const char* name);
   /// Draws the whole image into a rectangle, the chunks meeting without gaps.
   void renderRegion(const Point2I& position, const Point2I& size);

   const ChunkedTextureHandle& getTexture() const { return mTexHandle; }

protected:
   const char* mBitmapName = nullptr;
   ChunkedTextureHandle mTexHandle;
   bool mUseVariable = false;
   bool mTile = false;
};
