#pragma once
// Driving real windows on the tests' X server with the X command-line tools (xdotool, xwininfo,
// setxkbmap). Everything waits for a condition with a generous limit instead of sleeping for a
// fixed time: many display tests run at once and a loaded machine can take seconds to map a
// window or deliver an event.

#include <functional>
#include <string>

namespace XTools
{
   /// What a shell command printed on its standard output, trailing newlines removed (its
   /// errors are dropped).
   std::string output(const std::string& command);

   /// Calls step, then checks done, until done answers true or the time is up (false then): waitUntil
   /// with a pump.
   bool waitFor(const std::function<bool()>& done, const std::function<void()>& step, int milliseconds = 30000);

   /// The id (a number) of the viewable window of exactly this title, once there is one; "" when
   /// none is viewable within the time. step runs between the looks (a test pumping its own window).
   std::string waitForViewableWindow(const std::string& title, const std::function<void()>& step = {},
                                     int milliseconds = 60000);

   /// The id of a viewable top-level window named exactly title, or "" when there is none: a look
   /// through the window tree, for the system's message boxes, which name their window only with a
   /// UTF-8 string that xdotool's search does not read.
   std::string viewableMessageBox(const std::string& title);

   /// Pumps step for the whole time given (for what has no visible end; never for a verdict).
   void pumpFor(const std::function<void()>& step, int milliseconds);

   /// Switches the server's keyboard layout ("us", "de"); false when setxkbmap failed.
   bool setKeyboardLayout(const std::string& layout);

   /// Puts the pointer back in the middle of the screen, where a fresh server has it. The server
   /// is the whole test program's: a pointer left over a window's place would be over the next
   /// window opened there, a later test's or a game's it starts, which then hears a mouse that no
   /// run of that test alone would.
   void putPointerBack();

   /// Puts the pointer back when it goes, however the test that moved it ends.
   class PointerPutBack
   {
   public:
      PointerPutBack() = default;
      ~PointerPutBack() { putPointerBack(); }
      PointerPutBack(const PointerPutBack&) = delete;
      PointerPutBack& operator=(const PointerPutBack&) = delete;
   };
}
