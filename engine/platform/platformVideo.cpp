// The display-device manager and the script functions of the "Video" group.

#include "platform/platformVideo.h"

#include "console/console.h"
#include "console/returnBuffers.h"
#include "core/stringFunctions.h"
#include "platform/gameInterface.h"
#include "platform/platformWindow.h"
#include "platform/windowHooks.h"
#include "host/displayModes.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

DisplayDevice* Video::smCurrentDevice = nullptr;
Vector<DisplayDevice*> Video::smDeviceList;
Resolution Video::smCurrentResolution;
bool Video::smIsFullScreen = false;
bool Video::smInDeviceCall = false;
bool Video::smNeedResurrect = false;
bool Video::smDeviceDeactivated = false;
bool Video::smReactivating = false;
F32 Video::smGammaOffset = 0.0f;
F32 Video::smDeviceGamma = -1.0f;

namespace
{
   /// Sets the device-call guard for the length of one device operation.
   class DeviceCall
   {
   public:
      explicit DeviceCall(bool& flag) : mFlag(flag) { mFlag = true; }
      ~DeviceCall() { mFlag = false; }
      DeviceCall(const DeviceCall&) = delete;
      DeviceCall& operator=(const DeviceCall&) = delete;

   private:
      bool& mFlag;
   };

   /// The mode stored in a preference as "w h bpp"; what cannot be read keeps the given value.
   void readModePreference(bool fullScreen, U32& width, U32& height, U32& bpp)
   {
      const char* text = Con::getVariable(fullScreen ? "$pref::Video::resolution" : "$pref::Video::windowedRes");
      S32 values[3] = {S32(width), S32(height), S32(bpp)};
      std::sscanf(text, "%d %d %d", &values[0], &values[1], &values[2]);
      width = U32(values[0]);
      height = U32(values[1]);
      bpp = U32(values[2]);
   }

   void textureRelease()
   {
      if (Game)
         Game->textureRelease();
   }

   void textureResurrect()
   {
      if (Game)
         Game->textureResurrect();
   }
}

// ---- DisplayDevice ----------------------------------------------------------------------------------

bool DisplayDevice::setResolution(U32 width, U32 height, U32 bpp)
{
   return setScreenMode(width, height, bpp, Video::isFullScreen(), false, true);
}

bool DisplayDevice::toggleFullScreen()
{
   const Resolution current = Video::getResolution();
   return setScreenMode(current.width, current.height, current.bpp, !Video::isFullScreen(), false, true);
}

bool DisplayDevice::prevResolution()
{
   if (mResolutionList.empty())
      return false;
   const Resolution current = Video::getResolution();
   U32 chosen = 0;
   for (U32 i = mResolutionList.size() - 1; i >= 1; --i)
   {
      const Resolution& mode = mResolutionList[i];
      if (mode.bpp == current.bpp && mode.width <= current.width && mode.height != current.height)
      {
         chosen = i;
         break;
      }
   }
   const Resolution mode = mResolutionList[chosen];
   return mode.bpp == current.bpp && Video::setResolution(mode.width, mode.height, mode.bpp);
}

bool DisplayDevice::nextResolution()
{
   if (mResolutionList.empty())
      return false;
   const Resolution current = Video::getResolution();
   U32 chosen = mResolutionList.size() - 1;
   for (U32 i = 0; i + 1 < mResolutionList.size(); ++i)
   {
      const Resolution& mode = mResolutionList[i];
      if (mode.bpp == current.bpp && mode.width >= current.width && mode.height != current.height)
      {
         chosen = i;
         break;
      }
   }
   const Resolution mode = mResolutionList[chosen];
   return mode.bpp == current.bpp && Video::setResolution(mode.width, mode.height, mode.bpp);
}

