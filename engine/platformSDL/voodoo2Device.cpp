/*
 * Detects the board, lists the modes it can take and drives it through its own OpenGL library.
 * Creation asks both Glide libraries, leaves the resulting mode flags in a file-level variable,
 * and the constructor turns them into the resolution list. Activation drops the old drawing state,
 * loads the library, makes a window and sets its pixel format, then leaves the display switch and
 * the rendering context to setScreenMode. That method also serves later mode changes, so it first
 * tears down whatever context exists. The drawable and context live in gGLWindow, shared with the
 * other GL devices.
 */
#include "platformSDL/voodoo2Device.h"

#include "console/console.h"
#include "host/displayModes.h"
#include "host/sharedLibrary.h"
#include "host/video.h"
#include "platform/platformWindow.h"
#include "platformSDL/glideHardware.h"
#include "gl/platformGL.h"
#include "platformSDL/displayDevice.h"
#include "platformSDL/openGLDevice.h"
#include "platformSDL/window.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
   // Carries the detected flags from create to initDevice, which takes no arguments. It must be
   // filled before the constructor runs, because the constructor builds the list from it.
   U32 gModeFlags = 0;

   template <class Function>
   Function lookUp(Host::SharedLibrary* library, const char* name)
   {
      return reinterpret_cast<Function>(Host::findSharedLibrarySymbol(library, name));
   }

   /// Glide 2: how many boards, and the first one's memory and interleaving. False without a board.
   bool queryGlide2(U32& modeFlags)
   {
      Host::SharedLibrary* library = Host::openSharedLibrary("glide2x");
      if (!library)
         return false;
      Glide::HardwareConfig config{};
      const auto queryBoards = lookUp<Glide::QueryBoards>(library, "grSstQueryBoards");
      // The comma expression fills config only when the entry was found. Without it the && stops
      // first and the answer is false.
      const bool present = queryBoards && (queryBoards(&config), config.boardCount > 0);
      if (present)
      {
         const auto init = lookUp<Glide::Init>(library, "grGlideInit");
         const auto queryHardware = lookUp<Glide::QueryHardware>(library, "grSstQueryHardware");
         const auto shutdown = lookUp<Glide::Shutdown>(library, "grGlideShutdown");
         // A board that is present but lacks one of these entries still counts: modeFlags keeps
         // the caller's value, 0 from create, and only 640 x 480 is offered.
         if (init && queryHardware && shutdown)
         {
            init();
            queryHardware(&config);
            modeFlags = Voodoo2DeviceSupport::modeFlags(config.boards[0].voodoo2.sliDetected != 0,
                                                        config.boards[0].voodoo2.frameBufferMegabytes);
            shutdown();
         }
      }
      // The looked-up functions lie inside this library, so none may be called after this.
      Host::closeSharedLibrary(library);
      return present;
   }

   /// Glide 3: the hardware must call itself a Voodoo 2.
   bool glide3NamesAVoodoo2()
   {
      Host::SharedLibrary* library = Host::openSharedLibrary("glide3x");
      if (!library)
         return false;
      bool named = false;
      const auto init = lookUp<Glide::Init>(library, "grGlideInit");
      const auto getString = lookUp<Glide::GetString>(library, "grGetString");
      const auto shutdown = lookUp<Glide::Shutdown>(library, "grGlideShutdown");
      if (init && getString && shutdown)
      {
         init();
         const char* name = getString(Glide::HardwareNameSelector);
         // Compared while the library is still open, since the text comes from it; only the bool
         // outlives the close. A null name counts as no match.
         named = name && std::strcmp(name, "Voodoo2") == 0;
         shutdown();
      }
      Host::closeSharedLibrary(library);
      return named;
   }
}

void Voodoo2DeviceSupport::buildResolutionList(U32 modeFlags, Vector<Resolution>& list)
{
   list.clear();
   list.push_back(Resolution(640, 480, 16));
   if (modeFlags & 1)
      list.push_back(Resolution(800, 600, 16));
   if (modeFlags & 2)
   {
      Con::print("SLI detected.");
      list.push_back(Resolution(960, 720, 16));
      list.push_back(Resolution(1024, 768, 16));
   }
}

U32 Voodoo2DeviceSupport::modeFlags(bool sliDetected, S32 frameBufferMegabytes)
{
   // An interleaved pair with 4 MB gives 3, so all four modes are listed; a single board with 2 MB
   // gives 0, leaving just 640 x 480.
   if (sliDetected)
      return frameBufferMegabytes >= 4 ? 3 : 1;
   return frameBufferMegabytes >= 4 ? 1 : 0;
}

