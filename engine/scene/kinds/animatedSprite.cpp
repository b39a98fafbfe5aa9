/*
 * Ties an animation controller to the tick and draw of a scene object and tells scripts how the
 * animation fares. Plays asked for by the animationName field, a copy or a script method pass
 * through playAnimation, which rearms the end report before starting the controller.
 * integrateObject then advances the controller and raises the end and frame-change callbacks, and
 * renderObject draws whichever frame the controller stands on. mEndReported links the two sides:
 * cleared by a play, set again once the end has been told.
 */
#include "scene/kinds/animatedSprite.h"

#include "scene/quadBatch.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "dgl/gTexManager.h"

#include <cstdio>

IMPLEMENT_CONOBJECT(z2dAnimatedSprite);

namespace
{
   // The pointer goes back to SimObject before it is cast down: a void pointer may only be turned
   // back into the type it was made from, since a base and its derived class can lie at different
   // addresses.
   z2dAnimatedSprite& spriteOf(void* object)
   {
      return *static_cast<z2dAnimatedSprite*>(static_cast<SimObject*>(object));
   }

   bool setAnimationNameField(void* object, const char* data)
   {
      // False keeps the generic field write from storing the text. The arguments ask for no
      // restore, no chosen frame (-1, as when a script leaves it out) and no time merge.
      spriteOf(object).playAnimation(data, false, -1, false);
      return false;
   }

   const char* getAnimationNameField(void* object, const char*)
   {
      // Asked of the controller at each read, so the field also follows plays that did not come
      // through it.
      return spriteOf(object).getAnimationController().getAnimationName();
   }
}

z2dAnimatedSprite::z2dAnimatedSprite() = default;

z2dAnimatedSprite::~z2dAnimatedSprite() = default;

void z2dAnimatedSprite::registerPersistentFields()
{
   addProtectedField("animationName", TypeString, Offset(mAnimationNameFieldText, z2dAnimatedSprite),
                     &setAnimationNameField, &getAnimationNameField);
   Parent::registerPersistentFields();
}

bool z2dAnimatedSprite::playAnimation(const char* name, bool autoRestore, S32 startFrame, bool mergeTime)
{
   // Cleared before the controller starts and before the callback runs, so a script that plays
   // something else from onAnimationStart leaves its own state standing.
   mEndReported = false;
   const bool played = mController.playAnimation(name, autoRestore, startFrame, mergeTime);
   if (played && isMethod("onAnimationStart"))
      Con::executeArgs(this, 1, "onAnimationStart");
   // A local is returned, so nothing of the sprite is read after a callback that may have deleted
   // it.
   return played;
}

void z2dAnimatedSprite::copyTo(SimObject* target)
{
   if (!copySceneObjectTo(target))
      return;
   // A target of another class keeps just the scene object part. Only the animation's name is
   // handed over, so the copy plays it on its own controller and raises its own onAnimationStart.
   if (z2dAnimatedSprite* sprite = dynamic_cast<z2dAnimatedSprite*>(target))
      sprite->playAnimation(mController.getAnimationName(), false, -1, false);
}

void z2dAnimatedSprite::integrateObject(F32 sceneTime, F32 elapsed, z2dDebugStats& stats)
{
   // A callback may delete the sprite: nothing of it is touched after one unless it still exists.
   WatchedObjectPtr<z2dAnimatedSprite> self(this);
   Parent::integrateObject(sceneTime, elapsed, stats);
   if (!self)
      return;
   // Tested before the controller advances, which is why the end is told one tick late: if tick 10
   // plays the last of the animation, tick 11 raises onAnimationEnd and tick 12 returns without a
   // word.
   if (mController.isAnimationFinished())
   {
      if (!mEndReported)
      {
         // Set before the call, because the callback may play a new animation and clear the flag;
         // setting it afterwards would swallow that animation's end.
         mEndReported = true;
         Con::executeArgs(this, 1, "onAnimationEnd");
      }
      return;
   }
   if (!mController.isAnimationActive())
      return;
   // The update must stay first in this condition: the later tests would otherwise cut it off, and
   // the animation would stand still whenever the callback is off or undefined.
   if (mController.updateAnimation(elapsed) && mFrameChangeCallback && isMethod("onFrameChange"))
   {
      // Room enough for the longest S32, "-2147483648", which takes 12 characters with its
      // terminator.
      char position[16];
      std::snprintf(position, sizeof(position), "%d", mController.getCurrentFrame());
      Con::executeArgs(this, 2, "onFrameChange", position);
   }
}

