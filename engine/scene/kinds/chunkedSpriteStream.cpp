// The chunked sprite's "2DCS" stream, version 1: whether a chunked image is set and its name, then
// both repeats.

#include "scene/kinds/chunkedSprite.h"

#include "console/console.h"

struct z2dChunkedSpriteStreamAccess
{
   static bool readVersion1(z2dChunkedSprite& sprite, z2dStreamReader& in, const z2dStreamContext&)
   {
      U8 hasImage = 0;
      char name[256] = "";
      U32 repeatX = 1, repeatY = 1;
      // Everything is read into locals before anything is applied, so a stream that breaks off
      // leaves the image and repeats as they were.
      if (!in.read(hasImage).ok())
         return false;
      // Checked before the name, since the flag decides whether a name follows at all.
      if (hasImage > 1)
      {
         Con::warn("z2dChunkedSprite::loadStream() - Invalid chunked-image flag (%u)!", U32(hasImage));
         return false;
      }
      if (hasImage && !in.readString(name).ok())
         return false;
      if (!in.read(repeatX).read(repeatY).ok())
         return false;
      // An image name that cannot be found does not fail the load: setChunkedImage warns and the
      // sprite keeps the image it had. A clear flag removes the image instead.
      if (hasImage)
         sprite.setChunkedImage(name);
      else
         sprite.mChunkedImage = nullptr;
      // Goes through the setter, so repeats from a stream are held to the same range as those from
      // a script.
      sprite.setRepeat(S64(repeatX), S64(repeatY));
      return true;
   }

   static bool writeVersion1(z2dChunkedSprite& sprite, z2dStreamWriter& out, U32, U32)
   {
      z2dChunkedImageDatablock* image = sprite.getChunkedImage();
      // A datablock deleted since it was set reads as null here and is saved as no image.
      out.write(U8(image ? 1 : 0));
      if (image)
         out.writeString(image->getName() ? image->getName() : image->getIdString());
      return out.write(sprite.mRepeatX).write(sprite.mRepeatY).ok();
   }
};

namespace
{
   const z2dStreamClass kChunkedSpriteStream{"z2dChunkedSprite", z2dChunkedSprite::StreamHeaderId};
   const z2dStreamVersion<z2dChunkedSprite> kChunkedSpriteVersions[] = {
      {1, false, &z2dChunkedSpriteStreamAccess::readVersion1, &z2dChunkedSpriteStreamAccess::writeVersion1}};
}

bool z2dChunkedSprite::loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy)
{
   if (!Parent::loadStream(stream, graph, loaded, isCopy))
      return false;
   return z2dLoadVersionedStream(*this, kChunkedSpriteStream, kChunkedSpriteVersions, stream, {graph, &loaded, isCopy});
}

bool z2dChunkedSprite::saveStream(Stream& stream, U32 key, U32 serial)
{
   // Must precede the parent's save: when the key is refused nothing at all is written, and the
   // save still counts as done.
   if (!mChunkedSpriteStreamKey.claim(key))
      return true;
   if (!Parent::saveStream(stream, key, serial))
      return false;
   return z2dSaveVersionedStream(*this, kChunkedSpriteStream, kChunkedSpriteVersions, stream, key, serial);
}
