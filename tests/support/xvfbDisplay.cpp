#include "support/xvfbDisplay.h"

#include "support/requiredTool.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace
{
   // The server writes its display number to this descriptor once it accepts connections.
   constexpr int kDisplayFd = 3;
   constexpr int kStartTimeoutMs = 30000; // as waitUntil's deadline (support/waitUntil.h)

   pid_t gServer = -1;
   std::string gDisplay;
   std::string gError;

   void stopServer()
   {
      if (gServer <= 0)
         return;
      kill(gServer, SIGTERM);
      int status = 0;
      for (int i = 0; i < 200; ++i)
      {
         if (waitpid(gServer, &status, WNOHANG) != 0)
         {
            gServer = -1;
            return;
         }
         struct timespec pause = {0, 10 * 1000 * 1000};
         nanosleep(&pause, nullptr);
      }
      kill(gServer, SIGKILL);
      waitpid(gServer, &status, 0);
      gServer = -1;
   }

   std::string start()
   {
      int fds[2];
      if (pipe2(fds, O_CLOEXEC) != 0)
         return std::string("pipe: ") + std::strerror(errno);

      // Everything the child needs is ready before fork: it only calls async-signal-safe functions.
      // -noreset: an X server starts afresh whenever its last client leaves, and refuses connections
      // meanwhile; that would undo what a test set up on it (a keyboard layout) before the program
      // under test connects, and race tests that close their window and open the next one.
      const char* argv[] = {"Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", "1280x1024x24",
                            "-nolisten", "tcp", nullptr};
      const pid_t parent = getpid();
      const pid_t child = fork();
      if (child < 0)
      {
         close(fds[0]);
         close(fds[1]);
         return std::string("fork: ") + std::strerror(errno);
      }
      if (child == 0)
      {
         // The server goes with the test program even if it crashes before its exit handlers run.
         prctl(PR_SET_PDEATHSIG, SIGTERM);
         if (getppid() != parent)
            _exit(127);
         setpgid(0, 0); // ctest's Ctrl-C goes to the test, which then stops the server itself
         dup2(fds[1], kDisplayFd); // dup2 clears close-on-exec on the copy
         int devNull = open("/dev/null", O_RDWR);
         if (devNull >= 0)
         {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
         }
         execvp(argv[0], const_cast<char* const*>(argv));
         _exit(127);
      }
      close(fds[1]);
      gServer = child;
      std::atexit(stopServer);

      std::string number;
      struct pollfd wait = {fds[0], POLLIN, 0};
      struct timespec begin;
      clock_gettime(CLOCK_MONOTONIC, &begin);
      for (;;)
      {
         struct timespec now;
         clock_gettime(CLOCK_MONOTONIC, &now);
         const long elapsedMs = (now.tv_sec - begin.tv_sec) * 1000 + (now.tv_nsec - begin.tv_nsec) / 1000000;
         if (elapsedMs >= kStartTimeoutMs)
            break;
         const int ready = poll(&wait, 1, static_cast<int>(kStartTimeoutMs - elapsedMs));
         if (ready < 0 && errno == EINTR)
            continue;
         if (ready <= 0)
            break;
         char buffer[32];
         const ssize_t got = read(fds[0], buffer, sizeof(buffer));
         if (got < 0 && errno == EINTR)
            continue;
         if (got <= 0)
            break; // the server closed the pipe: it exited without a display
         number.append(buffer, static_cast<size_t>(got));
         if (number.find('\n') != std::string::npos)
            break;
      }
      close(fds[0]);

      const size_t end = number.find('\n');
      if (end == std::string::npos || end == 0 || number.find_first_not_of("0123456789") != end)
      {
         stopServer();
         return "Xvfb did not start (is the xvfb package installed?)";
      }
      gDisplay = number.substr(0, end).insert(0, 1, ':');
      setenv("DISPLAY", gDisplay.c_str(), 1);
      // Only this server: never a compositor of the developer's session.
      unsetenv("WAYLAND_DISPLAY");
      setenv("SDL_VIDEODRIVER", "x11", 1);
      return "";
   }
}

const std::string& TestSupport::startXvfbDisplay()
{
   static std::once_flag once;
   std::call_once(once, [] { gError = start(); });
   return gError;
}

std::string TestSupport::xvfbDisplayName()
{
   return gDisplay;
}

bool TestSupport::displayRequired()
{
   return prerequisitesRequired("ZEMORA_REQUIRE_DISPLAY");
}
