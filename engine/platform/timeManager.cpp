#include "platform/timeManager.h"

#include "host/clock.h"
#include "host/events.h"
#include "host/video.h"
#include "platform/event.h"
#include "platform/gameInterface.h"
#include "platform/platformTime.h"

#include <cmath>
#include <vector>

namespace
{
   U64 hostClock()
   {
      return Host::monotonicNanoseconds();
   }

   std::vector<Net::WakeSocket> gWakeSockets;

   /// Waits out the rest of the interval, but wakes at once when input arrives; the waking event
   /// (or the bytes on a socket) stays queued for the next pass to read.
   void waitForInput(U32 milliseconds)
   {
      if (gWakeSockets.empty())
         Host::waitForEvent(milliseconds);
      else if (!Host::hasOpenWindows())
         Net::waitForSockets(gWakeSockets.data(), U32(gWakeSockets.size()), milliseconds);
      else if (!Net::waitForSockets(gWakeSockets.data(), U32(gWakeSockets.size()), 0))
         Host::waitForEvent(milliseconds);
   }

   TimeManager::NanosecondClock gClock = &hostClock;
   TimeManager::Sleeper gSleep = &waitForInput;
   bool gBackground = false;
   U32 gIdleWait = 0;

   bool gStarted = false;
   U64 gResetPoint = 0;      ///< clock reading at the last reset
   double gCarried = 0.0;    ///< fraction of a millisecond carried into the current interval
   U64 gLastReading = 0;     ///< clock reading of the last getElapsedMs
   double gLastRemainder = 0.0;
}

U32 TimeManager::getElapsedMs()
{
   const U64 now = gClock();
   if (!gStarted)
   {
      gStarted = true;
      gResetPoint = now;
   }
   const double ms = double(now - gResetPoint) / 1.0e6 + gCarried;
   const U32 whole = U32(std::floor(float(ms)));
   gLastReading = now;
   gLastRemainder = ms - whole;
   if (gLastRemainder < 0.0)
      gLastRemainder = 0.0;
   return whole;
}

void TimeManager::reset()
{
   gResetPoint = gLastReading;
   gCarried = gLastRemainder;
}

void TimeManager::process()
{
   const S32 paced = gBackground ? GameInterface::getBackgroundSleepTime() : GameInterface::getProcessInterval();
   const U32 interval = paced > 0 && U32(paced) > gIdleWait ? U32(paced) : gIdleWait;
   const U32 elapsed = getElapsedMs();
   if (interval > 0 && elapsed < interval)
      gSleep(interval - elapsed);

   TimeEvent event;
   event.elapsedTime = getElapsedMs();
   reset();
   if (Game)
      Game->postEvent(event);
}

void TimeManager::setClock(NanosecondClock clock, Sleeper sleeper)
{
   gClock = clock ? clock : &hostClock;
   gSleep = sleeper ? sleeper : &waitForInput;
   gStarted = false;
   gCarried = 0.0;
   gLastRemainder = 0.0;
}

void TimeManager::setIdleWait(U32 milliseconds)
{
   gIdleWait = milliseconds;
}

void TimeManager::setWakeSockets(const Net::WakeSocket* sockets, U32 count)
{
   gWakeSockets.assign(sockets, sockets + count);
}

void TimeManager::setBackground(bool background)
{
   gBackground = background;
}
