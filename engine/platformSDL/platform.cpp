// Platform start-up and shutdown, the platform's step in each loop pass, and the window services
// the rest of the engine calls.
#include "platform/platformWindow.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "platform/platformVideo.h"
#include "host/events.h"
#include "host/process.h"
#include "host/textInput.h"
#include "host/video.h"
#include "platform/platformInput.h"
#include "platform/platformProcess.h"
#include "platform/profiler.h"
#include "platform/timeManager.h"
#include "platform/windowHooks.h"
#include "platformSDL/direct3DDevice.h"
#include "platformSDL/openGLDevice.h"
#include "platformSDL/voodoo2Device.h"
#include "platformSDL/window.h"

#include <cstdlib>

namespace
{
   // Takes one snapshot of the desktop into winState. Platform::init calls it once, and
   // getDesktopResolution and getDesktopBitsPerPixel answer from this copy without asking the host
   // again.
   void measureDesktop()
   {
      Host::DesktopMetrics desktop;
      // On failure the metrics go back to their defaults, so nothing a failed query may have
      // partly written reaches winState.
      if (!Host::getDesktopMetrics(desktop))
         desktop = Host::DesktopMetrics();
      winState.desktopBitsPerPixel = desktop.bitsPerPixel;
      winState.desktopResolution.set(desktop.width, desktop.height);
      winState.workAreaRight = desktop.workRight;
      winState.workAreaBottom = desktop.workBottom;
   }

   /// The mode text of the video preferences: width, height and bit depth, split at blanks and
   /// 'x' ("800 600 16", "1024x768x32"); missing parts keep their defaults.
   void parseModeText(const char* text, U32& width, U32& height, U32& bitDepth)
   {
      // Parts are matched by position alone: "1024x768" sets width and height and leaves the depth
      // at the caller's value. A part that does not start with a number is stored as 0, not
      // skipped.
      U32* fields[] = {&width, &height, &bitDepth};
      U32 field = 0;
      const char* p = text ? text : "";
      while (*p && field < 3)
      {
         // Runs of separators count as one, so "800 x 600" reads like "800x600".
         while (*p == ' ' || *p == 'x')
            ++p;
         // Separators at the end must not start another part, or an empty one would overwrite a
         // default with 0.
         if (!*p)
            break;
         const char* start = p;
         while (*p && *p != ' ' && *p != 'x')
            ++p;
         // The depth is the rest of the text, so "16 extra" still reads as 16.
         *fields[field++] = U32(std::strtoul(start, nullptr, 10));
      }
   }

   // Tries display devices until one accepts the preferred mode, then centres the window. When all
   // refuse, it only logs the reason; the caller gets no result.
   void applyVideoPreferences(bool openGLDetected)
   {
      Video::clearCurrentMode();
      const bool fullScreen = Con::getBoolVariable("$pref::Video::fullScreen", false);
      U32 width = 800, height = 600, bitDepth = 16;
      parseModeText(Con::getVariable(fullScreen ? "$pref::Video::resolution" : "$pref::Video::windowedRes"), width,
                    height, bitDepth);
      // The player's choice comes first, then a fixed fallback order. A preference that names one
      // of the fallbacks is simply tried a second time if it failed.
      const char* devices[] = {Con::getVariable("$pref::Video::displayDevice"), "OpenGL", "D3D", "Voodoo2"};
      for (const char* device : devices)
      {
         if (device && *device && Video::setDevice(device, width, height, bitDepth, fullScreen))
         {
            centerWindow(false);
            return;
         }
      }
      // Without a window createCanvas answers false; a first game must learn why, and the usual
      // reason is a preference the game has to set itself.
      if (openGLDetected && !Con::getBoolVariable("$pref::Video::allowOpenGL", false))
         Con::error("Platform::initWindow - no window was made: the OpenGL display device is not allowed. Set "
                     "$pref::Video::allowOpenGL = true; before createCanvas to use it.");
      else
         Con::error("Platform::initWindow - no window was made: no display device could be set up.");
   }

