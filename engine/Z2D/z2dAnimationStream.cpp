#include "Z2D/z2dAnimationStream.h"

#include "Z2D/z2dStreamLimits.h"
#include "console/console.h"

namespace z2dAnimationStream
{
   bool read(Stream& stream, State& state)
   {
      S32 id = 0;
      S32 version = 0;
      if (!stream.read(&id) || !stream.read(&version))
         return false;
      if (id != StreamId)
      {
         Con::warn("z2dAnimationController::loadStream() - Invalid Stream Header ID!");
         return false;
      }
      if (version != CurrentVersion)
      {
         Con::warn("z2dAnimationController::loadStream() - Could not find handler for Version %d!", version);
         return false;
      }
      state = State();
      if (!stream.read(&state.finished))
         return false;
      if (state.finished)
         return true;
      if (!stream.read(&state.autoRestore))
         return false;
      if (state.autoRestore && !z2dStreamLimits::readWholeString(stream, state.lastAnimationName))
         return false;
      return z2dStreamLimits::readWholeString(stream, state.animationName);
   }

   void apply(const State& state, z2dAnimationController& controller)
   {
      if (!state.finished)
         controller.playAnimation(state.animationName, state.autoRestore, -1, false);
   }

   bool write(Stream& stream, const z2dAnimationController& controller)
   {
      if (!stream.write(StreamId) || !stream.write(CurrentVersion))
      {
         Con::warn("z2dAnimationController::saveStream() - Couldn't Save Stream Header/Version!");
         return false;
      }
      const bool finished = controller.isAnimationFinished();
      if (!stream.write(finished))
         return false;
      if (finished)
         return true;
      if (!stream.write(controller.getAutoRestore()))
         return false;
      if (controller.getAutoRestore() && !z2dStreamLimits::writeWholeString(stream, controller.getLastAnimationName()))
         return false;
      return z2dStreamLimits::writeWholeString(stream, controller.getAnimationName());
   }
}
