/*
 * Forwards sleeping, real time and calendar time to the host layer, and holds the virtual clock as
 * an atomic counter.
 */
#include "platform/platformTime.h"

#include "host/clock.h"
#include "host/thread.h"

#include <atomic>

namespace
{
   std::atomic<U32> sVirtualMilliseconds{0};
}

void Platform::sleep(U32 milliseconds)
{
   Host::sleepMilliseconds(milliseconds);
}

U32 Platform::getRealMilliseconds()
{
   return U32(Host::tickMilliseconds());
}

U32 Platform::getVirtualMilliseconds()
{
   return sVirtualMilliseconds.load(std::memory_order_relaxed);
}

void Platform::advanceTime(U32 delta)
{
   // Unsigned addition wraps: 4294967290 plus 10 gives 4.
   sVirtualMilliseconds.fetch_add(delta, std::memory_order_relaxed);
}

U32 Platform::getTime()
{
   // Widened to 64 bits first, so the last cast just drops the high half: 4294967297 becomes 1.
   return U32(U64(Host::calendarSeconds()));
}

void Platform::getLocalTime(LocalTime& out)
{
   Host::BrokenDownTime t;
   Host::localTime(Host::calendarSeconds(), t);
   out.sec = U8(t.sec);
   out.min = U8(t.min);
   out.hour = U8(t.hour);
   out.month = U8(t.month);
   out.monthday = U8(t.monthDay);
   out.weekday = U8(t.weekDay);
   out.year = U16(t.year);
   out.yearday = U16(t.yearDay);
   out.dst = t.dst;
}
