#pragma once
// The display: the table of installed display devices, the active one, the current mode, and the
// road every mode change, buffer swap, gamma change and vertical-sync change takes to the device.
// `DisplayDevice` is the base of the devices (the OpenGL device and the two devices bound by name);
// `Video` is the one place the rest of the engine reaches the screen through.

#include "core/tVector.h"
#include "platform/types.h"

/// A display mode: pixels and bits per pixel (16 or 32 in the device lists).
struct Resolution
{
   U32 width = 0;
   U32 height = 0;
   U32 bpp = 0;

   Resolution() = default;
   Resolution(U32 width_, U32 height_, U32 bpp_) : width(width_), height(height_), bpp(bpp_) {}
   bool operator==(const Resolution& other) const
   {
      return width == other.width && height == other.height && bpp == other.bpp;
   }
   bool operator!=(const Resolution& other) const { return !(*this == other); }
};

class DisplayDevice
{
public:
   DisplayDevice() = default;
   virtual ~DisplayDevice() = default;
   DisplayDevice(const DisplayDevice&) = delete;
   DisplayDevice& operator=(const DisplayDevice&) = delete;

   /// Sets the name and fills the resolution list.
   virtual void initDevice() = 0;
   /// Loads the device's libraries and opens the window and rendering context in the mode.
   virtual bool activate(U32 width, U32 height, U32 bpp, bool fullScreen) = 0;
   /// Releases the rendering context and the display mode; the window stays.
   virtual void shutdown() = 0;
   /// forceIt acts even when the mode is the current one; repaint runs "resetCanvas();" at the end.
   virtual bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool forceIt = false,
                              bool repaint = true) = 0;
   /// The mode's size and depth, keeping Video's full-screen flag.
   virtual bool setResolution(U32 width, U32 height, U32 bpp);
   /// The current size and depth, with the full-screen flag flipped.
   virtual bool toggleFullScreen();
   virtual void swapBuffers() = 0;
   virtual const char* getDriverInfo() = 0;
   virtual bool getGammaCorrection(F32& gamma) = 0;
   virtual bool setGammaCorrection(F32 gamma) = 0;
   virtual bool setVerticalSync(bool on) = 0;
   /// The largest texture side the device's renderer takes, as its driver reports it; 0 when
   /// unknown (a device that does not draw through OpenGL, or no library bound).
   virtual S32 getMaxTextureSize() { return 0; }

   /// The next smaller, or next larger, mode of the current depth (always on the current device).
   bool prevResolution();
   bool nextResolution();
   /// Removes for good the modes `$pref::Video::clipHigh` (above 1152 x 864) and
   /// `$pref::Video::only16` (32-bit) rule out, never the last one.
   void trimResolutionList();
   /// Trims the list and gives it as tab-separated "w h bpp" entries in a script return buffer;
   /// null when empty.
   const char* getResolutionList();

   const char* getName() const { return mDeviceName; }
   bool isFullScreenOnly() const { return mFullScreenOnly; }
   void setFullScreenOnly(bool fullScreenOnly) { mFullScreenOnly = fullScreenOnly; }
   const Vector<Resolution>& getResolutions() const { return mResolutionList; }

protected:
   /// A static string ("OpenGL", "D3D", "Voodoo2").
   const char* mDeviceName = nullptr;
   /// The modes this device offers, in the order they were found.
   Vector<Resolution> mResolutionList;
   bool mFullScreenOnly = false;
};

class Video
{
public:
   /// Shuts the current device down and deletes every installed device; the textures of its
   /// context are released first and come back at the next device's activation.
   static void init();
   static void destroy();
   /// Appends a device to the table (which owns it from then on); false for null.
   static bool installDevice(DisplayDevice* device);
   /// Selects a device by name and activates it in the mode, following the allow and prefer
   /// preferences.
   static bool setDevice(const char* name, U32 width, U32 height, U32 bpp, bool fullScreen);
   /// The first installed device of exactly that name, or null.
   static DisplayDevice* getDevice(const char* name);
   static DisplayDevice* getCurrentDevice() { return smCurrentDevice; }

   static bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen);
   static bool setResolution(U32 width, U32 height, U32 bpp);
   static bool toggleFullScreen();
   static bool prevRes();
   static bool nextRes();
   static Resolution getResolution() { return smCurrentResolution; }
   static bool isFullScreen() { return smIsFullScreen; }
   static void clearCurrentMode();
   static const char* getDriverInfo();
   static bool getGammaCorrection(F32& gamma);
   static bool setGammaCorrection(F32 gamma);
   static bool setVerticalSync(bool on);
   static void swapBuffers();
   /// Names of the installed devices joined by tabs, in a script return buffer; null when none.
   static const char* getDeviceList();
   static const char* getResolutionList();

   /// The application lost the focus: a full-screen game (or a forced one) gives the display back.
   static void deactivate(bool force);
   /// The application is in front again: rebuilds what `deactivate` took down.
   static void reactivate(bool force);

   /// The script's gamma request (0..1, 0.5 leaves the device's own gamma).
   static void setGammaFromScript(F32 gamma);

   // ---- written by the devices -------------------------------------------------------------------
   static void setCurrentMode(const Resolution& resolution, bool fullScreen)
   {
      smCurrentResolution = resolution;
      smIsFullScreen = fullScreen;
   }
   static void setFullScreenFlag(bool fullScreen) { smIsFullScreen = fullScreen; }
   /// Textures released by setDevice for a device change: the device must not release them again.
   static bool needsResurrect() { return smNeedResurrect; }
   static bool isDeviceDeactivated() { return smDeviceDeactivated; }
   static bool isReactivating() { return smReactivating; }
   static bool isInDeviceCall() { return smInDeviceCall; }
   /// True while a device is being activated, its "resetCanvas" included: setting the window up
   /// again from there would destroy the device the activation still uses.
   static bool isSettingUpDevice() { return smInDeviceCall || smActivating != 0; }

   /// Back to the state of a fresh process (devices deleted, gamma unknown); for tests.
   static void resetForTests();

private:
   static bool activateDevice(DisplayDevice* device, const char* name, U32 width, U32 height, U32 bpp,
                              bool fullScreen);
   static bool readDeviceGamma();
   static void applyGamma();
   static void removeDevice(DisplayDevice* device);

   static DisplayDevice* smCurrentDevice;
   static Vector<DisplayDevice*> smDeviceList;
   static Resolution smCurrentResolution;
   static bool smIsFullScreen;
   static bool smInDeviceCall;
   static U32 smActivating;
   static bool smNeedResurrect;
   static bool smDeviceDeactivated;
   static bool smReactivating;
   static F32 smGammaOffset;
   static F32 smDeviceGamma;
};
