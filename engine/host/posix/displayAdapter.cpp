// The primary graphics card's ids, as the kernel's DRM layer publishes them.

#include "host/displayModes.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
   /// "0x10de" from a sysfs file as "PREFIX10DE"; the zero id when the file is missing or odd.
   void readId(const char* path, const char* prefix, char out[16])
   {
      unsigned value = 0;
      if (std::FILE* file = std::fopen(path, "r"))
      {
         char text[32] = {};
         if (std::fgets(text, sizeof(text), file))
         {
            char* end = nullptr;
            unsigned long parsed = std::strtoul(text, &end, 16);
            if (end != text && parsed <= 0xFFFF)
               value = unsigned(parsed);
         }
         std::fclose(file);
      }
      std::snprintf(out, 16, "%s%04X", prefix, value);
   }
}

void Host::readPrimaryDisplayAdapterIds(char vendor[16], char device[16])
{
   readId("/sys/class/drm/card0/device/vendor", "VEN_", vendor);
   readId("/sys/class/drm/card0/device/device", "DEV_", device);
}
