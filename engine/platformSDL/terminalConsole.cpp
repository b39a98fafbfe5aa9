/*
 * Runs the game console on the terminal the program was started from. Console output arrives
 * through a listener, and typed bytes are read by process, decoded by feedInput, edited by
 * handleKey and posted to the game as a ConsoleEvent by submitLine. enable chooses between a line
 * editor in raw mode and plain lines for pipes and files, and most later steps depend on that
 * choice. One instance exists at a time: create must come before enable and process, and destroy
 * puts the terminal back. Output and editing share the typed line, so both hold the same mutex.
 */
#include "platformSDL/terminalConsole.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "host/terminal.h"
#include "platform/event.h"
#include "platform/gameInterface.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

WinConsole* WindowsConsole = nullptr;

namespace
{
   void writeToTerminal(const char* text, U32 length)
   {
      Host::terminalWrite(text, length);
   }

   // Every byte the console writes goes through this pointer; setting a null sink brings the
   // terminal back.
   WinConsole::OutputSink sOutputSink = writeToTerminal;

   constexpr char Escape = '\x1b';
   /// Clears from the cursor to the end of the terminal line.
   constexpr const char* ClearToEndOfLine = "\x1b[K";
   /// Typed bytes read per pass; more wait for the next pass.
   constexpr U32 ReadChunk = 512;

   // UTF-8 continuation bytes have the form 10xxxxxx. In é, the bytes C3 A9, only A9 is one.
   bool isContinuationByte(char c)
   {
      return (U8(c) & 0xC0) == 0x80;
   }

   /// The bytes a UTF-8 sequence that starts with lead takes.
   U32 sequenceLength(char lead)
   {
      // The tests run from the highest lead byte down, so C3 gives 2 and E2 gives 3. A
      // continuation byte would give 1; handleKey sorts those out before it asks.
      const U8 c = U8(lead);
      if (c >= 0xF0)
         return 4;
      if (c >= 0xE0)
         return 3;
      if (c >= 0xC0)
         return 2;
      return 1;
   }

   /// Characters (not bytes) of the first count bytes of a UTF-8 text.
   U32 characterCount(const char* text, U32 count)
   {
      U32 characters = 0;
      for (U32 i = 0; i < count; i++)
         if (!isContinuationByte(text[i]))
            characters++;
      return characters;
   }
}

void WinConsole::setOutputSink(OutputSink sink)
{
   sOutputSink = sink ? sink : writeToTerminal;
}

void WinConsole::create()
{
   if (WindowsConsole)
      return;
   WindowsConsole = new WinConsole;
   // The listener finds the console through the global pointer, which is therefore set first.
   Con::addOutputListener(&WinConsole::consoleCallback);
}

void WinConsole::destroy()
{
   if (!WindowsConsole)
      return;
   // The listener goes first, so no line is sent to a console being deleted. Disabling before the
   // delete ends raw mode; otherwise the user's shell would inherit it.
   Con::removeOutputListener(&WinConsole::consoleCallback);
   WindowsConsole->enable(false);
   delete WindowsConsole;
   WindowsConsole = nullptr;
}

bool WinConsole::isEnabled()
{
   return WindowsConsole && WindowsConsole->mEnabled;
}

WinConsole::WinConsole() = default;
WinConsole::~WinConsole() = default;

const char* WinConsole::prompt() const
{
   return Con::getVariable("$Con::Prompt");
}

void WinConsole::write(const char* text, U32 length) const
{
   if (length)
      sOutputSink(text, length);
}

