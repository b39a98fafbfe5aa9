#pragma once
// Writes a journal as a recording would: raw platform records, each stored by the size its header
// states. Tests build the input a player would have given (moves, presses, keys, time passing and
// console lines) and play it back through the game's event dispatch.

#include "core/fileStream.h"
#include "platform/event.h"

#include <string>

class JournalWriter
{
public:
   explicit JournalWriter(const std::string& path);
   bool isOpen() const { return mOpen; }

   void record(const PlatformEvent& event);
   /// Time passing: the game advances by this many milliseconds.
   void time(U32 elapsed);
   /// The cursor moved to a window point.
   void move(S32 x, S32 y, U8 modifier = 0);
   /// A mouse button (0x100 left, 0x101 right, 0x102 middle) pressed or released.
   void mouseButton(U16 button, U8 action, U8 modifier = 0);
   /// A press and a release of a mouse button.
   void click(U16 button = 0x100);
   /// A key (an engine key code) pressed or released with the modifier bits held.
   void key(U16 keyCode, U8 action, U8 modifier = 0);
   /// A console line; it runs with the next advance of the simulation.
   void console(const std::string& line);

private:
   FileStream mStream;
   bool mOpen = false;
};
