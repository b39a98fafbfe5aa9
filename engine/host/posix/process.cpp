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