bool Voodoo2DeviceSupport::closestMode(const Vector<Resolution>& modes, U32 width, U32 height, Resolution& chosen)
{
   if (modes.empty())
      return false;
   // Negative means no candidate yet, as a real distance is at least 0.
   S64 best = -1;
   for (const Resolution& mode : modes)
   {
      // Widened to signed 64 bits before subtracting, since an unsigned difference would wrap when
      // the mode is larger than the request.
      const S64 distance = std::llabs(S64(height) - S64(mode.height)) + std::llabs(S64(width) - S64(mode.width));
      if (distance == 0)
      {
         chosen = mode;
         return true;
      }
      // Strictly less keeps the earlier of equals: 720 x 540 is 140 away from both 640 x 480 (60 +
      // 80) and 800 x 600 (60 + 80), so 640 x 480 stays.
      if (best < 0 || distance < best)
      {
         best = distance;
         chosen = mode;
      }
   }
   return true;
}

Voodoo2Device::Voodoo2Device()
{
   initDevice();
}

void Voodoo2Device::initDevice()
{
   mDeviceName = "Voodoo2";
   mFullScreenOnly = true;
   Voodoo2DeviceSupport::buildResolutionList(gModeFlags, mResolutionList);
}

DisplayDevice* Voodoo2Device::create()
{
   // Cleared first so that flags from an earlier detection cannot survive one that reads none. The
   // Glide 3 library is not opened unless Glide 2 found a board.
   gModeFlags = 0;
   if (!queryGlide2(gModeFlags) || !glide3NamesAVoodoo2())
      return nullptr;
   return new Voodoo2Device();
}

bool Voodoo2Device::activate(U32 width, U32 height, U32, bool)
{
   bool needResurrect = false;
   if (!GLWindowSteps::dropForActivation(needResurrect))
      return false;
   // A library loaded earlier has to go before init binds this board's entries into the same
   // function table.
   if (OpenGL::isLoaded())
      OpenGL::shutdown();
   if (!OpenGL::init("3dfxvgl", "glu32"))
      return false;

   Video::setFullScreenFlag(true);
   Con::setVariable("$pref::Video::fullScreen", "true");
   Con::print("Creating a new full-screen window...");
   // The display change of setScreenMode below takes the display over.
   Host::requestWindowPixelFormat(16, 16, 8);
   // Made as an ordinary window; setScreenMode switches it to full screen once the pixel format is
   // set.
   if (!createMainWindow(S32(width), S32(height), false))
      return false;

   WglDrawable drawable = Host::getWindowDrawable(winState.window);
   if (!drawable)
      return false;
   WglPixelFormat format;
   OpenGLDeviceSupport::initPixelFormatDescriptor(format, 16, 16, 8, false);
   const S32 chosen = OpenGLDeviceSupport::chooseBestPixelFormat(drawable, format);
   // Overwrites the requested values with those of the chosen format, so the lines printed below
   // show what was really obtained.
   wglDescribePixelFormat(drawable, chosen, sizeof(format), &format);
   if (!wglSetPixelFormat(drawable, chosen, &format))
      return false;
   Con::print("Pixel format set:");
   Con::print("  %d color bits, %d depth bits, %d stencil bits", format.colorBits, format.depthBits,
              format.stencilBits);

   const Resolution current = Video::getResolution();
   Video::setCurrentMode(Resolution(current.width, current.height, 16), true);
   // Forced, because the mode recorded just above may equal the request, and setScreenMode would
   // then return before creating a context. Repainting is off since the textures are not back yet.
   if (!setScreenMode(width, height, 16, true, true, false))
      return false;

   std::string vendor, renderer;
   GLWindowSteps::printDriverInformation(vendor, renderer);
   // Raises unset or smaller values to 1 and leaves larger ones alone.
   for (const char* preference :
        {"$pref::OpenGL::mipReduction", "$pref::OpenGL::interiorMipReduction", "$pref::OpenGL::skyMipReduction"})
      if (Con::getIntVariable(preference, 0) < 1)
         Con::setIntVariable(preference, 1);
   // The profiled pair is not written, so these apply at every activation of such a card.
   if (vendor != Con::getVariable("$pref::Video::profiledVendor") ||
       renderer != Con::getVariable("$pref::Video::profiledRenderer"))
   {
      Con::setBoolVariable("$pref::OpenGL::disableEXTCompiledVertexArray", false);
      Con::setBoolVariable("$pref::OpenGL::disableSubImage", false);
      Con::setBoolVariable("$pref::OpenGL::noEnvColor", true);
      Con::setBoolVariable("$pref::OpenGL::disableARBTextureCompression", false);
      Con::setBoolVariable("$pref::Interior::lockArrays", true);
      Con::setBoolVariable("$pref::TS::skipFirstFog", false);
      Con::setBoolVariable("$pref::OpenGL::noDrawArraysAlpha", true);
   }
   // Has to follow setScreenMode, which creates the context the textures are loaded into.
   if (needResurrect)
   {
      Con::print("Resurrecting the texture manager...");
      GLWindowSteps::textureResurrect();
   }
   Host::showWindow(winState.window);
   Host::raiseWindow(winState.window);
   OpenGL::initExtensions();
   Con::setBoolVariable("$SwapIntervalSupported", false);
   Con::setVariable("$pref::Video::displayDevice", "Voodoo2");
   Con::setBoolVariable("$pref::OpenGL::allowTexGen", true);
   return true;
}

