#pragma once
// The display connection and the game's windows. startVideo connects to the user's display when
// there is one and otherwise starts a display-less stand-in, so the engine, its scripts and its
// tests run the same way headless: windows can still be made there (for tests), but no OpenGL.

#include <cstdint>

namespace Host
{
   /// Connects to the display (or the stand-in). Safe to call again; false only when not even
   /// the stand-in could start.
   bool startVideo();
   void stopVideo();
   bool isVideoStarted();
   /// True when running without a real display.
   bool isVideoHeadless();
   /// Whether the display library is in the process. It is loaded when the video layer starts on
   /// a display, and without one only when something first needs it (a window, a pushed event,
   /// the display modes, a joystick): a game that never opens a window never loads it.
   bool isDisplayLibraryLoaded();
   /// Why startVideo last failed (the display library missing, or its own reason).
   const char* videoStartError();

   struct DesktopMetrics
   {
      int32_t width = 0;
      int32_t height = 0;
      int32_t bitsPerPixel = 0;
      int32_t workRight = 0;  ///< right edge of the usable area (the desktop minus panels)
      int32_t workBottom = 0; ///< bottom edge of the usable area
   };
   /// The primary display's mode and usable area; false when there is no display to ask.
   bool getDesktopMetrics(DesktopMetrics& out);

   struct Window;

   /// A window with the given client size and UTF-8 title. With a real display it can take an
   /// OpenGL context. Full screen takes the display over at that size; a window is not resizable
   /// by the user and cannot be made smaller than minWidth x minHeight.
   Window* createWindow(const char* title, int32_t width, int32_t height, bool fullScreen, int32_t minWidth,
                        int32_t minHeight);
   void destroyWindow(Window* window);
   /// Whether any window made by createWindow is still open.
   bool hasOpenWindows();
   /// The window's id as events carry it.
   uint32_t getWindowId(Window* window);

   void setWindowTitle(Window* window, const char* title);
   void setWindowPosition(Window* window, int32_t x, int32_t y);
   void getWindowPosition(Window* window, int32_t& x, int32_t& y);
   void setWindowSize(Window* window, int32_t width, int32_t height);
   void getWindowSize(Window* window, int32_t& width, int32_t& height);
   /// The size of the frame around the client area (title bar and borders), 0 when unknown.
   void getWindowBorders(Window* window, int32_t& top, int32_t& left, int32_t& bottom, int32_t& right);
   void minimizeWindow(Window* window);
   void restoreWindow(Window* window);
   void raiseWindow(Window* window);
   bool windowHasInputFocus(Window* window);
   bool isWindowMinimized(Window* window);
   void showWindow(Window* window);

   /// What the OpenGL context functions draw into for this window (glContext.h's drawable).
   void* getWindowDrawable(Window* window);
   /// Full screen takes the display over in the listed mode of that size and depth (false when
   /// the display has no such mode or refuses it); windowed gives the display back to the desktop
   /// and sets the client size.
   bool setWindowFullScreen(Window* window, bool fullScreen, int32_t width, int32_t height, int32_t bitsPerPixel);
   bool isWindowFullScreen(Window* window);

   /// Shows or hides the system's mouse cursor.
   void setCursorVisible(bool visible);
   bool isCursorVisible();
   /// Relative mouse mode: the cursor is hidden and held inside the focused window, and motion
   /// arrives as relative amounts.
   void setRelativeMouse(bool relative);
   /// Keeps the cursor inside the window (or lets it go).
   void setMouseConfined(Window* window, bool confined);
   bool isMouseConfined(Window* window);
   void warpMouse(Window* window, int32_t x, int32_t y);
   /// Where the system's pointer is, in the window's client coordinates; false when it lies
   /// outside the window's client area, or when the window system cannot say (only X can).
   bool getPointerInWindow(Window* window, int32_t& x, int32_t& y);
}
