#pragma once
// A display device for the image map tests: it takes every mode and draws nothing, so image maps
// see an active device and build their page textures (on the recording table or a real context).

#include "platform/platformVideo.h"

/// A display device that takes every mode, so the image maps see an active device.
class ImageMapTestDevice : public DisplayDevice
{
public:
   ImageMapTestDevice() { mDeviceName = "ImageMapTestDevice"; }
   void initDevice() override {}
   bool activate(U32 width, U32 height, U32 bpp, bool fullScreen) override
   {
      Video::setCurrentMode(Resolution(width, height, bpp), fullScreen);
      return true;
   }
   void shutdown() override {}
   bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool, bool) override
   {
      Video::setCurrentMode(Resolution(width, height, bpp), fullScreen);
      return true;
   }
   void swapBuffers() override {}
   const char* getDriverInfo() override { return ""; }
   bool getGammaCorrection(F32&) override { return false; }
   bool setGammaCorrection(F32) override { return false; }
   bool setVerticalSync(bool) override { return false; }
};
