#include "platformSDL/window.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "host/video.h"
#include "platform/event.h"
#include "platform/gameInterface.h"
#include "platform/platformInput.h"
#include "platform/platformProcess.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platform/profiler.h"
#include "platform/windowHooks.h"
#include "platformSDL/inputConverters.h"

WindowsPlatformState winState;

namespace
{
   bool gameIsRunning()
   {
      return Game && Game->isRunning();
   }

   void callFocusChange(bool active)
   {
      if (Con::isFunction("onWindowFocusChange"))
         Con::executeFunctionArgs(3, "onWindowFocusChange", active ? "1" : "0", winState.minimised ? "1" : "0");
   }

   // ---- what each window event does ------------------------------------------------------------

   /// The window gained or lost the activation.
   void onActivate(bool active)
   {
      winState.windowActive = active;
      if (gameIsRunning())
         callFocusChange(active);
      if (active)
      {
         applyCursorClipping();
         winState.deactivated = false;
         if (Game)
            Game->repaintWindow();
         Input::activate();
         if (!winState.windowWithoutFocus && WindowHooks::drawsSoftCursor())
            Platform::setCursorVisible(false);
         return;
      }
      applyCursorClipping();
      winState.deactivated = true;
      // A button released while another window had the mouse would stay down forever.
      for (U32 button = 0; button < 3; ++button)
         if (winState.mouseButtonState[button])
            postMouseButtonEvent(SI_BREAK, U16(KEY_BUTTON0 + button));
      Input::deactivate();
      Platform::setCursorVisible(true);
   }

   /// The application as a whole is left for another program, or returned to.
   void onActivateApplication(bool activating)
   {
      if (activating)
      {
         // The display device comes back in the next Platform::process, not in the middle of
         // the event that announced the return.
         if (Video::isDeviceDeactivated() && !Video::isReactivating())
            winState.reactivatePending = true;
         return;
      }
      // Keys released while away never reach us: forget them on return.
      winState.resetKeyboardOnReturn = true;
      Video::deactivate(false);
   }

   void onSize(S32 width, S32 height)
   {
      winState.windowSize.set(width, height);
      WindowHooks::reactivateGame();
      // Only a size the player chose inside the desktop is remembered for the next run.
      if (width > MinWindowWidth && width < winState.workAreaRight && height > MinWindowHeight &&
          height < winState.workAreaBottom)
      {
         char text[32];
         Str::format(text, sizeof(text), "%d %d %d", width, height, 16);
         Con::setVariable("$pref::Video::windowedRes", text);
      }
      winState.minimised = false;
   }

   void onMinimize()
   {
      if (winState.noMinimize)
      {
         // The window manager minimised it anyway; undo that at once.
         Host::restoreWindow(winState.window);
         return;
      }
      callFocusChange(false);
      WindowHooks::deactivateGame(true);
      winState.minimised = true;
   }

   void onClose()
   {
      if (Con::isFunction("onClosePressed"))
         Con::executeFunctionArgs(1, "onClosePressed");
      else
         Platform::postQuitMessage(0);
   }

   void onExposed()
   {
      if (winState.windowWithoutFocus)
         WindowHooks::renderCanvasNow();
   }

   // Set when the window opened or moved: the next motions may be measured from its old place.
   bool gPointerUnsettled = false;

   void onMouseMotion(const Host::Event& event)
   {
      if (WindowHooks::drawsSoftCursor())
         Platform::setCursorVisible(false);
      if (postRelativeMouseMotion(event) || winState.mouseLocked)
         return;
      MouseMoveEvent move;
      move.xPos = event.x;
      move.yPos = event.y;
      // A motion the system made when the pointer entered the window may be measured from where
      // the window was before it was placed: until a motion agrees with the pointer, the pointer's
      // own place is taken.
      // Where the system cannot say (another window system, a pointer outside the window), the
      // motions stand as they come, without asking again for each.
      // Only the newest motion is compared: the pointer's place is where it is now, and motions
      // that waited while the game was busy (a click between them) keep the places they had.
      S32 x, y;
      if (gPointerUnsettled && !Host::isMotionWaiting())
      {
         gPointerUnsettled = Host::getPointerInWindow(winState.window, x, y) && (x != event.x || y != event.y);
         if (gPointerUnsettled)
         {
            move.xPos = x;
            move.yPos = y;
         }
      }
      move.modifier = U8(winState.modifierState);
      if (Game)
         Game->postEvent(move);
   }

   // The cursor follows motion events, and the system sends one only when the pointer moves. A
   // window that opens or is moved under a still pointer would leave the cursor where the last
   // motion put it (at first the corner, or the pointer's place in a window that the window
   // manager has moved since): say where the pointer now is, as a motion would.
   void postPointerPosition()
   {
      S32 x, y;
      gPointerUnsettled = true;
      if (!Game || !winState.window || winState.mouseLocked || !Host::getPointerInWindow(winState.window, x, y))
         return;
      MouseMoveEvent move;
      move.xPos = x;
      move.yPos = y;
      move.modifier = U8(winState.modifierState);
      Game->postEvent(move);
   }

   void onMouseButton(const Host::Event& event, bool down)
   {
      // The engine knows three buttons: left, right and middle.
      if (event.button < 3)
         postMouseButtonEvent(down ? SI_MAKE : SI_BREAK, U16(KEY_BUTTON0 + event.button));
   }
}

