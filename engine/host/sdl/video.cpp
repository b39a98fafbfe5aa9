#include "host/video.h"

#include "host/keyboard.h"
#include "host/messageBox.h"

#include "host/sdl/sdlFunctions.h"
#include "host/sdl/x11Pointer.h"

namespace
{
   bool gStarted = false;
   bool gHeadless = false;
   /// What the scripts asked of the cursor while the display-less driver was not yet running.
   bool gCursorShown = true;
   /// Windows made and not yet destroyed: with none, nothing from the display can wake a wait.
   int gOpenWindows = 0;

   void setHints()
   {
      // The engine owns SIGINT and SIGTERM (installQuitSignals), and a closed window is the game's
      // business ("onClosePressed"), not a reason for the library to quit on its own.
      SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
      SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
      // Leaving the window must not minimise a full-screen game behind the player's back: the video
      // layer decides what happens to the display mode.
      SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
      // On X, SDL drops a button press it reads within 10 ms of the window taking the
      // focus. A game busy with its first script reads the focus and a player's first click in
      // one go, so that click was lost; a click that brings the window to the front is a click
      // on the game as well.
      SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);
   }

   bool startDriver(const char* driver)
   {
      // Above an SDL_VIDEODRIVER of the environment: headless means headless.
      if (driver)
         SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
      return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
   }
}

struct Host::Window
{
   SDL_Window* window;
};

bool Host::startVideo()
{
   if (gStarted)
      return true;
   gHeadless = !Host::hasDisplay();
   if (!gHeadless)
   {
      // A display: the game will open a window on it, so SDL is loaded now.
      if (!Host::Sdl::loadSdl())
         return false;
      setHints();
      if (!startDriver(nullptr))
      {
         gHeadless = true; // DISPLAY names a server that is not there
         if (!startDriver("dummy"))
            return false;
      }
   }
   // Without a display the display-less driver waits for the first thing that needs it
   // (startHeadlessVideo): a game that never makes a window never loads SDL.
   gCursorShown = true;
   gStarted = true;
   return true;
}

bool Host::Sdl::startHeadlessVideo()
{
   if (SDL_WasInit(SDL_INIT_VIDEO))
      return true;
   if (!gStarted || !gHeadless || !loadSdl())
      return false;
   setHints();
   if (!startDriver("dummy"))
      return false;
   if (!gCursorShown)
      SDL_ShowCursor(SDL_DISABLE);
   return true;
}

const char* Host::videoStartError()
{
   return SDL_GetError();
}

bool Host::isDisplayLibraryLoaded()
{
   return Host::Sdl::isSdlLoaded();
}

void Host::stopVideo()
{
   if (!gStarted)
      return;
   Host::releaseSystemCursors();
   if (SDL_WasInit(SDL_INIT_VIDEO))
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
   gStarted = false;
   gHeadless = false;
}

bool Host::isVideoStarted()
{
   return gStarted;
}

bool Host::isVideoHeadless()
{
   return !gStarted || gHeadless;
}

bool Host::getDesktopMetrics(DesktopMetrics& out)
{
   if (!gStarted)
      return false;
   if (!SDL_WasInit(SDL_INIT_VIDEO))
   {
      // The display-less driver's desktop, answered without starting it: every game asks at
      // start-up, and most headless ones never need the driver for anything else.
      out.width = 1024;
      out.height = 768;
      out.bitsPerPixel = 32;
      out.workRight = out.width;
      out.workBottom = out.height;
      return true;
   }
   SDL_DisplayMode mode;
   if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
      return false;
   out.width = mode.w;
   out.height = mode.h;
   // Bytes per pixel times 8: a 24-bit visual stored in 32-bit pixels counts as 32.
   out.bitsPerPixel = SDL_BYTESPERPIXEL(mode.format) * 8;
   SDL_Rect usable;
   if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
      usable = {0, 0, mode.w, mode.h};
   out.workRight = usable.x + usable.w;
   out.workBottom = usable.y + usable.h;
   return true;
}

Host::Window* Host::createWindow(const char* title, int32_t width, int32_t height, bool fullScreen, int32_t minWidth,
                                 int32_t minHeight)
{
   if (!gStarted || !Host::Sdl::startHeadlessVideo())
      return nullptr;
   Uint32 flags = SDL_WINDOW_SHOWN;
   if (!gHeadless)
      flags |= SDL_WINDOW_OPENGL;
   if (fullScreen)
      flags |= SDL_WINDOW_FULLSCREEN;
   SDL_Window* window = SDL_CreateWindow(title ? title : "", 0, 0, width, height, flags);
   if (!window)
      return nullptr;
   if (!fullScreen && minWidth > 0 && minHeight > 0)
      SDL_SetWindowMinimumSize(window, minWidth, minHeight);
   ++gOpenWindows;
   return new Window{window};
}

void Host::destroyWindow(Window* window)
{
   if (!window)
      return;
   SDL_DestroyWindow(window->window);
   delete window;
   --gOpenWindows;
}

bool Host::hasOpenWindows()
{
   return gOpenWindows > 0;
}