void DisplayDevice::trimResolutionList()
{
   // Trimming never takes the last mode: a device without modes would leave the game without a
   // display for the rest of the run (desktops offering only 32-bit modes meet only16 often).
   struct Trim
   {
      const char* preference;
      bool (*removes)(const Resolution&);
   };
   static const Trim kTrims[] = {
      {"$pref::Video::clipHigh", [](const Resolution& mode) { return mode.width > 1152 || mode.height > 864; }},
      {"$pref::Video::only16", [](const Resolution& mode) { return mode.bpp == 32; }},
   };
   for (const Trim& trim : kTrims)
   {
      if (!Con::getBoolVariable(trim.preference))
         continue;
      for (S32 i = S32(mResolutionList.size()) - 1; i >= 0; --i)
      {
         if (!trim.removes(mResolutionList[i]))
            continue;
         if (mResolutionList.size() == 1)
         {
            Con::warn("%s keeps the last display mode %dx%dx%d of the %s device.", trim.preference,
                      S32(mResolutionList[0].width), S32(mResolutionList[0].height), S32(mResolutionList[0].bpp),
                      mDeviceName ? mDeviceName : "");
            break;
         }
         mResolutionList.erase(U32(i));
      }
   }
}

const char* DisplayDevice::getResolutionList()
{
   trimResolutionList();
   if (mResolutionList.empty())
      return nullptr;
   // "65535 65535 32\t" at most per entry.
   const U32 capacity = mResolutionList.size() * 20 + 1;
   char* text = Con::allocReturnBuffer(capacity);
   U32 length = 0;
   for (const Resolution& mode : mResolutionList)
      length += U32(std::snprintf(text + length, capacity - length, "%u %u %u\t", mode.width, mode.height, mode.bpp));
   text[length - 1] = '\0';
   return text;
}

// ---- Video ------------------------------------------------------------------------------------------

void Video::init()
{
   // The window made again (a canvas deleted and created anew) replaces every device, and the
   // current one's context goes with it: the textures' GL names would then name nothing in the
   // next context, and every bitmap and glyph sheet would draw as a blank quad. As for a change
   // of device, they are released while their context is still current and made again once the
   // next device is active (activateDevice). Released already (a full-screen device given back
   // on a focus loss), they are not released twice, but they still come back at that activation,
   // since the reactivation that would have brought them back will not come.
   if (smCurrentDevice)
   {
      textureRelease();
      smNeedResurrect = true;
   }
   destroy();
}

void Video::destroy()
{
   if (smCurrentDevice)
   {
      DeviceCall call(smInDeviceCall);
      smCurrentDevice->shutdown();
   }
   smCurrentDevice = nullptr;
   for (DisplayDevice* device : smDeviceList)
      delete device;
   smDeviceList.clear();
}

bool Video::installDevice(DisplayDevice* device)
{
   if (!device)
      return false;
   smDeviceList.push_back(device);
   return true;
}

DisplayDevice* Video::getDevice(const char* name)
{
   if (!name)
      return nullptr;
   for (DisplayDevice* device : smDeviceList)
      if (device->getName() && std::strcmp(device->getName(), name) == 0)
         return device;
   return nullptr;
}

void Video::removeDevice(DisplayDevice* device)
{
   for (U32 i = 0; i < smDeviceList.size(); ++i)
      if (smDeviceList[i] == device)
      {
         smDeviceList.erase(i);
         break;
      }
   if (smCurrentDevice == device)
      smCurrentDevice = nullptr;
   delete device;
}

