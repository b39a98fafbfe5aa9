/*
 * Holds the switch in one atomic, filled from the environment on the first query unless
 * setAutoAnswer has stored a value before.
 */
#include "host/autoAnswer.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
   // -1: not decided yet (read the environment on first use), 0 off, 1 on.
   std::atomic<int> sAutoAnswer{-1};
}

bool Host::autoAnswer()
{
   int state = sAutoAnswer.load(std::memory_order_relaxed);
   if (state < 0)
   {
      const char* env = std::getenv("ZEMORA_AUTO_ANSWER");
      // Unset, empty or "0" gives 0; other text, even "no", gives 1.
      state = (env && *env && std::strcmp(env, "0") != 0) ? 1 : 0;
      sAutoAnswer.store(state, std::memory_order_relaxed);
   }
   return state == 1;
}

void Host::setAutoAnswer(bool on)
{
   sAutoAnswer.store(on ? 1 : 0, std::memory_order_relaxed);
}