uint32_t Host::getWindowId(Window* window)
{
   return window ? SDL_GetWindowID(window->window) : 0;
}

void Host::setWindowTitle(Window* window, const char* title)
{
   if (window && title)
      SDL_SetWindowTitle(window->window, title);
}

void Host::setWindowPosition(Window* window, int32_t x, int32_t y)
{
   if (window)
      SDL_SetWindowPosition(window->window, x, y);
}

void Host::getWindowPosition(Window* window, int32_t& x, int32_t& y)
{
   x = y = 0;
   if (window)
      SDL_GetWindowPosition(window->window, &x, &y);
}

void Host::setWindowSize(Window* window, int32_t width, int32_t height)
{
   if (window)
      SDL_SetWindowSize(window->window, width, height);
}

void Host::getWindowSize(Window* window, int32_t& width, int32_t& height)
{
   width = height = 0;
   if (window)
      SDL_GetWindowSize(window->window, &width, &height);
}

void Host::getWindowBorders(Window* window, int32_t& top, int32_t& left, int32_t& bottom, int32_t& right)
{
   top = left = bottom = right = 0;
   if (window && SDL_GetWindowBordersSize(window->window, &top, &left, &bottom, &right) != 0)
      top = left = bottom = right = 0;
}

void Host::minimizeWindow(Window* window)
{
   if (window)
      SDL_MinimizeWindow(window->window);
}

void Host::restoreWindow(Window* window)
{
   if (window)
      SDL_RestoreWindow(window->window);
}

void Host::raiseWindow(Window* window)
{
   if (window)
      SDL_RaiseWindow(window->window);
}

void Host::showWindow(Window* window)
{
   if (window)
      SDL_ShowWindow(window->window);
}

void* Host::getWindowDrawable(Window* window)
{
   return window ? window->window : nullptr;
}

bool Host::setWindowFullScreen(Window* window, bool fullScreen, int32_t width, int32_t height, int32_t bitsPerPixel)
{
   if (!window)
      return false;
   SDL_Window* sdlWindow = window->window;
   if (!fullScreen)
   {
      if ((SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN) && SDL_SetWindowFullscreen(sdlWindow, 0) != 0)
         return false;
      SDL_SetWindowSize(sdlWindow, width, height);
      return true;
   }
   // Only a mode the display lists: SDL would otherwise quietly take the nearest one.
   const int count = SDL_GetNumDisplayModes(0);
   for (int i = 0; i < count; ++i)
   {
      SDL_DisplayMode mode;
      if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w != width || mode.h != height ||
          int(SDL_BYTESPERPIXEL(mode.format)) * 8 != bitsPerPixel)
         continue;
      if (SDL_SetWindowDisplayMode(sdlWindow, &mode) != 0)
         return false;
      SDL_SetWindowSize(sdlWindow, width, height);
      return SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) == 0;
   }
   return false;
}

bool Host::isWindowFullScreen(Window* window)
{
   return window && (SDL_GetWindowFlags(window->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool Host::windowHasInputFocus(Window* window)
{
   return window && (SDL_GetWindowFlags(window->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool Host::isWindowMinimized(Window* window)
{
   return window && (SDL_GetWindowFlags(window->window) & SDL_WINDOW_MINIMIZED) != 0;
}

void Host::setCursorVisible(bool visible)
{
   gCursorShown = visible;
   if (SDL_WasInit(SDL_INIT_VIDEO))
      SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool Host::isCursorVisible()
{
   if (!gStarted)
      return true;
   if (!SDL_WasInit(SDL_INIT_VIDEO))
      return gCursorShown;
   // Relative mode hides the cursor whatever its shown state says.
   return (SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE && !SDL_GetRelativeMouseMode());
}

void Host::setRelativeMouse(bool relative)
{
   if (SDL_WasInit(SDL_INIT_VIDEO))
      SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
}

void Host::setMouseConfined(Window* window, bool confined)
{
   if (window)
      SDL_SetWindowGrab(window->window, confined ? SDL_TRUE : SDL_FALSE);
}

void Host::warpMouse(Window* window, int32_t x, int32_t y)
{
   if (window)
      SDL_WarpMouseInWindow(window->window, x, y);
}

bool Host::getPointerInWindow(Window* window, int32_t& x, int32_t& y)
{
   x = y = 0;
   // The X server's own pointer, not SDL's record of the last motion: that record is relative to
   // where the window was when the pointer last moved, and a window manager may have placed the
   // window since. Other window systems tell a program nothing better than that record.
   int width = 0, height = 0;
   if (!window || !Sdl::queryX11Pointer(window->window, x, y))
      return false;
   SDL_GetWindowSize(window->window, &width, &height);
   return x >= 0 && y >= 0 && x < width && y < height;
}

bool Host::isMouseConfined(Window* window)
{
   return window && ((SDL_GetWindowFlags(window->window) & SDL_WINDOW_MOUSE_GRABBED) != 0 ||
                     (SDL_GetRelativeMouseMode() && SDL_GetMouseFocus() == window->window));
}
