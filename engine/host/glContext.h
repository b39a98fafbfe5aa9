#pragma once
// Rendering contexts for the OpenGL binding. The engine's OpenGL layer speaks in terms of the
// classic context interface (create, delete and make current a context for a window, look up
// procedures, choose and set pixel formats, swap). Linux's libGL exports none of those names, so
// the host offers the same functions over SDL's OpenGL calls; the binding fetches them by name
// when it loads the system library.
//
// A drawable is the SDL window the context draws into (what the window layer hands out as the
// window's native handle); a context is SDL's context handle.

#include <cstdint>

using WglDrawable = void*;
using WglContext = void*;
using WglProc = void (*)();
using WglBool = int;

/// The description of a pixel format: the 40-byte record the context interface has always used.
struct WglPixelFormat
{
   uint16_t size;
   uint16_t version;
   uint32_t flags;
   uint8_t pixelType;
   uint8_t colorBits;
   uint8_t redBits, redShift, greenBits, greenShift, blueBits, blueShift;
   uint8_t alphaBits, alphaShift;
   uint8_t accumBits, accumRedBits, accumGreenBits, accumBlueBits, accumAlphaBits;
   uint8_t depthBits;
   uint8_t stencilBits;
   uint8_t auxBuffers;
   uint8_t layerType;
   uint8_t reserved;
   uint32_t layerMask;
   uint32_t visibleMask;
   uint32_t damageMask;
};
static_assert(sizeof(WglPixelFormat) == 40, "pixel format records are 40 bytes");

/// Pixel format flags (bits of WglPixelFormat::flags, combined with '|') and pixel types.
inline constexpr uint32_t WglDoubleBuffer = 0x00000001;
inline constexpr uint32_t WglStereo = 0x00000002;
inline constexpr uint32_t WglDrawToWindow = 0x00000004;
inline constexpr uint32_t WglSupportOpenGL = 0x00000020;
/// A format of the system's own software renderer rather than the display driver's.
inline constexpr uint32_t WglGenericFormat = 0x00000040;
inline constexpr uint8_t WglTypeRGBA = 0;

/// Layer planes are not offered; the record only has to exist for the signature.
struct WglLayerPlane
{
   uint16_t size;
   uint16_t version;
   uint32_t flags;
};

namespace Host
{
   /// The host's implementation of a context function named as the classic interface names it
   /// ("wglCreateContext", "wglSwapBuffers", "wglSwapIntervalEXT" ...); null for other names.
   void* findContextFunction(const char* name);

   /// True when the current context's swap interval can be changed (probed by setting the
   /// current value again).
   bool swapIntervalAdjustable();

   /// The colour, depth and stencil bits the next window made for OpenGL asks the display for
   /// (a window's visual is chosen when it is made, so this comes before the window).
   void requestWindowPixelFormat(int colorBits, int depthBits, int stencilBits);

   /// Describes the context current on this thread as a pixel format: what the display really
   /// gave (colour, depth and stencil bits), marked generic when it is not accelerated. False
   /// without a current context.
   bool describeCurrentContext(WglPixelFormat& out);

   /// A hidden window that can carry an OpenGL context, for finding out what the display offers
   /// before the game's window exists. It keeps SDL's video running while it lives. Null without
   /// a display.
   WglDrawable openProbeWindow(int width, int height);
   void closeProbeWindow(WglDrawable drawable);
}
