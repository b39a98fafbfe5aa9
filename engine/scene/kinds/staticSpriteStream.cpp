// The static sprite's "2DSS" stream, version 3: whether a valid image map is set, and then its
// name and the frame.

#include "scene/kinds/staticSprite.h"

#include "console/console.h"
#include "core/stringTable.h"

// Reader and writer must agree on order and widths: a U8 flag, then, only when it is 1, the name
// and an S32 frame.
struct z2dStaticSpriteStreamAccess
{
   static bool readVersion3(z2dStaticSprite& sprite, z2dStreamReader& in, const z2dStreamContext&)
   {
      U8 hasImageMap = 0;
      char name[256] = "";
      S32 frame = 0;
      if (!in.read(hasImageMap).ok())
         return false;
      // Only 0 and 1 are flags; another value means the data is not what this version writes.
      if (hasImageMap > 1)
      {
         Con::warn("z2dStaticSprite::loadStream() - Invalid image-map flag (%u)!", U32(hasImageMap));
         return false;
      }
      if (hasImageMap && !in.readString(name).read(frame).ok())
         return false;
      // setImageMap looks the name up and checks the frame, so a negative frame, wrapped to a huge
      // unsigned value, is refused there.
      if (hasImageMap)
         sprite.setImageMap(name, U32(frame));
      else
      {
         // Cleared by hand because setImageMap ignores an empty name, and a sprite that already
         // had a map would keep it.
         sprite.mImageMap.release();
         sprite.mImageMapName = StringTable->insert("");
         sprite.mFrame = 0;
      }
      return true;
   }

   static bool writeVersion3(z2dStaticSprite& sprite, z2dStreamWriter& out, U32, U32)
   {
      // A map that is set but not valid is written as none.
      const bool hasImageMap = sprite.getValidImageMap() != nullptr;
      out.write(U8(hasImageMap ? 1 : 0));
      if (hasImageMap)
         out.writeString(sprite.mImageMapName).write(S32(sprite.mFrame));
      return out.ok();
   }
};

namespace
{
   const z2dStreamClass kStaticSpriteStream{"z2dStaticSprite", z2dStaticSprite::StreamHeaderId};
   const z2dStreamVersion<z2dStaticSprite> kStaticSpriteVersions[] = {
      {3, false, &z2dStaticSpriteStreamAccess::readVersion3, &z2dStaticSpriteStreamAccess::writeVersion3}};
}

bool z2dStaticSprite::loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy)
{
   // The parent's data comes first, in the same order as saveStream writes it.
   if (!Parent::loadStream(stream, graph, loaded, isCopy))
      return false;
   return z2dLoadVersionedStream(*this, kStaticSpriteStream, kStaticSpriteVersions, stream, {graph, &loaded, isCopy});
}

bool z2dStaticSprite::saveStream(Stream& stream, U32 key, U32 serial)
{
   // When the key cannot be claimed nothing is written, the parent's part included, and that
   // counts as success.
   if (!mStaticSpriteStreamKey.claim(key))
      return true;
   if (!Parent::saveStream(stream, key, serial))
      return false;
   return z2dSaveVersionedStream(*this, kStaticSpriteStream, kStaticSpriteVersions, stream, key, serial);
}
