#pragma once
// The common base of the devices that draw into the desktop's window (the OpenGL device and the
// Direct3D-wrapper device): the resolution list from the display's modes, and the hardware gamma
// ramps saved at activation and written back at shutdown.

#include "platform/platformVideo.h"

class WinDisplayDevice : public DisplayDevice
{
public:
   /// Builds the resolution list; derived devices set their name first.
   void initDevice() override;

   /// The modes worth offering: at least 640 x 480, 16 or 32 bits per pixel, each once, in the
   /// display's order.
   static void buildResolutionList(const Vector<Resolution>& displayModes, Vector<Resolution>& list);

protected:
   /// The ramps were read at activation and must be written back at shutdown.
   bool mRestoreGamma = false;
   U16 mOriginalGamma[3][256] = {};
};
