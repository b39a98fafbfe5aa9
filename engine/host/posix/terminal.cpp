/*
 * Switches the terminal on standard input to reading single keys without echo, and puts its former
 * mode back on request, at a normal exit or on a fatal signal. The saved mode is valid only while
 * the raw mode flag is set, so restoring is harmless at other times. Reading never waits for a
 * key, which lets a running loop poll it.
 */
#include "host/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace
{
   struct termios sSavedMode;
   volatile sig_atomic_t sRawModeOn = 0;
   bool sHandlersInstalled = false;

   // Signals that end the process: the terminal's mode is put back before the default action
   // (or the handler that was there before) runs.
   constexpr int FatalSignals[] = { SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };
   struct sigaction sPreviousActions[sizeof(FatalSignals) / sizeof(FatalSignals[0])];

   void restoreMode()
   {
      if (sRawModeOn)
      {
         // tcsetattr is async-signal-safe, so this serves the signal handler too.
         tcsetattr(STDIN_FILENO, TCSANOW, &sSavedMode);
         sRawModeOn = 0;
      }
   }

   void onFatalSignal(int signal)
   {
      restoreMode();
      for (size_t i = 0; i < sizeof(FatalSignals) / sizeof(FatalSignals[0]); i++)
      {
         if (FatalSignals[i] == signal)
         {
            sigaction(signal, &sPreviousActions[i], nullptr);
            break;
         }
      }
      // The signal is blocked while its own handler runs, so this one is delivered after the
      // return, to the action just put back.
      raise(signal);
   }

   void installHandlers()
   {
      if (sHandlersInstalled)
         return;
      sHandlersInstalled = true;
      std::atexit(restoreMode);
      for (size_t i = 0; i < sizeof(FatalSignals) / sizeof(FatalSignals[0]); i++)
      {
         struct sigaction action = {};
         action.sa_handler = onFatalSignal;
         sigemptyset(&action.sa_mask);
         action.sa_flags = SA_RESETHAND;
         sigaction(FatalSignals[i], &action, &sPreviousActions[i]);
      }
   }
}

bool Host::terminalIsInteractive()
{
   return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

bool Host::terminalBeginRawMode()
{
   // Saving again here would record the raw mode as the one to restore.
   if (sRawModeOn)
      return true;
   if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &sSavedMode) != 0)
      return false;
   installHandlers();
   struct termios raw = sSavedMode;
   // No line buffering and no echo; signals (Ctrl-C) and output processing ("\n" as "\r\n") stay.
   raw.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
   // Enter now arrives as "\r", and Ctrl-S and Ctrl-Q arrive as bytes instead of stopping and
   // resuming output.
   raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR);
   // With both at zero, read returns at once with whatever is there.
   raw.c_cc[VMIN] = 0;
   raw.c_cc[VTIME] = 0;
   if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0)
      return false;
   sRawModeOn = 1;
   return true;
}

void Host::terminalEndRawMode()
{
   restoreMode();
}

S32 Host::terminalRead(char* buffer, U32 size)
{
   if (!buffer || size == 0)
      return 0;
   struct pollfd ready = { STDIN_FILENO, POLLIN, 0 };
   const int events = poll(&ready, 1, 0);
   if (events < 0)
      return errno == EINTR ? 0 : -1;
   if (events == 0)
      return 0;
   if (!(ready.revents & POLLIN))
      return (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) ? -1 : 0;
   const ssize_t got = read(STDIN_FILENO, buffer, size);
   if (got < 0)
      return (errno == EINTR || errno == EAGAIN) ? 0 : -1;
   // poll announced input, so an empty read means that the input has ended; 0 is kept for "no key
   // yet".
   return got == 0 ? -1 : S32(got);
}

void Host::terminalWrite(const char* text, U32 length)
{
   while (length > 0)
   {
      const ssize_t written = write(STDOUT_FILENO, text, length);
      if (written < 0)
      {
         if (errno == EINTR)
            continue;
         // Any other error drops the rest of the text without a report.
         return;
      }
      text += written;
      length -= U32(written);
   }
}
