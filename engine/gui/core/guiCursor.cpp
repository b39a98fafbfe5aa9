/*
 * Exposes a cursor's picture and offsets to script and draws it, loading the picture on the first
 * draw that needs it.
 */
#include "gui/core/guiCursor.h"

#include "console/consoleTypes.h"
#include "sim/simManager.h"
#include "sim/simSet.h"
#include "dgl/dgl.h"
#include "gui/core/guiCanvas.h"
#include "math/mathTypes.h"

IMPLEMENT_CONOBJECT(GuiCursor);

void GuiCursor::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("hotSpot", TypePoint2I, Offset(mHotSpot, GuiCursor));
   addField("renderOffset", TypePoint2F, Offset(mRenderOffset, GuiCursor));
   addField("bitmapName", TypeFilename, Offset(mBitmapName, GuiCursor));
}

bool GuiCursor::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (SimGroup* group = Sim::getGuiDataGroup())
      group->addObject(this);
   return true;
}

Point2I GuiCursor::renderPosition(const Point2I& point, const Point2F& renderOffset, const Point2I& bitmapSize)
{
   // The conversion drops the fraction. For point (100, 80), offset (0.5, 0.25) and a 32 by 32
   // picture, the corner is (84, 72).
   return Point2I(S32(F32(point.x) - renderOffset.x * F32(bitmapSize.x)),
                  S32(F32(point.y) - renderOffset.y * F32(bitmapSize.y)));
}

void GuiCursor::render(const Point2I& point)
{
   // Without the software cursor the system draws the cursor.
   if (!GuiCanvas::isSoftCursorOn())
      return;
   // A failed load leaves the handle empty, so the next draw tries again.
   if (!mTextureHandle && mBitmapName && mBitmapName[0])
   {
      mTextureHandle = TextureHandle(mBitmapName, PlainTexture, false);
      if (!mTextureHandle)
         return;
      // Must be set before drawing, as renderPosition scales the offset by it.
      mExtent.set(S32(mTextureHandle.getBitmapWidth()), S32(mTextureHandle.getBitmapHeight()));
   }
   if (!mTextureHandle)
      return;
   // Keeps a tint left by earlier drawing from colouring the cursor.
   dglClearBitmapTint();
   dglDrawBitmap(mTextureHandle, renderPosition(point, mRenderOffset, mExtent));
}
