// The animation controller's "2DAC" stream, version 1: finished, then (when not finished) the
// auto-restore flag, the animation to restore (when set) and the animation playing. The time is
// not stored: a loaded animation starts by its datablock's rules.

#include "scene/imagemaps/animationController.h"

#include "console/console.h"

namespace
{
   // The versions read into a state and write from a controller.
   struct ControllerStream
   {
      // Just one of the two pointers is set: state when reading, controller when writing. The
      // other is null, so a version function must keep to its own side.
      z2dAnimationController::StreamState* state;
      const z2dAnimationController* controller;
   };
}

// A friend of the controller, which lets the version functions reach its private members without
// adding them to the class.
struct z2dAnimationControllerStreamAccess
{
   // Fills a local state and copies it to the target only at the end, so a stream that breaks off
   // halfway leaves the caller's state as it was. The order of reads has to mirror writeVersion1.
   static bool readVersion1(ControllerStream& target, z2dStreamReader& in, const z2dStreamContext&)
   {
      U8 finished = 0, autoRestore = 0;
      z2dAnimationController::StreamState state;
      if (!in.read(finished).ok())
         return false;
      // The writer stores only 0 or 1, so any other byte means the data is not what this version
      // wrote.
      if (finished > 1)
      {
         Con::warn("z2dAnimationController::loadStream() - Invalid finished flag (%u)!", U32(finished));
         return false;
      }
      state.finished = finished != 0;
      if (!finished)
      {
         if (!in.read(autoRestore).ok())
            return false;
         if (autoRestore > 1)
         {
            Con::warn("z2dAnimationController::loadStream() - Invalid auto-restore flag (%u)!", U32(autoRestore));
            return false;
         }
         state.autoRestore = autoRestore != 0;
         // The name is present only when the flag is 1; reading it otherwise would consume the
         // animation name that follows.
         if (autoRestore && !in.readString(state.lastAnimationName).ok())
            return false;
         if (!in.readString(state.animationName).ok())
            return false;
      }
      *target.state = state;
      return true;
   }

   static bool writeVersion1(ControllerStream& source, z2dStreamWriter& out, U32, U32)
   {
      const z2dAnimationController& controller = *source.controller;
      // The cast fixes the flag at one byte, the width the reader expects. A finished controller
      // writes nothing beyond it.
      out.write(U8(controller.mFinished ? 1 : 0));
      if (controller.mFinished)
         return out.ok();
      out.write(U8(controller.mAutoRestore ? 1 : 0));
      if (controller.mAutoRestore)
         out.writeString(controller.mLastAnimationName);
      out.writeString(controller.mAnimationName);
      return out.ok();
   }

   static void apply(z2dAnimationController& controller, const z2dAnimationController::StreamState& state)
   {
      if (state.finished)
      {
         // Only the flag changes, so a frame already on show stays there as the last one.
         controller.mFinished = true;
         return;
      }
      // Passing -1 and no merging leaves the start to the datablock. If "walk" was playing and the
      // stream names "run" with "idle" to restore, this call records "walk" and the lines below
      // replace it with "idle".
      controller.playAnimation(state.animationName, state.autoRestore, -1, false);
      // After the play, which would otherwise name whatever played before the load.
      if (state.autoRestore)
         controller.mLastAnimationName = StringTable->insert(state.lastAnimationName);
   }
};

namespace
{
   const z2dStreamClass kControllerStream{"z2dAnimationController", z2dAnimationController::StreamHeaderId};
   const z2dStreamVersion<ControllerStream> kControllerVersions[] = {
      {1, false, &z2dAnimationControllerStreamAccess::readVersion1, &z2dAnimationControllerStreamAccess::writeVersion1}};
}

bool z2dAnimationController::readStream(Stream& stream, StreamState& state, const z2dStreamContext& context)
{
   ControllerStream target{&state, nullptr};
   return z2dLoadVersionedStream(target, kControllerStream, kControllerVersions, stream, context);
}

void z2dAnimationController::applyStream(const StreamState& state)
{
   z2dAnimationControllerStreamAccess::apply(*this, state);
}

bool z2dAnimationController::loadStream(Stream& stream, const z2dStreamContext& context)
{
   // Everything is read before the controller changes.
   StreamState state;
   if (!readStream(stream, state, context))
      return false;
   applyStream(state);
   return true;
}

bool z2dAnimationController::saveStream(Stream& stream, U32 key, U32 serial)
{
   // A key claimed before means this controller is already in the current save, which counts as
   // success.
   if (!mStreamKey.claim(key))
      return true;
   ControllerStream source{nullptr, this};
   return z2dSaveVersionedStream(source, kControllerStream, kControllerVersions, stream, key, serial);
}

bool z2dAnimationController::writeStream(Stream& stream) const
{
   ControllerStream source{nullptr, this};
   // Does not claim a key, so the owner can write it within its own body. The two zeros stand in
   // for key and serial, which writeVersion1 ignores.
   return z2dSaveVersionedStream(source, kControllerStream, kControllerVersions, stream, 0, 0);
}
