/*
 * Frames its children with eight pieces of the profile's bitmap array: the corners keep their size
 * and the edges stretch between them. Waking takes the profile's texture and fails when there is
 * no profile or too few pieces, and drawing checks both again. The second class is a plain
 * container that draws only its children.
 */
#include "gui/controls/guiBitmapBorderCtrl.h"

#include "dgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiBitmapBorderCtrl);
IMPLEMENT_CONOBJECT(GuiBackgroundCtrl);

bool GuiBitmapBorderCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   if (!mProfile)
   {
      // The parent has already woken, so a failure from here on must put it back to sleep.
      onSleep();
      return false;
   }
   mTextureHandle = mProfile->mTextureHandle;
   if (mProfile->createBitmapArray() < PieceCount)
   {
      onSleep();
      return false;
   }
   return true;
}

void GuiBitmapBorderCtrl::onSleep()
{
   mTextureHandle = TextureHandle();
   Parent::onSleep();
}

void GuiBitmapBorderCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   renderChildren(offset, updateRect);
   // Set again because drawing the children may have changed the clip.
   dglSetClipRect(updateRect);

   // The profile may have been swapped for one without the pieces since the wake.
   if (!mProfile || !mTextureHandle || mProfile->getBitmapArrayRects().size() < PieceCount)
      return;
   const RectI* piece = mProfile->getBitmapArrayRects().data();
   const S32 x = offset.x, y = offset.y;
   const S32 W = mExtent.x, H = mExtent.y;
   auto w = [piece](S32 n) { return piece[n].extent.x; };
   auto h = [piece](S32 n) { return piece[n].extent.y; };

   // Covers the space inside the edges: 100 wide with 8 pixel edges left and right fills 84.
   if (mProfile->mOpaque)
      dglFillRect(RectI(x + w(Left), y + h(Top), W - w(Right) - w(Left), H - h(Bottom) - h(Top)), mProfile->mFillColor);

   dglClearBitmapTint();
   dglDrawBitmapRegion(mTextureHandle, Point2I(x, y), piece[TopLeft]);
   // Right and bottom pieces are placed back from the far edge by their own size: in a width of
   // 100, a 16 wide corner starts at 84.
   dglDrawBitmapRegion(mTextureHandle, Point2I(x + W - w(TopRight), y), piece[TopRight]);
   dglDrawBitmapRegion(mTextureHandle, Point2I(x, y + H - h(BottomLeft)), piece[BottomLeft]);
   dglDrawBitmapRegion(mTextureHandle, Point2I(x + W - w(BottomRight), y + H - h(BottomRight)), piece[BottomRight]);

   // Edges stretch from sources shrunk by a pixel along the stretch, so no filtered corner pixel
   // bleeds into them.
   auto horizontalSource = [piece](S32 n) {
      // A 16 wide piece at 40 is read from 41 for 14 pixels.
      return RectI(piece[n].point.x + 1, piece[n].point.y, piece[n].extent.x - 2, piece[n].extent.y);
   };
   auto verticalSource = [piece](S32 n) {
      return RectI(piece[n].point.x, piece[n].point.y + 1, piece[n].extent.x, piece[n].extent.y - 2);
   };
   // The edge fills what the corners leave: with a width of 100 and 16 wide corners, 68 pixels.
   dglDrawBitmapRegionStretched(mTextureHandle, RectI(x + w(TopLeft), y, W - w(TopRight) - w(TopLeft), h(Top)),
                                horizontalSource(Top));
   dglDrawBitmapRegionStretched(mTextureHandle, RectI(x, y + h(TopLeft), w(Left), H - h(BottomLeft) - h(TopLeft)),
                                verticalSource(Left));
   dglDrawBitmapRegionStretched(mTextureHandle,
                                RectI(x + W - w(Right), y + h(TopRight), w(Right), H - h(BottomRight) - h(TopRight)),
                                verticalSource(Right));
   dglDrawBitmapRegionStretched(mTextureHandle,
                                RectI(x + w(BottomLeft), y + H - h(Bottom), W - w(BottomRight) - w(BottomLeft), h(Bottom)),
                                horizontalSource(Bottom));
}

GuiBackgroundCtrl::GuiBackgroundCtrl()
{
   mIsContainer = true;
}

void GuiBackgroundCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   renderChildren(offset, updateRect);
}
