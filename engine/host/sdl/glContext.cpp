// The context functions over SDL. Pixel formats are emulated: SDL cannot list the visuals a
// display offers, so a short fixed list of the formats a game asks for is described, and setting
// one turns it into SDL's context attributes (which apply to the next context created).

#include "host/glContext.h"

#include "host/sdl/sdlFunctions.h"

#include <cstring>

namespace
{
   // One row of the emulated list, in bits per pixel. Format n is row n - 1, which leaves 0 free
   // to mean that a window has no format yet.
   struct FormatBits
   {
      uint8_t color, depth, stencil;
   };

   // Numbered from 1, like the system's formats. The richest come first.
   constexpr FormatBits kFormats[] = {
      {32, 24, 8},
      {32, 24, 0},
      {32, 16, 0},
      {16, 24, 8},
      {16, 16, 0},
   };
   constexpr int kFormatCount = int(sizeof(kFormats) / sizeof(kFormats[0]));
   // The window itself carries its format number under this name, so no separate table has to be
   // kept in step with windows being destroyed.
   const char* const kPixelFormatKey = "zemora.pixelFormat";

   // A drawable is the SDL window pointer itself, so a handle from anywhere else must not be
   // passed in.
   SDL_Window* windowOf(WglDrawable drawable) { return static_cast<SDL_Window*>(drawable); }

   // The caller checks that the number lies between 1 and kFormatCount; the table is indexed here
   // without a test.
   void describe(int format, WglPixelFormat& out)
   {
      const FormatBits& bits = kFormats[format - 1];
      std::memset(&out, 0, sizeof(out));
      out.size = sizeof(WglPixelFormat);
      out.version = 1;
      out.flags = WglDrawToWindow | WglSupportOpenGL | WglDoubleBuffer;
      out.pixelType = WglTypeRGBA;
      out.colorBits = bits.color;
      if (bits.color == 16)
      {
         // A 5-6-5 pixel: blue in bits 0 to 4, green from bit 5, red from bit 11. The blue shift
         // stays 0 from the memset, here and in the 32-bit layout.
         out.redBits = 5, out.greenBits = 6, out.blueBits = 5;
         out.redShift = 11, out.greenShift = 5;
      }
      else
      {
         out.redBits = out.greenBits = out.blueBits = out.alphaBits = 8;
         out.redShift = 16, out.greenShift = 8, out.alphaShift = 24;
      }
      out.depthBits = bits.depth;
      out.stencilBits = bits.stencil;
   }

   // ---- the context functions ------------------------------------------------------------------
   WglBool copyContext(WglContext, WglContext, unsigned) { return 0; }

   // The context takes the attributes in force at this moment, so setPixelFormat has to come
   // first. SDL also makes the new context current on the calling thread.
   WglContext createContext(WglDrawable drawable)
   {
      if (!drawable)
         return nullptr;
      return SDL_GL_CreateContext(windowOf(drawable));
   }

   WglBool deleteContext(WglContext context)
   {
      if (!context)
         return 0;
      SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
      return 1;
   }

   // Asked before any window exists too: without SDL in the process nothing is current.
   WglContext getCurrentContext() { return Host::Sdl::isSdlLoaded() ? SDL_GL_GetCurrentContext() : nullptr; }

   WglDrawable getCurrentDrawable() { return Host::Sdl::isSdlLoaded() ? SDL_GL_GetCurrentWindow() : nullptr; }

   WglProc getProcAddress(const char* name)
   {
      if (!name || !SDL_WasInit(SDL_INIT_VIDEO))
         return nullptr;
      return reinterpret_cast<WglProc>(SDL_GL_GetProcAddress(name));
   }

