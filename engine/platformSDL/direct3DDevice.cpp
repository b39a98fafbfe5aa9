/*
 * Runs the OpenGL interface through a library pair loaded by name, and builds the window, context
 * and display mode around it. Detection loads the pair, describes one pixel format and unloads it
 * again. Activation tears down the old state, loads the pair anew and calls setScreenMode, which
 * does the building and also serves later mode changes. The handles live in gGLWindow and
 * winState, which the GLWindowSteps helpers read and write too. swapBuffers presents frames and,
 * after a loss, polls until the device can be reactivated through Video.
 */
#include "platformSDL/direct3DDevice.h"

#include "console/console.h"
#include "host/displayModes.h"
#include "host/video.h"
#include "platform/platformWindow.h"
#include "gl/platformGL.h"
#include "platformSDL/openGLDevice.h"
#include "platformSDL/window.h"

#include <cstdlib>
#include <string>

namespace
{
   const char* const kGLLibrary = "opengl2d3d.dll";
   const char* const kGLULibrary = "glu2d3d.dll";

   // Set by a swap that reports a loss and cleared when the poll in swapBuffers gets through; it
   // belongs to the process, not to one device object.
   bool gDeviceLost = false;

   bool loadLibraries()
   {
      // An earlier binding is dropped so that init starts with nothing loaded; a failed init is
      // followed by a shutdown too, so callers have nothing to undo.
      if (OpenGL::isLoaded())
         OpenGL::shutdown();
      if (OpenGL::init(kGLLibrary, kGLULibrary))
         return true;
      OpenGL::shutdown();
      return false;
   }
}

bool D3DDeviceSupport::fullScreenMode(const Vector<Resolution>& modes, const Resolution& request, U32 workRight,
                                      U32 workBottom, Resolution& chosen)
{
   if (modes.empty())
      return false;
   // An exact match wins even when it is larger than the work area. With a work area of 1920 by
   // 1040, an unlisted 2560x1440 request falls through to entry 0, while an unlisted 1000x700 goes
   // on to the nearest-mode search.
   for (const Resolution& mode : modes)
      if (mode == request)
      {
         chosen = mode;
         return true;
      }
   if (request.width > workRight || request.height > workBottom)
   {
      chosen = modes[0];
      return true;
   }
   return OpenGLDeviceSupport::closestMode(modes, request, chosen);
}

bool D3DDeviceSupport::windowedReplacement(const Vector<Resolution>& modes, U32 desktopWidth, U32 desktopHeight,
                                           Resolution& chosen)
{
   if (modes.empty())
      return false;
   chosen = modes[0];
   // The empty check above keeps size() - 1 from wrapping, and stopping at 1 keeps the unsigned
   // index from doing so. Both tests are strict: on a 1920x1080 desktop the list 640x480,
   // 1280x720, 1920x1080 skips index 2 and takes index 1.
   for (U32 i = modes.size() - 1; i >= 1; --i)
      if (modes[i].width < desktopWidth && modes[i].height < desktopHeight)
      {
         chosen = modes[i];
         break;
      }
   return true;
}

void applyD3DProfile(const char* vendor, const char* renderer)
{
   Con::setBoolVariable("$pref::Video::safeModeOn", true);
   Con::setBoolVariable("$pref::OpenGL::disableEXTCompiledVertexArray", false);
   Con::setBoolVariable("$pref::OpenGL::disableSubImage", false);
   Con::setBoolVariable("$pref::OpenGL::noEnvColor", true);
   Con::setBoolVariable("$pref::OpenGL::disableARBTextureCompression", false);
   Con::setBoolVariable("$pref::Interior::lockArrays", true);
   Con::setBoolVariable("$pref::TS::skipFirstFog", false);
   Con::setBoolVariable("$pref::OpenGL::disableEXTFogCoord", false);
   // These two values are what activate compares with the running driver, so the settings above
   // are not forced again until the vendor or renderer text changes.
   Con::setVariable("$pref::Video::profiledVendor", vendor);
   Con::setVariable("$pref::Video::profiledRenderer", renderer);
}

D3DDevice::D3DDevice()
{
   // A virtual call made in a constructor stops at this class, so an override in a further derived
   // class would not run here.
   initDevice();
}

void D3DDevice::initDevice()
{
   mDeviceName = "D3D";
   WinDisplayDevice::initDevice();
}

bool D3DDevice::isDeviceLost()
{
   return gDeviceLost;
}

