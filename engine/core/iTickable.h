#pragma once
// ITickable: objects that advance in fixed steps of 32 ms, independent of the frame rate. Every
// instance joins one global list on construction; advanceTickables, called with each time
// event's elapsed time, gives each of them one processTick per 32 ms boundary crossed, then the
// fraction of a tick that lies before the next boundary (interpolateTick), then the elapsed time
// in seconds (advanceTime).
//
// Tickables may be created and destroyed inside these callbacks: a destroyed one is never called
// again, and one created during a pass starts with the next pass.

#include "platform/types.h"

class ITickable
{
public:
   enum : U32
   {
      TickMs = 32,
   };
   static constexpr F32 TickSec = F32(TickMs) / 1000.0f;

   ITickable();
   virtual ~ITickable();
   ITickable(const ITickable&) = delete;
   ITickable& operator=(const ITickable&) = delete;

   /// delta: the part of a tick (0 to below 1) still before the next tick boundary.
   virtual void interpolateTick(F32 delta) = 0;
   /// One fixed 32 ms step.
   virtual void processTick() = 0;
   /// The real time of this call in seconds.
   virtual void advanceTime(F32 timeDelta) = 0;

   virtual bool isProcessingTicks() const { return mProcessing; }
   virtual void setProcessTicks(bool tick) { mProcessing = tick; }

   /// Runs the ticks owed for elapsedMs more milliseconds; true when at least one was processed.
   static bool advanceTickables(U32 elapsedMs);

private:
   bool mProcessing = true;
};
