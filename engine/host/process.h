#pragma once
// Starting other programs: the web browser for a page, a fresh copy of this program for a
// restart. Programs are started directly with their arguments (never through a shell), and the
// caller does not wait for them.

namespace Host
{
   /// Starts program (a path, or a name looked up on PATH) with args (a null-terminated list
   /// whose first entry is the program's own name) as a detached process. False when it could
   /// not be started.
   bool launchProcess(const char* program, const char* const* args);

   /// Hands an address to the desktop's opener (xdg-open) as its one argument.
   bool openAddress(const char* address);

   /// The full path of this program's executable file; false when the system does not say.
   bool executableFile(char* out, unsigned size);

   /// Starts a fresh copy of this program's executable with no arguments.
   bool launchSelf();

   /// This program's process id.
   unsigned currentProcessId();
}
