#pragma once
// Helpers for tests that run the script engine: start the console once per test program, and
// capture what it prints.

#include "console/console.h"

#include <string>
#include <vector>

/// Creates the string table and runs Con::init, once per process (later calls do nothing).
void startConsoleForTests();

/// Records every message printed while it lives (level and text as the listeners see them).
class ConsoleCapture
{
public:
   struct Line
   {
      U32 level;
      std::string text;
   };

   ConsoleCapture();
   ~ConsoleCapture();
   ConsoleCapture(const ConsoleCapture&) = delete;
   ConsoleCapture& operator=(const ConsoleCapture&) = delete;

   const std::vector<Line>& lines() const { return mLines; }
   /// The texts only, in order.
   std::vector<std::string> texts() const;
   /// True when some message equals text exactly.
   bool contains(const std::string& text) const;
   void clear() { mLines.clear(); }

private:
   static void listen(U32 level, const char* text);
   std::vector<Line> mLines;
   ConsoleCapture* mPrevious;
};
