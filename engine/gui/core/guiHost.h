#pragma once
// What the GUI asks of the platform: the window (its size, whether it can be drawn, its title,
// buffer swaps), the clocks, the clipboard, the input method, the system cursor and its shape stack, and the
// double-click limits. Every GUI class goes through this one interface, so that GUI logic runs in
// tests without a window: a test installs its own GuiHost (a settable window size, clocks it moves
// by hand, a clipboard in memory, a cursor stack that records what was pushed and popped).

#include "math/mPoint2.h"
#include "platform/types.h"

class GuiHost
{
public:
   virtual ~GuiHost() = default;

   // ---- the window ---------------------------------------------------------------------------
   /// Creates the main window at the size with the title (it starts the display devices). True
   /// when a display device is active afterwards.
   virtual bool initWindow(const Point2I& size, const char* title);
   virtual void setWindowTitle(const char* title);
   /// The client size (0 x 0 without a window).
   virtual Point2I getWindowSize();
   /// The window exists and can be drawn into.
   virtual bool isWindowReady();
   virtual bool isWindowMinimized();
   virtual void swapBuffers();

   // ---- clocks (milliseconds) ----------------------------------------------------------------
   /// The real tick count.
   virtual U32 getRealMilliseconds();
   /// The virtual clock the main loop advances with every time event (journals replay it).
   virtual U32 getVirtualMilliseconds();
   /// True while a journal is being played back.
   virtual bool isJournalPlaying();

   // ---- clipboard ----------------------------------------------------------------------------
   /// The clipboard's text ("" when none); the text lives until the next call.
   virtual const char* getClipboard();
   virtual bool setClipboard(const char* text);

   // ---- the input method ---------------------------------------------------------------------
   /// Hands the keyboard to the desktop's input method while a text field wants composed text.
   virtual void enableIme();
   virtual void disableIme();

   // ---- the system cursor --------------------------------------------------------------------
   virtual void setCursorVisible(bool visible);
   /// Moves the system cursor to a point of the window's client area.
   virtual void setCursorPos(const Point2I& point);
   /// The platform's cursor-shape stack (0 arrow, 3 west-east, 4 north-south, 5 all ways,
   /// 8 north-west to south-east).
   virtual void pushCursor(S32 shape);
   virtual void popCursor();

   // ---- double clicks ------------------------------------------------------------------------
   virtual U32 getDoubleClickTime();
   virtual Point2I getDoubleClickSize();

   /// The host in use (the platform's own until a test installs another).
   static GuiHost& get();
   /// Installs a host (null restores the platform's own). The caller keeps ownership.
   static void install(GuiHost* host);
};
