#pragma once
// The "2DAC" stream of an animation controller, as emitters write it: whether the controller has
// finished, and otherwise its auto-restore switch, the animation it restores and the animation it
// plays. The play time is not stored: a loaded animation starts again by its datablock's rules.

#include "Z2D/z2dAnimationController.h"
#include "Z2D/z2dObjectStream.h"

namespace z2dAnimationStream
{
   constexpr U32 StreamHeaderId = z2dStreamId("2DAC");

   /// A controller's stream, read but not yet applied.
   struct State
   {
      bool finished = true;
      bool autoRestore = false;
      char lastAnimationName[256] = "";
      char animationName[256] = "";
   };

   /// Reads the header and body; false when either does not read.
   bool read(Stream& stream, State& state);
   /// Plays what a state names (nothing for a finished one).
   void apply(const State& state, z2dAnimationController& controller);
   bool write(Stream& stream, const z2dAnimationController& controller);
}
