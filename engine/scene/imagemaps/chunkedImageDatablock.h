#pragma once
// z2dChunkedImageDatablock: a picture too large for one texture (a background, a title screen),
// loaded as a chunked texture: textures of 256 x 256 texels, the last column and row holding the
// rest. The chunks live as long as the datablock holds them; there are no frames and no locks.

#include "scene/baseDatablock.h"
#include "dgl/gTexManager.h"

class z2dChunkedImageDatablock : public z2dBaseDatablock
{
   typedef z2dBaseDatablock Parent;

public:
   z2dChunkedImageDatablock();
   ~z2dChunkedImageDatablock() override;

   DECLARE_CONOBJECT(z2dChunkedImageDatablock);
   static void registerPersistentFields();

   /// Fails, with a warning, when the picture cannot be loaded.
   bool onAdd() override;

   const ChunkedTextureHandle& getChunkedTexture() const { return mChunkedTexture; }
   const char* getImageName() const { return mImageName; }

private:
   const char* mImageName;
   ChunkedTextureHandle mChunkedTexture;
};
