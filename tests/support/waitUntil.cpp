/*
 * Both waits share one polling loop, timed on the steady clock so that a change of the system time
 * cannot shorten or stretch them.
 */
#include "support/waitUntil.h"

#include <thread>

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline,
               std::chrono::milliseconds step)
{
   const auto end = std::chrono::steady_clock::now() + deadline;
   for (;;)
   {
      if (condition())
         return true;
      if (std::chrono::steady_clock::now() >= end)
         return condition();
      std::this_thread::sleep_for(step);
   }
}

void keepPumping(const std::function<void()>& pump, std::chrono::milliseconds duration,
                 std::chrono::milliseconds step)
{
   // The condition never holds, so waitUntil uses up the full duration.
   waitUntil([&] { pump(); return false; }, duration, step);
}
