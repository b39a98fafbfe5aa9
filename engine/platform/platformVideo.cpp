// The display-device manager.

#include "platform/platformVideo.h"

#include "core/stringFunctions.h"
#include "platform/consoleHook.h"
#include "platform/gameInterface.h"
#include "platform/platformWindow.h"
#include "platform/windowHooks.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

DisplayDevice* Video::smCurrentDevice = nullptr;
Vector<DisplayDevice*> Video::smDeviceList;
Resolution Video::smCurrentResolution;
bool Video::smIsFullScreen = false;
// Set while a guarded device operation runs. deactivate and reactivate return at once when they
// find it set, so a focus change caused by the operation cannot shut down or restart the device
// halfway through.
bool Video::smInDeviceCall = false;
// A counter rather than a flag, so it stays nonzero until the outermost of nested activations has
// ended.
U32 Video::smActivating = 0;
bool Video::smNeedResurrect = false;
bool Video::smDeviceDeactivated = false;
bool Video::smReactivating = false;
F32 Video::smGammaOffset = 0.0f;
// -1 means that the device's own gamma has not been read yet. Once read, it is the base to which
// offsets are added, so repeated changes do not add up.
F32 Video::smDeviceGamma = -1.0f;

namespace
{
   /// Sets the device-call guard for the length of one device operation.
   class DeviceCall
   {
   public:
      explicit DeviceCall(bool& flag) : mFlag(flag) { mFlag = true; }
      // Clears the flag instead of restoring its old value, so guards must not be nested: the end
      // of an inner one would end the protection of the outer.
      ~DeviceCall() { mFlag = false; }
      DeviceCall(const DeviceCall&) = delete;
      DeviceCall& operator=(const DeviceCall&) = delete;

   private:
      bool& mFlag;
   };

