#pragma once
// The common base of the devices that draw into the desktop's window (the OpenGL device and the
// Direct3D-wrapper device): the resolution list from the display's modes, and the hardware gamma
// ramps saved at activation and written back at shutdown. Also the drawing state those devices
// share: the window's drawable and the process's one rendering context.

#include "host/glContext.h"
#include "platform/platformVideo.h"

/// What the GL-based devices draw with. The drawable stands for the window's device context: it
/// is "acquired" from the main window and "released" by forgetting it.
struct GLWindowState
{
   WglDrawable deviceContext = nullptr;
   WglContext renderingContext = nullptr;
};
extern GLWindowState gGLWindow;

class WinDisplayDevice : public DisplayDevice
{
public:
   /// Builds the resolution list; derived devices set their name first.
   void initDevice() override;

   /// The modes worth offering: at least 640 x 480, 16 or 32 bits per pixel, each once, in the
   /// display's order.
   static void buildResolutionList(const Vector<Resolution>& displayModes, Vector<Resolution>& list);

   /// A refused full-screen switch: the error line, then the "Display Change Failed" box with the
   /// reason (the mode is not offered, or the display would not take it).
   static void reportDisplayChangeFailure(const char* errorLine, bool modeOffered);

protected:
   /// The ramps were read at activation and must be written back at shutdown.
   bool mRestoreGamma = false;
   U16 mOriginalGamma[3][256] = {};
};