// ---- the main window ----------------------------------------------------------------------------

Host::Window* createMainWindow(S32 width, S32 height, bool fullScreen)
{
   destroyMainWindow();
   if (!Host::startVideo())
      return nullptr;
   winState.window = Host::createWindow(winState.windowTitle, width, height, fullScreen, MinWindowWidth, MinWindowHeight);
   if (winState.window)
   {
      winState.windowSize.set(width, height);
      // Where the window lies is known once it is shown (postPointerPosition then); a motion
      // before that is measured from wherever it was made.
      gPointerUnsettled = true;
   }
   return winState.window;
}

void destroyMainWindow()
{
   if (!winState.window)
      return;
   Host::setRelativeMouse(false);
   Host::destroyWindow(winState.window);
   winState.window = nullptr;
}

void centerWindow(bool hasMenu)
{
   (void)hasMenu; // the window has no native menu bar to make room for
   if (!winState.window)
      return;
   S32 top, left, bottom, right;
   Host::getWindowBorders(winState.window, top, left, bottom, right);
   const S32 width = winState.windowSize.x + left + right;
   const S32 height = winState.windowSize.y + top + bottom;
   // Unsigned comparisons: a window wider than the work area goes to the left edge.
   const S32 x = U32(width) < U32(winState.workAreaRight) ? (winState.workAreaRight - width) / 2 : 0;
   const S32 y = U32(height) < U32(winState.workAreaBottom) ? (winState.workAreaBottom - height) / 2 : 0;
   Host::setWindowPosition(winState.window, x + left, y + top);
}

void activateMainWindow()
{
   if (winState.initialised)
      onActivate(true);
}

void applyCursorClipping()
{
   Host::setMouseConfined(winState.window, false);
   Host::setRelativeMouse(false);
   if (!winState.windowActive)
   {
      Platform::setCursorVisible(true);
      return;
   }
   if (!winState.windowWithoutFocus && WindowHooks::drawsSoftCursor())
      Platform::setCursorVisible(false);
   if (winState.mouseLocked && winState.window)
   {
      // Relative mode hides the cursor and holds it in the window; motion then arrives as
      // amounts moved. The confinement also holds where relative mode is not available.
      Host::setMouseConfined(winState.window, true);
      Host::setRelativeMouse(true);
      if (!winState.deactivated)
         Host::warpMouse(winState.window, winState.windowSize.x / 2, winState.windowSize.y / 2);
   }
}

// ---- the window procedure and the pump ----------------------------------------------------------

void handleWindowEvent(const Host::Event& event)
{
   if (!winState.initialised)
      return;
   // Only the main window's events (other windows, such as message boxes, handle their own).
   if (event.windowId && event.windowId != Host::getWindowId(winState.window))
      return;
   switch (event.kind)
   {
      case Host::EventKind::WindowMoved:
         if (Game)
            Game->repaintWindow();
         postPointerPosition();
         break;
      case Host::EventKind::WindowShown:
         postPointerPosition();
         break;
      case Host::EventKind::WindowResized:
         onSize(event.x, event.y);
         break;
      case Host::EventKind::WindowRestored:
      {
         S32 width, height;
         Host::getWindowSize(winState.window, width, height);
         onSize(width, height);
         break;
      }
      case Host::EventKind::WindowMinimized:
         onMinimize();
         break;
      case Host::EventKind::WindowFocusGained:
         onActivateApplication(true);
         onActivate(true);
         winState.windowWithoutFocus = false;
         break;
      case Host::EventKind::WindowFocusLost:
         onActivate(false);
         winState.windowWithoutFocus = true;
         onActivateApplication(false);
         break;
      case Host::EventKind::WindowExposed:
         onExposed();
         break;
      case Host::EventKind::WindowClose:
         onClose();
         break;
      case Host::EventKind::MouseMotion:
         onMouseMotion(event);
         break;
      case Host::EventKind::MouseButtonDown:
      case Host::EventKind::MouseButtonUp:
         onMouseButton(event, event.kind == Host::EventKind::MouseButtonDown);
         break;
      case Host::EventKind::MouseWheel:
         if (event.y)
            postMouseWheelEvent(event.y * 120);
         break;
      case Host::EventKind::KeyDown:
      case Host::EventKind::KeyUp:
      case Host::EventKind::TextInput:
      case Host::EventKind::KeyboardLayoutChanged:
         postKeyboardEvent(event);
         break;
      case Host::EventKind::None:
      case Host::EventKind::Quit:
         break;
   }
}

bool processMessages()
{
   PROFILE_SCOPE(ProcessMessages_MAIN);
   Host::Event event;
   bool quit = false;
   while (!quit && Host::pollEvent(event))
   {
      // A key-down waits only for its own text: anything else posts it first, in order.
      if (event.kind != Host::EventKind::TextInput)
         flushKeyboardEvents();
      if (event.kind == Host::EventKind::Quit)
         quit = true;
      else
      {
         PROFILE_SCOPE(DispatchMessage);
         handleWindowEvent(event);
      }
   }
   flushKeyboardEvents();
   return !quit && !Host::takeQuitSignal();
}