bool Video::setDevice(const char* name, U32 width, U32 height, U32 bpp, bool fullScreen)
{
   if (!name)
      name = "";
   const bool wantsOpenGL = strcasecmp(name, "OpenGL") == 0;
   const bool wantsD3D = strcasecmp(name, "D3D") == 0;
   const bool allowD3D = Con::getBoolVariable("$pref::Video::allowD3D");
   const bool allowOpenGL = Con::getBoolVariable("$pref::Video::allowOpenGL");

   DisplayDevice* named = nullptr;
   DisplayDevice* openGL = nullptr;
   DisplayDevice* d3d = nullptr;
   for (DisplayDevice* device : smDeviceList)
   {
      const char* deviceName = device->getName() ? device->getName() : "";
      if (std::strcmp(deviceName, name) == 0)
         named = device;
      if (std::strcmp(deviceName, "OpenGL") == 0)
         openGL = device;
      if (std::strcmp(deviceName, "D3D") == 0)
         d3d = device;
   }
   if (!named)
   {
      Con::warn("\"%s\" display device not found!", name);
      return false;
   }

   if (smCurrentDevice && smCurrentDevice != named)
   {
      Con::print("Deactivating the previous display device...");
      textureRelease();
      smNeedResurrect = true;
      DeviceCall call(smInDeviceCall);
      smCurrentDevice->shutdown();
   }

   if (openGL && !allowOpenGL)
   {
      if (wantsOpenGL)
      {
         readModePreference(fullScreen, width, height, bpp);
         return setDevice("D3D", width, height, bpp, fullScreen);
      }
      // Not allowed for the rest of the run.
      removeDevice(openGL);
   }
   else if (d3d)
   {
      if (!allowD3D)
      {
         if (wantsD3D)
         {
            readModePreference(fullScreen, width, height, bpp);
            return setDevice("OpenGL", width, height, bpp, fullScreen);
         }
         removeDevice(d3d);
      }
      else if (wantsOpenGL)
      {
         const bool applied = Con::getBoolVariable("$pref::Video::appliedPref");
         if (!Con::getBoolVariable("$pref::Video::preferOpenGL") && !applied)
         {
            readModePreference(fullScreen, width, height, bpp);
            Con::setBoolVariable("$pref::Video::appliedPref", true);
            return setDevice("D3D", width, height, bpp, fullScreen);
         }
         Con::setBoolVariable("$pref::Video::appliedPref", true);
      }
      else
         Con::setBoolVariable("$pref::Video::appliedPref", true);
   }
   else
      Con::setBoolVariable("$pref::Video::appliedPref", true);

   return activateDevice(named, name, width, height, bpp, fullScreen);
}

bool Video::activateDevice(DisplayDevice* device, const char* name, U32 width, U32 height, U32 bpp,
                           bool fullScreen)
{
   Con::print("Activating the %s display device...", name);
   smCurrentDevice = device;
   bool activated;
   {
      DeviceCall call(smInDeviceCall);
      activated = device->activate(width, height, bpp, fullScreen);
      smDeviceDeactivated = false;
   }

   if (activated)
   {
      if (smNeedResurrect)
      {
         textureResurrect();
         smNeedResurrect = false;
      }
      if (smDeviceGamma != -1.0f || readDeviceGamma())
         applyGamma();
      Con::evaluate("resetCanvas();", false);
   }

   const S32 maxTextureSize = device->getMaxTextureSize();
   if (maxTextureSize >= 1)
      Con::print("Max Texture Size reported as: %d", maxTextureSize);
   else
      Con::warn("Max Texture Size reported as: %d !", maxTextureSize);
   return activated;
}

bool Video::setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen)
{
   if (!smCurrentDevice)
      return false;
   if (width == 0)
      width = 800;
   if (height == 0)
      height = 600;
   if (bpp == 0)
      bpp = 32;
   DeviceCall call(smInDeviceCall);
   return smCurrentDevice->setScreenMode(width, height, bpp, fullScreen, false, true);
}

bool Video::setResolution(U32 width, U32 height, U32 bpp)
{
   if (!smCurrentDevice)
      return false;
   if (bpp == 0)
      bpp = smCurrentResolution.bpp;
   DeviceCall call(smInDeviceCall);
   return smCurrentDevice->setResolution(width, height, bpp);
}

bool Video::toggleFullScreen()
{
   if (!smCurrentDevice)
      return false;
   DeviceCall call(smInDeviceCall);
   return smCurrentDevice->toggleFullScreen();
}

