#pragma once
// The loop's pacing: once per loop pass, waits out the rest of the configured interval and posts
// one TimeEvent carrying the milliseconds since the previous one. Sub-millisecond remainders are
// carried into the next reading, so no time is ever lost between events.

#include "platform/platformNet.h"
#include "platform/types.h"

class TimeManager
{
public:
   /// Reads the monotonic clock in nanoseconds; replaceable for tests.
   using NanosecondClock = U64 (*)();
   /// Waits up to the given milliseconds (less when input arrives); replaceable for tests.
   using Sleeper = void (*)(U32 milliseconds);

   static void process();

   /// Milliseconds since the last reset (whole ones; the fraction is carried by reset).
   static U32 getElapsedMs();
   static void reset();

   /// Test hooks: null restores the host's monotonic clock and sleep.
   static void setClock(NanosecondClock clock, Sleeper sleeper);
   /// Whether the game is in the background (its window lacks the focus): paces at
   /// $Pref::backgroundSleepTime instead of $Pref::timeManagerProcessInterval.
   static void setBackground(bool background);
   /// The least milliseconds the next pass waits, whatever the pacing preferences say: the game
   /// sets it while nothing is drawn, to the time until something is due, so that a game without
   /// a window sleeps instead of spinning. 0 leaves the pacing to the preferences.
   static void setIdleWait(U32 milliseconds);
   /// Sockets whose input ends the wait early, as the display's input does: set before each pass
   /// (the list is copied) by a game that waits with nothing to draw, so that what arrives on
   /// them is read at once instead of after the wait. Without a window open the wait watches
   /// only them; with one, the display's events (and the sockets, once, before the wait).
   static void setWakeSockets(const Net::WakeSocket* sockets, U32 count);
};
