#pragma once
// The OpenGL display device: the device that renders through the system's OpenGL library.
// What it computes on its own (gamma from and to ramps, the nearest listed mode, the best pixel
// format, what a mode change must rebuild) is kept apart from what it does to the window, so it
// can be checked without a display.

#include "host/glContext.h"
#include "platformSDL/displayDevice.h"

namespace OpenGLDeviceSupport
{
   /// The gamma a ramp was made with: the average of log(v / 65535) / log(i / 256) over the entries
   /// i = 1..255 strictly between 0 and 65535. False when no entry qualifies.
   bool gammaFromRamp(const U16 ramp[256], F32& gamma);
   /// ramp[i] = 65535 * (i / 256)^gamma, truncated.
   void rampFromGamma(F32 gamma, U16 ramp[256]);

   /// The full-screen mode for a request: the first equal entry, else the nearest by
   /// |dh| + |dw| + (1 when the depth differs), the earliest of equal distances. False for an
   /// empty list.
   bool closestMode(const Vector<Resolution>& modes, const Resolution& request, Resolution& chosen);

   /// A double-buffered RGBA window format with the given counts.
   void initPixelFormatDescriptor(WglPixelFormat& request, U8 colorBits, U8 depthBits, U8 stencilBits,
                                  bool stereo);
   /// The best of the drawable's formats for the request (described through the bound
   /// wglDescribePixelFormat), copied over the request; 0 when none qualifies.
   S32 chooseBestPixelFormat(WglDrawable drawable, WglPixelFormat& request);

   /// What a mode change does to the window and the rendering context.
   enum class ModeChange
   {
      Keep,        ///< same window, same context: only the size (or nothing) changes
      ChangeStyle, ///< same window and context, between windowed and full screen
      Rebuild,     ///< a new window, pixel format and context (textures released and resurrected)
   };
   /// A new depth always rebuilds; in safe mode so does any full-screen mode or a switch between
   /// windowed and full screen.
   ModeChange planModeChange(const Resolution& current, bool currentFullScreen, const Resolution& mode,
                             bool fullScreen, bool safeMode);
}

class OpenGLDevice : public WinDisplayDevice
{
public:
   OpenGLDevice();

   /// Detection: a new device when the system's OpenGL offers an accelerated pixel format,
   /// else null.
   static DisplayDevice* create();

   void initDevice() override;
   bool activate(U32 width, U32 height, U32 bpp, bool fullScreen) override;
   void shutdown() override;
   bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool forceIt = false,
                      bool repaint = true) override;
   void swapBuffers() override;
   const char* getDriverInfo() override;
   bool getGammaCorrection(F32& gamma) override;
   bool setGammaCorrection(F32 gamma) override;
   bool setVerticalSync(bool on) override;

   /// The vendor, renderer, version and extension strings of the current context joined by tabs,
   /// in a script return buffer (the other GL-based devices answer the same way).
   static const char* driverInfoText();
   /// The gamma of the window's hardware ramp (shared with the Direct3D-wrapper device).
   static bool readGammaCorrection(F32& gamma);

   /// Set by detection when the desktop or the only accelerated format has 16 bits per pixel.
   static bool desktopIs16Bit();
};