// Repeating the present state changes nothing. Raw mode is ended only if the line editor had begun
// it, and the choice between editor and plain lines is made anew at each change from off to on.
void WinConsole::enable(bool enabled)
{
   std::lock_guard<std::recursive_mutex> lock(mMutex);
   if (!enabled)
   {
      if (mEnabled && !mPlainOutput)
      {
         // Whatever comes next (the user's shell) starts on a line of its own.
         write("\r\n", 2);
         Host::terminalEndRawMode();
      }
      mEnabled = false;
      return;
   }
   const bool wasEnabled = mEnabled;
   mEnabled = true;
   if (wasEnabled)
      return;
   // A terminal gets the line editor; a pipe or a file gets plain lines.
   mPlainOutput = !(Host::terminalIsInteractive() && Host::terminalBeginRawMode());
   const char* title = Con::getVariable("$Con::WindowTitle");
   if (!mPlainOutput && title && title[0])
   {
      // The title goes into an escape sequence: control characters from a script never reach
      // the terminal as commands of their own.
      std::string sequence = "\x1b]0;";
      for (const char* c = title; *c && sequence.size() < 1024; c++)
         if (U8(*c) >= 0x20 && *c != 0x7f)
            sequence += *c;
      // The BEL character ends the title sequence; without it the terminal would take the
      // following output as part of the title.
      sequence += '\x07';
      write(sequence);
   }
   if (!mPlainOutput)
   {
      const char* text = prompt();
      write(text, U32(std::strlen(text)));
   }
}

// Text beyond 4095 bytes is cut off, and no line end is added. Tabs become carets before the
// colour codes are removed.
void WinConsole::printf(const char* format, ...)
{
   char buffer[4096];
   va_list arguments;
   va_start(arguments, format);
   std::vsnprintf(buffer, sizeof(buffer), format, arguments);
   va_end(arguments);
   for (char* c = buffer; *c; c++)
      if (*c == '\t')
         *c = '^';
   Con::stripColorCodes(buffer);
   std::lock_guard<std::recursive_mutex> lock(mMutex);
   write(buffer, U32(std::strlen(buffer)));
}

void WinConsole::consoleCallback(U32 level, const char* line)
{
   (void)level;
   WinConsole* console = WindowsConsole;
   if (!console || !console->mEnabled || !line)
      return;
   // The mutex is recursive so that a line printed by a thread already holding it, for instance
   // while feedInput handles a key, can be written without a deadlock.
   std::lock_guard<std::recursive_mutex> lock(console->mMutex);
   std::string text;
   if (console->mPlainOutput)
   {
      text = line;
      text += '\n';
   }
   else
   {
      // The printed line takes the place of the prompt line; the prompt and what was typed so
      // far are drawn again below it.
      console->mLine[console->mCursor] = 0;
      text = '\r';
      text += ClearToEndOfLine;
      text += line;
      text += '\n';
      text += console->prompt();
      text += console->mLine;
   }
   console->write(text);
}

// Zero bytes means nothing is waiting and the next pass tries again. A negative result ends input
// for good, while output goes on.
void WinConsole::process()
{
   if (!mEnabled || mInputEnded)
      return;
   char buffer[ReadChunk];
   const S32 got = Host::terminalRead(buffer, sizeof(buffer));
   if (got < 0)
   {
      mInputEnded = true;
      return;
   }
   if (got > 0)
      feedInput(buffer, U32(got));
}