void Voodoo2Device::shutdown()
{
   GLWindowSteps::dropQuietly();
   GLWindowSteps::leaveFullScreen();
}

bool Voodoo2Device::setScreenMode(U32 width, U32 height, U32, bool fullScreen, bool forceIt, bool repaint)
{
   // Only a warning: the switch goes on in full screen.
   if (!fullScreen)
      Con::warn("Sorry, the Voodoo 2 display device only supports full-screen!");
   Resolution mode;
   if (!Voodoo2DeviceSupport::closestMode(mResolutionList, width, height, mode))
      return false;
   // The comparison with the current resolution below includes the depth, so it is fixed at 16
   // first.
   mode.bpp = 16;
   if (!forceIt && mode == Video::getResolution())
      return true;
   Con::print("Setting screen mode to %dx%dx16 (fs)...", S32(mode.width), S32(mode.height));

   bool releasedTextures = false;
   // Textures belong to the context, so they are released while it is still current; then it is
   // detached and deleted. The flag tells createRenderingContext that they were released here.
   if (gGLWindow.renderingContext)
   {
      Con::print("Killing the texture manager...");
      GLWindowSteps::textureRelease();
      releasedTextures = true;
      Con::print("Making the rendering context not current...");
      if (!wglMakeCurrent(nullptr, nullptr))
         return false;
      Con::print("Deleting the rendering context...");
      if (!wglDeleteContext(gGLWindow.renderingContext))
         return false;
      gGLWindow.renderingContext = nullptr;
   }
   if (gGLWindow.deviceContext)
   {
      Con::print("Releasing the device context...");
      gGLWindow.deviceContext = nullptr;
   }

   Con::print("Changing the display settings to %dx%dx16...", S32(mode.width), S32(mode.height));
   const bool offered = Host::hasDisplayMode(S32(mode.width), S32(mode.height), 16);
   // The switch is not tried for a mode the display does not list; offered then selects the reason
   // shown in the box.
   if (!offered || !Host::setWindowFullScreen(winState.window, true, S32(mode.width), S32(mode.height), 16))
   {
      GLWindowSteps::leaveFullScreen();
      WinDisplayDevice::reportDisplayChangeFailure(nullptr, offered);
      return false;
   }
   Host::showWindow(winState.window);

   bool acquired = false;
   if (!GLWindowSteps::acquireDeviceContext(acquired) || !GLWindowSteps::createRenderingContext(releasedTextures))
      return false;

   // Reached only with a working context, and records the mode actually chosen, which may differ
   // from the requested size.
   Video::setCurrentMode(mode, true);
   GLWindowSteps::recordMode(mode, true);
   if (repaint)
      Con::evaluate("resetCanvas();", false);
   return true;
}

void Voodoo2Device::swapBuffers()
{
   if (gGLWindow.deviceContext)
      wglSwapBuffers(gGLWindow.deviceContext);
}

const char* Voodoo2Device::getDriverInfo()
{
   return OpenGLDevice::driverInfoText();
}

bool Voodoo2Device::getGammaCorrection(F32& gamma)
{
   // A fixed answer: nothing is read from the board, and setGammaCorrection does not change it.
   gamma = 0.8f;
   return true;
}

bool Voodoo2Device::setGammaCorrection(F32 gamma)
{
   // The board's own gamma entries are never bound (the extension scan does not ask for them), so
   // this reaches their placeholder and fails, as the library expects nothing else.
   U16 ramps[3][256];
   // One curve is computed and copied to the other two channels, so red, green and blue are
   // corrected alike.
   OpenGLDeviceSupport::rampFromGamma(gamma, ramps[0]);
   std::memcpy(ramps[1], ramps[0], sizeof(ramps[0]));
   std::memcpy(ramps[2], ramps[0], sizeof(ramps[0]));
   return OpenGL::gFunctionTable.wglSetDeviceGammaRamp3DFXEntry(gGLWindow.deviceContext, ramps) != 0;
}

bool Voodoo2Device::setVerticalSync(bool)
{
   return false;
}

S32 Voodoo2Device::getMaxTextureSize()
{
   // The board draws through its own OpenGL library, bound into the same function table.
   return GLWindowSteps::maxTextureSize();
}
