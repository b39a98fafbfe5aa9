/*
 * Holds the display calculations that need no window of their own: gamma to and from a ramp, the
 * nearest screen mode and the best pixel format. The functions keep no state between calls and
 * answer through reference parameters. A pixel format request is first filled by
 * initPixelFormatDescriptor, then handed to chooseBestPixelFormat, which compares it with what the
 * drawable offers.
 */
#include "platformWin32/winOGLVideo.h"

#include "platformWin32/platformGL.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

bool OpenGLDeviceSupport::gammaFromRamp(const U16 ramp[256], F32& gamma)
{
   F64 sum = 0.0;
   U32 count = 0;
   for (U32 i = 1; i < 256; ++i)
   {
      const U32 value = ramp[i];
      if (value == 0 || value == 65535)
         continue;
      // Index 0 is left out because log(0) has no finite value; for 1 to 255 the divisor is below
      // zero, never zero itself.
      sum += std::log(F64(value) / 65535.0) / std::log(F64(i) / 256.0);
      ++count;
   }
   // A ramp of only 0 and 65535 says nothing about its gamma.
   if (count == 0)
      return false;
   gamma = F32(sum / count);
   return true;
}

void OpenGLDeviceSupport::rampFromGamma(F32 gamma, U16 ramp[256])
{
   for (U32 i = 0; i < 256; ++i)
   {
      // With gamma 1, entry 128 is 65535 * 0.5 = 32767.5, stored as 32767.
      const F64 value = 65535.0 * std::pow(F64(i) / 256.0, F64(gamma));
      ramp[i] = U16(value < 0.0 ? 0.0 : value > 65535.0 ? 65535.0 : value);
   }
}

bool OpenGLDeviceSupport::closestMode(const Vector<Resolution>& modes, const Resolution& request, Resolution& chosen)
{
   if (modes.empty())
      return false;
   for (const Resolution& mode : modes)
      if (mode == request)
      {
         chosen = mode;
         return true;
      }
   // A negative best means nothing has been measured yet, so the first mode is taken.
   S64 best = -1;
   for (const Resolution& mode : modes)
   {
      // For a request of 800x600 at 32 bits, 1024x768 at 32 scores 168 + 224 = 392 and 640x480 at
      // 16 scores 120 + 160 + 1 = 281, so the smaller mode wins.
      const S64 distance = std::llabs(S64(request.height) - S64(mode.height)) +
                           std::llabs(S64(request.width) - S64(mode.width)) + (mode.bpp != request.bpp ? 1 : 0);
      if (best < 0 || distance < best)
      {
         best = distance;
         chosen = mode;
      }
   }
   return true;
}

void OpenGLDeviceSupport::initPixelFormatDescriptor(WglPixelFormat& request, U8 colorBits, U8 depthBits,
                                                    U8 stencilBits, bool stereo)
{
   std::memset(&request, 0, sizeof(request));
   request.size = sizeof(WglPixelFormat);
   request.version = 1;
   request.flags = WglDrawToWindow | WglSupportOpenGL | WglDoubleBuffer | (stereo ? WglStereo : 0);
   request.pixelType = WglTypeRGBA;
   request.colorBits = colorBits;
   request.depthBits = depthBits;
   request.stencilBits = stencilBits;
}

S32 OpenGLDeviceSupport::chooseBestPixelFormat(WglDrawable drawable, WglPixelFormat& request)
{
   WglPixelFormat candidate;
   // The call returns the number of formats, which are numbered from 1; 0 means failure and skips
   // the loop.
   S32 count = wglDescribePixelFormat(drawable, 1, sizeof(candidate), &candidate);
   if (count > 256)
      count = 256;
   S32 bestFormat = 0;
   WglPixelFormat best{};
   for (S32 format = 1; format <= count; ++format)
   {
      if (!wglDescribePixelFormat(drawable, format, sizeof(candidate), &candidate))
         continue;
      // Extra flags are allowed, but each requested one must be there.
      if ((candidate.flags & WglGenericFormat) || candidate.pixelType != WglTypeRGBA ||
          (candidate.flags & request.flags) != request.flags)
         continue;
      if (bestFormat == 0)
      {
         bestFormat = format;
         best = candidate;
         continue;
      }
      // A candidate replaces the best at the first test it passes.
      const bool betterColor = best.colorBits != request.colorBits &&
                               (candidate.colorBits == request.colorBits || candidate.colorBits > best.colorBits);
      const bool betterDepth = best.depthBits != request.depthBits &&
                               (candidate.depthBits == request.depthBits || candidate.depthBits > best.depthBits);
      const bool betterStencil =
         best.stencilBits != request.stencilBits &&
         (candidate.stencilBits == request.stencilBits ||
          (candidate.stencilBits > best.stencilBits && request.stencilBits > 0));
      if (betterColor || betterDepth || betterStencil)
      {
         bestFormat = format;
         best = candidate;
      }
   }
   // The request is left untouched when no format qualifies.
   if (bestFormat)
      request = best;
   return bestFormat;
}
