/*
 * Fills in platform records and appends them to a journal file in the order of the calls.
 */
#include "support/journalWriter.h"

#include "support/inputEvents.h"

#include <algorithm>
#include <cstring>

JournalWriter::JournalWriter(const std::string& path)
{
   mOpen = mStream.open(path.c_str(), FileStream::Write);
}

void JournalWriter::record(const PlatformEvent& event)
{
   // Writes as many bytes as the record states, beginning at its header, so event must be a
   // complete record whose size covers its own fields.
   mStream.write(event.size, &event);
}

void JournalWriter::time(U32 elapsed)
{
   TimeEvent event;
   event.elapsedTime = elapsed;
   record(event);
}

void JournalWriter::move(S32 x, S32 y, U8 modifier)
{
   MouseMoveEvent event;
   event.xPos = x;
   event.yPos = y;
   event.modifier = modifier;
   record(event);
}

void JournalWriter::mouseButton(U16 button, U8 action, U8 modifier)
{
   record(mouseButtonEvent(button, action, modifier));
}

void JournalWriter::click(U16 button)
{
   mouseButton(button, SI_MAKE);
   mouseButton(button, SI_BREAK);
}

void JournalWriter::key(U16 keyCode, U8 action, U8 modifier)
{
   record(keyEvent(keyCode, action, modifier));
}

void JournalWriter::console(const std::string& line)
{
   ConsoleEvent event;
   // Longer lines are cut to leave room for the terminator.
   const size_t length = std::min(line.size(), size_t(ConsoleEvent::MaxTextSize - 1));
   std::memcpy(event.data, line.data(), length);
   event.data[length] = 0;
   // Only the used text is stored: "quit" takes the header plus five bytes.
   event.size = U16(sizeof(PlatformEvent) + length + 1);
   record(event);
}