void WinConsole::feedInput(const char* bytes, U32 count)
{
   std::lock_guard<std::recursive_mutex> lock(mMutex);
   if (mPlainOutput)
   {
      feedPlainInput(bytes, count);
      return;
   }
   std::string echo;
   for (U32 i = 0; i < count; i++)
   {
      const char c = bytes[i];
      // The unfinished sequence is a member, so an arrow key whose bytes are split between two
      // reads is still recognised.
      if (!mPendingSequence.empty())
      {
         mPendingSequence += c;
         const std::string& s = mPendingSequence;
         if (s.size() == 2 && s[1] != '[' && s[1] != 'O')
         {
            mPendingSequence.clear(); // Alt with a key: nothing the editor uses
            continue;
         }
         // A byte from 0x40 to 0x7e ends a sequence. The size test is needed because the opening
         // bracket is itself in that range. A sequence with no meaning here, such as ESC [ 3 ~, is
         // swallowed whole instead of leaving its tail in the line.
         if (s.size() >= 3 && U8(c) >= 0x40 && U8(c) <= 0x7e)
         {
            if (s == "\x1b[A" || s == "\x1bOA")
               handleKey(Key::Up, 0, echo);
            else if (s == "\x1b[B" || s == "\x1bOB")
               handleKey(Key::Down, 0, echo);
            else if (s == "\x1b[Z")
               handleKey(Key::ShiftTab, 0, echo);
            mPendingSequence.clear();
         }
         else if (s.size() > 16)
            mPendingSequence.clear(); // not a sequence any terminal sends for a key
         continue;
      }
      switch (c)
      {
         case Escape: mPendingSequence = c; break;
         case '\x7f':
         case '\b': handleKey(Key::Backspace, 0, echo); break;
         case '\t': handleKey(Key::Tab, 0, echo); break;
         case '\r':
         case '\n':
            // A terminal that sends both for one key gives one line, not an empty second one.
            if (c == '\n' && i > 0 && bytes[i - 1] == '\r')
               break;
            handleKey(Key::Return, 0, echo);
            break;
         default:
            // Bytes of 0x80 and above pass as well, so a UTF-8 character arrives as several
            // Character keys, one per byte.
            if (U8(c) >= 0x20)
               handleKey(Key::Character, c, echo);
            break;
      }
   }
   write(echo);
}

// A line is submitted only at its newline; text after the last newline waits for more input. Bytes
// past LineSize - 1 are dropped, and the rest of the line is still submitted.
void WinConsole::feedPlainInput(const char* bytes, U32 count)
{
   for (U32 i = 0; i < count; i++)
   {
      const char c = bytes[i];
      if (c == '\r')
         continue;
      if (c != '\n')
      {
         if (mPendingPlainLine.size() < LineSize - 1)
            mPendingPlainLine += c;
         continue;
      }
      // Nothing is echoed: the text came from a pipe, not from a user's keys.
      std::string noEcho;
      replaceLine(mPendingPlainLine.c_str(), noEcho);
      // replaceLine has added the line to the echo; clearing it keeps submitLine from printing it.
      noEcho.clear();
      mPendingPlainLine.clear();
      submitLine(noEcho);
   }
}

// Steps back over each character and blanks it, by characters and not bytes: for né, three bytes,
// it sends two erasures. mLine and mCursor stay as they are, so this has to run before they
// change.
void WinConsole::eraseLine(std::string& echo) const
{
   const U32 characters = characterCount(mLine, mCursor);
   echo.reserve(echo.size() + 3 * characters);
   for (U32 i = 0; i < characters; i++)
      echo += "\b \b";
}

void WinConsole::replaceLine(const char* text, std::string& echo)
{
   // Longer text is cut to LineSize - 1 bytes, and the zero after it is set here in any case. The
   // cursor ends up behind the last byte, where the editor always keeps it.
   Str::copyN(mLine, text, LineSize - 1);
   mLine[LineSize - 1] = 0;
   mCursor = U32(std::strlen(mLine));
   echo += mLine;
}

void WinConsole::submitLine(std::string& echo)
{
   mLine[mCursor] = 0;
   // What was typed must reach the terminal before the new prompt, and before anything the command
   // prints.
   if (!echo.empty())
   {
      write(echo);
      echo.clear();
   }
   ConsoleEvent event;
   std::memcpy(event.data, mLine, mCursor + 1);
   event.size = U16(mCursor + 5);
   if (Game)
      Game->postEvent(event);

   // The history is a ring, and the line is stored at the browsing position. After Up has moved
   // from slot 2 to slot 1, Return stores into slot 1 and leaves the index at 2.
   mHistoryIndex %= HistorySize;
   std::memcpy(mHistory[mHistoryIndex], mLine, mCursor + 1);
   mHistoryIndex = (mHistoryIndex + 1) % HistorySize;
   mCursor = 0;
   mLine[0] = 0;
   if (!mPlainOutput)
   {
      const char* text = prompt();
      write(text, U32(std::strlen(text)));
   }
}