   WglBool makeCurrent(WglDrawable drawable, WglContext context)
   {
      if (!SDL_WasInit(SDL_INIT_VIDEO))
         return 0;
      // Releasing the current context needs no window.
      if (!context)
         return SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr) == 0;
      // Tested only after the release above, so a null drawable with a null context is a valid way
      // to let go of the current one.
      if (!drawable)
         return 0;
      return SDL_GL_MakeCurrent(windowOf(drawable), static_cast<SDL_GLContext>(context)) == 0;
   }

   // SDL shares objects only between contexts created while sharing was asked for.
   WglBool shareLists(WglContext, WglContext) { return 0; }

   WglBool describeLayerPlane(WglDrawable, int, int, unsigned, WglLayerPlane*) { return 0; }

   // The counts are minimums, not exact matches: a request for 16-bit colour and 16-bit depth gets
   // format 1, whose 32, 24 and 8 bits cover it. A 32-bit depth request fits no row and gets
   // format 1 as well. Only a null request returns 0.
   int choosePixelFormat(WglDrawable, const WglPixelFormat* request)
   {
      if (!request)
         return 0;
      // The first listed format that satisfies every count asked for; else the richest.
      for (int format = 1; format <= kFormatCount; ++format)
      {
         const FormatBits& bits = kFormats[format - 1];
         if (bits.color >= request->colorBits && bits.depth >= request->depthBits &&
             bits.stencil >= request->stencilBits)
            return format;
      }
      return 1;
   }

   // Returns the number of formats whatever the arguments, so a null output serves to ask how many
   // there are. A bad number or a short buffer leaves the output untouched, and the return value
   // does not show it.
   int describePixelFormat(WglDrawable, int format, unsigned bytes, WglPixelFormat* out)
   {
      if (out && format >= 1 && format <= kFormatCount && bytes >= sizeof(WglPixelFormat))
         describe(format, *out);
      return kFormatCount;
   }

   int getPixelFormat(WglDrawable drawable)
   {
      if (!drawable)
         return 0;
      // The number is stored in the pointer value itself. A window without an entry gives null,
      // which reads as 0, no format.
      return int(reinterpret_cast<intptr_t>(SDL_GetWindowData(windowOf(drawable), kPixelFormatKey)));
   }

   // The attributes belong to SDL as a whole, not to this window, so a format set for another
   // window before the context is created replaces them. Repeating a window's own number succeeds
   // without setting them again; a different number is refused.
   WglBool setPixelFormat(WglDrawable drawable, int format, const WglPixelFormat*)
   {
      if (!drawable || format < 1 || format > kFormatCount)
         return 0;
      // A window keeps the format it was given first.
      if (getPixelFormat(drawable) != 0)
         return getPixelFormat(drawable) == format;
      const FormatBits& bits = kFormats[format - 1];
      // Red and blue share a width; green is set apart because 16-bit colour gives it the sixth
      // bit.
      const int channel = bits.color == 16 ? 5 : 8;
      SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
      SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, bits.color == 16 ? 6 : 8);
      SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, bits.depth);
      SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, bits.stencil);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      // No memory is behind this pointer, so nothing has to be freed with the window.
      SDL_SetWindowData(windowOf(drawable), kPixelFormatKey, reinterpret_cast<void*>(intptr_t(format)));
      return 1;
   }

   // SDL reports no result for a swap, so 1 means only that there was a drawable.
   WglBool swapBuffers(WglDrawable drawable)
   {
      if (!drawable)
         return 0;
      SDL_GL_SwapWindow(windowOf(drawable));
      return 1;
   }

   // SDL applies the interval to the current context, so the call fails while none is current.
   WglBool swapInterval(int interval)
   {
      return SDL_WasInit(SDL_INIT_VIDEO) && SDL_GL_SetSwapInterval(interval) == 0;
   }

   int getSwapInterval()
   {
      return SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GL_GetSwapInterval() : 0;
   }

   struct NamedFunction
   {
      const char* name;
      void* function;
   };

   // Accepts any signature and erases it. Whoever looks a function up must cast the pointer back
   // to the exact type before calling it.
   template <class F>
   void* address(F function)
   {
      return reinterpret_cast<void*>(function);
   }

   const NamedFunction kFunctions[] = {
      {"wglCopyContext", address(copyContext)},
      {"wglCreateContext", address(createContext)},
      {"wglDeleteContext", address(deleteContext)},
      {"wglGetCurrentContext", address(getCurrentContext)},
      {"wglGetCurrentDC", address(getCurrentDrawable)},
      {"wglGetProcAddress", address(getProcAddress)},
      {"wglMakeCurrent", address(makeCurrent)},
      {"wglShareLists", address(shareLists)},
      {"wglDescribeLayerPlane", address(describeLayerPlane)},
      {"wglChoosePixelFormat", address(choosePixelFormat)},
      {"wglDescribePixelFormat", address(describePixelFormat)},
      {"wglGetPixelFormat", address(getPixelFormat)},
      {"wglSetPixelFormat", address(setPixelFormat)},
      {"wglSwapBuffers", address(swapBuffers)},
      {"wglSwapIntervalEXT", address(swapInterval)},
      {"wglGetSwapIntervalEXT", address(getSwapInterval)},
   };
}

