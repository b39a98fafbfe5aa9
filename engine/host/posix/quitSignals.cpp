#include "host/events.h"

#include <csignal>

namespace
{
   volatile std::sig_atomic_t gQuitRequested = 0;

   void onQuitSignal(int)
   {
      gQuitRequested = 1;
   }
}

void Host::installQuitSignals()
{
   struct sigaction action = {};
   action.sa_handler = &onQuitSignal;
   sigemptyset(&action.sa_mask);
   // Restart interrupted calls: the loop notices the request at its next pass anyway.
   action.sa_flags = SA_RESTART;
   sigaction(SIGINT, &action, nullptr);
   sigaction(SIGTERM, &action, nullptr);
}

bool Host::takeQuitSignal()
{
   if (!gQuitRequested)
      return false;
   gQuitRequested = 0;
   return true;
}
