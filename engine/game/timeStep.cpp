#include "game/timeStep.h"

#include "audio/audio.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "sim/simManager.h"
#include "core/iTickable.h"
#include "game/gameSubsystems.h"
#include "gui/core/guiCanvas.h"
#include "host/clock.h"
#include "platform/platformTime.h"
#include "platform/profiler.h"

#include <cmath>
#include <cstdio>

GameTimeStep& getGameTimeStep()
{
   static GameTimeStep step;
   return step;
}

void GameTimeStep::bindVariables()
{
   Con::bindVariable("$timeScale", TypeF32, &timeScale);
   Con::bindVariable("$timeAdvance", TypeS32, &timeAdvance);
   Con::bindVariable("$frameSkip", TypeS32, &frameSkip);
}

void GameTimeStep::setRealClock(RealClock clock)
{
   mRealClock = clock;
}

void GameTimeStep::setSoundUpdate(SoundUpdate update)
{
   mSoundUpdate = update;
}

U32 GameTimeStep::simulatedDelta(U32 elapsedMs)
{
   // A negative value would wrap into a jump of weeks, an enormous one would stall the
   // simulation; both are clamped where the script can see it, so the warning comes once.
   if (timeAdvance < 0 || timeAdvance > MaxTimeAdvance)
   {
      const S32 clamped = timeAdvance < 0 ? 0 : MaxTimeAdvance;
      Con::warn("GameTimeStep::process - $timeAdvance %d is out of range; using %d.", timeAdvance, clamped);
      timeAdvance = clamped;
   }
   if (!(timeScale >= 0.0f && timeScale <= MaxTimeScale))
   {
      const F32 clamped = timeScale > MaxTimeScale ? MaxTimeScale : 0.0f;
      Con::warn("GameTimeStep::process - $timeScale %g is out of range; using %g.", double(timeScale), double(clamped));
      timeScale = clamped;
   }
   if (timeAdvance != 0)
      return U32(timeAdvance);
   return U32(F32(elapsedMs) * timeScale);
}

void GameTimeStep::process(U32 elapsedMs)
{
   GameSubsystems& subsystems = GameSubsystems::get();
   {
      PROFILE_SCOPE(ProcessTimeEvent);

      if (elapsedMs > MaxElapsedMs)
         elapsedMs = MaxElapsedMs;
      const U32 delta = simulatedDelta(elapsedMs);

      // The virtual clock follows real time; the simulation follows the scaled time.
      Platform::advanceTime(elapsedMs);

      bool newServerTick = false;
      {
         PROFILE_SCOPE(ServerProcess);
         serverTickTotal += delta;
         const U32 target = serverTickTotal & ~U32(31);
         if (target != lastServerTick)
         {
            lastServerTick = target;
            newServerTick = true;
         }
      }
      {
         PROFILE_SCOPE(ServerNetProcess);
         if (newServerTick)
            subsystems.sendServerPackets();
      }
      {
         PROFILE_SCOPE(SimAdvanceTime);
         Sim::advanceTime(delta);
      }
      {
         PROFILE_SCOPE(ClientProcess);
         ITickable::advanceTickables(delta);
         const U32 now = mRealClock ? mRealClock() : Platform::getRealMilliseconds();
         if (now - lastSoundUpdate >= SoundUpdateMs)
         {
            (mSoundUpdate ? mSoundUpdate : &alxUpdate)();
            lastSoundUpdate = now;
         }
      }
      {
         PROFILE_SCOPE(ClientNetProcess);
         subsystems.sendClientPackets();
      }
      GuiCanvas* canvas = GuiCanvas::getCanvas();
      if (canvas && !mWindowMinimised)
      {
         PROFILE_SCOPE(RenderFrame);
         const bool preRenderOnly = frameSkip != 0 && frameCount % U32(frameSkip) != 0;
         canvas->renderFrame(preRenderOnly, true);
         frameCount++;
      }
      subsystems.checkTimeouts();
      updateFps();
   }
   Con::setFloatVariable("$Sim::Time", F32(Platform::getVirtualMilliseconds() / 1000.0));
}

U32 GameTimeStep::idleWaitMs() const
{
   constexpr U32 tick = ITickable::TickMs;
   if (timeAdvance != 0)
      return 0;
   // A stopped clock has nothing coming due; it looks again a tick later.
   if (!(timeScale > 0.0f))
      return tick;
   const U32 untilTick = tick - (serverTickTotal & (tick - 1));
   const U32 simulated = Sim::getTimeToNextEvent(untilTick);
   // Simulated time runs timeScale times as fast as real time; rounded up, so that the step after
   // the wait reaches what is due instead of stopping just short of it.
   const F64 real = std::ceil(F64(simulated) / F64(timeScale));
   return real < F64(tick) ? U32(real) : tick;
}

U64 GameTimeStep::realMicroseconds()
{
   if (mFineClock)
      return mFineClock();
   if (mRealClock)
   {
      // Widened through differences, so the wrap of a 32-bit millisecond clock costs nothing.
      const U32 now = mRealClock();
      if (mInjectedClockStarted)
         mInjectedMicroseconds += U64(U32(now - mLastInjectedMs)) * 1000;
      mInjectedClockStarted = true;
      mLastInjectedMs = now;
      return mInjectedMicroseconds;
   }
   return Host::monotonicNanoseconds() / 1000;
}

void GameTimeStep::updateFps()
{
   const U64 realNow = realMicroseconds();
   const U32 virtualNow = Platform::getVirtualMilliseconds();
   FpsTracker& fps = mFps;
   if (!fps.initialised)
   {
      fps = FpsTracker();
      fps.lastRealUs = realNow;
      fps.lastVirtualMs = virtualNow;
      fps.nextReportMarkUs = realNow + 250000;
      fps.initialised = true;
   }

   const U64 realStepUs = realNow - fps.lastRealUs;
   fps.pendingVirtualUs += U64(U32(virtualNow - fps.lastVirtualMs)) * 1000;
   const U64 virtualStepUs = realStepUs < fps.pendingVirtualUs ? realStepUs : fps.pendingVirtualUs;
   fps.pendingVirtualUs -= virtualStepUs;

   fps.frameCount += 1.0f;
   if (fps.frameCount > 1.0f)
   {
      constexpr F32 weight = 0.07f;
      fps.realFrameTime = F32(F64(realStepUs) / 1e6) * weight + fps.realFrameTime * (1.0f - weight);
      fps.virtualFrameTime = F32(F64(virtualStepUs) / 1e6) * weight + fps.virtualFrameTime * (1.0f - weight);
   }
   fps.lastRealUs = realNow;
   fps.lastVirtualMs = virtualNow;

   if (S64(realNow - fps.nextReportMarkUs) > 500000)
   {
      // A frame time of 0 (a stopped virtual clock) is no infinite rate: it reports 0.
      char text[32];
      std::snprintf(text, sizeof(text), "%4.1f", fps.realFrameTime > 0.0f ? double(1.0f / fps.realFrameTime) : 0.0);
      Con::setVariable("$fps::real", text);
      std::snprintf(text, sizeof(text), "%4.1f", fps.virtualFrameTime > 0.0f ? double(1.0f / fps.virtualFrameTime) : 0.0);
      Con::setVariable("$fps::virtual", text);
      fps.nextReportMarkUs = realNow + 250000;
   }
}
