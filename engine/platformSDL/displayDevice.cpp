/*
 * Collects the display's usable modes and carries out the window and context steps that the
 * GL-based devices string together. The steps share gGLWindow and winState: a drop step clears the
 * handles, then acquireDeviceContext and createRenderingContext fill them again for the new
 * window. Whether textures were released travels through a bool from the drop step to whichever
 * later step resurrects them, so that release and resurrect stay paired. recordMode comes last and
 * publishes the mode to Video, the platform layer and the preferences.
 */
#include "platformSDL/displayDevice.h"

#include "console/console.h"
#include "host/displayModes.h"
#include "host/video.h"
#include "platform/gameInterface.h"
#include "platform/platformMessageBox.h"
#include "platform/platformWindow.h"
#include "gl/platformGL.h"
#include "platformSDL/window.h"

#include <cstdio>

GLWindowState gGLWindow;

void WinDisplayDevice::buildResolutionList(const Vector<Resolution>& displayModes, Vector<Resolution>& list)
{
   // The input must be a different vector from list, since this would empty it. Given 1024x768x32,
   // 800x500x32, 1024x768x32 and 640x480x16, the result is 1024x768x32 and 640x480x16; the order
   // matters because the mode choosers fall back to entry 0.
   list.clear();
   for (const Resolution& mode : displayModes)
   {
      if (mode.width < 640 || mode.height < 480 || (mode.bpp != 16 && mode.bpp != 32))
         continue;
      bool known = false;
      for (const Resolution& listed : list)
         known = known || listed == mode;
      if (!known)
         list.push_back(mode);
   }
}

void WinDisplayDevice::initDevice()
{
   Vector<Resolution> displayModes;
   // Values of zero or less are dropped before the unsigned casts: a width of -1 would become
   // 4294967295 and pass the minimum size test.
   for (const Host::DisplayMode& mode : Host::listDisplayModes())
      if (mode.width > 0 && mode.height > 0 && mode.bitsPerPixel > 0)
         displayModes.push_back(Resolution(U32(mode.width), U32(mode.height), U32(mode.bitsPerPixel)));
   buildResolutionList(displayModes, mResolutionList);
}

void WinDisplayDevice::reportDisplayChangeFailure(const char* errorLine, bool modeOffered)
{
   if (errorLine)
      Con::error("%s", errorLine);
   Platform::showInfoBox("Display Change Failed", modeOffered ? "Hardware failed to switch to the specified mode."
                                                              : "The specified mode is not supported by this device.");
}

void WinDisplayDevice::finishActivation(bool texturesReleased, std::string& vendor, std::string& renderer)
{
   // Needs the device context and a current rendering context, so it runs after the mode is set.
   // The result of the read decides whether shutdown writes the ramp back, so an unread ramp is
   // never applied.
   mRestoreGamma = Host::getGammaRamp(gGLWindow.deviceContext, mOriginalGamma);
   GLWindowSteps::printDriverInformation(vendor, renderer);
   if (texturesReleased)
   {
      Con::print("Resurrecting the texture manager...");
      GLWindowSteps::textureResurrect();
   }
   OpenGL::initExtensions();
}

// ---- shared steps -----------------------------------------------------------------------------------

void GLWindowSteps::textureRelease()
{
   if (Game)
      Game->textureRelease();
}

void GLWindowSteps::textureResurrect()
{
   if (Game)
      Game->textureResurrect();
}

bool GLWindowSteps::dropForActivation(bool& texturesReleased)
{
   texturesReleased = false;
   if (gGLWindow.renderingContext)
   {
      Con::print("Killing the texture manager...");
      // Textures are released while their context is still current, because GL objects can be
      // deleted only through a current context.
      textureRelease();
      texturesReleased = true;
      Con::print("Making the rendering context not current...");
      // A failure here or in the deletion returns with the handle still stored and
      // texturesReleased already true.
      if (!wglMakeCurrent(nullptr, nullptr))
         return false;
      Con::print("Deleting the rendering context ...");
      if (!wglDeleteContext(gGLWindow.renderingContext))
         return false;
      gGLWindow.renderingContext = nullptr;
   }
   if (winState.window)
   {
      // The drawable belongs to the window, so it is forgotten before the window is destroyed.
      if (gGLWindow.deviceContext)
      {
         Con::print("Releasing the device context...");
         gGLWindow.deviceContext = nullptr;
      }
      Con::print("Destroying the window...");
      destroyMainWindow();
   }
   return true;
}

