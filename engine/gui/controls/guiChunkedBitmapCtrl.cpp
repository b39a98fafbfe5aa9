/*
 * Shows one large image held as a grid of chunk textures. Waking turns the name, from the field or
 * the bound variable, into the texture handle, and sleeping drops that handle again. Rendering
 * goes through renderRegion, once for a stretched image or once per tile, and the children are
 * drawn over the result.
 */
#include "gui/controls/guiChunkedBitmapCtrl.h"

#include "console/console.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiChunkedBitmapCtrl);

GuiChunkedBitmapCtrl::GuiChunkedBitmapCtrl()
{
   mBitmapName = StringTable->insert("");
}

void GuiChunkedBitmapCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   beginFieldGroup("GuiChunkedBitmapCtrl");
   addField("bitmap", TypeFilename, Offset(mBitmapName, GuiChunkedBitmapCtrl));
   addField("useVariable", TypeBool, Offset(mUseVariable, GuiChunkedBitmapCtrl));
   addField("tile", TypeBool, Offset(mTile, GuiChunkedBitmapCtrl));
   endFieldGroup("GuiChunkedBitmapCtrl");
}

bool GuiChunkedBitmapCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // The name is resolved on waking and not per frame, so a variable that changes while the
   // control is awake shows only after the next wake.
   const char* name = mUseVariable ? getVariable() : mBitmapName;
   mTexHandle = (name && name[0]) ? ChunkedTextureHandle(name) : ChunkedTextureHandle();
   return true;
}

void GuiChunkedBitmapCtrl::onSleep()
{
   mTexHandle = ChunkedTextureHandle();
   Parent::onSleep();
}

void GuiChunkedBitmapCtrl::setBitmap(const char* name)
{
   // Read before onSleep, so the second test does not depend on what sleeping does to mAwake.
   const bool awake = mAwake;
   if (awake)
      onSleep();
   mBitmapName = StringTable->insert(name ? name : "");
   if (awake)
      onWake();
   setDirty();
}

void GuiChunkedBitmapCtrl::renderRegion(const Point2I& position, const Point2I& size)
{
   const U32 columns = mTexHandle.getTextureCountWidth();
   const U32 rows = mTexHandle.getTextureCountHeight();
   const U32 width = mTexHandle.getWidth();
   const U32 height = mTexHandle.getHeight();
   if (!columns || !rows || !width || !height)
      return;

   // A 600-pixel image drawn 300 wide has scale 0.5: its chunks start at 0, 128 and 256.
   const F32 scaleX = F32(size.x) / F32(width);
   const F32 scaleY = F32(size.y) / F32(height);
   dglClearBitmapTint();
   for (U32 i = 0; i < columns; ++i)
   {
      // Each chunk starts where the previous one ended, so rounding leaves no gap column.
      const U32 chunkLeft = i * TextureManager::ChunkSize;
      const U32 chunkWidth = std::min<U32>(TextureManager::ChunkSize, width - chunkLeft);
      const S32 x = S32(F32(position.x) + scaleX * F32(chunkLeft));
      // The last column takes what is left, 300 - 256 = 44 in that example, so the right edge is
      // exact whatever the rounding did. Rows do the same below.
      const S32 w = (i == columns - 1) ? position.x + size.x - x
                                       : S32(F32(position.x) + scaleX * F32(chunkLeft + chunkWidth)) - x;
      for (U32 j = 0; j < rows; ++j)
      {
         const U32 chunkTop = j * TextureManager::ChunkSize;
         const U32 chunkHeight = std::min<U32>(TextureManager::ChunkSize, height - chunkTop);
         const S32 y = S32(F32(position.y) + scaleY * F32(chunkTop));
         const S32 h = (j == rows - 1) ? position.y + size.y - y
                                       : S32(F32(position.y) + scaleY * F32(chunkTop + chunkHeight)) - y;
         TextureHandle chunk = mTexHandle.getSubTexture(i, j);
         if (chunk)
            dglDrawBitmapStretched(chunk, RectI(x, y, w, h));
      }
   }
}

void GuiChunkedBitmapCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   if (mTexHandle.isNull())
   {
      Parent::onRender(offset, updateRect);
      return;
   }

   if (mTile)
   {
      const S32 width = S32(mTexHandle.getWidth());
      const S32 height = S32(mTexHandle.getHeight());
      // A zero size would keep the loops from advancing. The last tile may run past the extent, as
      // renderRegion does not clip: 300-pixel tiles in a 500-pixel control end at 600.
      if (width > 0 && height > 0)
         for (S32 y = 0; y < mExtent.y; y += height)
            for (S32 x = 0; x < mExtent.x; x += width)
               renderRegion(offset + Point2I(x, y), Point2I(width, height));
   }
   else
      renderRegion(offset, mExtent);

   renderChildren(offset, updateRect);
}

CONSOLE_METHOD(GuiChunkedBitmapCtrl, setBitmap, void, 3, 3, "(string fileName) Shows another image.")
{
   object->setBitmap(argv[2]);
}
