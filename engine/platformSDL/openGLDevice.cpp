// The OpenGL display device: detection, activation, mode changes, gamma and vertical sync over
// the host layer's windows and contexts, and the device's pure rules (gamma ramps, mode choice,
// pixel formats, what a mode change rebuilds).

#include "platformSDL/openGLDevice.h"

#include "console/console.h"
#include "console/returnBuffers.h"
#include "host/displayModes.h"
#include "host/video.h"
#include "platform/platformMessageBox.h"
#include "platform/platformWindow.h"
#include "platformSDL/cardProfiles.h"
#include "gl/platformGL.h"
#include "platformSDL/window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Inverts the formula of rampFromGamma: if value / 65535 is (i / 256) to the power gamma, then
// gamma is the quotient of the two logarithms. Entry 128 with value 16383 gives log(0.25) /
// log(0.5), about 2. The result is the mean over the usable entries; gamma is not written when
// there are none. Entry 0 is left out because its logarithm is infinite.
bool OpenGLDeviceSupport::gammaFromRamp(const U16 ramp[256], F32& gamma)
{
   F64 sum = 0.0;
   U32 count = 0;
   for (U32 i = 1; i < 256; ++i)
   {
      const U32 value = ramp[i];
      // Entries at either end may have been clipped: 0 has no finite logarithm, and 65535 would
      // count as a gamma of 0 and pull the mean down.
      if (value == 0 || value == 65535)
         continue;
      sum += std::log(F64(value) / 65535.0) / std::log(F64(i) / 256.0);
      ++count;
   }
   // A ramp of only 0 and 65535 says nothing about its gamma.
   if (count == 0)
      return false;
   gamma = F32(sum / count);
   return true;
}

// The index is divided by 256, as gammaFromRamp expects, so a gamma of 1 ends at 65279 in entry
// 255, not at 65535.
void OpenGLDeviceSupport::rampFromGamma(F32 gamma, U16 ramp[256])
{
   for (U32 i = 0; i < 256; ++i)
   {
      const F64 value = 65535.0 * std::pow(F64(i) / 256.0, F64(gamma));
      // The clamp comes before the cast because converting an out-of-range floating-point value to
      // U16 is undefined. A negative gamma, for instance, makes the power greater than 1, and
      // infinite for entry 0.
      ramp[i] = U16(value < 0.0 ? 0.0 : value > 65535.0 ? 65535.0 : value);
   }
}

