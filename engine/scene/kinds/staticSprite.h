#pragma once
// z2dStaticSprite: a scene object showing one frame of an image map over its area. It holds a
// lock on the image map from setImageMap until another map is set or the sprite goes, so the page
// textures exist while the sprite does.

#include "scene/imagemaps/imageMapDatablock.h"
#include "scene/object/sceneObject.h"

class z2dStaticSprite : public z2dSceneObject
{
   typedef z2dSceneObject Parent;

public:
   z2dStaticSprite();
   ~z2dStaticSprite() override;

   DECLARE_CONOBJECT(z2dStaticSprite);
   static void registerPersistentFields();

   /// False, with a warning, for a name that is no valid image map or a frame it does not have;
   /// the previous map and frame stay then. An empty name fails silently.
   bool setImageMap(const char* name, U32 frame);
   /// False, with a warning, without a valid image map or for a frame it does not have.
   bool setFrame(U32 frame);
   /// Null when none is set or it is not valid.
   z2dImageMapDatablock* getValidImageMap() const;
   const char* getImageMapName() const { return mImageMapName; }
   U32 getFrame() const { return mFrame; }

   void copyTo(SimObject* target) override;
   void renderObject(const RectF& view, const RectF& clip) override;

   // ---- object stream (scene/kinds/staticSpriteStream.cpp) --------------------------------------------------------
   static constexpr U32 StreamHeaderId = z2dStreamId("2DSS");
   bool loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy) override;
   bool saveStream(Stream& stream, U32 key, U32 serial) override;

private:
   ImageMapLockPtr mImageMap;
   const char* mImageMapName;
   U32 mFrame = 0;
   z2dStreamKey mStaticSpriteStreamKey;
   friend struct z2dStaticSpriteStreamAccess;
};
