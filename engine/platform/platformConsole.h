#pragma once
// The console window as start-up, the main loop and shutdown see it.

namespace Platform
{
   /// Makes the console window (shown only once a script enables it).
   void createConsoleWindow();
   /// Reads what was typed into it; once per main loop pass.
   void processConsoleWindow();
   void destroyConsoleWindow();
   /// True while the console window shows the console's output (the plain terminal output
   /// stands aside then).
   bool isConsoleWindowEnabled();
}