// Returns false only for an empty list, and then leaves chosen as it was. An exact match of size
// and depth wins wherever it stands in the list.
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
   S64 best = -1;
   for (const Resolution& mode : modes)
   {
      // The distance is the sum of the height and width differences, plus 1 for another depth.
      // Against 1024x768x32, the mode 1024x768x16 scores 1 and 800x600x32 scores 168 + 224 = 392.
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

// Fills in a request for chooseBestPixelFormat. The flags are demands there, so asking for stereo
// rules out formats without it, while the bit counts are only preferences.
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

// Returns the number of the chosen format, counted from 1, or 0 when none qualifies. On success
// request is overwritten with the description of that format, so a caller that still needs the
// original wishes must keep a copy; on failure it is unchanged.
S32 OpenGLDeviceSupport::chooseBestPixelFormat(WglDrawable drawable, WglPixelFormat& request)
{
   WglPixelFormat candidate;
   // The call's return value serves as the number of formats, so a result of 0 skips the loop and
   // ends in "none found".
   S32 count = wglDescribePixelFormat(drawable, 1, sizeof(candidate), &candidate);
   if (count > 256)
      count = 256;
   S32 bestFormat = 0;
   WglPixelFormat best{};
   for (S32 format = 1; format <= count; ++format)
   {
      if (!wglDescribePixelFormat(drawable, format, sizeof(candidate), &candidate))
         continue;
      // Generic formats, those that are not RGBA and those lacking a requested flag are dropped
      // before any bit counts are compared.
      if ((candidate.flags & WglGenericFormat) || candidate.pixelType != WglTypeRGBA ||
          (candidate.flags & request.flags) != request.flags)
         continue;
      // The first format that qualifies becomes the one to beat, however far its bit counts are
      // from the request.
      if (bestFormat == 0)
      {
         bestFormat = format;
         best = candidate;
         continue;
      }
      // A candidate replaces the best at the first test it passes.
      const bool betterColor = best.colorBits != request.colorBits &&
                               (candidate.colorBits == request.colorBits || candidate.colorBits > best.colorBits);
      // An exact match beats a larger count, and a larger count beats a smaller one until the
      // match is found. With 24 requested, a best of 16 gives way to 32, and 32 then gives way to
      // 24.
      const bool betterDepth = best.depthBits != request.depthBits &&
                               (candidate.depthBits == request.depthBits || candidate.depthBits > best.depthBits);
      // More stencil bits count as better only if some were requested; with 0 requested, only a
      // format without stencil bits improves on one that has them.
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
   if (bestFormat)
      request = best;
   return bestFormat;
}

// A new colour depth needs a rebuild, because a window's pixel format cannot be changed once set.
// In safe mode entering, leaving or staying in full screen also rebuilds, so only a change from
// window to window escapes it. A change of size alone, such as 800x600x32 to 1024x768x32 in a
// window, is Keep.
OpenGLDeviceSupport::ModeChange OpenGLDeviceSupport::planModeChange(const Resolution& current, bool currentFullScreen,
                                                                    const Resolution& mode, bool fullScreen,
                                                                    bool safeMode)
{
   if (mode.bpp != current.bpp || (safeMode && (fullScreen || fullScreen != currentFullScreen)))
      return ModeChange::Rebuild;
   if (fullScreen != currentFullScreen)
      return ModeChange::ChangeStyle;
   return ModeChange::Keep;
}

// ---- the device -------------------------------------------------------------------------------------

namespace
{
   bool gProfiledThisRun = false;
   // Set by OpenGLDevice::create during detection and read through desktopIs16Bit; it is false
   // until a probe has found 16 bits.
   bool gDesktopIs16Bit = false;

   const char* const kRequires16BitTitle = "Requires 16-Bit Desktop";
   const char* const kRequires16BitText = "You must run in 16-bit color to run a Zemora game.\nPlease quit the game, set "
                                          "your desktop color depth to 16-bit\nand then restart the application.";

   // glGetString returns null when no context is current, so callers must be ready for null.
   const char* glText(GLenum name)
   {
      return reinterpret_cast<const char*>(glGetString(name));
   }

   /// Modes of at least 480 x 360 at 16 and at 32 bits per pixel.
   struct DesktopDepths
   {
      bool has16 = false;
      bool has32 = false;
   };
   DesktopDepths probeDesktopColourDepths()
   {
      DesktopDepths depths;
      for (const Host::DisplayMode& mode : Host::listDisplayModes())
      {
         if (mode.width < 480 || mode.height < 360)
            continue;
         depths.has16 = depths.has16 || mode.bitsPerPixel == 16;
         depths.has32 = depths.has32 || mode.bitsPerPixel == 32;
      }
      return depths;
   }

   /// Chooses a format for the request on the probe window and describes what a context made with
   /// it really offers. False when no format qualifies or no context can be made.
   bool probeFormat(WglDrawable probe, U8 colorBits, U8 depthBits, U8 stencilBits, WglPixelFormat& described)
   {
      WglPixelFormat request;
      OpenGLDeviceSupport::initPixelFormatDescriptor(request, colorBits, depthBits, stencilBits, false);
      const S32 format = OpenGLDeviceSupport::chooseBestPixelFormat(probe, request);
      if (!format)
         return false;
      described = request;
      // A window keeps its first format: a later request is described from the list alone.
      if (!wglSetPixelFormat(probe, format, &request))
         return true;
      WglContext context = wglCreateContext(probe);
      // The description is read from the current context, so it must be made current first. It is
      // released again before it is deleted and before create closes the window.
      if (context && wglMakeCurrent(probe, context))
      {
         Host::describeCurrentContext(described);
         wglMakeCurrent(nullptr, nullptr);
      }
      if (context)
         wglDeleteContext(context);
      return true;
   }
}

bool OpenGLDevice::desktopIs16Bit()
{
   return gDesktopIs16Bit;
}

OpenGLDevice::OpenGLDevice()
{
   // Within a constructor this call reaches this class's own initDevice, even when the object
   // being built is of a derived class.
   initDevice();
}

void OpenGLDevice::initDevice()
{
   mDeviceName = "OpenGL";
   WinDisplayDevice::initDevice();
}

// Loads the OpenGL library, tries a format on a hidden window and unloads the library again;
// activate loads it anew. The result is null when the library does not load, no probe window opens
// or no accelerated format is found. Otherwise the caller receives a newly allocated device.
DisplayDevice* OpenGLDevice::create()
{
   const DesktopDepths depths = probeDesktopColourDepths();
   const S32 desktopBits = Platform::getDesktopBitsPerPixel();

   if (OpenGL::isLoaded())
      OpenGL::shutdown();
   if (!OpenGL::init("opengl32", "glu32"))
   {
      OpenGL::shutdown();
      return nullptr;
   }

   bool detected = false;
   bool fullScreenOnly = false;
   // A hidden window stands for the test window; without a display there is none.
   WglDrawable probe = Host::openProbeWindow(640, 480);
   if (probe)
   {
      WglPixelFormat described;
      if (probeFormat(probe, 16, 16, 8, described))
      {
         // Mesa's software rasteriser is reported accelerated: on machines without a graphics
         // card it is the only OpenGL there is.
         const bool accelerated = (described.flags & WglGenericFormat) == 0;
         if (accelerated)
         {
            detected = true;
            if (desktopBits == 16 || described.colorBits == 16)
               gDesktopIs16Bit = true;
            WglPixelFormat deep;
            // The tests are ordered so that the second probe runs only for a desktop below 16 bits
            // without a usable 32-bit mode.
            if (desktopBits < 16 && !depths.has32 && probeFormat(probe, 32, 24, 8, deep) && deep.colorBits == 16)
            {
               Platform::showInfoBox(kRequires16BitTitle, kRequires16BitText);
               detected = false;
            }
            else
               fullScreenOnly = described.colorBits == 16;
         }
      }
      else if (desktopBits < 16)
      {
         // The desktop's depth cannot be switched from here; a game that needs 16 bits says so.
         Platform::showInfoBox(kRequires16BitTitle, kRequires16BitText);
      }
      Host::closeProbeWindow(probe);
   }
   OpenGL::shutdown();

   if (!detected)
      return nullptr;
   OpenGLDevice* device = new OpenGLDevice();
   device->setFullScreenOnly(fullScreenOnly);
   return device;
}

// The order matters: old state is dropped, the library is loaded, a mode is opened, and only then
// can the vendor and renderer be read and compared with the profiled ones. A failure up to the
// opening of the mode returns false.
bool OpenGLDevice::activate(U32 width, U32 height, U32 bpp, bool fullScreen)
{
   Con::print("Activating the OpenGL display device...");
   bool needResurrect = false;
   // needResurrect is filled in here and handed to finishActivation once the new context exists.
   if (!GLWindowSteps::dropForActivation(needResurrect))
      return false;

   if (OpenGL::isLoaded())
      OpenGL::shutdown();
   if (!OpenGL::init("opengl32", "glu32"))
      return false;

   // Profiling before the first full-screen mode was a rule of one old Windows version only.
   gProfiledThisRun = true;

   // The mode is forced because one equal to the recorded mode would otherwise return early
   // without opening anything. Adding mFullScreenOnly here makes full screen count as asked for
   // and avoids the windowed-mode warning.
   if (!setScreenMode(width, height, bpp, fullScreen || mFullScreenOnly, true, false))
      return false;

   std::string vendor, renderer;
   finishActivation(needResurrect, vendor, renderer);
   Con::setVariable("$pref::Video::displayDevice", "OpenGL");

   // The card is profiled again only when its vendor or renderer differs from the stored
   // preference, and not at all when profiling is disabled.
   if (!Con::getBoolVariable("$DisableSystemProfiling") &&
       (vendor != Con::getVariable("$pref::Video::profiledVendor") ||
        renderer != Con::getVariable("$pref::Video::profiledRenderer")))
   {
      CardProfiles::process(vendor.c_str(), renderer.c_str());
      trimResolutionList();

      // The profile may ask for another mode; one the preference does not spell out keeps the
      // mode just opened.
      const bool wantsFullScreen = Con::getBoolVariable("$pref::Video::fullScreen", false) || fullScreen;
      const char* text =
         Con::getVariable(wantsFullScreen ? "$pref::Video::resolution" : "$pref::Video::windowedRes");
      S32 w = 0, h = 0, b = 0;
      // All three numbers are required: "800 600 32" sets a mode, while "800 600" matches only two
      // and changes nothing.
      if (std::sscanf(text, "%d %d %d", &w, &h, &b) == 3)
         setScreenMode(U32(w), U32(h), U32(b), wantsFullScreen, false, false);
   }

   if (OpenGL::gExtensionState.swapInterval)
      setVerticalSync(!Con::getBoolVariable("$pref::Video::disableVerticalSync"));

   Con::setBoolVariable("$pref::OpenGL::allowTexGen", true);
   return true;
}

// Tears down in reverse order of use: gamma while the device context is still held, then the
// rendering context, the device context and last the full-screen mode.
void OpenGLDevice::shutdown()
{
   Con::print("Shutting down the OpenGL display device...");
   if (gGLWindow.renderingContext)
   {
      if (mRestoreGamma)
         Host::setGammaRamp(gGLWindow.deviceContext, mOriginalGamma);
      Con::print("Making the GL rendering context not current...");
      // The context is released from the thread before it is deleted.
      wglMakeCurrent(nullptr, nullptr);
      if (Con::getBoolVariable("$pref::Video::deleteContext", true))
      {
         Con::print("Deleting the GL rendering context...");
         wglDeleteContext(gGLWindow.renderingContext);
      }
      // The handle is cleared even when the preference keeps the context from being deleted, so
      // setScreenMode sees none and creates a new one.
      gGLWindow.renderingContext = nullptr;
   }
   if (gGLWindow.deviceContext)
   {
      Con::print("Releasing the device context...");
      gGLWindow.deviceContext = nullptr;
   }
   if (Host::isWindowFullScreen(winState.window))
   {
      const Point2I desktop = Platform::getDesktopResolution();
      Con::print("Restoring the desktop display settings (%dx%dx%d)...", desktop.x, desktop.y,
                 Platform::getDesktopBitsPerPixel());
      const Resolution current = Video::getResolution();
      Host::setWindowFullScreen(winState.window, false, S32(current.width), S32(current.height), S32(current.bpp));
   }
}

// First settles a permitted mode, then switches the display, and then creates whatever is absent:
// window, device context, pixel format, rendering context. Each stage relies on the ones before
// it. With forceIt false, a request for the mode already in use returns true without touching
// anything.
bool OpenGLDevice::setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool forceIt, bool repaint)
{
   const bool safeMode = Con::getBoolVariable("$pref::Video::safeModeOn", false);
   // Keeps the caller's wish, since fullScreen may be forced to true below; recordMode receives
   // this value.
   const bool askedFullScreen = fullScreen;

   if (!fullScreen && mFullScreenOnly)
   {
      Con::warn("OpenGLDevice::setScreenMode - device or desktop color depth does not allow windowed mode!");
      fullScreen = true;
   }
   else if (!fullScreen && (width >= U32(winState.workAreaRight) || height >= U32(winState.workAreaBottom)))
   {
      Con::warn("OpenGLDevice::setScreenMode -- can't switch to resolution larger than desktop in windowed mode!");
      // A window beyond the desktop is no use to anyone, and one of absurd size overflows the
      // drawing library's buffers on the next frame: the window gets the work area instead, and
      // the mode recorded (and answered by getRes) is the one really set.
      const U32 askedWidth = width, askedHeight = height;
      // A work area of 0 counts as unknown and sets no limit. With a work area of 1920x1040, a
      // request for 2560x1440 becomes 1920x1040, while 1920x1000 draws the first warning but keeps
      // its size.
      if (winState.workAreaRight > 0 && width > U32(winState.workAreaRight))
         width = U32(winState.workAreaRight);
      if (winState.workAreaBottom > 0 && height > U32(winState.workAreaBottom))
         height = U32(winState.workAreaBottom);
      if (width != askedWidth || height != askedHeight)
         Con::warn("OpenGLDevice::setScreenMode -- the window is limited to the desktop's work area, %ux%u.", width,
                   height);
   }

   // Tested after the limit above, so a work area only 460 high makes a windowed request fail too.
   if (width < 640 || height < 480)
   {
      Con::warn("OpenGLDevice::setScreenMode -- can't go smaller than 640x480!");
      return false;
   }

   // The requested depth matters only in full screen; a window takes the depth of the desktop.
   Resolution mode(width, height, bpp);
   if (fullScreen)
   {
      if (mFullScreenOnly && bpp != 16)
         mode.bpp = 16;
      // A device without modes has nothing to switch the display to.
      if (!OpenGLDeviceSupport::closestMode(mResolutionList, mode, mode))
         return false;
   }
   else
      mode.bpp = U32(Platform::getDesktopBitsPerPixel());

   // Compared only after the mode has been adjusted, so a request that ends up as the current mode
   // also counts as no change.
   if (!forceIt && mode == Video::getResolution() && fullScreen == Video::isFullScreen())
      return true;

   Con::print("Setting screen mode to %dx%dx%d (%s)...", S32(mode.width), S32(mode.height), S32(mode.bpp),
              fullScreen ? "fs" : "w");

   // Set when dropForRebuild lets the textures go, and passed on to createRenderingContext.
   bool releasedTextures = false;
   // The plan must be made before setFullScreenFlag is called below, because it compares the
   // request with the state still recorded in Video.
   switch (OpenGLDeviceSupport::planModeChange(Video::getResolution(), Video::isFullScreen(), mode, fullScreen,
                                               safeMode))
   {
      case OpenGLDeviceSupport::ModeChange::Rebuild:
         if (!GLWindowSteps::dropForRebuild(releasedTextures, Con::getBoolVariable("$pref::Video::deleteContext", true)))
            return false;
         break;
      case OpenGLDeviceSupport::ModeChange::ChangeStyle:
         // The style follows the full-screen switch below: the host makes a full-screen window
         // borderless and a windowed one framed.
         Con::print("Changing the window style...");
         break;
      case OpenGLDeviceSupport::ModeChange::Keep:
         break;
   }

   const Point2I desktop = Platform::getDesktopResolution();
   if (!fullScreen)
   {
      if (winState.window)
         Host::showWindow(winState.window);
      if (Host::isWindowFullScreen(winState.window))
      {
         Con::print("Changing to the desktop display settings (%dx%dx%d)...", desktop.x, desktop.y,
                    Platform::getDesktopBitsPerPixel());
         Host::setWindowFullScreen(winState.window, false, S32(mode.width), S32(mode.height), S32(mode.bpp));
      }
      Video::setFullScreenFlag(false);
   }
   else
   {
      Con::print("Changing the display settings to %dx%dx%d...", S32(mode.width), S32(mode.height), S32(mode.bpp));
      // A window made later takes the display over as it is created.
      const bool offered = Host::hasDisplayMode(S32(mode.width), S32(mode.height), S32(mode.bpp));
      if (!offered || (winState.window && !Host::setWindowFullScreen(winState.window, true, S32(mode.width),
                                                                      S32(mode.height), S32(mode.bpp))))
      {
         // The flag and the preference both go back to windowed, and an existing window gets the
         // size still recorded in Video.
         Video::setFullScreenFlag(false);
         Con::setBoolVariable("$pref::Video::fullScreen", false);
         if (winState.window)
            Host::setWindowFullScreen(winState.window, false, S32(Video::getResolution().width),
                                      S32(Video::getResolution().height), S32(Video::getResolution().bpp));
         reportDisplayChangeFailure("OpenGLDevice::setScreenMode - ChangeDisplaySettings failed.", offered);
         return false;
      }
      Video::setFullScreenFlag(true);
   }
   Con::setBoolVariable("$pref::Video::fullScreen", Video::isFullScreen());

   bool newWindow = false;
   if (!winState.window)
   {
      Con::print("Creating a new %swindow...", askedFullScreen ? "full-screen " : "");
      // The window's visual is chosen as it is made: ask for the format first.
      Host::requestWindowPixelFormat(S32(mode.bpp), 24, 8);
      if (!createMainWindow(S32(mode.width), S32(mode.height), fullScreen))
         return false;
      newWindow = true;
   }

   if (!fullScreen)
      GLWindowSteps::placeWindowed(mode);

   bool newDeviceContext = false;
   // newDeviceContext tells whether a context was newly acquired, which decides below whether
   // vertical sync is applied again.
   if (!GLWindowSteps::acquireDeviceContext(newDeviceContext))
      return false;

   // Only a new window gets a pixel format, since a window accepts one just once.
   if (newWindow)
   {
      WglPixelFormat format;
      OpenGLDeviceSupport::initPixelFormatDescriptor(format, U8(mode.bpp), 24, 8, false);
      const S32 chosen = OpenGLDeviceSupport::chooseBestPixelFormat(gGLWindow.deviceContext, format);
      if (!chosen)
         return false;
      wglDescribePixelFormat(gGLWindow.deviceContext, chosen, sizeof(format), &format);
      if (!wglSetPixelFormat(gGLWindow.deviceContext, chosen, &format))
         return false;
      Con::print("Pixel format set:");
      Con::print("  %d color bits, %d depth bits, %d stencil bits", format.colorBits, format.depthBits,
                 format.stencilBits);
   }

   // Bitmap rows have no padding: uploads read them with an alignment of 1.
   if (!gGLWindow.renderingContext && !GLWindowSteps::createRenderingContext(releasedTextures))
      return false;
   // This is state of the rendering context, so it has to follow its creation. With OpenGL's
   // default alignment of 4, a row of three RGB pixels would be read as 12 bytes instead of 9.
   glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

   if (newDeviceContext && OpenGL::gExtensionState.swapInterval)
      setVerticalSync(!Con::getBoolVariable("$pref::Video::disableVerticalSync"));

   // Placed after the last step that can fail, so an early return never records a mode that was
   // not fully set up.
   GLWindowSteps::recordMode(mode, askedFullScreen);

   Host::showWindow(winState.window);
   Host::raiseWindow(winState.window);

   // Skipped during activation, which passes false for repaint.
   if (repaint)
      Con::evaluate("resetCanvas();", false);
   return true;
}

// Does nothing while no device context is held, as after shutdown.
void OpenGLDevice::swapBuffers()
{
   if (gGLWindow.deviceContext)
      wglSwapBuffers(gGLWindow.deviceContext);
}

// Joins vendor, renderer, version and extensions with tabs in a console return buffer, which the
// caller does not free. Without a current context the fields are empty but the tabs remain.
const char* OpenGLDevice::driverInfoText()
{
   const char* parts[] = {glText(GL_VENDOR), glText(GL_RENDERER), glText(GL_VERSION), glText(GL_EXTENSIONS)};
   // Starts at 4 for the three tabs and the terminator: strings of 6, 8, 3 and 100 characters need
   // 121 bytes.
   U32 length = 4;
   for (const char*& part : parts)
   {
      if (!part)
         part = "";
      length += U32(std::strlen(part));
   }
   char* text = Con::allocReturnBuffer(length);
   std::snprintf(text, length, "%s\t%s\t%s\t%s", parts[0], parts[1], parts[2], parts[3]);
   return text;
}

const char* OpenGLDevice::getDriverInfo()
{
   return driverInfoText();
}

// Only the first of the three ramps is measured, which is enough for ramps written by
// setGammaCorrection because it makes them all equal. Gamma is unchanged when the result is false.
bool OpenGLDevice::readGammaCorrection(F32& gamma)
{
   U16 ramps[3][256];
   if (!Host::getGammaRamp(gGLWindow.deviceContext, ramps))
      return false;
   return OpenGLDeviceSupport::gammaFromRamp(ramps[0], gamma);
}

bool OpenGLDevice::getGammaCorrection(F32& gamma)
{
   return readGammaCorrection(gamma);
}

// One ramp is computed and copied to the other two, so all three channels get the same curve.
bool OpenGLDevice::setGammaCorrection(F32 gamma)
{
   U16 ramps[3][256];
   OpenGLDeviceSupport::rampFromGamma(gamma, ramps[0]);
   std::memcpy(ramps[1], ramps[0], sizeof(ramps[0]));
   std::memcpy(ramps[2], ramps[0], sizeof(ramps[0]));
   return Host::setGammaRamp(gGLWindow.deviceContext, ramps);
}

// Returns false when the extension is absent or the call fails. An interval of 1 makes each swap
// wait for a vertical retrace, and 0 swaps without waiting. The setting belongs to the current
// context, so one must exist first.
bool OpenGLDevice::setVerticalSync(bool on)
{
   if (!OpenGL::gExtensionState.swapInterval)
      return false;
   return wglSwapIntervalEXT(on ? 1 : 0) != 0;
}
