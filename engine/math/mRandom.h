#pragma once
// Pseudo-random generators with a process-wide default seed sequence: a generator built without a
// seed takes the next value of that sequence, so a run's generators are reproducible.

#include "platform/types.h"

class MRandomGenerator
{
protected:
   S32 mSeed = 0;

public:
   virtual void setSeed(S32 seed) = 0;
   /// The next raw draw.
   virtual U32 nextInt() = 0;
   /// The next draw as a float in [0, 1].
   virtual F32 nextFloat();

   /// lo + (draw mod (hi - lo + 1)) on unsigned values. A span of the whole 32-bit range returns
   /// the raw draw; hi below lo returns lo.
   S32 randI(S32 lo, S32 hi);
   /// min + nextFloat() x (max - min).
   F32 nextFloatRange(F32 min, F32 max);

   S32 getSeed() const { return mSeed; }

protected:
   MRandomGenerator() = default;
   ~MRandomGenerator() = default;
};

/// Park-Miller minimal standard generator (multiplier 16807, modulus 2^31 - 1). The seed is also
/// the running state, so reading it after draws and seeding with it repeats what follows.
class MRandomLCG : public MRandomGenerator
{
public:
   /// Seeds from the default seed sequence.
   MRandomLCG();
   explicit MRandomLCG(S32 seed);

   void setSeed(S32 seed) override;
   U32 nextInt() override;
};

/// R250 shift-register generator (31-bit draws), seeded through an MRandomLCG.
class MRandomR250 : public MRandomGenerator
{
   U32 mBuffer[250];
   S32 mIndex = 0;

public:
   /// Seeds from the default seed sequence.
   MRandomR250();
   explicit MRandomR250(S32 seed);

   void setSeed(S32 seed) override;
   U32 nextInt() override;
};

namespace Math
{
   /// The next value of the process-wide default seed sequence.
   S32 nextDefaultSeed();
}

/// The engine's global generator, which the 2D scene draws from.
extern MRandomLCG gRandomGenerator;
/// One draw of gRandomGenerator in [min, max]: min + r x (max - min). Each call is exactly one draw,
/// so a seeded generator repeats a 2D effect that makes its calls in the same order.
inline F32 getRandomF(F32 min, F32 max) { return gRandomGenerator.nextFloatRange(min, max); }
/// The generator behind the random script functions.
extern MRandomLCG scriptRandomGenerator;

/// The journal's part in seeding: while a journal records it writes the seed, while one plays it
/// replaces the seed by the recorded one; otherwise it leaves the seed alone. The game interface,
/// which owns the journal, installs it; without one the seed is used as given.
using RandomSeedJournal = void (*)(U32& seed);
void setRandomSeedJournal(RandomSeedJournal journal);

/// Seeds scriptRandomGenerator through the journal, so a played journal repeats a recorded run.
void setGlobalRandomSeed(U32 seed);
/// The seed last given to setGlobalRandomSeed (initially the start of the default sequence).
U32 getGlobalRandomSeed();