// Names must match exactly, including case. Null for an unknown name lets the caller tell that a
// function is not offered.
void* Host::findContextFunction(const char* name)
{
   if (!name)
      return nullptr;
   for (const NamedFunction& entry : kFunctions)
      if (std::strcmp(entry.name, name) == 0)
         return entry.function;
   return nullptr;
}

bool Host::swapIntervalAdjustable()
{
   if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_GL_GetCurrentContext())
      return false;
   // Tries out the setter with the value already in force, so the question does not change the
   // interval.
   return SDL_GL_SetSwapInterval(SDL_GL_GetSwapInterval()) == 0;
}

// Unlike setPixelFormat this needs no window and records no format number. Call it before creating
// the window and context it is meant for. Up to 16 colour bits ask for 5-6-5, 17 or more for 8
// bits a channel.
void Host::requestWindowPixelFormat(int colorBits, int depthBits, int stencilBits)
{
   const bool sixteen = colorBits <= 16;
   SDL_GL_SetAttribute(SDL_GL_RED_SIZE, sixteen ? 5 : 8);
   SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, sixteen ? 6 : 8);
   SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, sixteen ? 5 : 8);
   SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
   SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencilBits);
   SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// Reports what the current context really got, which may differ from what was requested. Channels
// of 5, 6 and 5 add up to 16 and count as 16-bit colour; three of 8 add up to 24 and count as 32.
bool Host::describeCurrentContext(WglPixelFormat& out)
{
   if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_GL_GetCurrentContext())
      return false;
   int red = 0, green = 0, blue = 0, depth = 0, stencil = 0, accelerated = 1, doubleBuffer = 0;
   SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
   SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green);
   SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue);
   SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
   SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
   SDL_GL_GetAttribute(SDL_GL_ACCELERATED_VISUAL, &accelerated);
   SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
   // Alpha bits and channel shifts are not filled in below and so read 0, unlike in describe.
   std::memset(&out, 0, sizeof(out));
   out.size = sizeof(WglPixelFormat);
   out.version = 1;
   out.flags = WglDrawToWindow | WglSupportOpenGL | (doubleBuffer ? WglDoubleBuffer : 0) |
               (accelerated ? 0 : WglGenericFormat);
   out.pixelType = WglTypeRGBA;
   // Counted as the engine counts display depths: more than 16 bits of colour is a 32-bit pixel.
   out.colorBits = uint8_t(red + green + blue > 16 ? 32 : 16);
   out.redBits = uint8_t(red), out.greenBits = uint8_t(green), out.blueBits = uint8_t(blue);
   out.depthBits = uint8_t(depth);
   out.stencilBits = uint8_t(stencil);
   return true;
}

// SDL counts the starts of its video subsystem. A successful call keeps one start, which
// closeProbeWindow gives back, so the two must be paired; when the window cannot be made, the
// start is given back at once.
WglDrawable Host::openProbeWindow(int width, int height)
{
   if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      return nullptr;
   SDL_Window* window = SDL_CreateWindow("", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
   if (!window)
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
   return window;
}

// Null is ignored without giving back a start, which matches an open that failed. The window goes
// first because it needs the video subsystem that the last quit shuts down.
void Host::closeProbeWindow(WglDrawable drawable)
{
   if (!drawable)
      return;
   SDL_DestroyWindow(windowOf(drawable));
   SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
