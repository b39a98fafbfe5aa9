#pragma once
// The platform's start-up and shutdown, its step in every loop pass, and the main window's
// services that the rest of the engine calls (title, size, cursor, mouse lock, minimising).

#include "math/mPoint2.h"
#include "math/mRect.h"
#include "platform/types.h"

namespace Platform
{
   /// Sets $platform, creates input, measures the desktop. Runs with or without a display.
   void init();
   /// Releases the mouse lock and destroys video and input.
   void shutdown();
   /// One loop pass: re-activation, the event pump (window, keyboard and mouse events), a quit
   /// request, and whether the game is in the background.
   void process();

   /// Called when the script creates the canvas: probes the display devices, then lets the
   /// chosen one create the main window at the preferred mode.
   void initWindow(const Point2I& initialSize, const char* title);

   /// The main window's client size, as last reported.
   Point2I getWindowSize();
   /// Records the client size after a mode change.
   void setWindowSize(S32 width, S32 height);
   /// Null and empty titles are ignored.
   void setWindowTitle(const char* title);

   /// The desktop's size and bits per pixel (0 x 0 x 0 without a display).
   Point2I getDesktopResolution();
   S32 getDesktopBitsPerPixel();

   void setCursorVisible(bool visible);
   /// A locked mouse is hidden and held in the window while the window is active.
   void setMouseLock(bool locked);
   bool isMouseLocked();
   /// The desktop's input method (composing characters the keyboard has no keys for) is handed
   /// the keyboard while a text field is awake and taken back when the last one sleeps; plain
   /// keys type their characters either way.
   void enableIme();
   void disableIme();
   /// Where the text being composed sits in the main window (the text field's cursor): the input
   /// method shows its candidates there.
   void setImeCompositionArea(const RectI& area);
   void minimizeWindow();
   void restoreWindow();
   /// Brings the main window to the front and runs its activation, as when the user returns.
   void activateWindow();
   void resetKeyboardState();
   void setModifierState(U32 modifiers);
   U32 getModifierState();

   /// The main window exists and is not minimised (it can be drawn into).
   bool isWindowReady();
   bool isWindowMinimized();
   /// Moves the system cursor to a point of the main window's client area.
   void setCursorPosition(const Point2I& point);

   /// The main window's menu bar, which shows the menus attached to it (PopupMenu): whether it
   /// was created, and creating it (or showing it again as its menus are now).
   bool hasMenuBar();
   void createMenuBar();
}
