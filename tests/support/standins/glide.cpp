// A stand-in for the Glide libraries the Voodoo 2 device asks whether a board is there.
//   Glide 2 ("glide2x"): STANDIN_BOARDS boards, the first with STANDIN_FRAME_BUFFER_MB megabytes,
//   scan-line interleaved when STANDIN_SLI is 1.
//   Glide 3 ("glide3x", built with STANDIN_GLIDE3): the hardware's name is STANDIN_HARDWARE_NAME.

#include "platformSDL/glideHardware.h"

#include <cstring>

#define EXPORTED extern "C" __attribute__((visibility("default")))

EXPORTED void grGlideInit() {}

EXPORTED void grGlideShutdown() {}

#ifdef STANDIN_GLIDE3
EXPORTED const char* grGetString(uint32_t selector)
{
   return selector == Glide::HardwareNameSelector ? STANDIN_HARDWARE_NAME : "";
}
#else
EXPORTED int grSstQueryBoards(Glide::HardwareConfig* config)
{
   std::memset(config, 0, sizeof(*config));
   config->boardCount = STANDIN_BOARDS;
   return 1;
}

EXPORTED int grSstQueryHardware(Glide::HardwareConfig* config)
{
   grSstQueryBoards(config);
   config->boards[0].voodoo2.frameBufferMegabytes = STANDIN_FRAME_BUFFER_MB;
   config->boards[0].voodoo2.sliDetected = STANDIN_SLI;
   return 1;
}
#endif
