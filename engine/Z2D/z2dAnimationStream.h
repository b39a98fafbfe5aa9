#pragma once
// The "2DAC" stream of an animation controller, as emitters and their particles write it: whether
// the controller has finished, and otherwise its auto-restore switch, the animation it restores
// and the animation it plays. The play time is not stored: a loaded animation starts again by its
// datablock's rules.

#include "Z2D/z2dAnimationController.h"
#include "core/stream.h"

namespace z2dAnimationStream
{
   constexpr S32 StreamId = S32('2') | (S32('D') << 8) | (S32('A') << 16) | (S32('C') << 24);
   constexpr S32 CurrentVersion = 1;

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
