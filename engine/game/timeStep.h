#pragma once
// The time step: what one TimeEvent does to the game. It limits the real time that passed,
// turns it into simulated time ($timeScale, $timeAdvance), moves the virtual clock, runs the
// server's 32 ms send cadence, the simulation's due events, the fixed-rate tickables, the sound
// update, the client sends, one rendered frame ($frameSkip), the connection time-outs and the
// frame-rate statistics ($fps::real, $fps::virtual, $Sim::Time), in that order.

#include "platform/types.h"

class GameTimeStep
{
public:
   /// The longest real time one step may cover, however long the program stalled.
   static constexpr U32 MaxElapsedMs = 1024;
   /// Limits on the script settings: a step never simulates more than MaxTimeScale times the
   /// longest real step.
   static constexpr F32 MaxTimeScale = 100.0f;
   static constexpr S32 MaxTimeAdvance = S32(MaxElapsedMs * 100);
   /// The sound layer is updated at most this often (real milliseconds).
   static constexpr U32 SoundUpdateMs = 125;

   using RealClock = U32 (*)();
   using SoundUpdate = void (*)();

   /// Binds $timeScale, $timeAdvance and $frameSkip to this step's settings.
   void bindVariables();

   /// One time step for a TimeEvent of elapsedMs real milliseconds.
   void process(U32 elapsedMs);

   /// The real-time clock the sound cadence and the statistics read (tests inject their own).
   void setRealClock(RealClock clock);
   /// What the step calls at the sound cadence: the sound layer's alxUpdate unless a test
   /// counts the calls (null restores it).
   void setSoundUpdate(SoundUpdate update);
   /// A microsecond clock for the frame-rate figures alone (tests inject their own).
   using FineClock = U64 (*)();
   void setFineClock(FineClock clock) { mFineClock = clock; }

   /// Real milliseconds the loop may wait before the next step when nothing is drawn (a game
   /// without a canvas): until the next 32 ms tick or the simulation's next event, whichever is
   /// first, and never more than one tick, so console lines and packets still get their turn
   /// soon. 0 with $timeAdvance set (fixed steps run as fast as they can).
   U32 idleWaitMs() const;

   void setWindowMinimised(bool minimised) { mWindowMinimised = minimised; }
   bool isWindowMinimised() const { return mWindowMinimised; }

   // Settings bound to script variables.
   F32 timeScale = 1.0f;
   S32 timeAdvance = 0;
   S32 frameSkip = 0;

   // State, readable for statistics and tests.
   U32 serverTickTotal = 0;  ///< running total of simulated milliseconds
   U32 lastServerTick = 0;   ///< the last 32 ms boundary reported
   U32 frameCount = 0;       ///< frames handed to the canvas, full or pre-rendered
   U32 lastSoundUpdate = 0;

private:
   /// The simulated milliseconds of a step of elapsedMs real ones.
   U32 simulatedDelta(U32 elapsedMs);
   void updateFps();

   // The figures come from a microsecond clock: a headless loop runs thousands of passes per
   // millisecond, and millisecond readings would make almost every frame last no time at all,
   // which the smoothing turns into absurd rates. Readings stay integers and only differences
   // become seconds, so the figures hold however long the machine has been up.
   struct FpsTracker
   {
      bool initialised = false;
      U64 lastRealUs = 0;
      U32 lastVirtualMs = 0;
      /// Virtual time the clock has advanced but the figures have not yet spent: the virtual clock
      /// moves in whole milliseconds, and is spread over the frames at most as fast as real time.
      U64 pendingVirtualUs = 0;
      F32 realFrameTime = 0, virtualFrameTime = 0; ///< smoothed, in seconds
      F32 frameCount = 0;
      U64 nextReportMarkUs = 0;
   };
   /// The real clock in microseconds: the injected fine clock, else the injected millisecond clock
   /// widened, else the host's monotonic clock.
   U64 realMicroseconds();

   FpsTracker mFps;
   bool mWindowMinimised = false;
   RealClock mRealClock = nullptr;
   SoundUpdate mSoundUpdate = nullptr;
   FineClock mFineClock = nullptr;
   U32 mLastInjectedMs = 0;
   U64 mInjectedMicroseconds = 0;
   bool mInjectedClockStarted = false;
};

/// The game's one time step.
GameTimeStep& getGameTimeStep();
