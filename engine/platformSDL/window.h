#pragma once
// The main window and its events. The display's events arrive through one pump, in arrival
// order; handleWindowEvent is the window procedure: it acts on window events at once and hands
// keyboard and mouse events to the input converters.

#include "host/events.h"
#include "math/mPoint2.h"
#include "platform/types.h"

namespace Host
{
   struct Window;
}

/// The platform's window state (one global record).
struct WindowsPlatformState
{
   Host::Window* window = nullptr;
   bool initialised = false;  ///< set at the end of Platform::init; events are handled only then
   U8 keyState[256] = {};     ///< per key code: 0x80 down, 0x01 toggled
   U8 mouseButtonState[3] = {}; ///< left, right, middle: 1 while down
   bool windowCreated = false; ///< set by Platform::initWindow
   bool reactivatePending = false;
   bool noMinimize = false;
   bool mouseLocked = false;
   bool capsLockToggled = false;
   bool resetKeyboardOnReturn = false;
   U32 modifierState = 0;     ///< low byte: the InputModifiers bits
   bool windowActive = true;
   bool windowWithoutFocus = false;
   bool deactivated = false;
   bool minimised = false;
   Point2I windowSize = Point2I(0, 0);
   S32 workAreaRight = 0;
   S32 workAreaBottom = 0;
   S32 desktopBitsPerPixel = 0;
   Point2I desktopResolution = Point2I(0, 0);
   U32 processId = 0;
   char windowTitle[1536] = "Veldmark Window"; ///< 512 characters of up to three UTF-8 bytes
   bool inBackground = false; ///< the window exists and lacks the input focus
};

extern WindowsPlatformState winState;

/// The smallest client size the window can be given.
constexpr S32 MinWindowWidth = 640;
constexpr S32 MinWindowHeight = 480;

/// Creates the main window with the current title at (0, 0); the display devices call it. The
/// window size is recorded. Null when no window can be made.
Host::Window* createMainWindow(S32 width, S32 height, bool fullScreen);
/// Destroys the main window (the display devices, when they change modes or shut down).
void destroyMainWindow();
/// Centres the window in the work area.
void centerWindow(bool hasMenu);

/// The window procedure: what one display event does.
void handleWindowEvent(const Host::Event& event);
/// Drains the display's events through handleWindowEvent. False when a quit was requested.
bool processMessages();
/// Runs the window's activation (as when it becomes the active window).
void activateMainWindow();
/// Releases, confines or centres the cursor to suit the window's state and the mouse lock.
void applyCursorClipping();