bool Video::prevRes()
{
   return smCurrentDevice && smCurrentDevice->prevResolution();
}

bool Video::nextRes()
{
   return smCurrentDevice && smCurrentDevice->nextResolution();
}

void Video::clearCurrentMode()
{
   smCurrentResolution = Resolution();
   smIsFullScreen = false;
}

const char* Video::getDriverInfo()
{
   return smCurrentDevice ? smCurrentDevice->getDriverInfo() : nullptr;
}

bool Video::getGammaCorrection(F32& gamma)
{
   return smCurrentDevice && smCurrentDevice->getGammaCorrection(gamma);
}

bool Video::setGammaCorrection(F32 gamma)
{
   return smCurrentDevice && smCurrentDevice->setGammaCorrection(gamma);
}

bool Video::setVerticalSync(bool on)
{
   return smCurrentDevice && smCurrentDevice->setVerticalSync(on);
}

void Video::swapBuffers()
{
   if (smCurrentDevice)
      smCurrentDevice->swapBuffers();
}

const char* Video::getDeviceList()
{
   if (smDeviceList.empty())
      return nullptr;
   U32 capacity = 1;
   for (DisplayDevice* device : smDeviceList)
      capacity += U32(std::strlen(device->getName() ? device->getName() : "")) + 1;
   char* text = Con::allocReturnBuffer(capacity);
   text[0] = '\0';
   for (U32 i = 0; i < smDeviceList.size(); ++i)
   {
      if (i > 0)
         std::strcat(text, "\t");
      std::strcat(text, smDeviceList[i]->getName() ? smDeviceList[i]->getName() : "");
   }
   return text;
}

const char* Video::getResolutionList()
{
   return smCurrentDevice ? smCurrentDevice->getResolutionList() : nullptr;
}

bool Video::readDeviceGamma()
{
   F32 gamma = -1.0f;
   if (!getGammaCorrection(gamma))
      return false;
   smDeviceGamma = gamma;
   return true;
}

void Video::applyGamma()
{
   setGammaCorrection(smDeviceGamma + smGammaOffset);
}

void Video::setGammaFromScript(F32 gamma)
{
   if (!(gamma >= 0.0f))
      gamma = 0.0f;
   if (gamma > 1.0f)
      gamma = 1.0f;
   const F32 offset = 0.5f - gamma;
   if (offset != smGammaOffset && (smDeviceGamma != -1.0f || readDeviceGamma()))
      setGammaCorrection(smDeviceGamma + offset);
   smGammaOffset = offset;
}

void Video::deactivate(bool force)
{
   if (smInDeviceCall)
      return;
   const bool effective = force || smIsFullScreen;
   WindowHooks::deactivateGame(effective);
   if (smCurrentDevice && effective)
   {
      DeviceCall call(smInDeviceCall);
      textureRelease();
      smCurrentDevice->shutdown();
      Platform::minimizeWindow();
   }
   smDeviceDeactivated = true;
}

void Video::reactivate(bool force)
{
   if (smInDeviceCall)
      return;
   const bool effective = force || smIsFullScreen;
   if (smCurrentDevice && effective)
   {
      {
         DeviceCall call(smInDeviceCall);
         smReactivating = true;
         smCurrentDevice->activate(smCurrentResolution.width, smCurrentResolution.height, smCurrentResolution.bpp,
                                   smIsFullScreen);
         smReactivating = false;
         smDeviceDeactivated = false;
         textureResurrect();
      }
      if (smDeviceGamma != -1.0f)
         applyGamma();
   }
   WindowHooks::reactivateGame();
}

void Video::resetForTests()
{
   destroy();
   clearCurrentMode();
   smInDeviceCall = smNeedResurrect = smDeviceDeactivated = smReactivating = false;
   smGammaOffset = 0.0f;
   smDeviceGamma = -1.0f;
}