void WinConsole::handleKey(Key key, char character, std::string& echo)
{
   switch (key)
   {
      case Key::Up:
      {
         // Going back from slot 0 wraps to the last slot. An empty slot means there is nothing
         // older, so the step is undone and the line stays as it is.
         mHistoryIndex = mHistoryIndex == 0 ? HistorySize - 1 : mHistoryIndex - 1;
         if (mHistory[mHistoryIndex][0])
         {
            eraseLine(echo);
            replaceLine(mHistory[mHistoryIndex], echo);
         }
         else
            mHistoryIndex = (mHistoryIndex + 1) % HistorySize;
         break;
      }
      case Key::Down:
      {
         // Stepping past the newest line reaches an empty slot, which clears the typed line.
         if (mHistory[mHistoryIndex][0])
            mHistoryIndex = (mHistoryIndex + 1) % HistorySize;
         eraseLine(echo);
         replaceLine(mHistory[mHistoryIndex], echo);
         break;
      }
      case Key::Backspace:
      {
         if (mCursor == 0)
            break;
         // One character, however many bytes it took.
         do
            mCursor--;
         while (mCursor > 0 && isContinuationByte(mLine[mCursor]));
         mLine[mCursor] = 0;
         echo += "\b \b";
         break;
      }
      case Key::Tab:
      case Key::ShiftTab:
      {
         // The old text is erased while mCursor still gives its length; the completed line is then
         // echoed in full.
         eraseLine(echo);
         mLine[mCursor] = 0;
         // The completion may fill the line but never run past it.
         const S32 cursor = Con::tabComplete(mLine, S32(mCursor), S32(LineSize), key == Key::Tab);
         mCursor = cursor < 0 ? 0 : (U32(cursor) > LineSize - 1 ? LineSize - 1 : U32(cursor));
         mLine[mCursor] = 0;
         echo.append(mLine, mCursor);
         break;
      }
      case Key::Return:
         echo += "\r\n";
         submitLine(echo);
         break;
      case Key::Character:
      {
         // The line holds 511 bytes; what does not fit whole is ignored.
         const U32 room = LineSize - 1 - mCursor;
         // The lead byte decides for its whole character. With one byte of room, the C3 of é is
         // refused because it needs two, and the flag then makes the A9 that follows be dropped
         // too, so no partial character enters the line.
         if (isContinuationByte(character))
         {
            if (mCursor == 0 || room == 0 || !mAcceptingSequence)
               break;
         }
         else
         {
            mAcceptingSequence = sequenceLength(character) <= room;
            if (!mAcceptingSequence)
               break;
         }
         mLine[mCursor++] = character;
         mLine[mCursor] = 0;
         echo += character;
         break;
      }
   }
}

// ---- start-up, loop and shutdown -----------------------------------------------------------------

#include "platform/platformConsole.h"

void Platform::createConsoleWindow()
{
   WinConsole::create();
}

void Platform::processConsoleWindow()
{
   if (WindowsConsole)
      WindowsConsole->process();
}

void Platform::destroyConsoleWindow()
{
   WinConsole::destroy();
}

bool Platform::isConsoleWindowEnabled()
{
   return WinConsole::isEnabled();
}

CONSOLE_FUNCTION(enableWinConsole, void, 2, 2,
                 "( enable ) Use the enableWinConsole function to tell ZMK to create an external console window, "
                 "either as a separate DOS window or as a new window under OSX/Linux/*NIX.\n"
                 "Subsequent calls to this function do nothing. Only one external console is allowed\n"
                 "@param enable A boolean. If this value is set to true, a new console window will be created.\n"
                 "@return No return value.")
{
   // Does nothing until createConsoleWindow has made the console; false switches it off and gives
   // the terminal back.
   if (WindowsConsole)
      WindowsConsole->enable(Str::toBool(argv[1]));
}
