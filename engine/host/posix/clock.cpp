/*
 * Reads the system's clocks: two that count up from an arbitrary start, a raw counter for
 * profiling and the calendar clock, whose seconds can be broken down into local time.
 */
#include "host/clock.h"

#include <time.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

// Goes on counting while the machine is suspended; monotonicNanoseconds does not.
U64 Host::tickMilliseconds()
{
   timespec ts;
   ::clock_gettime(CLOCK_BOOTTIME, &ts);
   return U64(ts.tv_sec) * 1000u + U64(ts.tv_nsec) / 1000000u;
}

U64 Host::monotonicNanoseconds()
{
   timespec ts;
   ::clock_gettime(CLOCK_MONOTONIC, &ts);
   return U64(ts.tv_sec) * 1000000000u + U64(ts.tv_nsec);
}

// The unit depends on the processor: time-stamp ticks on x86, nanoseconds elsewhere.
U64 Host::profileCounter()
{
#if defined(__x86_64__) || defined(__i386__)
   return __rdtsc();
#else
   return monotonicNanoseconds();
#endif
}

S64 Host::calendarSeconds()
{
   return S64(::time(nullptr));
}

S64 Host::calendarMilliseconds()
{
   timespec now{};
   ::clock_gettime(CLOCK_REALTIME, &now);
   return S64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void Host::localTime(S64 seconds, BrokenDownTime& out)
{
   time_t t = time_t(seconds);
   tm parts{};
   ::localtime_r(&t, &parts);
   out.sec = parts.tm_sec;
   out.min = parts.tm_min;
   out.hour = parts.tm_hour;
   out.monthDay = parts.tm_mday;
   // Months run from 0 to 11 and years count from 1900.
   out.month = parts.tm_mon;
   out.year = parts.tm_year;
   out.weekDay = parts.tm_wday;
   out.yearDay = parts.tm_yday;
   out.dst = parts.tm_isdst > 0;
}