DisplayDevice* D3DDevice::create()
{
   if (!loadLibraries())
      return nullptr;
   bool detected = false;
   if (WglDrawable probe = Host::openProbeWindow(640, 480))
   {
      WglPixelFormat format;
      detected = wglDescribePixelFormat(probe, 1, sizeof(format), &format) != 0;
      Host::closeProbeWindow(probe);
   }
   // The pair is unloaded whether or not the probe succeeded; activate loads it again. Detection
   // therefore ends with no OpenGL library bound.
   OpenGL::shutdown();
   if (!detected)
      return nullptr;
   D3DDevice* device = new D3DDevice();
   // The full-screen restriction is copied from the OpenGL device, which has to be known to Video
   // by now; without one the restriction is off.
   const DisplayDevice* openGL = Video::getDevice("OpenGL");
   device->setFullScreenOnly(openGL && openGL->isFullScreenOnly());
   return device;
}

bool D3DDevice::activate(U32 width, U32 height, U32 bpp, bool fullScreen)
{
   bool needResurrect = false;
   // The old textures and context go while the library that served them is still bound; unloading
   // comes after.
   if (!GLWindowSteps::dropForActivation(needResurrect))
      return false;
   if (OpenGL::isLoaded())
      OpenGL::shutdown();
   if (!OpenGL::init(kGLLibrary, kGLULibrary))
      return false;

   // The mode is forced because Video may still report this very mode although the window has just
   // been destroyed; unforced, the call could return early with nothing built. No context is left
   // at this point, so setScreenMode releases no textures itself and finishActivation does the
   // single resurrect.
   if (!setScreenMode(width, height, bpp, fullScreen || mFullScreenOnly, true, false))
      return false;
   std::string vendor, renderer;
   finishActivation(needResurrect, vendor, renderer);

   Con::setVariable("$pref::Video::displayDevice", "D3D");
   Con::setBoolVariable("$SwapIntervalSupported", false);
   Con::setBoolVariable("$pref::OpenGL::allowTexGen", false);
   Con::setBoolVariable("$pref::environmentMaps", false);
   if (!Con::getBoolVariable("$DisableSystemProfiling") &&
       (vendor != Con::getVariable("$pref::Video::profiledVendor") ||
        renderer != Con::getVariable("$pref::Video::profiledRenderer")))
      applyD3DProfile(vendor.c_str(), renderer.c_str());
   return true;
}

void D3DDevice::shutdown()
{
   // The ramp is written back first because dropQuietly forgets the device context it needs.
   if (gGLWindow.renderingContext && mRestoreGamma)
      Host::setGammaRamp(gGLWindow.deviceContext, mOriginalGamma);
   GLWindowSteps::dropQuietly();
   GLWindowSteps::leaveFullScreen();
   OpenGL::shutdown();
}

