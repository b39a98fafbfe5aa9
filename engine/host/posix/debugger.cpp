/*
 * Detects an attached tracer and raises a breakpoint trap only then, because an unhandled SIGTRAP
 * would end the process.
 */
#include "host/debugger.h"

#include <csignal>
#include <cstdio>
#include <cstring>

bool Host::isDebuggerAttached()
{
   // The kernel names the tracing process in /proc/self/status; 0 means none.
   std::FILE* f = std::fopen("/proc/self/status", "r");
   if (!f)
      return false;
   char line[256];
   bool attached = false;
   while (std::fgets(line, sizeof line, f))
   {
      if (std::strncmp(line, "TracerPid:", 10) == 0)
      {
         const char* p = line + 10;
         while (*p == ' ' || *p == '\t')
            p++;
         // The first digit decides, as no process id starts with 0: "1234" is attached, "0" is
         // not.
         attached = *p && *p != '0';
         break;
      }
   }
   std::fclose(f);
   return attached;
}

void Host::debugBreak()
{
   if (isDebuggerAttached())
      std::raise(SIGTRAP);
}
