#pragma once
// Modal calls that a quit signal must be able to end. A system library may show a message box from
// a process of its own and wait for it without ever returning to us; while a QuitEndsForkedChild
// lives, a child process its thread forks is ended by SIGINT or SIGTERM (installQuitSignals), so
// the call returns and the program can stop. The child also dies with the program.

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
