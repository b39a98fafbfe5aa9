#include "platform/platformRandom.h"

#include "math/mRandom.h"

namespace
{
   MRandomLCG& generator()
   {
      static MRandomLCG random(Math::nextDefaultSeed());
      return random;
   }
}

F32 Platform::getRandom()
{
   // The draw is 31 bits; its top 24 make a float that is exact and therefore below 1.
   return F32((generator().nextInt() & 0x7FFFFFFFu) >> 7) * (1.0f / 16777216.0f);
}

void Platform::setRandomSeed(S32 seed)
{
   generator().setSeed(seed);
}