// ---- script functions -------------------------------------------------------------------------------

CONSOLE_FUNCTION_GROUP_BEGIN(Video, "Video control functions.");

CONSOLE_FUNCTION(setDisplayDevice, bool, 2, 6,
                 "( deviceName [, width [ , height [, bpp [, fullScreen ]]]] ) Use the setDisplayDevice function to "
                 "select a display device and to set the initial width, height and bits-per-pixel (bpp) setting, as "
                 "well as whether the application is windowed or in fullScreen.\nIf no resolution information is "
                 "specified, the first legal resolution on this device's resolution list will be used. Furthermore, "
                 "for each optional argument if the subsequent arguments are not specified, the first matching case "
                 "will be used. Lastly, if the application is not told to display in full screen, but the device "
                 "only supports windowed, the application will be forced into windowed mode.\n@param deviceName A "
                 "supported display device name.\n@param width Resolution width in pixels.\n@param height "
                 "Resolution height in pixels.\n@param bpp Pixel resolution in bits-per-pixel (16 or 32).\n@param "
                 "fullScreen A boolean value. If set to true, the application displays in full- screen mode, "
                 "otherwise it will attempt to display in windowed mode.\n@return Returns true on success, false "
                 "otherwise.\n@sa getDesktopResolution, getDisplayDeviceList, getResolutionList, nextResolution, "
                 "prevResolution, setRes, setScreenMode, switchBitDepth")
{
   const Resolution current = Video::getResolution();
   const U32 width = argc > 2 ? U32(Str::toInt(argv[2])) : current.width;
   const U32 height = argc > 3 ? U32(Str::toInt(argv[3])) : current.height;
   const U32 bpp = argc > 4 ? U32(Str::toInt(argv[4])) : current.bpp;
   const bool fullScreen = argc > 5 ? Str::toBool(argv[5]) : Video::isFullScreen();
   return Video::setDevice(argv[1], width, height, bpp, fullScreen);
}

CONSOLE_FUNCTION(setScreenMode, bool, 5, 5,
                 "( width , height , bpp , fullScreen ) Use the setScreenMode function to set the screen to the "
                 "specified width, height, and bits-per-pixel (bpp). Additionally, if fullScreen is set to true the "
                 "engine will attempt to display the application in full-screen mode, otherwise it will attempt to "
                 "used windowed mode.\n@param width Resolution width in pixels.\n@param height Resolution height in "
                 "pixels.\n@param bpp Pixel resolution in bits-per-pixel (16 or 32).\n@param fullScreen A boolean "
                 "value. If set to true, the application displays in full- screen mode, otherwise it will attempt to "
                 "display in windowed mode.\n@return Returns true if successful, otherwise false.\n@sa "
                 "getDesktopResolution, getDisplayDeviceList, getResolutionList, nextResolution, prevResolution, "
                 "setDisplayDevice, setRes, switchBitDepth")
{
   return Video::setScreenMode(U32(Str::toInt(argv[1])), U32(Str::toInt(argv[2])), U32(Str::toInt(argv[3])),
                               Str::toBool(argv[4]));
}

CONSOLE_FUNCTION(toggleFullScreen, bool, 1, 1,
                 "() Use the toggleFullScreen function to switch from full-screen mode to windowed, or vice "
                 "versa.\n@return Returns true on success, false otherwise")
{
   return Video::toggleFullScreen();
}

CONSOLE_FUNCTION(isFullScreen, bool, 1, 1,
                 "() Use the isFullScreen function to determine if the current application is displayed in "
                 "full-screen mode.\n@return Returns true if the engine is currently displaying full-screen, "
                 "otherwise returns false")
{
   return Video::isFullScreen();
}

