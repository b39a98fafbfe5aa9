#pragma once
// Leaving the program and handing addresses to other programs.

#include "platform/types.h"

namespace Platform
{
   /// Ends the main loop through a QuitEvent, so the pass completes and the shutdown runs in
   /// order. The process exit code stays 0.
   void postQuitMessage(S32 exitCode);

   /// Ends the process at once with the exit code, for states where an orderly shutdown cannot
   /// be trusted (a failed assertion, memory exhausted): what was printed is flushed, nothing
   /// else runs (no shutdown, no static destructors, no exit handlers).
   [[noreturn]] void forceShutdown(S32 exitCode);

   /// Opens an http, https or file address in the user's web browser. Any other address, and one
   /// that begins with '-' (it would read as an option to the opener), is refused with an error.
   bool openWebBrowser(const char* address);
}

namespace Platform
{
   /// Stops watching the programs that scripts started (they run on) so that no completion is
   /// reported into a simulation that is shutting down. Called before the simulation goes.
   void stopProgramWaiters();
}
