#pragma once
// The display device named "D3D": the OpenGL interface run by a substitute library pair over
// Direct3D ("opengl2d3d.dll" and "glu2d3d.dll", bound by name; absent on Linux unless a stand-in
// provides them). Every mode change rebuilds the window and the context, and a lost Direct3D
// device is waited out without presenting frames.

#include "platformSDL/displayDevice.h"

namespace D3DDeviceSupport
{
   /// The full-screen mode for a request: the first equal entry; else, for a request within the
   /// work area, the nearest by |dh| + |dw| + (1 when the depth differs), earliest of equals; else
   /// entry 0. False for an empty list.
   bool fullScreenMode(const Vector<Resolution>& modes, const Resolution& request, U32 workRight, U32 workBottom,
                       Resolution& chosen);
   /// What replaces a windowed request as large as the desktop: the last entry (down to index 1)
   /// narrower and lower than the desktop, else entry 0. False for an empty list.
   bool windowedReplacement(const Vector<Resolution>& modes, U32 desktopWidth, U32 desktopHeight,
                            Resolution& chosen);
}

class D3DDevice : public WinDisplayDevice
{
public:
   D3DDevice();

   /// Detection: the wrapper's libraries load and it describes pixel format 1.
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

   /// True while the wrapper reports its Direct3D device lost.
   static bool isDeviceLost();
};

/// The work-arounds a card gets under the wrapper, and the card remembered as profiled.
void applyD3DProfile(const char* vendor, const char* renderer);