CONSOLE_FUNCTION(switchBitDepth, bool, 1, 1,
                 "() Use the switchBitDepth function to toggle the bits-per-pixel (bpp) pixel resolution between 16 "
                 "and 32.\n@return Returns true on success, false otherwise.\n@sa getDesktopResolution, "
                 "getDisplayDeviceList, getResolutionList, nextResolution, prevResolution, setDisplayDevice, setRes")
{
   if (!Video::isFullScreen())
   {
      Con::warn("Can only switch bit depth in full-screen mode!");
      return false;
   }
   const Resolution current = Video::getResolution();
   return Video::setResolution(current.width, current.height, current.bpp == 16 ? 32 : 16);
}

CONSOLE_FUNCTION(prevResolution, bool, 1, 1,
                 "() Use the prevResolution function to switch to the previous valid (lower) resolution for the "
                 "current display device.\n@return Returns true if switch was successful, false otherwise.\n@sa "
                 "getDesktopResolution, nextResolution, getResolutionList, setRes, setScreenMode, switchBitDepth")
{
   return Video::prevRes();
}

CONSOLE_FUNCTION(nextResolution, bool, 1, 1,
                 "() Use the nextResolution function to switch to the next valid (higher) resolution for the current "
                 "display device.\n@return Returns true if switch was successful, false otherwise.\n@sa "
                 "getDesktopResolution, prevResolution, getResolutionList, setRes, setScreenMode, switchBitDepth")
{
   return Video::nextRes();
}

CONSOLE_FUNCTION(getRes, const char*, 1, 1,
                 "Get the width, height, and bitdepth of the screen.@return A string formatted as \"<width> <height> "
                 "<bitdepth>\"")
{
   const Resolution current = Video::getResolution();
   char* text = Con::allocReturnBuffer(40);
   std::snprintf(text, 40, "%d %d %d", S32(current.width), S32(current.height), S32(current.bpp));
   return text;
}

CONSOLE_FUNCTION(setRes, bool, 3, 4,
                 "( width , height , bpp ) Use the setRes function to set the screen to the specified width, height, "
                 "and bits-per-pixel (bpp).\n@param width Resolution width in pixels.\n@param height Resolution "
                 "height in pixels.\n@param bpp Pixel resolution in bits-per-pixel (16 or 32).\n@return Returns true "
                 "if successful, otherwise false.\n@sa getDesktopResolution, getDisplayDeviceList, "
                 "getResolutionList, nextResolution, prevResolution, setDisplayDevice, setScreenMode, switchBitDepth")
{
   U32 bpp = 0;
   if (argc == 4)
   {
      const S32 asked = Str::toInt(argv[3]);
      if (asked == 16 || asked == 32)
         bpp = U32(asked);
   }
   return Video::setResolution(U32(Str::toInt(argv[1])), U32(Str::toInt(argv[2])), bpp);
}

CONSOLE_FUNCTION(getDesktopResolution, const char*, 1, 1,
                 "() Use the getDesktopResolution function to determine the current resolution of the desktop (not "
                 "the application).\nTo get the current resolution of a windowed display of the zemora game engine, "
                 "simply examine the global variable '$pref::Video::resolution'.\n@return Returns a string containing "
                 "the current desktop resolution, including the width height and the current bits per pixel.\n@sa "
                 "getDisplayDeviceList, getResolutionList, nextResolution, prevResolution, setDisplayDevice, setRes, "
                 "setScreenMode, switchBitDepth")
{
   const Point2I desktop = Platform::getDesktopResolution();
   char* text = Con::allocReturnBuffer(40);
   std::snprintf(text, 40, "%d %d %d", desktop.x, desktop.y, Platform::getDesktopBitsPerPixel());
   return text;
}

CONSOLE_FUNCTION(getDisplayDeviceList, const char*, 1, 1,
                 "() Use the getDisplayDeviceList function to get a list of valid display devices.\n@return Returns a "
                 "tab separated list of valid display devices.\n@sa getDesktopResolution, getResolutionList, setRes, "
                 "setScreenMode, switchBitDepth")
{
   const char* list = Video::getDeviceList();
   return list ? list : "";
}

