// The animation controller's "2DAC" stream, version 1: finished, then (when not finished) the
// auto-restore flag, the animation to restore (when set) and the animation playing. The time is
// not stored: a loaded animation starts by its datablock's rules.

#include "Z2D/z2dAnimationController.h"

#include "console/console.h"

struct z2dAnimationControllerStreamAccess
{
   static bool readVersion1(z2dAnimationController& controller, z2dStreamReader& in, const z2dStreamContext&)
   {
      U8 finished = 0, autoRestore = 0;
      char lastName[256] = "";
      char name[256] = "";
      if (!in.read(finished).ok())
         return false;
      if (finished > 1)
      {
         Con::warn("z2dAnimationController::loadStream() - Invalid finished flag (%u)!", U32(finished));
         return false;
      }
      if (!finished)
      {
         if (!in.read(autoRestore).ok())
            return false;
         if (autoRestore > 1)
         {
            Con::warn("z2dAnimationController::loadStream() - Invalid auto-restore flag (%u)!", U32(autoRestore));
            return false;
         }
         if (autoRestore && !in.readString(lastName).ok())
            return false;
         if (!in.readString(name).ok())
            return false;
      }
      // Everything arrived: only now does the controller change.
      if (finished)
      {
         controller.mFinished = true;
         return true;
      }
      controller.playAnimation(name, autoRestore != 0, -1, false);
      // After the play, which would otherwise name whatever played before the load.
      if (autoRestore)
         controller.mLastAnimationName = StringTable->insert(lastName);
      return true;
   }

   static bool writeVersion1(z2dAnimationController& controller, z2dStreamWriter& out, U32, U32)
   {
      out.write(U8(controller.mFinished ? 1 : 0));
      if (controller.mFinished)
         return out.ok();
      out.write(U8(controller.mAutoRestore ? 1 : 0));
      if (controller.mAutoRestore)
         out.writeString(controller.mLastAnimationName);
      out.writeString(controller.mAnimationName);
      return out.ok();
   }
};

namespace
{
   const z2dStreamClass kControllerStream{"z2dAnimationController", z2dAnimationController::StreamHeaderId};
   const z2dStreamVersion<z2dAnimationController> kControllerVersions[] = {
      {1, false, &z2dAnimationControllerStreamAccess::readVersion1, &z2dAnimationControllerStreamAccess::writeVersion1}};
}

bool z2dAnimationController::loadStream(Stream& stream, const z2dStreamContext& context)
{
   return z2dLoadVersionedStream(*this, kControllerStream, kControllerVersions, stream, context);
}

bool z2dAnimationController::saveStream(Stream& stream, U32 key, U32 serial)
{
   if (!mStreamKey.claim(key))
      return true;
   return z2dSaveVersionedStream(*this, kControllerStream, kControllerVersions, stream, key, serial);
}
