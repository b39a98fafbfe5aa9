#pragma once
// z2dGunTurret: an active tile that draws a frame of an image map turned, about the cell's centre,
// to face the object it tracks (the frame's top towards the target). It draws nothing until it has
// both. The image map is locked while the turret shows it, as every user of an image map does, so
// its page texture exists whenever the turret binds it; the tracked object is watched, so deleting
// it stops the drawing until another is set.

#include "scene/tiles/activeTile.h"
#include "scene/imagemaps/imageMapDatablock.h"

class z2dSceneObject;

class z2dGunTurret : public z2dActiveTile
{
   typedef z2dActiveTile Parent;

public:
   DECLARE_CONOBJECT(z2dGunTurret);

   /// False for an empty name (quietly), a name that is no valid image map or a frame beyond it.
   bool setImageMap(const char* name, S32 frame);
   bool setFrame(S32 frame);
   void setTrackObject(z2dSceneObject* object);
   z2dImageMapDatablock* getImageMap() const { return mImageMap.get(); }
   U32 getFrame() const { return mFrame; }
   z2dSceneObject* getTrackObject() const;

   /// The angle in degrees the frame is turned by to face the target from the centre: 0 for a
   /// target straight above (smaller y), -90 to the right, -180 straight below.
   static F32 facingAngle(const Point2F& centre, const Point2F& target);

   void renderTile(const RectF& view, const RectF& clip, const Point2F quad[4]) override;
   /// The base level, then this level's "2DAT" version 1 with an empty body (the picture and the
   /// target are not stored).
   bool loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy) override;
   bool saveStream(Stream& stream, U32 key, U32 serial) override;

private:
   ImageMapLockPtr mImageMap;
   U32 mFrame = 0;
   WatchedObjectPtr<SimObject> mTrackObject;
   z2dStreamKey mTurretStreamKey;
};