   /// Copies a title into the title buffer: at most 511 characters, never a character cut in
   /// half.
   void storeTitle(const char* title)
   {
      char* out = winState.windowTitle;
      // The space kept back guarantees that the closing zero fits, since used never exceeds room.
      const U32 room = sizeof(winState.windowTitle) - 4;
      U32 used = 0;
      U32 characters = 0;
      const unsigned char* p = reinterpret_cast<const unsigned char*>(title);
      // The limit counts characters, not bytes; the byte limit is checked separately below.
      while (*p && characters < 511)
      {
         U32 length = 1;
         // UTF-8 continuation bytes have the form 10xxxxxx. For the bytes C3 A9, A9 & C0 is 80, so
         // length becomes 2. The closing zero is no continuation byte, so the scan cannot run past
         // the end of the title.
         while ((p[length] & 0xC0) == 0x80 && length < 4)
            ++length;
         // A character is copied whole or not at all, and the first one that does not fit ends the
         // title.
         if (used + length > room)
            break;
         for (U32 i = 0; i < length; ++i)
            out[used++] = char(p[i]);
         p += length;
         ++characters;
      }
      out[used] = 0;
   }

   struct DisplayDeviceProbe
   {
      /// The device's detection: a new device, or null when it is not there.
      DisplayDevice* (*create)();
      const char* detected;
      const char* notDetected;
   };
   // The order here sets the order of detection and of the log lines, not which device is used;
   // applyVideoPreferences decides that by name.
   constexpr DisplayDeviceProbe kDisplayDevices[] = {
      {OpenGLDevice::create, "   Accelerated OpenGL display device detected.",
       "   Accelerated OpenGL display device not detected."},
      {D3DDevice::create, "   Accelerated D3D device detected.", "   Accelerated D3D device not detected."},
      {Voodoo2Device::create, "   Voodoo 2 display device detected.", "   Voodoo 2 display device not detected."},
   };
}

void Platform::init()
{
   Con::setVariable("$platform", "windows");
   Host::installQuitSignals();
   // Without a display the display-less stand-in starts when first needed: scripts run the same,
   // and no display device is found when the canvas is created.
   if (!Host::startVideo())
      Con::error("Platform::init - the video layer could not start (%s); no window can be made.",
                 Host::videoStartError());
   // After the video layer: the keyboard layout can only be asked once it runs.
   Input::init();
   // This asks the host for the caps lock state, so it also has to follow the start of the video
   // layer.
   resetKeyboardState();
   measureDesktop();
   winState.initialised = true;
}

void Platform::shutdown()
{
   // Teardown runs from the outside in: the mouse lock is released while the window still exists,
   // the display devices go before the window, and the video layer stops last.
   winState.initialised = false;
   setMouseLock(false);
   Video::destroy();
   destroyMainWindow();
   Input::destroy();
   TimeManager::setBackground(false);
   winState.windowCreated = false;
   Host::stopVideo();
}

void Platform::process()
{
   // A pending return to the window is finished before new messages are handled. The flag is
   // cleared only at the end of the block.
   if (winState.reactivatePending)
   {
      Video::reactivate(false);
      if (WindowHooks::drawsSoftCursor())
         setCursorVisible(false);
      Host::raiseWindow(winState.window);
      // The key state is cleared only when this was requested, and once per request.
      if (winState.resetKeyboardOnReturn)
      {
         winState.resetKeyboardOnReturn = false;
         resetKeyboardState();
      }
      winState.reactivatePending = false;
   }
   {
      PROFILE_SCOPE(ProcessMessages);
      // A false answer means the loop should end. It is turned into a quit message with code 0,
      // and the rest of this pass still runs.
      if (!processMessages())
      {
         PROFILE_SCOPE(PostEvent);
         postQuitMessage(0);
      }
   }
   {
      PROFILE_SCOPE(GetForegroundWindow);
      // Worked out after the messages, so a focus change in this pass already counts. The window
      // pointer is tested too, because windowCreated is set even when no device could make a
      // window.
      winState.inBackground = winState.windowCreated && winState.window && winState.windowWithoutFocus;
      TimeManager::setBackground(winState.inBackground);
   }
   {
      PROFILE_SCOPE(InputProcess);
      Input::process();
   }
}

