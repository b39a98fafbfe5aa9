/*
 * Spawns the engine with a controlled environment and follows it through its process id and log
 * file. The constructor starts the child, and the waiting methods poll reap and the log. reap is
 * the one place that collects the exit status; it then sets mPid to -1, which the other methods
 * take to mean that no child is running.
 */
#include "support/gameProcess.h"

#include "support/tempDirectory.h"
#include "support/waitUntil.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

GameProcess::GameProcess(const std::string& projectFolder, const std::vector<std::string>& arguments,
                         const std::string& executable, Answers answers)
   : mLogFile(projectFolder + "/zemora-output.log")
{
   // Inherited variables with these names are dropped below, so each is set exactly once.
   std::vector<std::string> environment = {
      answers == Answers::Automatic ? "ZEMORA_AUTO_ANSWER=1" : "ZEMORA_AUTO_ANSWER=0", "ALSOFT_DRIVERS=null",
      "XDG_DATA_HOME=" + projectFolder + "/home"};
   for (char** variable = environ; *variable; ++variable)
   {
      const char* equals = std::strchr(*variable, '=');
      const std::string name(*variable, equals ? size_t(equals - *variable) : std::strlen(*variable));
      if (name != "ZEMORA_AUTO_ANSWER" && name != "ALSOFT_DRIVERS" && name != "XDG_DATA_HOME")
         environment.push_back(*variable);
   }
   // These pointers refer into the strings of environment, which must not change between here and
   // the spawn.
   std::vector<char*> envp;
   for (std::string& entry : environment)
      envp.push_back(entry.data());
   envp.push_back(nullptr);

   // argv needs writable character pointers, hence the local copies.
   std::string program = executable, projectSwitch = "-project", folder = projectFolder;
   std::vector<std::string> words = arguments;
   std::vector<char*> argv = {program.data(), projectSwitch.data(), folder.data()};
   for (std::string& word : words)
      argv.push_back(word.data());
   argv.push_back(nullptr);

   posix_spawn_file_actions_t actions;
   posix_spawn_file_actions_init(&actions);
   posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
   // Truncating the log keeps text from an earlier run in the same folder from satisfying
   // waitForOutput.
   posix_spawn_file_actions_addopen(&actions, 1, mLogFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
   // Actions run in the order added, so stderr joins the log only because descriptor 1 was opened
   // first.
   posix_spawn_file_actions_adddup2(&actions, 1, 2);
   pid_t pid = -1;
   // On failure mPid stays -1 and started() answers false.
   if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0)
      mPid = pid;
   posix_spawn_file_actions_destroy(&actions);
}

GameProcess::~GameProcess()
{
   if (mPid > 0)
   {
      // SIGKILL cannot be ignored, so the blocking reap that follows will end and leaves no
      // zombie.
      kill(mPid, SIGKILL);
      reap(true);
   }
}

bool GameProcess::sendSignal(int signal)
{
   // Reaping first notices a child that has already ended; an uncollected child keeps its id, so
   // the signal cannot reach an unrelated process.
   return mPid > 0 && !reap(false) && kill(mPid, signal) == 0;
}

bool GameProcess::reap(bool block)
{
   if (mPid <= 0)
      return true;
   int status = 0;
   const pid_t done = waitpid(mPid, &status, block ? 0 : WNOHANG);
   // With WNOHANG, 0 means the child is still running.
   if (done == 0)
      return false;
   // A normal exit keeps its code; death by a signal or a failed waitpid gives -1.
   mStatus = done == mPid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
   mPid = -1;
   return true;
}

bool GameProcess::waitForOutput(const std::string& text, int seconds)
{
   bool found = false;
   waitUntil(
      [&]
      {
         // Read after checking for the end, so what a game printed just before quitting counts.
         const bool ended = reap(false);
         found = output().find(text) != std::string::npos;
         return found || ended;
      },
      std::chrono::seconds(seconds), std::chrono::milliseconds(20));
   return found;
}

int GameProcess::waitForExit(int seconds)
{
   if (!waitUntil([&] { return reap(false); }, std::chrono::seconds(seconds), std::chrono::milliseconds(20)))
   {
      // The time ran out with the child unreaped, so mPid is still valid here.
      kill(mPid, SIGKILL);
      reap(true);
      return -1;
   }
   return mStatus;
}

std::string GameProcess::output() const
{
   return TempDirectory::readFile(mLogFile);
}