void z2dAnimatedSprite::renderObject(const RectF& view, const RectF& clip)
{
   // Leaves before the parent's draw as well, so without an animation or image map the overlays
   // are missing too.
   if (!mController.getAnimationDatablock() || !mController.getImageMap())
      return;
   // A frame the recompiled map no longer has is not drawn; the overlays still are.
   if (mController.hasFrame())
   {
      const TextureObject* texture = mController.getCurrentTexture();
      z2dDrawTexturedQuad(getBlendState(), texture ? texture->texGLName : 0, getWorldCorners(),
                          mController.getCurrentFrameArea());
   }
   Parent::renderObject(view, clip);
}

// ---- script methods ------------------------------------------------------------------------------

CONSOLE_METHOD(z2dAnimatedSprite, setFrameChangeCallback, void, 3, 3,
               "(bool enabled) - Sets the frame-change callback status.\n@param enabled Whether or not to call the "
               "onFrameChange callback\n@return No return value.")
{
   object->setFrameChangeCallback(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dAnimatedSprite, setAnimationFrame, void, 3, 3,
               "(int frame) - Sets the current animation frame.\n@param frame Which frame of the animation to "
               "display\n@return No return value.")
{
   // Goes straight to the controller: no onAnimationStart is raised and the end report is not
   // rearmed.
   object->getAnimationController().setAnimationFrame(Str::toInt(argv[2]));
}

CONSOLE_METHOD(z2dAnimatedSprite, getIsAnimationFinished, bool, 2, 2,
               "() - Checks animation status.\n@return (bool finished) Whether or not the animation is finished")
{
   return object->getAnimationController().isAnimationFinished();
}

CONSOLE_METHOD(z2dAnimatedSprite, getAnimationName, const char*, 2, 2,
               "() - Gets current animation.\n@return (string Animation) The current animation")
{
   return object->getAnimationController().getAnimationName();
}

CONSOLE_METHOD(z2dAnimatedSprite, getAnimation, const char*, 2, 2,
               "() - Gets current animation.\n@return (string Animation) The current animation")
{
   return object->getAnimationController().getAnimationName();
}

CONSOLE_METHOD(z2dAnimatedSprite, getAnimationFrame, S32, 2, 2,
               "() - Gets current animation frame.\n@return (int frame) The current animation frame")
{
   return object->getAnimationController().getCurrentFrame();
}

CONSOLE_METHOD(z2dAnimatedSprite, getAnimationTime, F32, 2, 2,
               "() - Gets current animation time.\n@return (float time) The current animation time")
{
   return object->getAnimationController().getAnimationTime();
}

CONSOLE_METHOD(z2dAnimatedSprite, setAnimation, void, 3, 3,
               "(string animationName) - Sets the current animation.\n@param animationName The animation to "
               "play\n@return No return value.")
{
   object->playAnimation(argv[2], false, -1, false);
}

CONSOLE_METHOD(z2dAnimatedSprite, playAnimation, bool, 3, 6,
               "(string animationName, [bool autoRestore], [int frameIndex], [bool mergeTime]) - Plays an "
               "animation.\n@param animationName The animation to play\n@param autoRestore If true, the previous "
               "animation will be played when this new animation finishes.\n@param frameIndex The animation frame to "
               "start playing from.\n@param mergeTime Where to merge the previous animation with the new one\n@return "
               "Returns true on success.")
{
   // The count includes the method name and the object, so the first argument is argv[2]. A call
   // with "walk" and true has argc 4: autoRestore is read, while the frame stays -1 and mergeTime
   // false.
   const bool autoRestore = argc > 3 && Str::toBool(argv[3]);
   const S32 frameIndex = argc > 4 ? Str::toInt(argv[4]) : -1;
   const bool mergeTime = argc > 5 && Str::toBool(argv[5]);
   return object->playAnimation(argv[2], autoRestore, frameIndex, mergeTime);
}