CONSOLE_FUNCTION(getResolutionList, const char*, 2, 2,
                 "( devicename ) Use the getResolutionList function to get a semicolon separated list of legal "
                 "resolutions for a specified device.\nResolutions are always in the form: width height bpp, where "
                 "width and height are in pixels and bpp is bits-per-pixel.\n@param deviceName A string containing a "
                 "supported display device.\n@return Returns a tab separated list of valid display resolutions for "
                 "devicename.\n@sa getDesktopResolution, getDisplayDeviceList, setRes, setScreenMode, switchBitDepth")
{
   DisplayDevice* device = Video::getDevice(argv[1]);
   if (!device)
   {
      Con::warn("\"%s\" display device not found!", argv[1]);
      return "";
   }
   const char* list = device->getResolutionList();
   return list ? list : "";
}

CONSOLE_FUNCTION(getVideoDriverInfo, const char*, 1, 1,
                 "() Use the getVideoDriverInfo function to dump information on the video driver to the "
                 "console.\n@return No return value")
{
   const char* info = Video::getDriverInfo();
   return info ? info : "";
}

CONSOLE_FUNCTION(isDeviceFullScreenOnly, bool, 2, 2,
                 "( devicename ) Use the isDeviceFullScreenOnly function to determine if the device specified in "
                 "devicename is for full screen display only, or whether it supports windowed mode too.\n@param "
                 "deviceName A string containing a supported display device.\n@return Returns true if the device can "
                 "only display full scree, false otherwise.\n@sa getResolutionList")
{
   DisplayDevice* device = Video::getDevice(argv[1]);
   if (!device)
   {
      Con::warn("\"%s\" display device not found!", argv[1]);
      return false;
   }
   return device->isFullScreenOnly();
}

CONSOLE_FUNCTION(videoSetGammaCorrection, void, 2, 2,
                 "( gamma ) Use the videoSetGammaCorrection function to adjust the gamma for the video card.\nThe "
                 "card will revert to it's default gamma setting as long as the application closes normally\n@param "
                 "gamma A floating-point value between 0.0 and 1.0.\n@return No return value.")
{
   Video::setGammaFromScript(Str::toFloat(argv[1]));
}

CONSOLE_FUNCTION(setVerticalSync, bool, 2, 2,
                 "( enable ) Use the setVerticalSync function to force the framerate to sync up with the vertical "
                 "refresh rate.\nThis is used to reduce excessive swapping/rendering. There is generally no purpose "
                 "in rendering any faster than the monitor will support. Those extra 'ergs' can be used for "
                 "something else\n@param enable A boolean value. If set to true, the engine will only swap front and "
                 "back buffers on or before a vertical refresh pass.\n@return Returns true on success, false "
                 "otherwise.")
{
   return Video::setVerticalSync(Str::toBool(argv[1]));
}

CONSOLE_FUNCTION(minimizeWindow, void, 1, 1, "minimizeWindow() - Minimize the game window")
{
   Platform::minimizeWindow();
}

CONSOLE_FUNCTION(restoreWindow, void, 1, 1, "restoreWindow() - Restore the game window")
{
   Platform::restoreWindow();
}

CONSOLE_FUNCTION(initDisplayDeviceInfo, void, 1, 1,
                 "() Prints display device info to console and sets them to console variables:\n\tVendor->$PCI_VEN\n"
                 "\tDevice_ID->$PCI_DEV\n@return No Return Value")
{
   Con::print("Reading Display Device information...");
   Con::print("   Primary Display Device Found:");
   char vendor[16];
   char device[16];
   Host::readPrimaryDisplayAdapterIds(vendor, device);
   Con::print("      Vendor Id: %s", vendor);
   Con::print("      Device Id: %s", device);
   Con::setVariable("$PCI_VEN", vendor);
   Con::setVariable("$PCI_DEV", device);
}

CONSOLE_FUNCTION_GROUP_END(Video);
