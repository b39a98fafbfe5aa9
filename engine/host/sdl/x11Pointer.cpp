#include "host/sdl/x11Pointer.h"

// SDL's declarations before the function table's macros that stand for them.
#include <SDL_syswm.h>
#include "host/sdl/sdlFunctions.h"
#include "host/sharedLibraryFunctions.h"

#include <X11/Xlib.h>

namespace
{
#define ZEMORA_XLIB_POINTER_FUNCTIONS(X) X(XQueryPointer)
   struct XlibPointerFunctions
   {
      ZEMORA_XLIB_POINTER_FUNCTIONS(ZEMORA_LIBRARY_FUNCTION)
      void findAll(Host::LibraryFunctionFinder& finder) { ZEMORA_XLIB_POINTER_FUNCTIONS(ZEMORA_FIND_LIBRARY_FUNCTION) }
   };
   XlibPointerFunctions gXlib;

   // SDL's X backend has the library loaded already: binding it costs a look-up.
   bool loadXlib()
   {
      static const bool loaded = Host::bindLibraryFunctions("libX11.so.6", gXlib).bound();
      return loaded;
   }
}

bool Host::Sdl::queryX11Pointer(SDL_Window* window, int& x, int& y)
{
   SDL_SysWMinfo info;
   SDL_VERSION(&info.version);
   if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
       !info.info.x11.display || !loadXlib())
      return false;
   ::Window root = 0, child = 0;
   int rootX = 0, rootY = 0;
   unsigned int buttons = 0;
   return gXlib.XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY, &x, &y,
                              &buttons) != 0;
}
