#pragma once
// Host clocks: a monotonic millisecond tick, a high-resolution counter, the calendar time and its
// local broken-down form.

#include "platform/types.h"

namespace Host
{
   /// Milliseconds since the system started (monotonic; callers keep the low 32 bits).
   U64 tickMilliseconds();
   /// Nanoseconds on a monotonic clock with an arbitrary origin.
   U64 monotonicNanoseconds();
   /// A fast, monotonic counter for timing short blocks: the processor's time-stamp counter
   /// where there is one, else nanoseconds.
   U64 profileCounter();
   /// Seconds since 1970-01-01 UTC.
   S64 calendarSeconds();
   /// Milliseconds since 1970-01-01 UTC.
   S64 calendarMilliseconds();

   struct BrokenDownTime
   {
      int sec, min, hour;
      int monthDay; ///< 1-31
      int month;    ///< 0-11
      int year;     ///< years since 1900
      int weekDay;  ///< 0 = Sunday
      int yearDay;  ///< 0-365
      bool dst;     ///< daylight saving in effect
   };
   /// The local broken-down form of a calendar time (seconds since 1970).
   void localTime(S64 seconds, BrokenDownTime& out);
}
