#pragma once
// z2dChunkedSprite: draws a chunked image (z2dChunkedImageDatablock) over the object's area,
// repeated a whole number of times across and down. The datablock is watched, so a deleted one
// leaves the sprite showing nothing rather than reading freed memory.

#include "scene/imagemaps/chunkedImageDatablock.h"
#include "scene/object/sceneObject.h"

class z2dChunkedSprite : public z2dSceneObject
{
   typedef z2dSceneObject Parent;

public:
   enum : U32
   {
      /// Repeats per axis at most: each repeat is a whole pass over the chunks, so an unbounded
      /// count from a script or a stream would stall every frame.
      MaxRepeat = 1024,
   };

   z2dChunkedSprite();
   ~z2dChunkedSprite() override;

   DECLARE_CONOBJECT(z2dChunkedSprite);

   /// False, with a warning, for a name that is no valid chunked image; an empty name fails
   /// silently. The previous image stays on failure.
   bool setChunkedImage(const char* name);
   z2dChunkedImageDatablock* getChunkedImage() const { return mChunkedImage.get(); }
   /// Values below one become one, values above MaxRepeat become MaxRepeat, each with a warning.
   void setRepeat(S64 x, S64 y);
   U32 getRepeatX() const { return mRepeatX; }
   U32 getRepeatY() const { return mRepeatY; }

   void renderObject(const RectF& view, const RectF& clip) override;

   // ---- object stream (scene/kinds/chunkedSpriteStream.cpp) --------------------------------------------------------
   static constexpr U32 StreamHeaderId = z2dStreamId("2DCS");
   bool loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy) override;
   bool saveStream(Stream& stream, U32 key, U32 serial) override;

private:
   /// The whole chunked texture over the parallelogram p0, p1 (across), p3 (down).
   void drawChunkedTexture(const ChunkedTextureHandle& texture, const Point2F& p0, const Point2F& p1,
                           const Point2F& p3) const;

   WatchedObjectPtr<z2dChunkedImageDatablock> mChunkedImage;
   U32 mRepeatX = 1;
   U32 mRepeatY = 1;
   z2dStreamKey mChunkedSpriteStreamKey;
   friend struct z2dChunkedSpriteStreamAccess;
};
