// A stand-in for the OpenGL libraries the optional display devices load by name: the Direct3D
// wrapper ("opengl2d3d", context functions prefixed "wd3d") and the 3dfx OpenGL ("3dfxvgl",
// prefixed "wgl"). GL calls reach Mesa: the library depends on libGL, and a look-up through its
// handle finds Mesa's names. Contexts are made over SDL on the window the engine hands in.
//
// Switches, read at every call:
//   ZEMORA_STANDIN_REFUSE_FORMAT=1  wglDescribePixelFormat answers 0 (the wrapper cannot render)
//   ZEMORA_STANDIN_DEVICE_LOST=1    swaps report a lost device and present nothing; the
//                                   CopyContext poll answers non-zero until it is cleared

#include "host/glContext.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#ifndef STANDIN_PREFIX
#define STANDIN_PREFIX wgl
#endif
#define STANDIN_JOIN2(a, b) a##b
#define STANDIN_JOIN(a, b) STANDIN_JOIN2(a, b)
#define PREFIXED(name) STANDIN_JOIN(STANDIN_PREFIX, name)
#define EXPORTED extern "C" __attribute__((visibility("default")))

namespace
{
   int gPresentedFrames = 0;

   bool switchOn(const char* name)
   {
      const char* value = std::getenv(name);
      return value && std::strcmp(value, "1") == 0;
   }

   SDL_Window* windowOf(WglDrawable drawable) { return static_cast<SDL_Window*>(drawable); }
}

EXPORTED int standinPresentedFrames()
{
   return gPresentedFrames;
}

EXPORTED WglBool PREFIXED(CopyContext)(WglContext, WglContext, unsigned)
{
   return switchOn("ZEMORA_STANDIN_DEVICE_LOST") ? 1 : 0;
}

EXPORTED WglContext PREFIXED(CreateContext)(WglDrawable drawable)
{
   return drawable ? SDL_GL_CreateContext(windowOf(drawable)) : nullptr;
}

EXPORTED WglBool PREFIXED(DeleteContext)(WglContext context)
{
   if (!context)
      return 0;
   SDL_GL_DeleteContext(context);
   return 1;
}

EXPORTED WglContext PREFIXED(GetCurrentContext)()
{
   return SDL_GL_GetCurrentContext();
}

EXPORTED WglDrawable PREFIXED(GetCurrentDC)()
{
   return SDL_GL_GetCurrentWindow();
}

EXPORTED WglProc PREFIXED(GetProcAddress)(const char* name)
{
   return reinterpret_cast<WglProc>(SDL_GL_GetProcAddress(name));
}

EXPORTED WglBool PREFIXED(MakeCurrent)(WglDrawable drawable, WglContext context)
{
   if (!context)
      return SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr) == 0;
   return drawable && SDL_GL_MakeCurrent(windowOf(drawable), context) == 0;
}

EXPORTED WglBool PREFIXED(ShareLists)(WglContext, WglContext)
{
   return 0;
}

EXPORTED WglBool PREFIXED(DescribeLayerPlane)(WglDrawable, int, int, unsigned, WglLayerPlane*)
{
   return 0;
}

EXPORTED int wglChoosePixelFormat(WglDrawable, const WglPixelFormat*)
{
   return 1;
}

EXPORTED int wglDescribePixelFormat(WglDrawable, int format, unsigned bytes, WglPixelFormat* out)
{
   if (switchOn("ZEMORA_STANDIN_REFUSE_FORMAT"))
      return 0;
   if (out && format == 1 && bytes >= sizeof(WglPixelFormat))
   {
      std::memset(out, 0, sizeof(*out));
      out->size = sizeof(WglPixelFormat);
      out->version = 1;
      out->flags = WglDrawToWindow | WglSupportOpenGL | WglDoubleBuffer;
      out->pixelType = WglTypeRGBA;
      out->colorBits = 16;
      out->depthBits = 16;
      out->stencilBits = 8;
   }
   return 1;
}

EXPORTED int wglGetPixelFormat(WglDrawable drawable)
{
   return drawable ? 1 : 0;
}

EXPORTED WglBool wglSetPixelFormat(WglDrawable drawable, int format, const WglPixelFormat*)
{
   return drawable && format == 1;
}

/// The wrapper's convention: non-zero when the device was lost (nothing presented), 0 after a
/// normal swap. The 3dfx library answers as the system's swap does: non-zero on success.
EXPORTED WglBool wglSwapBuffers(WglDrawable drawable)
{
#ifdef STANDIN_D3D
   if (switchOn("ZEMORA_STANDIN_DEVICE_LOST"))
      return 1;
#endif
   if (!drawable)
      return 0;
   SDL_GL_SwapWindow(windowOf(drawable));
   ++gPresentedFrames;
#ifdef STANDIN_D3D
   return 0;
#else
   return 1;
#endif
}
