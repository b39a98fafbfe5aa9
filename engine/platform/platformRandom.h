#pragma once
// The platform's own random numbers, for decisions that must not disturb the 2D scene's generator
// (which scenes draw in a fixed order, so that a seeded scene repeats itself): the connections'
// simulated packet loss draws here.

#include "platform/types.h"

namespace Platform
{
   /// The next value in [0, 1).
   F32 getRandom();
   /// Restarts the sequence, so a test can repeat a run.
   void setRandomSeed(S32 seed);
}
