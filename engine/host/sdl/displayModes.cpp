#include "host/displayModes.h"

// Before the host's SDL header, whose names turn into calls through its table.
#include <SDL_syswm.h>
#include "host/sdl/sdlFunctions.h"
#include "host/sharedLibraryFunctions.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

// RandR's client library is bound by name when a gamma ramp is first read or set: linked, it cost
// every start the dynamic loader's time for what only a game with a window may ask.
#define ZEMORA_XRANDR_FUNCTIONS(X) \
   X(XRRAllocGamma) \
   X(XRRFreeGamma) \
   X(XRRFreeScreenResources) \
   X(XRRGetCrtcGamma) \
   X(XRRGetCrtcGammaSize) \
   X(XRRGetScreenResources) \
   X(XRRSetCrtcGamma)

namespace
{
   struct XrandrFunctions
   {
      ZEMORA_XRANDR_FUNCTIONS(ZEMORA_LIBRARY_FUNCTION)
      void findAll(Host::LibraryFunctionFinder& finder) { ZEMORA_XRANDR_FUNCTIONS(ZEMORA_FIND_LIBRARY_FUNCTION) }
   };
   XrandrFunctions gXrandr;

   /// Whether the table is filled (tried once).
   bool loadXrandr()
   {
      static const bool loaded = Host::bindLibraryFunctions("libXrandr.so.2", gXrandr).bound();
      return loaded;
   }
}

#define XRRAllocGamma (gXrandr.XRRAllocGamma)
#define XRRFreeGamma (gXrandr.XRRFreeGamma)
#define XRRFreeScreenResources (gXrandr.XRRFreeScreenResources)
#define XRRGetCrtcGamma (gXrandr.XRRGetCrtcGamma)
#define XRRGetCrtcGammaSize (gXrandr.XRRGetCrtcGammaSize)
#define XRRGetScreenResources (gXrandr.XRRGetScreenResources)
#define XRRSetCrtcGamma (gXrandr.XRRSetCrtcGamma)

namespace
{
   /// The X display of an SDL window; false on other window systems.
   bool x11DisplayOf(void* window, Display*& display)
   {
      SDL_SysWMinfo info;
      SDL_VERSION(&info.version);
      if (!window || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) ||
          info.subsystem != SDL_SYSWM_X11)
         return false;
      display = info.info.x11.display;
      return display != nullptr;
   }

   /// Runs use(display, crtc, gammaSize) for every CRTC of the screen with a gamma ramp; false when
   /// RandR has none to offer.
   template <class Use>
   bool forEachCrtc(void* window, Use use)
   {
      Display* display = nullptr;
      if (!x11DisplayOf(window, display) || !loadXrandr())
         return false;
      // Asks the server to look at its outputs: a fresh server reports no CRTC until asked.
      XRRScreenResources* resources = XRRGetScreenResources(display, DefaultRootWindow(display));
      if (!resources)
         return false;
      bool any = false;
      for (int i = 0; i < resources->ncrtc; ++i)
      {
         const int size = XRRGetCrtcGammaSize(display, resources->crtcs[i]);
         if (size < 2)
            continue;
         any = true;
         if (!use(display, resources->crtcs[i], size))
            break;
      }
      XRRFreeScreenResources(resources);
      return any;
   }
}

std::vector<Host::DisplayMode> Host::listDisplayModes()
{
   std::vector<DisplayMode> modes;
   if (!SDL_WasInit(SDL_INIT_VIDEO) && !Host::Sdl::startHeadlessVideo())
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

bool Host::hasDisplayMode(int width, int height, int bitsPerPixel)
{
   for (const DisplayMode& mode : listDisplayModes())
      if (mode.width == width && mode.height == height && mode.bitsPerPixel == bitsPerPixel)
         return true;
   return false;
}

bool Host::getGammaRamp(void* window, uint16_t ramps[3][256])
{
   if (!window || !SDL_WasInit(SDL_INIT_VIDEO))
      return false;
   // The first CRTC's ramp, resampled to 256 entries.
   bool read = false;
   if (forEachCrtc(window, [&](Display* display, RRCrtc crtc, int size) {
          if (XRRCrtcGamma* gamma = XRRGetCrtcGamma(display, crtc))
          {
             for (int i = 0; i < 256; ++i)
             {
                const int from = i * size / 256;
                ramps[0][i] = gamma->red[from];
                ramps[1][i] = gamma->green[from];
                ramps[2][i] = gamma->blue[from];
             }
             XRRFreeGamma(gamma);
             read = true;
          }
          return false;
       }))
      return read;
   return SDL_GetWindowGammaRamp(static_cast<SDL_Window*>(window), ramps[0], ramps[1], ramps[2]) == 0;
}

bool Host::setGammaRamp(void* window, const uint16_t ramps[3][256])
{
   if (!window || !SDL_WasInit(SDL_INIT_VIDEO))
      return false;
   bool written = true;
   if (forEachCrtc(window, [&](Display* display, RRCrtc crtc, int size) {
          XRRCrtcGamma* gamma = XRRAllocGamma(size);
          if (!gamma)
             return written = false;
          for (int i = 0; i < size; ++i)
          {
             const int from = i * 256 / size;
             gamma->red[i] = ramps[0][from];
             gamma->green[i] = ramps[1][from];
             gamma->blue[i] = ramps[2][from];
          }
          XRRSetCrtcGamma(display, crtc, gamma);
          XRRFreeGamma(gamma);
          return true;
       }))
   {
      Display* display = nullptr;
      if (x11DisplayOf(window, display))
         XFlush(display);
      return written;
   }
   return SDL_SetWindowGammaRamp(static_cast<SDL_Window*>(window), ramps[0], ramps[1], ramps[2]) == 0;
}
