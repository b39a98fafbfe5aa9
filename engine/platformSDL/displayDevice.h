#pragma once
// The common base of the devices that draw into the desktop's window (the OpenGL device and the
// Direct3D-wrapper device): the resolution list from the display's modes, and the hardware gamma
// ramps saved at activation and written back at shutdown. Also the drawing state those devices
// share: the window's drawable and the process's one rendering context.

#include "host/glContext.h"
#include "platform/platformVideo.h"

#include <string>

/// What the GL-based devices draw with. The drawable stands for the window's device context: it
/// is "acquired" from the main window and "released" by forgetting it.
struct GLWindowState
{
   WglDrawable deviceContext = nullptr;
   WglContext renderingContext = nullptr;
};
extern GLWindowState gGLWindow;

/// The steps the GL-based devices share when they build and tear down their window and context,
/// each with the lines it prints. The context steps give false when a context call fails.
namespace GLWindowSteps
{
   void textureRelease();
   void textureResurrect();
   /// The clean start of an activation: the textures ("Killing the texture manager..."), the
   /// rendering context, the device context and the window go.
   bool dropForActivation(bool& texturesReleased);
   /// A rebuild's teardown: the textures (unless `Video` released them already), the rendering
   /// context (deleted only when deleteContext), the device context and the window.
   bool dropForRebuild(bool& texturesReleased, bool deleteContext);
   /// Takes the main window's drawable when there is none; false without a window.
   bool acquireDeviceContext(bool& acquired);
   /// Creates the rendering context and makes it current, then resurrects released textures.
   bool createRenderingContext(bool texturesReleased);
   /// "OpenGL driver information:" and the vendor, renderer and version lines.
   void printDriverInformation(std::string& vendor, std::string& renderer);
   /// GL_MAX_TEXTURE_SIZE of the bound library (0 when it answers nothing).
   S32 maxTextureSize();
   /// A shutdown's silent teardown: no context current, the context deleted, the drawable forgotten.
   void dropQuietly();
   /// Gives the display back to the desktop when the window holds it in full screen.
   void leaveFullScreen();
   /// Sizes the window to the mode and centres it in the work area.
   void placeWindowed(const Resolution& mode);
   /// Video's mode, the window size, and the mode as "w h bpp" in `$pref::Video::resolution` (the
   /// caller asked for full screen) or `$pref::Video::windowedRes`.
   void recordMode(const Resolution& mode, bool askedFullScreen);
}

class WinDisplayDevice : public DisplayDevice
{
public:
   /// Builds the resolution list; derived devices set their name first.
   void initDevice() override;
   S32 getMaxTextureSize() override { return GLWindowSteps::maxTextureSize(); }

   /// The modes worth offering: at least 640 x 480, 16 or 32 bits per pixel, each once, in the
   /// display's order.
   static void buildResolutionList(const Vector<Resolution>& displayModes, Vector<Resolution>& list);

   /// A refused full-screen switch: the error line (when there is one), then the "Display Change
   /// Failed" box with the reason (the mode is not offered, or the display would not take it).
   static void reportDisplayChangeFailure(const char* errorLine, bool modeOffered);

protected:
   /// What follows the first mode of an activation: the desktop's ramp saved, the driver lines,
   /// the textures resurrected when the activation released them, the extension scan.
   void finishActivation(bool texturesReleased, std::string& vendor, std::string& renderer);

   /// The ramps were read at activation and must be written back at shutdown.
   bool mRestoreGamma = false;
   U16 mOriginalGamma[3][256] = {};
};
