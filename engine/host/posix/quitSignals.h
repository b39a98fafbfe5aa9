#pragma once
// Modal calls that a quit signal must be able to end. SDL shows a message box from a process of its
// own and waits for it without ever returning to us, and a file dialog is a program we wait for;
// while a QuitEndsForkedChild lives, a child process its thread forks is ended by SIGINT or SIGTERM
// (installQuitSignals), so the call returns and the program can stop. The child also dies with the
// program.

namespace Host
{
   class QuitEndsForkedChild
   {
   public:
      QuitEndsForkedChild();
      ~QuitEndsForkedChild();
      QuitEndsForkedChild(const QuitEndsForkedChild&) = delete;
      QuitEndsForkedChild& operator=(const QuitEndsForkedChild&) = delete;

   private:
      bool mOwner = false;
   };
}
