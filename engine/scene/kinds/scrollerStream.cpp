// The scroller's "2DSC" stream, version 4: the repeats and speeds, whether a valid image map is
// set and its name. The offset is not stored: a loaded scroller starts where it is.

#include "scene/kinds/scroller.h"

#include "console/console.h"

// Friend access to the scroller for the version 4 functions; both go through the values in the
// same order, so a change to one needs the same change in the other.
struct z2dScrollerStreamAccess
{
   // Reads everything into locals before touching the scroller, so a short stream or a bad flag
   // returns false and leaves its repeats, speeds and map as they were.
   static bool readVersion4(z2dScroller& scroller, z2dStreamReader& in, const z2dStreamContext&)
   {
      F32 repeatX = 1, repeatY = 1, scrollX = 0, scrollY = 0;
      U8 hasImageMap = 0;
      char name[256] = "";
      if (!in.read(repeatX).read(repeatY).read(scrollX).read(scrollY).read(hasImageMap).ok())
         return false;
      if (hasImageMap > 1)
      {
         Con::warn("z2dScroller::loadStream() - Invalid image-map flag (%u)!", U32(hasImageMap));
         return false;
      }
      if (hasImageMap && !in.readString(name).ok())
         return false;
      // The result is not tested: a name that setImageMap refuses leaves the previous map, and the
      // repeats and speeds are still applied.
      if (hasImageMap)
         scroller.setImageMap(name);
      scroller.setRepeat(repeatX, repeatY);
      scroller.setScroll(scrollX, scrollY);
      return true;
   }

   static bool writeVersion4(z2dScroller& scroller, z2dStreamWriter& out, U32, U32)
   {
      // Asks for the valid map, not just a name, so an unusable map is written as flag 0 with no
      // string after it.
      const bool hasImageMap = scroller.getValidImageMap() != nullptr;
      out.write(scroller.mRepeatX).write(scroller.mRepeatY).write(scroller.mScrollX).write(scroller.mScrollY);
      out.write(U8(hasImageMap ? 1 : 0));
      if (hasImageMap)
         out.writeString(scroller.mImageMapName);
      return out.ok();
   }
};

namespace
{
   const z2dStreamClass kScrollerStream{"z2dScroller", z2dScroller::StreamHeaderId};
   const z2dStreamVersion<z2dScroller> kScrollerVersions[] = {
      {4, false, &z2dScrollerStreamAccess::readVersion4, &z2dScrollerStreamAccess::writeVersion4}};
}

bool z2dScroller::loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy)
{
   if (!Parent::loadStream(stream, graph, loaded, isCopy))
      return false;
   return z2dLoadVersionedStream(*this, kScrollerStream, kScrollerVersions, stream, {graph, &loaded, isCopy});
}

bool z2dScroller::saveStream(Stream& stream, U32 key, U32 serial)
{
   // A key that cannot be claimed writes nothing and still counts as success.
   if (!mScrollerStreamKey.claim(key))
      return true;
   if (!Parent::saveStream(stream, key, serial))
      return false;
   return z2dSaveVersionedStream(*this, kScrollerStream, kScrollerVersions, stream, key, serial);
}