bool GLWindowSteps::dropForRebuild(bool& texturesReleased, bool deleteContext)
{
   texturesReleased = false;
   if (gGLWindow.renderingContext)
   {
      // If Video has released the textures already, texturesReleased stays false and
      // createRenderingContext leaves the resurrecting to others; otherwise it would be done
      // twice.
      if (!Video::needsResurrect())
      {
         Con::print("Killing the texture manager...");
         textureRelease();
         texturesReleased = true;
      }
      Con::print("Making the rendering context not current...");
      if (!wglMakeCurrent(nullptr, nullptr))
         return false;
      Con::print("Deleting the rendering context...");
      if (deleteContext && !wglDeleteContext(gGLWindow.renderingContext))
         return false;
      gGLWindow.renderingContext = nullptr;
   }
   if (gGLWindow.deviceContext)
   {
      Con::print("Releasing the device context...");
      gGLWindow.deviceContext = nullptr;
   }
   if (winState.window)
   {
      Con::print("Destroying the window...");
      destroyMainWindow();
   }
   return true;
}

bool GLWindowSteps::acquireDeviceContext(bool& acquired)
{
   acquired = false;
   // A drawable already held counts as success with acquired false; acquired is true just when
   // this call took a new one.
   if (gGLWindow.deviceContext)
      return true;
   Con::print("Acquiring a new device context...");
   gGLWindow.deviceContext = Host::getWindowDrawable(winState.window);
   acquired = gGLWindow.deviceContext != nullptr;
   return acquired;
}

bool GLWindowSteps::createRenderingContext(bool texturesReleased)
{
   Con::print("Creating a new rendering context...");
   gGLWindow.renderingContext = wglCreateContext(gGLWindow.deviceContext);
   if (!gGLWindow.renderingContext)
      return false;
   Con::print("Making the new rendering context current...");
   // On failure the new handle stays in gGLWindow, where a later drop step finds it and deletes
   // it.
   if (!wglMakeCurrent(gGLWindow.deviceContext, gGLWindow.renderingContext))
      return false;
   // Resurrecting waits until the context is current, since textures can be created only in a
   // current context.
   if (texturesReleased)
   {
      Con::print("Resurrecting the texture manager...");
      textureResurrect();
   }
   return true;
}

S32 GLWindowSteps::maxTextureSize()
{
   // glGetIntegerv leaves its target alone on an error, so the zero is what the caller then gets.
   GLint size = 0;
   glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
   return size;
}

void GLWindowSteps::printDriverInformation(std::string& vendor, std::string& renderer)
{
   const char* vendorText = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
   const char* rendererText = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
   const char* versionText = reinterpret_cast<const char*>(glGetString(GL_VERSION));
   // glGetString may return null, which a std::string must not be built from. The copies also let
   // the caller compare the texts after the driver's own strings are gone.
   vendor = vendorText ? vendorText : "";
   renderer = rendererText ? rendererText : "";
   Con::print("OpenGL driver information:");
   if (vendorText)
      Con::print("  Vendor: %s", vendor.c_str());
   if (rendererText)
      Con::print("  Renderer: %s", renderer.c_str());
   if (versionText)
      Con::print("  Version: %s", versionText);
}

void GLWindowSteps::dropQuietly()
{
   if (gGLWindow.renderingContext)
   {
      // Results are ignored here, unlike in the other drop steps, so that a shutdown runs to its
      // end. The window itself stays, and leaveFullScreen can still use it.
      wglMakeCurrent(nullptr, nullptr);
      wglDeleteContext(gGLWindow.renderingContext);
      gGLWindow.renderingContext = nullptr;
   }
   gGLWindow.deviceContext = nullptr;
}

void GLWindowSteps::leaveFullScreen()
{
   if (!Host::isWindowFullScreen(winState.window))
      return;
   const Resolution current = Video::getResolution();
   Host::setWindowFullScreen(winState.window, false, S32(current.width), S32(current.height), S32(current.bpp));
}

void GLWindowSteps::placeWindowed(const Resolution& mode)
{
   // The size is set before centring, which has to work from the new dimensions.
   Host::setWindowSize(winState.window, S32(mode.width), S32(mode.height));
   Platform::setWindowSize(S32(mode.width), S32(mode.height));
   centerWindow(false);
}

void GLWindowSteps::recordMode(const Resolution& mode, bool askedFullScreen)
{
   // Video's flag must be right before this call, as it is read and stored back with the mode.
   Video::setCurrentMode(mode, Video::isFullScreen());
   Platform::setWindowSize(S32(mode.width), S32(mode.height));
   // Three 32-bit numbers take at most 11 characters each, so with two spaces and the terminator
   // 36 bytes are enough. A mode of 1024x768 at 32 bits becomes "1024 768 32".
   char text[48];
   std::snprintf(text, sizeof(text), "%d %d %d", S32(mode.width), S32(mode.height), S32(mode.bpp));
   Con::setVariable(askedFullScreen ? "$pref::Video::resolution" : "$pref::Video::windowedRes", text);
}
