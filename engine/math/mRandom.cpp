#include "math/mRandom.h"

namespace
{
   constexpr U32 kInitialSeed = 1376312589u;
   U32 gSeedSequence = kInitialSeed;
   U32 gGlobalRandomSeed = kInitialSeed;

   constexpr S32 kModulus = 0x7FFFFFFF;
   constexpr S32 kMultiplier = 16807;
   constexpr S32 kQuotient = kModulus / kMultiplier;  // 127773
   constexpr S32 kRemainder = kModulus % kMultiplier; // 2836
}

S32 Math::nextDefaultSeed()
{
   gSeedSequence = ((gSeedSequence * 22695477u + 1u) >> 16) & 0x7FFF;
   return S32(gSeedSequence);
}

F32 MRandomGenerator::nextFloat()
{
   return F32(F64(nextInt()) * 4.656612873077393e-10);
}

S32 MRandomGenerator::randI(S32 lo, S32 hi)
{
   if (hi < lo)
      return lo;
   // The span in unsigned arithmetic; the whole S32 range wraps to 0 and takes the raw draw.
   const U32 span = U32(hi) - U32(lo) + 1u;
   const U32 draw = nextInt();
   if (span == 0)
      return S32(draw);
   return S32(U32(lo) + draw % span);
}

F32 MRandomGenerator::nextFloatRange(F32 min, F32 max)
{
   return min + nextFloat() * (max - min);
}

MRandomLCG::MRandomLCG() { setSeed(Math::nextDefaultSeed()); }
MRandomLCG::MRandomLCG(S32 seed) { setSeed(seed); }

void MRandomLCG::setSeed(S32 seed) { mSeed = seed; }

U32 MRandomLCG::nextInt()
{
   // Schrage's method keeps 16807 x state inside 32 bits for the states it was made for; the
   // remaining cases are computed in 64 bits, so no seed overflows a signed integer.
   const S64 s = mSeed;
   S64 t;
   if (s > kQuotient)
   {
      const S64 hi = s / kQuotient;
      const S64 lo = s % kQuotient;
      t = kMultiplier * lo - kRemainder * hi;
      if (t <= 0)
         t += kModulus;
   }
   else
      t = (kMultiplier * s) % kModulus;
   mSeed = S32(t);
   return U32(mSeed);
}

MRandomR250::MRandomR250() { setSeed(Math::nextDefaultSeed()); }
MRandomR250::MRandomR250(S32 seed) { setSeed(seed); }

void MRandomR250::setSeed(S32 seed)
{
   mSeed = seed;
   MRandomLCG lcg(seed);
   mIndex = 0;
   for (U32& word : mBuffer)
      word = lcg.nextInt();
   for (U32& word : mBuffer)
      if (lcg.nextInt() > 0x40000000u)
         word |= 0x80000000u;
   // Make 32 of the words linearly independent, so the register never degenerates.
   for (U32 k = 0; k < 32; k++)
   {
      U32& word = mBuffer[3 + 7 * k];
      word = (word & (0xFFFFFFFFu >> k)) | (0x80000000u >> k);
   }
}

U32 MRandomR250::nextInt()
{
   const S32 i = mIndex;
   const S32 j = i >= 147 ? i - 147 : i + 103;
   const U32 value = mBuffer[i] ^= mBuffer[j];
   mIndex = i >= 249 ? 0 : i + 1;
   return value >> 1;
}

// Built in this order during static start-up, so each takes a fixed value of the default
// sequence: the 2D scene's generator the first, the script generator the second.
MRandomLCG gRandomGenerator;
MRandomLCG scriptRandomGenerator;

namespace
{
   RandomSeedJournal gSeedJournal = nullptr;
}

void setRandomSeedJournal(RandomSeedJournal journal) { gSeedJournal = journal; }

void setGlobalRandomSeed(U32 seed)
{
   if (gSeedJournal)
      gSeedJournal(seed);
   gGlobalRandomSeed = seed;
   scriptRandomGenerator.setSeed(S32(seed));
}

U32 getGlobalRandomSeed() { return gGlobalRandomSeed; }
