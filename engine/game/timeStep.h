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

   // Clock readings stay in whole milliseconds and only their differences become seconds: both
   // clocks run into the millions of milliseconds (the real one counts from boot), where an F32
   // in seconds can no longer tell one frame from the next.
   struct FpsTracker
   {
      U32 startRealMs = 0, startVirtualMs = 0;
      bool initialised = false;
      U32 lastRealMs = 0, lastVirtualMs = 0;
      F32 realFrameTime = 0, virtualFrameTime = 0; ///< smoothed, in seconds
      F32 frameCount = 0;
      U32 nextReportMarkMs = 0;
   };

   FpsTracker mFps;
   bool mWindowMinimised = false;
   RealClock mRealClock = nullptr;
   SoundUpdate mSoundUpdate = nullptr;
};

/// The game's one time step.
GameTimeStep& getGameTimeStep();
