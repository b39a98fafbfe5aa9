// Drawing an emitter's particles: one textured quad each, through the drawing library's quad queue
// like the sprites, so a run of particles of one page and one blend is a single draw. The queue
// takes world corners, so particles attached to their effect are carried into the world here,
// exactly as a translation (and rotation) of the model-view matrix would carry them.

#include "scene/baseDatablock.h"
#include "scene/particles/particleEffect.h"
#include "scene/particles/particleEmitter.h"
#include "dgl/dgl.h"
#include "dgl/gTexManager.h"

#include <cmath>

namespace
{
   constexpr U32 kSourceAlpha = 0x0302;
   constexpr U32 kOne = 1;
}

void z2dParticleEmitter::renderParticles()
{
   z2dParticleEffect* effect = mParentEffect;
   if (!mOldest || !effect)
      return;
   z2dImageMapDatablock* imageMap = nullptr;
   if (mUsingAnimation)
   {
      if (!mAnimationController.getAnimationDatablock() || !mAnimationController.getImageMap())
         return;
   }
   else
   {
      imageMap = mImageMap.get();
      if (!imageMap || !isValidDatablock(imageMap))
         return;
   }

   DglQuadBlend blend;
   if (mIntenseParticles)
   {
      blend.enabled = true;
      blend.sourceFactor = kSourceAlpha;
      blend.destinationFactor = kOne;
   }
   else
   {
      blend.enabled = mBlendingEnabled;
      blend.sourceFactor = U32(mSrcBlendFactor);
      blend.destinationFactor = U32(mDstBlendFactor);
   }

   U32 textureName = 0;
   z2dFrameArea area;
   if (imageMap)
   {
      const U32 frame = imageMap->clampFrame(mImageMapFrame);
      const TextureObject* texture = imageMap->getFrameTexture(frame);
      textureName = texture ? texture->texGLName : 0;
      area = imageMap->getFrameArea(frame);
   }

   // Attached particles are relative to the effect's physics position, turned by its drawn
   // rotation when they follow that too (the rotation of glRotatef about the z axis).
   const bool attached = mAttachPositionToEmitter;
   const Point2F origin = effect->getPhysics().getPosition();
   F32 c = 1.0f, s = 0.0f;
   if (attached && mAttachRotationToEmitter)
   {
      const F32 radians = effect->getPhysics().getRenderRotation() * F32(M_PI / 180.0);
      c = std::cos(radians);
      s = std::sin(radians);
   }

   // Oldest to newest leaves the newest on top; firstInFrontOrder puts the oldest on top.
   z2dParticleNode* node = mFirstInFrontOrder ? mNewest : mOldest;
   for (; node; node = mFirstInFrontOrder ? node->prev : node->next)
   {
      if (mUsingAnimation)
      {
         if (!node->animationController.hasFrame())
            continue;
         const TextureObject* texture = node->animationController.getCurrentTexture();
         textureName = texture ? texture->texGLName : 0;
         area = node->animationController.getCurrentFrameArea();
      }
      Point2F corners[4];
      for (int i = 0; i < 4; ++i)
      {
         const Point2F& p = node->worldCorners[i];
         corners[i] = attached ? Point2F(c * p.x - s * p.y + origin.x, s * p.x + c * p.y + origin.y) : p;
      }
      const Point2F coordinates[4] = {Point2F(area.left, area.top), Point2F(area.right, area.top),
                                      Point2F(area.right, area.bottom), Point2F(area.left, area.bottom)};
      blend.color = node->colour;
      dglDrawTexturedQuad(textureName, corners, coordinates, blend);
   }
}