   /// The mode stored in a preference as "w h bpp"; what cannot be read keeps the given value.
   void readModePreference(bool fullScreen, U32& width, U32& height, U32& bpp)
   {
      const char* text =
         ConsoleHook::getVariable(fullScreen ? "$pref::Video::resolution" : "$pref::Video::windowedRes");
      // Starts from the given mode because sscanf leaves unmatched fields alone: "1024 768"
      // changes the size and keeps the depth.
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

// Searches from the end of the list for a mode of the current depth that is no wider and has
// another height, so it steps down when the list runs from small to large. At 1024x768 in a list
// of 640x480, 800x600 and 1024x768 of equal depth, index 2 fails on the height and index 1 is
// chosen.
bool DisplayDevice::prevResolution()
{
   if (mResolutionList.empty())
      return false;
   const Resolution current = Video::getResolution();
   U32 chosen = 0;
   // Index 0 is not visited, being the fallback already in chosen; stopping there also keeps the
   // unsigned index from wrapping.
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
   // The fallback was not tested in the loop, so the depth is checked here: a mode of another
   // depth is a failure, not a change of depth.
   return mode.bpp == current.bpp && Video::setResolution(mode.width, mode.height, mode.bpp);
}

// The mirror of prevResolution: the first mode from the front that is at least as wide wins, and
// the last entry is the fallback. At 800x600 in the same list, index 0 is too narrow and index 1
// has the same height, so index 2 is left.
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
   // Both trims work on the same list in this order, so only16 judges what clipHigh has left.
   for (const Trim& trim : kTrims)
   {
      if (!ConsoleHook::getBoolVariable(trim.preference))
         continue;
      // Walks backwards so that an erase does not move entries still to be visited. With only16
      // set and three 32-bit modes, indices 2 and 1 are erased and index 0 stays with a warning.
      for (S32 i = S32(mResolutionList.size()) - 1; i >= 0; --i)
      {
         if (!trim.removes(mResolutionList[i]))
            continue;
         if (mResolutionList.size() == 1)
         {
            ConsoleHook::warn("%s keeps the last display mode %dx%dx%d of the %s device.", trim.preference,
                              S32(mResolutionList[0].width), S32(mResolutionList[0].height),
                              S32(mResolutionList[0].bpp), mDeviceName ? mDeviceName : "");
            break;
         }
         mResolutionList.erase(U32(i));
      }
   }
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
   // Does not touch smNeedResurrect, so the request made above lasts until the next successful
   // activation.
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

// Takes ownership: destroy and removeDevice delete the pointer, so a device must come from new and
// be installed once.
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

// Calls no shutdown before the delete, so a device in use has to be shut down first, as setDevice
// does when it switches to another. The pointer is deleted even if it was not in the list.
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

// Finds the named device, shuts down a different current one and then applies the preferences,
// which may redirect the request to the other device through a second call. That call does not
// redirect again: with both devices disallowed, a request for OpenGL goes to D3D, and the second
// pass removes OpenGL and skips the allowD3D test in the else branch.
bool Video::setDevice(const char* name, U32 width, U32 height, U32 bpp, bool fullScreen)
{
   if (!name)
      name = "";
   const bool wantsOpenGL = strcasecmp(name, "OpenGL") == 0;
   const bool wantsD3D = strcasecmp(name, "D3D") == 0;
   const bool allowD3D = ConsoleHook::getBoolVariable("$pref::Video::allowD3D");
   const bool allowOpenGL = ConsoleHook::getBoolVariable("$pref::Video::allowOpenGL");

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
   // Refused before this call shuts anything down.
   if (!named)
   {
      ConsoleHook::warn("\"%s\" display device not found!", name);
      return false;
   }

   // When the named device is already current, it is activated again without a shutdown or a
   // texture release.
   if (smCurrentDevice && smCurrentDevice != named)
   {
      ConsoleHook::print("Deactivating the previous display device...");
      textureRelease();
      smNeedResurrect = true;
      // This guard ends with the block, before activateDevice sets its own.
      DeviceCall call(smInDeviceCall);
      smCurrentDevice->shutdown();
   }

   if (openGL && !allowOpenGL)
   {
      if (wantsOpenGL)
      {
         // The replacement device gets the mode stored in the preferences; the caller's values
         // remain where the preference cannot be read.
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
         // A request for OpenGL goes to D3D as long as neither preferOpenGL nor appliedPref is
         // set. appliedPref is set before the redirect, so the next request for OpenGL is
         // honoured.
         const bool applied = ConsoleHook::getBoolVariable("$pref::Video::appliedPref");
         if (!ConsoleHook::getBoolVariable("$pref::Video::preferOpenGL") && !applied)
         {
            readModePreference(fullScreen, width, height, bpp);
            ConsoleHook::setBoolVariable("$pref::Video::appliedPref", true);
            return setDevice("D3D", width, height, bpp, fullScreen);
         }
         ConsoleHook::setBoolVariable("$pref::Video::appliedPref", true);
      }
      else
         ConsoleHook::setBoolVariable("$pref::Video::appliedPref", true);
   }
   else
      ConsoleHook::setBoolVariable("$pref::Video::appliedPref", true);

   return activateDevice(named, name, width, height, bpp, fullScreen);
}

// Makes the device current before activating it, so it stays current even if the activation fails.
// After a success the textures come back first, then the gamma is applied and the script resets
// the canvas; the texture size is reported either way.
bool Video::activateDevice(DisplayDevice* device, const char* name, U32 width, U32 height, U32 bpp,
                           bool fullScreen)
{
   ConsoleHook::print("Activating the %s display device...", name);
   struct Activating
   {
      Activating() { ++smActivating; }
      ~Activating() { --smActivating; }
   } const activating;
   smCurrentDevice = device;
   bool activated;
   {
      DeviceCall call(smInDeviceCall);
      activated = device->activate(width, height, bpp, fullScreen);
      smDeviceDeactivated = false;
   }

   if (activated)
   {
      // Stays set when the activation fails, so the next one that succeeds still brings the
      // textures back.
      if (smNeedResurrect)
      {
         textureResurrect();
         smNeedResurrect = false;
      }
      if (smDeviceGamma != -1.0f || readDeviceGamma())
         applyGamma();
      ConsoleHook::evaluate("resetCanvas();");
   }

   const S32 maxTextureSize = device->getMaxTextureSize();
   if (maxTextureSize >= 1)
      ConsoleHook::print("Max Texture Size reported as: %d", maxTextureSize);
   else
      ConsoleHook::warn("Max Texture Size reported as: %d !", maxTextureSize);
   return activated;
}

bool Video::setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen)
{
   if (!smCurrentDevice)
      return false;
   // Zero asks for a default: 0, 0, 0 becomes 800x600x32.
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
   // Zero keeps the current depth here, unlike in setScreenMode, where it means 32.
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
   // Sets no guard itself, since DisplayDevice::prevResolution goes through Video::setResolution,
   // which sets one.
   return smCurrentDevice && smCurrentDevice->prevResolution();
}

bool Video::nextRes()
{
   return smCurrentDevice && smCurrentDevice->nextResolution();
}

void Video::clearCurrentMode()
{
   smCurrentResolution = Resolution();
   // While this is false, deactivate and reactivate leave the device alone unless forced.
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

// On failure smDeviceGamma is left as it was, so a value still at -1 is read again at the next
// need.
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
   // Negated so that NaN becomes 0 as well.
   if (!(gamma >= 0.0f))
      gamma = 0.0f;
   if (gamma > 1.0f)
      gamma = 1.0f;
   // A gamma of 0.5 is neutral. With a device gamma of 1.0, 0.75 gives the offset -0.25 and sets
   // 0.75; 0.25 after that sets 1.25, counted from 1.0 again.
   const F32 offset = 0.5f - gamma;
   if (offset != smGammaOffset && (smDeviceGamma != -1.0f || readDeviceGamma()))
      setGammaCorrection(smDeviceGamma + offset);
   // Kept even when no device could take it, so that activateDevice can apply it later.
   smGammaOffset = offset;
}

void Video::deactivate(bool force)
{
   if (smInDeviceCall)
      return;
   // A windowed game keeps its device and textures unless forced; the hook is told which case
   // applies.
   const bool effective = force || smIsFullScreen;
   WindowHooks::deactivateGame(effective);
   if (smCurrentDevice && effective)
   {
      DeviceCall call(smInDeviceCall);
      // The textures go while their device is still running. Minimising also happens under the
      // guard, so a deactivate raised by it returns at once.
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
         // Calls the device directly rather than activateDevice, so the canvas is not reset by
         // script and the stored mode is used again.
         smCurrentDevice->activate(smCurrentResolution.width, smCurrentResolution.height, smCurrentResolution.bpp,
                                   smIsFullScreen);
         smReactivating = false;
         smDeviceDeactivated = false;
         // Has to follow the activation, since the textures are made again in the restored device.
         textureResurrect();
      }
      if (smDeviceGamma != -1.0f)
         applyGamma();
   }
   WindowHooks::reactivateGame();
}

void Video::resetForTests()
{
   // Runs before the flags are reset, because its shutdown guard writes smInDeviceCall.
   destroy();
   clearCurrentMode();
   smInDeviceCall = smNeedResurrect = smDeviceDeactivated = smReactivating = false;
   smGammaOffset = 0.0f;
   smDeviceGamma = -1.0f;
}