void Platform::initWindow(const Point2I& initialSize, const char* title)
{
   Con::print("Video Init:");
   Video::init();
   bool openGLDetected = false;
   for (const DisplayDeviceProbe& device : kDisplayDevices)
   {
      // An undetected device arrives here as null, and the answer of installDevice decides which
      // line is logged.
      const bool detected = Video::installDevice(device.create());
      Con::print("%s", detected ? device.detected : device.notDetected);
      // Remembered only so that a later failure can point to the OpenGL preference.
      if (detected && device.create == &OpenGLDevice::create)
         openGLDetected = true;
   }
   Con::print("%s", "");

   winState.windowCreated = true;
   if (title)
      storeTitle(title);
   // Only the recorded size; the mode requested from the device comes from the video preferences.
   winState.windowSize = initialSize;
   winState.processId = Host::currentProcessId();
   applyVideoPreferences(openGLDetected);
}

Point2I Platform::getWindowSize()
{
   return winState.windowSize;
}

void Platform::setWindowSize(S32 width, S32 height)
{
   // Records the size for getWindowSize; the window itself is not resized here.
   winState.windowSize.set(width, height);
}

void Platform::setWindowTitle(const char* title)
{
   // A null or empty title leaves the present one in place.
   if (!title || !*title)
      return;
   storeTitle(title);
   Host::setWindowTitle(winState.window, winState.windowTitle);
}

Point2I Platform::getDesktopResolution()
{
   return winState.desktopResolution;
}

S32 Platform::getDesktopBitsPerPixel()
{
   return winState.desktopBitsPerPixel;
}

void Platform::setCursorVisible(bool visible)
{
   Host::setCursorVisible(visible);
}

void Platform::setMouseLock(bool locked)
{
   // Stored first, because applyCursorClipping is given no argument.
   winState.mouseLocked = locked;
   applyCursorClipping();
}

bool Platform::isMouseLocked()
{
   return winState.mouseLocked;
}

void Platform::enableIme()
{
   Host::setInputMethodEnabled(true);
}

void Platform::disableIme()
{
   Host::setInputMethodEnabled(false);
}

void Platform::setImeCompositionArea(const RectI& area)
{
   Host::setInputMethodArea(area.point.x, area.point.y, area.extent.x, area.extent.y);
}

void Platform::minimizeWindow()
{
   Host::minimizeWindow(winState.window);
}

void Platform::restoreWindow()
{
   Host::restoreWindow(winState.window);
}

void Platform::activateWindow()
{
   Host::raiseWindow(winState.window);
   activateMainWindow();
}

void Platform::resetKeyboardState()
{
   // Forgets held keys and buttons, whose release may have been missed. Caps lock is a toggle, so
   // it is read from the host instead; modifierState is left alone.
   for (U8& key : winState.keyState)
      key = 0;
   for (U8& button : winState.mouseButtonState)
      button = 0;
   winState.capsLockToggled = Host::isCapsLockOn();
}

void Platform::setModifierState(U32 modifiers)
{
   winState.modifierState = modifiers;
}

U32 Platform::getModifierState()
{
   return winState.modifierState;
}

bool Platform::isWindowReady()
{
   return winState.window != nullptr && !winState.minimised;
}

bool Platform::isWindowMinimized()
{
   // Either the recorded flag or the host's answer is enough, whereas isWindowReady goes by the
   // flag alone.
   return winState.minimised || (winState.window && Host::isWindowMinimized(winState.window));
}

void Platform::setCursorPosition(const Point2I& point)
{
   if (winState.window)
      Host::warpMouse(winState.window, point.x, point.y);
}

// ---- script functions ---------------------------------------------------------------------------

CONSOLE_FUNCTION(isKoreanBuild, bool, 1, 1,
                 "isKoreanBuild() Checks if current build is Korean@return Returns true if Korean build, false "
                 "otherwise")
{
   // The build's language came from a system registry this platform does not have.
   return false;
}

CONSOLE_FUNCTION(setNoMinimize, void, 2, 2, "setNoMinimize(bool)")
{
   // The argument is present because the declaration demands exactly two, counting the function's
   // name.
   winState.noMinimize = Str::toBool(argv[1]);
}
