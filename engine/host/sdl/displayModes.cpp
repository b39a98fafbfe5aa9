#include "host/displayModes.h"

#include <SDL.h>

std::vector<Host::DisplayMode> Host::listDisplayModes()
{
   std::vector<DisplayMode> modes;
   if (!SDL_WasInit(SDL_INIT_VIDEO))
      return modes;
   const int count = SDL_GetNumDisplayModes(0);
   for (int i = 0; i < count; ++i)
   {
      SDL_DisplayMode mode;
      if (SDL_GetDisplayMode(0, i, &mode) == 0)
         modes.push_back({mode.w, mode.h, int(SDL_BYTESPERPIXEL(mode.format)) * 8});
   }
   return modes;
}

bool Host::getGammaRamp(void* window, uint16_t ramps[3][256])
{
   if (!window || !SDL_WasInit(SDL_INIT_VIDEO))
      return false;
   return SDL_GetWindowGammaRamp(static_cast<SDL_Window*>(window), ramps[0], ramps[1], ramps[2]) == 0;
}

bool Host::setGammaRamp(void* window, const uint16_t ramps[3][256])
{
   if (!window || !SDL_WasInit(SDL_INIT_VIDEO))
      return false;
   return SDL_SetWindowGammaRamp(static_cast<SDL_Window*>(window), ramps[0], ramps[1], ramps[2]) == 0;
}
