#include "host/cpuSpeed.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

U32 Host::processorMhz()
{
   // The kernel states the current rate per core; the first one stands for all. Measuring it
   // instead would cost a second at start-up.
   std::FILE* f = std::fopen("/proc/cpuinfo", "r");
   if (!f)
      return 0;
   char line[512];
   U32 mhz = 0;
   while (std::fgets(line, sizeof line, f))
   {
      if (std::strncmp(line, "cpu MHz", 7) != 0)
         continue;
      const char* colon = std::strchr(line, ':');
      if (colon)
      {
         // Digits only, so the locale's decimal separator never matters.
         const char* p = colon + 1;
         while (*p == ' ' || *p == '\t')
            p++;
         U32 whole = 0;
         while (*p >= '0' && *p <= '9')
            whole = whole * 10 + U32(*p++ - '0');
         if (*p == '.' && p[1] >= '5' && p[1] <= '9')
            whole++;
         mhz = whole;
      }
      break;
   }
   std::fclose(f);
   return mhz;
}
