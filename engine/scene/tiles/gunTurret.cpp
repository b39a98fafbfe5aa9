/*
 * Turns one image map frame about a tile cell's centre so that its top points at a watched scene
 * object. The picture and frame setters check their values before storing them, so a refused call
 * keeps what was shown before; setFrame needs an image map already set. Each renderTile reads the
 * stored map, frame and target afresh and draws the cell's corners rotated by facingAngle. The
 * console methods feed the same setters from script arguments.
 */
#include "scene/tiles/gunTurret.h"

#include "scene/pointTransforms.h"
#include "scene/quadBatch.h"
#include "scene/object/sceneObject.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "dgl/gTexManager.h"
#include "sim/simManager.h"

#include <cmath>

IMPLEMENT_CONOBJECT(z2dGunTurret);

bool z2dGunTurret::setImageMap(const char* name, S32 frame)
{
   if (!name || !*name)
      return false;
   z2dImageMapDatablock* imageMap = nullptr;
   if (!Sim::findObject(name, imageMap) || !imageMap->getIsValid())
   {
      Con::warn("z2dGunTurret::setImageMap() - z2dImageMapDatablock Datablock is invalid! (%s)", name);
      return false;
   }
   // The sign is tested before the cast, since -1 as U32 would be 4294967295. With 4 frames, 0 to
   // 3 pass.
   if (frame < 0 || U32(frame) >= imageMap->getFrameCount())
   {
      Con::warn("z2dGunTurret::setImageMap() - Invalid Frame #%d for z2dImageMapDatablock Datablock! (%s)", frame,
                name);
      return false;
   }
   mImageMap = imageMap;
   mFrame = U32(frame);
   return true;
}

bool z2dGunTurret::setFrame(S32 frame)
{
   z2dImageMapDatablock* imageMap = mImageMap.get();
   if (!imageMap)
   {
      Con::warn("z2dGunTurret::setFrame() - Cannot set Frame without existing z2dImageMapDatablock Datablock!");
      return false;
   }
   if (frame < 0 || U32(frame) >= imageMap->getFrameCount())
   {
      Con::warn("z2dGunTurret::setFrame() - Invalid Frame #%d for z2dImageMapDatablock Datablock! (%s)", frame,
                getIdString());
      return false;
   }
   mFrame = U32(frame);
   return true;
}

void z2dGunTurret::setTrackObject(z2dSceneObject* object)
{
   mTrackObject = object;
}

z2dSceneObject* z2dGunTurret::getTrackObject() const
{
   // The cast holds because setTrackObject, the only writer, takes a z2dSceneObject.
   return static_cast<z2dSceneObject*>(mTrackObject.get());
}

F32 z2dGunTurret::facingAngle(const Point2F& centre, const Point2F& target)
{
   const F32 dx = target.x - centre.x, dy = target.y - centre.y;
   // World y grows downwards, so atan2(dx, -dy) measures the angle from straight up. A target 3
   // left and 3 up gives atan2(-3, 3) = -45 degrees, negated to 45.
   return -std::atan2(dx, -dy) * 57.29577951308232f;
}

void z2dGunTurret::renderTile(const RectF&, const RectF&, const Point2F quad[4])
{
   z2dImageMapDatablock* imageMap = mImageMap.get();
   z2dSceneObject* target = getTrackObject();
   if (!imageMap || !imageMap->getIsValid() || !target)
      return;
   // A and C are opposite corners, so their midpoint is the cell's centre even in a rotated layer.
   const Point2F centre = (quad[0] + quad[2]) * 0.5f;
   z2dRotationMatrix turn;
   turn.setDegrees(facingAngle(centre, target->getPhysics().getRenderPosition()));
   Point2F turned[4];
   for (U32 i = 0; i < 4; ++i)
      turned[i] = rotatePointAbout(turn, quad[i], centre);
   // The frame was checked only when it was set; clamping covers an image map that has fewer
   // frames by now.
   const U32 frame = imageMap->clampFrame(mFrame);
   const TextureObject* texture = imageMap->getFrameTexture(frame);
   // Blended in white, so a turret frame's transparent corners show the tiles around it.
   z2dDrawTexturedQuad(z2dBlendState(), texture ? texture->texGLName : 0, turned, imageMap->getFrameArea(frame));
}

CONSOLE_METHOD(z2dGunTurret, setImageMap, bool, 3, 4, "(imageMapName, [frame]) - The picture of the turret.")
{
   return object->setImageMap(argv[2], argc > 3 ? Str::toInt(argv[3]) : 0);
}

CONSOLE_METHOD(z2dGunTurret, setFrame, bool, 3, 3, "(frame) - The frame of the turret's image map.")
{
   return object->setFrame(Str::toInt(argv[2]));
}

CONSOLE_METHOD(z2dGunTurret, setTrackObject, bool, 3, 3, "(sceneObject) - The object the turret faces.")
{
   z2dSceneObject* target = nullptr;
   if (!Sim::findObject(argv[2], target))
   {
      Con::warn("z2dGunTurret::setTrackObject() - Track Object is invalid! (%s)", argv[2]);
      return false;
   }
   object->setTrackObject(target);
   return true;
}
