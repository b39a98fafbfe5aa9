#pragma once
// The engine's clocks: real milliseconds, the virtual clock the main loop advances, calendar time
// and broken-down local time.

#include "platform/types.h"

struct LocalTime
{
   U8 sec;
   U8 min;
   U8 hour;
   U8 month; ///< 0 to 11
   U8 monthday;
   U8 weekday; ///< 0 = Sunday
   U16 year;   ///< years since 1900
   U16 yearday;
   bool dst;
};

namespace Platform
{
   void sleep(U32 milliseconds);
   /// Milliseconds since the system started (wraps at 32 bits).
   U32 getRealMilliseconds();
   /// The virtual clock: starts at 0 and moves only by advanceTime.
   U32 getVirtualMilliseconds();
   void advanceTime(U32 delta);
   /// Seconds since 1970 (the low 32 bits).
   U32 getTime();
   void getLocalTime(LocalTime& out);
}
