// Processes on POSIX: a double fork, so the started program is adopted by init and never left
// behind as a zombie of ours, and exec with an argument vector, so nothing is interpreted by a
// shell.
#include "host/process.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

bool Host::launchProcess(const char* program, const char* const* args)
{
   if (!program || !*program || !args || !args[0])
      return false;

   // The grandchild reports a failed exec through this pipe (close-on-exec: a successful exec
   // closes it without writing).
   int report[2];
   if (pipe2(report, O_CLOEXEC) != 0)
      return false;

   const pid_t child = fork();
   if (child < 0)
   {
      close(report[0]);
      close(report[1]);
      return false;
   }
   if (child == 0)
   {
      close(report[0]);
      setsid();
      const pid_t grandchild = fork();
      if (grandchild == 0)
      {
         execvp(program, const_cast<char* const*>(args));
         const int error = errno;
         (void)!write(report[1], &error, sizeof(error));
         _exit(127);
      }
      _exit(grandchild < 0 ? 1 : 0);
   }

   close(report[1]);
   int status = 0;
   while (waitpid(child, &status, 0) < 0 && errno == EINTR)
   {
   }
   int execError = 0;
   ssize_t got;
   do
      got = read(report[0], &execError, sizeof(execError));
   while (got < 0 && errno == EINTR);
   close(report[0]);
   return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

bool Host::openAddress(const char* address)
{
   const char* args[] = { "xdg-open", address, nullptr };
   return launchProcess("xdg-open", args);
}

bool Host::executableFile(char* out, unsigned size)
{
   if (!out || size == 0)
      return false;
   const ssize_t length = readlink("/proc/self/exe", out, size - 1);
   if (length <= 0)
   {
      out[0] = 0;
      return false;
   }
   out[length] = 0;
   return true;
}

bool Host::launchSelf()
{
   char path[4096];
   if (!executableFile(path, sizeof(path)))
      return false;
   const char* args[] = { path, nullptr };
   return launchProcess(path, args);
}

unsigned Host::currentProcessId()
{
   return unsigned(getpid());
}

// ---- watched programs ---------------------------------------------------------------------------

#include <spawn.h>
#include <sys/stat.h>

extern char** environ;

Host::PathKind Host::pathKind(const char* path)
{
   struct stat info;
   if (!path || !*path || stat(path, &info) != 0)
      return PathKind::Missing;
   if (S_ISREG(info.st_mode) && access(path, X_OK) == 0)
      return PathKind::Executable;
   return PathKind::Other;
}

Host::ProcessId Host::launchWatched(const char* program, const char* const* args, const char* directory)
{
   if (!program || program[0] != '/' || !args || !args[0])
      return 0;
   posix_spawn_file_actions_t actions;
   if (posix_spawn_file_actions_init(&actions) != 0)
      return 0;
   // The program never reads the keys typed into the game's console window.
   if (posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0 ||
       (directory && *directory && posix_spawn_file_actions_addchdir_np(&actions, directory) != 0))
   {
      posix_spawn_file_actions_destroy(&actions);
      return 0;
   }
   // The program gets a session of its own, so a terminal's Ctrl-C for the game does not reach
   // it.
   posix_spawnattr_t attributes;
   posix_spawnattr_init(&attributes);
   posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
   pid_t child = 0;
   const int error = posix_spawn(&child, program, &actions, &attributes, const_cast<char* const*>(args), environ);
   posix_spawnattr_destroy(&attributes);
   posix_spawn_file_actions_destroy(&actions);
   return error == 0 ? ProcessId(child) : 0;
}

Host::ProcessId Host::openWatched(const char* path, const char* directory)
{
   static const char* const openers[] = { "/usr/bin/xdg-open", "/bin/xdg-open", "/usr/local/bin/xdg-open" };
   for (const char* opener : openers)
   {
      if (pathKind(opener) != PathKind::Executable)
         continue;
      const char* args[] = { "xdg-open", path, nullptr };
      return launchWatched(opener, args, directory);
   }
   return 0;
}

bool Host::pollProcess(ProcessId process)
{
   if (process <= 0)
      return true;
   int status = 0;
   pid_t result;
   do
      result = waitpid(pid_t(process), &status, WNOHANG);
   while (result < 0 && errno == EINTR);
   // Gone (or never ours) counts as ended, so a waiter never spins on a lost child.
   return result != 0;
}
