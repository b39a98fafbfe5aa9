// The animated sprite's "2DAS" stream, version 4: whether the end is reported, then the whole
// stream of its controller ("2DAC").

#include "scene/kinds/animatedSprite.h"

#include "console/console.h"

// A friend of the sprite, so the version table can point at plain functions that still reach the
// private controller and end flag.
struct z2dAnimatedSpriteStreamAccess
{
   static bool readVersion4(z2dAnimatedSprite& sprite, z2dStreamReader& in, const z2dStreamContext& context)
   {
      U8 endReported = 0;
      if (!in.read(endReported).ok())
         return false;
      // Only 0 and 1 are ever written, so a larger value means the stream is out of step or
      // damaged, and it is refused before the controller reads on.
      if (endReported > 1)
      {
         Con::warn("z2dAnimatedSprite::loadStream() - Invalid end-reported flag (%u)!", U32(endReported));
         return false;
      }
      // The controller applies nothing from a failed read, and the flag follows only its success.
      if (!sprite.mController.loadStream(in.stream(), context))
         return false;
      sprite.mEndReported = endReported != 0;
      return true;
   }

   static bool writeVersion4(z2dAnimatedSprite& sprite, z2dStreamWriter& out, U32 key, U32 serial)
   {
      out.write(U8(sprite.mEndReported ? 1 : 0));
      // The controller writes to the same stream directly, so its result is fed back into the
      // writer for ok() to cover both parts.
      out.require(sprite.mController.saveStream(out.stream(), key, serial));
      return out.ok();
   }
};

namespace
{
   const z2dStreamClass kAnimatedSpriteStream{"z2dAnimatedSprite", z2dAnimatedSprite::StreamHeaderId};
   const z2dStreamVersion<z2dAnimatedSprite> kAnimatedSpriteVersions[] = {
      {4, false, &z2dAnimatedSpriteStreamAccess::readVersion4, &z2dAnimatedSpriteStreamAccess::writeVersion4}};
}

bool z2dAnimatedSprite::loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy)
{
   // The parent's part lies ahead of this one in the stream, so it has to be read first, as it is
   // saved first.
   if (!Parent::loadStream(stream, graph, loaded, isCopy))
      return false;
   return z2dLoadVersionedStream(*this, kAnimatedSpriteStream, kAnimatedSpriteVersions, stream, {graph, &loaded, isCopy});
}

bool z2dAnimatedSprite::saveStream(Stream& stream, U32 key, U32 serial)
{
   // A refused key ends the save as a success with nothing written, the parent's part included, so
   // the claim must come before both.
   if (!mAnimatedSpriteStreamKey.claim(key))
      return true;
   if (!Parent::saveStream(stream, key, serial))
      return false;
   return z2dSaveVersionedStream(*this, kAnimatedSpriteStream, kAnimatedSpriteVersions, stream, key, serial);
}
