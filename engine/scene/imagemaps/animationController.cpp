/*
 * Plays a frame list over time and keeps the current frame ready for drawing. playAnimation makes
 * its checks before it changes anything, then locks the image map, works out the timing and the
 * starting time, and calls updateAnimation with no elapsed time to show the first frame. Each
 * update turns the accumulated time into a list position and that into an image-map frame. Drawing
 * code asks hasFrame and getCurrentTexture, which test the map again because it can change between
 * updates.
 */
#include "scene/imagemaps/animationController.h"

#include "console/console.h"
#include "math/mRandom.h"
#include "sim/simManager.h"

#include <cmath>

namespace
{
   /// Times are compared with this much slack, so a pass that ends a rounding step short still
   /// ends.
   constexpr F32 kTimeTolerance = 0.0001f;
}

z2dAnimationController::z2dAnimationController()
   : mAnimationName(StringTable->insert("")), mLastAnimationName(StringTable->insert(""))
{
}

z2dAnimationController::~z2dAnimationController()
{
   mImageMap.release();
   mAnimation = nullptr;
}

bool z2dAnimationController::isAnimationActive() const
{
   if (mFinished || !mAnimation)
      return false;
   const z2dImageMapDatablock* imageMap = mImageMap.get();
   return imageMap && imageMap->getIsValid();
}

// Leaves mFinished out, so a finished animation stays drawable. The cast to U32 makes a negative
// frame number fail the range test too.
bool z2dAnimationController::hasFrame() const
{
   const z2dImageMapDatablock* imageMap = mImageMap.get();
   return mFrameShown && mAnimation && imageMap && imageMap->getIsValid() &&
          U32(mCurrentImageMapFrame) < imageMap->getFrameCount();
}

TextureObject* z2dAnimationController::getCurrentTexture() const
{
   if (!hasFrame())
      return nullptr;
   // Asked at drawing time: a map whose pages were rebuilt since the update hands out its new page.
   return mImageMap.get()->getFrameTexture(U32(mCurrentImageMapFrame));
}

bool z2dAnimationController::playAnimation(const char* name, bool autoRestore, S32 startFrame, bool mergeTime)
{
   if (!name || !*name)
      return false;

   z2dAnimationDatablock* animation = nullptr;
   Sim::findObject(name, animation);
   if (!animation || !animation->getIsValid())
   {
      Con::warn("z2dAnimationController::playAnimation() - Invalid z2dAnimationDatablock datablock (%s)", name);
      return false;
   }
   if (animation->getFrameList().empty())
   {
      Con::warn("z2dAnimationController::playAnimation() - Cannot play z2dAnimationDatablock datablock (%s) - "
                "Animation has no frames!",
                name);
      return false;
   }
   z2dImageMapDatablock* imageMap = animation->getImageMap();
   if (!imageMap || !imageMap->getIsValid())
   {
      Con::warn("z2dAnimationController::playAnimation() - Animation doesn't have a valid imageMap datablock! (%s)", name);
      return false;
   }

   // Taken before mPassTime is replaced; -1 means there is nothing to merge with, and the start
   // rules below apply. At 1.5 s of a 2 s pass the fraction is 0.75, so a new 4 s pass starts at 3
   // s.
   F32 mergeFraction = -1.0f;
   if (mAnimation && mAnimation->getIsValid())
   {
      if (mergeTime && mPassTime > 0.0f)
         mergeFraction = mAnimationTime / mPassTime;
      mLastAnimationName = mAnimationName;
   }

   // The new lock is taken before the old one goes, so a map shared by both animations keeps its
   // textures across the switch.
   mImageMap.assign(imageMap);
   mAnimation = animation;
   mAnimationName = StringTable->insert(name);
   const S32 listLength = S32(animation->getFrameList().size());
   mLastFrame = listLength - 1;
   mPassTime = animation->getAnimationTime();
   // The list was found non-empty above, so the divisor is at least 1. Eight entries over 2 s give
   // 0.25 s each, and a start at position 3 means 0.75 s.
   mFrameTime = mPassTime / F32(listLength);

   if (mergeTime && mergeFraction >= -kTimeTolerance)
      mAnimationTime = mPassTime * mergeFraction;
   else if (startFrame != -1)
   {
      if (startFrame < 0 || startFrame > mLastFrame)
      {
         Con::warn("z2dAnimationController::playAnimation() - Specified Start-Frame Invalid! (frame#%d of %d in %s)",
                   startFrame, mLastFrame, name);
         startFrame = 0;
      }
      mAnimationTime = F32(startFrame) * mFrameTime;
   }
   else if (animation->getRandomStart())
   {
      // Strictly inside the pass, so a non-cycling animation never finishes on its first update.
      const F32 limit = mPassTime * 0.999f;
      F32 start = getRandomF(0.0f, limit);
      if (!(start < limit))
         start = std::nextafter(limit, 0.0f);
      mAnimationTime = start < 0.0f ? 0.0f : start;
   }
   else
   {
      S32 datablockStart = animation->getStartFrame();
      if (datablockStart < 0 || datablockStart > mLastFrame)
      {
         Con::warn("z2dAnimationController::playAnimation() - Animation Start-Frame Invalid; Starting at frame#0! "
                   "(frame#%d of %d in %s)",
                   datablockStart, mLastFrame, name);
         // Written back to the datablock, so later plays by other controllers start from the
         // corrected value as well.
         animation->setStartFrame(0);
         datablockStart = 0;
      }
      mAnimationTime = F32(datablockStart) * mFrameTime;
   }

   mLastBadFrame = 0;
   // No real position equals -1, so the first frame shown counts as a change.
   mPreviousFrame = -1;
   mAutoRestore = autoRestore;
   mFinished = false;
   updateAnimation(0.0f);
   return true;
}

