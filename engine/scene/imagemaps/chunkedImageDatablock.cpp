/*
 * Loads one picture as a chunked texture when the datablock is added, taking its path from the
 * imageName field, and drops the handle on destruction.
 */
#include "scene/imagemaps/chunkedImageDatablock.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"

IMPLEMENT_CO_DATABLOCK_V1(z2dChunkedImageDatablock);

z2dChunkedImageDatablock::z2dChunkedImageDatablock() : mImageName(StringTable->insert("")) {}

z2dChunkedImageDatablock::~z2dChunkedImageDatablock()
{
   mChunkedTexture = ChunkedTextureHandle();
}

void z2dChunkedImageDatablock::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("imageName", TypeFilename, Offset(mImageName, z2dChunkedImageDatablock));
}

bool z2dChunkedImageDatablock::onAdd()
{
   // Validity stays off until the load succeeds; a failed load returns before Parent::onAdd runs,
   // so registration fails too.
   setIsValid(false);
   mChunkedTexture = ChunkedTextureHandle(mImageName);
   if (mChunkedTexture.isNull())
   {
      Con::warn("z2dChunkedImageDatablock::calculateChunkedImage() - Failed to load Chunked-Image!");
      return false;
   }
   setIsValid(true);
   return Parent::onAdd();
}
