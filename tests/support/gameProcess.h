#pragma once
// A game run by the zemora executable in the background, as a player would start it, for tests
// that watch its window from outside. Its output goes to a log file the test reads as it grows;
// a game still running when the object goes is killed.

#include <string>
#include <vector>
#include <sys/types.h>

class GameProcess
{
public:
   /// Whether the game's message boxes and dialogs answer by themselves (ZEMORA_AUTO_ANSWER) or
   /// wait on the display for a person.
   enum class Answers
   {
      Automatic,
      ByAPerson,
   };

   /// Starts `zemora -project folder [arguments...]` with automatic answers (unless told
   /// otherwise), the null sound device and its user data under the folder. The display is the
   /// test program's own (DISPLAY is inherited). program names another build of the engine (the
   /// test game zemora_netgame).
   explicit GameProcess(const std::string& projectFolder, const std::vector<std::string>& arguments = {},
                        const std::string& program = ZEMORA_EXECUTABLE, Answers answers = Answers::Automatic);
   ~GameProcess();
   GameProcess(const GameProcess&) = delete;
   GameProcess& operator=(const GameProcess&) = delete;

   bool started() const { return mPid > 0; }
   /// The running game's process id; -1 once it has ended.
   pid_t pid() const { return mPid; }
   /// Sends the game a signal (SIGTERM asks it to quit); false when it has already ended.
   bool sendSignal(int signal);

   /// Waits up to `seconds` for `text` to appear in the output; false when the game ended first
   /// or the time ran out.
   bool waitForOutput(const std::string& text, int seconds);

   /// Waits up to `seconds` for the game to end and answers its exit status; -1 when it did not end
   /// in time (it is killed then) or was ended by a signal.
   int waitForExit(int seconds);

   /// Everything it printed so far.
   std::string output() const;

private:
   bool reap(bool block);

   std::string mLogFile;
   pid_t mPid = -1;
   int mStatus = -1;
};
