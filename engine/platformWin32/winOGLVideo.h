#pragma once
// The OpenGL display device: the device that renders through the system's OpenGL library.
// What it computes on its own (gamma from and to ramps, the nearest listed mode, the best pixel
// format) is kept apart from what it does to the window, so it can be checked without a display.

#include "host/glContext.h"
#include "platformWin32/winDisplayDevice.h"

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
}
