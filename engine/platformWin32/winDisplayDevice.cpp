/*
 * Turns the display's reported modes into the list a device offers, and tells the player when a
 * switch to one of them is refused. It also holds the drawable and rendering context that the GL
 * devices share.
 */
#include "platformWin32/winDisplayDevice.h"

#include "console/console.h"
#include "host/displayModes.h"
#include "platform/platformMessageBox.h"

GLWindowState gGLWindow;

void WinDisplayDevice::buildResolutionList(const Vector<Resolution>& displayModes, Vector<Resolution>& list)
{
   list.clear();
   for (const Resolution& mode : displayModes)
   {
      if (mode.width < 640 || mode.height < 480 || (mode.bpp != 16 && mode.bpp != 32))
         continue;
      bool known = false;
      // Compares against what is already listed, so the first occurrence keeps its place.
      for (const Resolution& listed : list)
         known = known || listed == mode;
      if (!known)
         list.push_back(mode);
   }
}

void WinDisplayDevice::initDevice()
{
   Vector<Resolution> displayModes;
   for (const Host::DisplayMode& mode : Host::listDisplayModes())
      if (mode.width > 0 && mode.height > 0 && mode.bitsPerPixel > 0)
         displayModes.push_back(Resolution(U32(mode.width), U32(mode.height), U32(mode.bitsPerPixel)));
   buildResolutionList(displayModes, mResolutionList);
}

void WinDisplayDevice::reportDisplayChangeFailure(const char* errorLine, bool modeOffered)
{
   Con::error("%s", errorLine);
   Platform::showInfoBox("Display Change Failed", modeOffered ? "Hardware failed to switch to the specified mode."
                                                              : "The specified mode is not supported by this device.");
}
