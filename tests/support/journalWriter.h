#pragma once
// Writes a journal of raw platform records, each by the size its header states, as a recording
// would: tests play it back through the game to drive input with exact timing (playWholeJournal).

#include "core/fileStream.h"
#include "platform/event.h"
#include "support/inputEvents.h"

#include <algorithm>
#include <cstring>
#include <string>

class JournalWriter
{
public:
   explicit JournalWriter(const std::string& path) { mOpen = mStream.open(path.c_str(), FileStream::Write); }
   bool isOpen() const { return mOpen; }

   void record(const PlatformEvent& event) { mStream.write(event.size, &event); }

   void time(U32 elapsed)
   {
      TimeEvent event;
      event.elapsedTime = elapsed;
      record(event);
   }

   void move(S32 x, S32 y, U8 modifier = 0)
   {
      MouseMoveEvent event;
      event.xPos = x;
      event.yPos = y;
      event.modifier = modifier;
      record(event);
   }

   /// A press or a release of a mouse button (0x100 left, 0x101 right, 0x102 middle).
   void button(U16 code, U8 action, U8 modifier = 0) { record(mouseButtonEvent(code, action, modifier)); }

   /// A press and its release.
   void click(U16 code)
   {
      button(code, SI_MAKE);
      button(code, SI_BREAK);
   }

   /// A move of the mouse wheel (120 a notch away from the player).
   void wheel(F32 value, U8 modifier = 0)
   {
      InputEvent event = inputEvent(MouseDeviceType, 0, 0x20D, 0, SI_MOVE, modifier);
      event.fValue = value;
      record(event);
   }

   void key(U8 action, U16 code, U8 modifier = 0, U16 character = 0)
   {
      InputEvent event = keyEvent(code, action, modifier);
      event.ascii = character;
      event.fValue = action == SI_BREAK ? 0.0f : 1.0f;   // a repeat holds the key down too
      record(event);
   }

   /// A console line. The game runs it on its next simulation advance, so a time record follows
   /// (of no time) to run it before anything later in the journal.
   void console(const std::string& line)
   {
      ConsoleEvent event;
      const size_t length = std::min(line.size(), size_t(ConsoleEvent::MaxTextSize - 1));
      std::memcpy(event.data, line.data(), length);
      event.data[length] = 0;
      event.size = U16(sizeof(PlatformEvent) + length + 1);
      record(event);
      time(0);
   }

private:
   FileStream mStream;
   bool mOpen = false;
};

/// Plays the journal through a game of the engine's own, record by record, to its end; false when
/// it could not be opened or did not end within maxRecords.
bool playWholeJournal(const std::string& path, int maxRecords = 1000);
