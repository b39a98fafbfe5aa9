#pragma once
// The display device named "Voodoo2": a full-screen-only, 16-bit add-on board rendering through its
// own OpenGL library ("3dfxvgl"), detected by asking the Glide libraries ("glide2x", "glide3x")
// whether a board is there. All three are bound by name and absent on Linux unless a stand-in
// provides them.

#include "platform/platformVideo.h"

namespace Voodoo2DeviceSupport
{
   /// The board's modes from the mode flags: 640 x 480 always, 800 x 600 with bit 1, and with bit 2
   /// (scan-line interleaving) 960 x 720 and 1024 x 768, all at 16 bits per pixel.
   void buildResolutionList(U32 modeFlags, Vector<Resolution>& list);
   /// The mode flags from what Glide 2 reports: 3 for an interleaved pair with at least 4 MB, 1 for
   /// one that has less or for a single board with at least 4 MB, else 0.
   U32 modeFlags(bool sliDetected, S32 frameBufferMegabytes);
   /// The first equal entry, else the nearest by |dh| + |dw| (depth ignored), earliest of equals.
   /// False for an empty list.
   bool closestMode(const Vector<Resolution>& modes, U32 width, U32 height, Resolution& chosen);
}

class Voodoo2Device : public DisplayDevice
{
public:
   Voodoo2Device();

   /// Detection through the Glide libraries.
   static DisplayDevice* create();

   void initDevice() override;
   bool activate(U32 width, U32 height, U32 bpp, bool fullScreen) override;
   void shutdown() override;
   bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool forceIt = false,
                      bool repaint = true) override;
   void swapBuffers() override;
   const char* getDriverInfo() override;
   bool getGammaCorrection(F32& gamma) override;
   bool setGammaCorrection(F32 gamma) override;
   bool setVerticalSync(bool on) override;
   S32 getMaxTextureSize() override;
};
