/*
 * Loading has two stages: read() parses a stream into a plain State without touching a controller,
 * and apply() later plays what that State names. write() skips the State and takes its values
 * straight from the controller. Both directions go through the shared versioned-stream functions
 * and one version table.
 */
#include "Z2D/z2dAnimationStream.h"

namespace
{
   // The version table takes a single type for both directions, so this carries both pointers:
   // read() sets state, write() sets controller, and the other stays null.
   struct ControllerStream
   {
      z2dAnimationStream::State* state;
      const z2dAnimationController* controller;
   };

   bool readVersion1(ControllerStream& target, z2dStreamReader& in, const z2dStreamContext&)
   {
      // Filled locally and copied out at the end, so a failed read leaves the caller's state
      // unchanged.
      z2dAnimationStream::State state;
      if (!in.read(state.finished).ok())
         return false;
      if (!state.finished)
      {
         in.read(state.autoRestore);
         if (in.ok() && state.autoRestore)
            in.readString(state.lastAnimationName);
         in.readString(state.animationName);
      }
      if (!in.ok())
         return false;
      *target.state = state;
      return true;
   }

   // The order must mirror readVersion1, including the fields left out for a finished controller.
   bool writeVersion1(ControllerStream& source, z2dStreamWriter& out, U32, U32)
   {
      const z2dAnimationController& controller = *source.controller;
      const bool finished = controller.isAnimationFinished();
      out.write(finished);
      if (!finished)
      {
         out.write(controller.getAutoRestore());
         if (controller.getAutoRestore())
            out.writeString(controller.getLastAnimationName());
         out.writeString(controller.getAnimationName());
      }
      return out.ok();
   }

   const z2dStreamClass kControllerStream{"z2dAnimationController", z2dAnimationStream::StreamHeaderId};
   const z2dStreamVersion<ControllerStream> kControllerVersions[] = {{1, false, readVersion1, writeVersion1}};
}

namespace z2dAnimationStream
{
   bool read(Stream& stream, State& state)
   {
      ControllerStream target{&state, nullptr};
      return z2dLoadVersionedStream(target, kControllerStream, kControllerVersions, stream, {});
   }

   void apply(const State& state, z2dAnimationController& controller)
   {
      if (!state.finished)
         controller.playAnimation(state.animationName, state.autoRestore, -1, false);
   }

   bool write(Stream& stream, const z2dAnimationController& controller)
   {
      ControllerStream source{nullptr, &controller};
      // writeVersion1 ignores both the key and the serial, so zeros do here.
      return z2dSaveVersionedStream(source, kControllerStream, kControllerVersions, stream, 0, 0);
   }
}
