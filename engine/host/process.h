#pragma once
// Starting other programs: the web browser for a page, a fresh copy of this program for a
// restart, a program or document a script names. Programs are started directly with their
// arguments (never through a shell), so no text a player chose can become shell code.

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

   /// A started program that the caller watches (launchWatched); 0 is none.
   using ProcessId = int;

   /// What a path names, for deciding whether to run it or hand it to the desktop's opener.
   enum class PathKind
   {
      Missing,
      Executable, ///< a regular file the user may execute
      Other,      ///< a document or a directory
   };
   PathKind pathKind(const char* path);

   /// Starts program (an absolute path, no PATH search) with args (null-terminated, the first
   /// entry the program's own name) in directory (null: ours). The caller must poll the result
   /// with pollProcess until it ends, which also reaps it. 0 when it could not be started.
   ProcessId launchWatched(const char* program, const char* const* args, const char* directory);

   /// Opens a document with the desktop's opener (xdg-open), the path as its one argument; the
   /// returned process is the opener's.
   ProcessId openWatched(const char* path, const char* directory);

   /// True once the process has ended (it is reaped then and the id must not be polled again).
   bool pollProcess(ProcessId process);
}