bool D3DDevice::setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool forceIt, bool repaint)
{
   // Kept apart from fullScreen, which may be forced on below: the request picks the preference
   // that recordMode writes, the forced value picks the window that is made.
   const bool askedFullScreen = fullScreen;
   const Point2I desktop = Platform::getDesktopResolution();
   if (!fullScreen && mFullScreenOnly)
   {
      Con::warn("D3DDevice::setScreenMode - device or desktop color depth does not allow windowed mode!");
      fullScreen = true;
   }
   else if (!fullScreen && (width >= U32(desktop.x) || height >= U32(desktop.y)))
   {
      Con::warn("D3DDevice::setScreenMode -- can't switch to resolution larger than desktop in windowed mode!");
      Resolution replacement;
      if (!D3DDeviceSupport::windowedReplacement(mResolutionList, U32(desktop.x), U32(desktop.y), replacement))
         return false;
      width = replacement.width;
      height = replacement.height;
      bpp = replacement.bpp;
   }
   // Tested after any replacement and before the teardown, so a refused size leaves the present
   // window and context untouched.
   if (width < 640 || height < 480)
   {
      Con::warn("D3DDevice::setScreenMode -- can't go smaller than 640x480!");
      return false;
   }

   Resolution mode(width, height, bpp);
   if (fullScreen)
   {
      // This changes the depth searched for, not necessarily the result: if 800x600 is listed at
      // 32 bits alone, a search for 800x600x16 can still end at the 32-bit entry.
      if (mFullScreenOnly && bpp != 16)
         mode.bpp = 16;
      // The variable mode is both the request and the result, so fullScreenMode must not write
      // chosen while it still has to read the request.
      if (!D3DDeviceSupport::fullScreenMode(mResolutionList, mode, U32(winState.workAreaRight),
                                            U32(winState.workAreaBottom), mode))
         return false;
   }
   else
      mode.bpp = OpenGLDevice::desktopIs16Bit() ? 16 : U32(Platform::getDesktopBitsPerPixel());

   // In a window mode.bpp already holds the desktop's depth, so asking for the same size at
   // another depth counts as no change.
   if (!forceIt && mode == Video::getResolution() && fullScreen == Video::isFullScreen())
      return true;
   Con::print("Setting screen mode to %dx%dx%d (%s)...", S32(mode.width), S32(mode.height), S32(mode.bpp),
              fullScreen ? "fs" : "w");

   // The wrapper cannot change modes under a live context: everything is made again.
   bool releasedTextures = false;
   if (!GLWindowSteps::dropForRebuild(releasedTextures, true))
      return false;
   // Stays "1" until the new context is current. The failure returns below leave it so, with the
   // old window already gone.
   Con::setVariable("$DeviceContextInactive", "1");

   const char* const failure = "D3DDevice::setScreenMode - ChangeDisplaySettings failed.";
   if (fullScreen)
   {
      Con::print("Changing the display settings to %dx%dx%d...", S32(mode.width), S32(mode.height), S32(mode.bpp));
      const bool offered = Host::hasDisplayMode(S32(mode.width), S32(mode.height), S32(mode.bpp));
      if (!offered)
      {
         Video::setFullScreenFlag(false);
         Con::setBoolVariable("$pref::Video::fullScreen", false);
         reportDisplayChangeFailure(failure, offered);
         return false;
      }
      // The flag has to be set before createMainWindow, placeWindowed and recordMode are reached,
      // since the choice between full screen and window is read back from Video there.
      Video::setFullScreenFlag(true);
   }
   else
   {
      if (OpenGLDevice::desktopIs16Bit() && Platform::getDesktopBitsPerPixel() != 16)
      {
         // The desktop's depth is never switched here, so a 16-bit-only wrapper cannot run in a
         // window on a deeper desktop.
         Con::print("Changing the display settings to %dx%dx%d...", desktop.x, desktop.y, 16);
         Video::setFullScreenFlag(true);
         Con::setBoolVariable("$pref::Video::fullScreen", true);
         reportDisplayChangeFailure(failure, false);
         return false;
      }
      Video::setFullScreenFlag(false);
   }
   Con::setBoolVariable("$pref::Video::fullScreen", Video::isFullScreen());

   Con::print("Creating a new %swindow...", askedFullScreen ? "full-screen " : "");
   Host::requestWindowPixelFormat(S32(mode.bpp), 24, 8);
   if (!createMainWindow(S32(mode.width), S32(mode.height), Video::isFullScreen()))
      return false;
   if (!Video::isFullScreen())
      GLWindowSteps::placeWindowed(mode);

   bool acquired = false;
   if (!GLWindowSteps::acquireDeviceContext(acquired))
      return false;
   // The pixel format must be set on the drawable before a context is created for it, which is the
   // order WGL demands.
   WglPixelFormat format{};
   wglDescribePixelFormat(gGLWindow.deviceContext, 1, sizeof(format), &format);
   wglSetPixelFormat(gGLWindow.deviceContext, 1, &format);
   Con::print("Pixel format set:");
   Con::print("  %d color bits, %d depth bits, %d stencil bits", format.colorBits, format.depthBits,
              format.stencilBits);
   if (!GLWindowSteps::createRenderingContext(releasedTextures))
      return false;

   // A windowed 800x600 request on a full-screen-only device runs full screen yet is stored in the
   // windowed preference, because askedFullScreen is still false.
   GLWindowSteps::recordMode(mode, askedFullScreen);
   Con::setVariable("$DeviceContextInactive", "0");
   Host::showWindow(winState.window);
   Host::raiseWindow(winState.window);
   if (repaint)
      Con::evaluate("resetCanvas();", false);
   return true;
}

void D3DDevice::swapBuffers()
{
   // A non-zero result is taken as a loss. While the flag is set no swap is tried; the call that
   // finds the loss goes straight on to the first poll.
   if (!gDeviceLost)
      gDeviceLost = wglSwapBuffers(gGLWindow.deviceContext) != 0;
   if (!gDeviceLost)
      return;
   // The wrapper answers the poll with non-zero while its Direct3D device cannot be restored yet.
   if (wglCopyContext(nullptr, nullptr, 0) != 0)
      return;
   // Cleared before reactivation, so a swap made during it presents again instead of polling.
   gDeviceLost = false;
   if (Con::isFunction("detachMenuBars"))
      Con::executeFunctionArgs(1, "detachMenuBars");
   Video::reactivate(true);
   if (Con::isFunction("attachMenuBars"))
      Con::executeFunctionArgs(1, "attachMenuBars");
}

const char* D3DDevice::getDriverInfo()
{
   return OpenGLDevice::driverInfoText();
}

bool D3DDevice::getGammaCorrection(F32& gamma)
{
   return OpenGLDevice::readGammaCorrection(gamma);
}

bool D3DDevice::setGammaCorrection(F32)
{
   // The wrapper keeps the desktop's ramp.
   return true;
}

bool D3DDevice::setVerticalSync(bool)
{
   // Refused, in keeping with the $SwapIntervalSupported value that activate publishes.
   return false;
}
