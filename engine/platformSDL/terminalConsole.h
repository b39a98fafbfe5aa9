#pragma once
// The console window: the terminal the game was started from, once a script enables it. Console
// output is shown there; a line typed there (with history and tab completion) runs as a console
// command. On a terminal the typed line stays at the bottom under a prompt and printed lines
// appear above it; without one (a pipe), lines are read and printed plainly.

#include "platform/types.h"

#include <mutex>
#include <string>

class WinConsole
{
public:
   static constexpr U32 LineSize = 512;     ///< the edited line, its terminator included
   static constexpr U32 HistorySize = 10;

   static void create();
   static void destroy();
   static bool isEnabled();

   void enable(bool enabled);
   /// Reads what was typed since the last pass (never waits). Once per main loop pass.
   void process();
   /// Writes formatted text (tabs shown as '^', colour codes removed).
   void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
   /// The console output listener.
   static void consoleCallback(U32 level, const char* line);

   /// Handles bytes as a terminal sends them for keys (process feeds what it reads here).
   void feedInput(const char* bytes, U32 count);
   /// Whether typed bytes are keys of the line editor (a terminal, chosen by enable) or plain
   /// lines (a pipe or a file).
   void setLineEditing(bool lineEditing) { mPlainOutput = !lineEditing; }

   /// Where the console window writes; the terminal unless a test puts something else there.
   using OutputSink = void (*)(const char* text, U32 length);
   static void setOutputSink(OutputSink sink);

private:
   WinConsole();
   ~WinConsole();

   enum class Key
   {
      Character,
      Up,
      Down,
      Backspace,
      Tab,
      ShiftTab,
      Return,
   };

   void handleKey(Key key, char character, std::string& echo);
   void eraseLine(std::string& echo) const;
   void replaceLine(const char* text, std::string& echo);
   void submitLine(std::string& echo);
   void feedPlainInput(const char* bytes, U32 count);
   void write(const char* text, U32 length) const;
   void write(const std::string& text) const { write(text.data(), U32(text.size())); }
   const char* prompt() const;

   bool mEnabled = false;
   bool mPlainOutput = false;
   char mLine[LineSize] = {};
   U32 mCursor = 0;
   char mHistory[HistorySize][LineSize] = {};
   U32 mHistoryIndex = 0;
   /// Bytes of a key sequence split across reads (an escape sequence not yet complete).
   std::string mPendingSequence;
   /// A plain-input line not yet ended by a line break.
   std::string mPendingPlainLine;
   bool mInputEnded = false;
   /// False after a character that did not fit: its remaining bytes are dropped too.
   bool mAcceptingSequence = true;
   /// The edited line and the terminal output: a line printed by another thread never lands
   /// in the middle of a redraw.
   mutable std::recursive_mutex mMutex;
};

/// The one console window (null before Platform start-up and after its shutdown).
extern WinConsole* WindowsConsole;