bool z2dAnimationController::updateAnimation(F32 elapsed)
{
   if (!isAnimationActive())
      return false;
   z2dAnimationDatablock* animation = mAnimation.get();

   mAnimationTime += elapsed;
   // Only a non-cycling animation ends here. With a pass of 1 s it ends from 0.9999 s on.
   if (!animation->getAnimationCycle() && mAnimationTime >= mPassTime - kTimeTolerance)
   {
      mFinished = true;
      // Restoring passes false for autoRestore, so the two animations do not keep restarting each
      // other. The nested play has already shown its frame. If it fails, for instance because no
      // name is recorded, the code below holds the last frame: four frames in 1 s give 0.875 s,
      // which is position 3, where the full 1 s would wrap to position 0.
      if (mAutoRestore && playAnimation(mLastAnimationName, false, -1, false))
         return true;
      // Half a frame before the end: the last frame stays on show.
      mAnimationTime = mPassTime - 0.5f * mFrameTime;
   }

   // Wraps cycling animations while mAnimationTime keeps growing: 2.6 s in a 1 s pass gives 0.6 s,
   // and with 0.25 s frames position 2.
   mWrappedTime = std::fmod(mAnimationTime, mPassTime);
   const F32 positionTime = mWrappedTime / mFrameTime;
   // Converting a non-finite value to an integer is undefined, so such a time becomes -1 and fails
   // the list test.
   const S32 position = std::isfinite(positionTime) ? S32(positionTime) : -1;

   // The list may have been rebuilt since the play (calculateAnimation) and the map recompiled
   // with fewer frames: both are checked here, not only the length recorded at the start.
   const std::vector<S32>& frames = animation->getFrameList();
   const bool inList = position >= 0 && position <= mLastFrame && size_t(position) < frames.size();
   // The && keeps the list from being indexed with a bad position.
   const bool inMap = inList && U32(frames[size_t(position)]) < mImageMap.get()->getFrameCount();
   if (!inMap)
   {
      mFrameShown = false;
      // Warns once while the same bad position persists, not on every update.
      if (position != mLastBadFrame)
      {
         Con::warn("z2dAnimationController::updateAnimation() - Invalid Frame#%d Selected for Animation (%s)", position,
                   mAnimationName);
         mLastBadFrame = position;
      }
      return false;
   }

   mCurrentFrame = position;
   mFrameShown = true;
   mCurrentImageMapFrame = frames[size_t(position)];
   z2dImageMapDatablock* imageMap = mImageMap.get();
   mCurrentFrameArea = imageMap->getFrameArea(U32(mCurrentImageMapFrame));
   mCurrentFramePixelArea = imageMap->getFramePixelArea(U32(mCurrentImageMapFrame));
   // Compares list positions, not image-map frames: in the list "4 4 5" the step from position 0
   // to 1 is a change although the picture stays the same.
   const bool changed = position != mPreviousFrame;
   mPreviousFrame = position;
   return changed;
}

void z2dAnimationController::setAnimationFrame(S32 position)
{
   if (!isAnimationActive())
   {
      Con::warn("z2dAnimationController::setAnimationFrame() - Cannot set frame; animation is finished or is invalid!");
      return;
   }
   // As unsigned values, negative positions fail this test as well.
   if (U32(position) > U32(mLastFrame))
   {
      Con::warn("z2dAnimationController::setAnimationFrame() - Animation Frame-Index Invalid (frame#%d of %d in %s)",
                position, mLastFrame, mAnimationName);
      return;
   }
   mAnimationTime = mFrameTime * F32(position);
   updateAnimation(0.0f);
}
