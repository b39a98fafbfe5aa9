// The console window in a real terminal: zemora runs inside a tmux session of its own (a private
// server socket, so parallel tests never meet), keys go in with send-keys and the screen comes
// back with capture-pane.
//
// What it costs besides its own process (tmux and a child engine): ctest counts it as two processors
// (tests/CMakeLists.txt).
// ctest: PROCESSORS 2

#include "support/requiredTool.h"
#include "support/tempDirectory.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
   std::string run(const std::string& command)
   {
      std::string output;
      FILE* pipe = popen((command + " 2>&1").c_str(), "r");
      if (!pipe)
         return output;
      std::array<char, 4096> buffer;
      size_t got;
      while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
         output.append(buffer.data(), got);
      pclose(pipe);
      return output;
   }

   std::string shellQuoted(const std::string& text)
   {
      std::string out = "'";
      for (char c : text)
         out += c == '\'' ? std::string("'\\''") : std::string(1, c);
      return out + "'";
   }

   class TerminalSession
   {
   public:
      /// Starts zemora on dir's main.cs in a 100 x 30 terminal; afterwards the shell prints the
      /// terminal's mode so a test can see it was restored.
      explicit TerminalSession(const TempDirectory& dir)
      {
         mSocket = "zemora-test-" + std::to_string(getpid()) + "-" + std::to_string(sCounter++);
         // The shell traps Ctrl-C (a handler, which zemora does not inherit), so it outlives a
         // zemora ended by the signal and reports the terminal's mode.
         const std::string inner = "trap 'echo INTERRUPTED' INT; cd " + shellQuoted(dir.path().string()) + " && ZEMORA_AUTO_ANSWER=1 XDG_DATA_HOME=" +
                                   shellQuoted(dir / "userdata") + " " + shellQuoted(ZEMORA_EXECUTABLE) +
                                   "; echo EXITED; stty -a | tr ' ;' '\\n\\n' | grep -x -E -e '-?icanon' -e '-?echo'; sleep 600";
         run(tmux() + " new-session -d -s t -x 100 -y 30 " + shellQuoted(inner));
      }
      ~TerminalSession() { run(tmux() + " kill-server"); }

      void keys(const std::string& keyNames) { run(tmux() + " send-keys -t t " + keyNames); }
      void text(const std::string& literal)
      {
         // tmux reads a final ';' as the end of its command unless it is escaped.
         const bool endsWithSemicolon = !literal.empty() && literal.back() == ';';
         const std::string argument =
            endsWithSemicolon ? literal.substr(0, literal.size() - 1) + "\\;" : literal;
         run(tmux() + " send-keys -t t -l " + shellQuoted(argument));
      }
      std::string screen() { return run(tmux() + " capture-pane -p -t t"); }

      /// Waits until the screen shows what (waitUntil).
      bool waitFor(const std::string& what)
      {
         return waitUntil([&] { return screen().find(what) != std::string::npos; }, TestSupport::kWaitDeadline,
                          std::chrono::milliseconds(20));
      }

      /// Waits until the last line that is not empty is exactly line (waitUntil).
      bool waitForLastLine(const std::string& line)
      {
         return waitUntil([&] { return lastLine() == line; }, TestSupport::kWaitDeadline, std::chrono::milliseconds(20));
      }

      /// The last line of the screen that is not empty.
      std::string lastLine()
      {
         const std::string all = screen();
         size_t end = all.find_last_not_of("\n ");
         if (end == std::string::npos)
            return "";
         const size_t start = all.rfind('\n', end);
         return all.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
      }

   private:
      std::string tmux() const { return "tmux -L " + mSocket; }
      std::string mSocket;
      static inline int sCounter = 0;
   };

   bool haveTmux()
   {
      return run("command -v tmux").find("tmux") != std::string::npos;
   }

   const char* const EntryScript =
      "enableWinConsole(true);\n"
      "function zqxCompleteMe() { echo(\"completed call ran\"); }\n";
}

TEST(ConsoleTerminal, EditsHistoryCompletionAndPrintsAboveThePrompt)
{
   if (!haveTmux())
      ZEMORA_MISSING_TOOL("tmux is not installed");
   TempDirectory dir;
   dir.writeFile("main.cs", EntryScript);
   TerminalSession session(dir);
   ASSERT_TRUE(session.waitFor("\n%\n")) << session.screen();

   // An empty history changes nothing: the line typed after Up is all the prompt shows (a
   // recalled line would stand before it).
   session.keys("Up");
   bool first = true;
   for (const char* line : { "echo(\"line\" @ 1);", "echo(\"line\" @ 2);", "echo(\"line\" @ 3);" })
   {
      session.text(line);
      if (first)
      {
         EXPECT_TRUE(session.waitForLastLine(std::string("% ") + line)) << session.screen();
      }
      first = false;
      session.keys("Enter");
   }
   ASSERT_TRUE(session.waitFor("line3")) << session.screen();
   // The lines entered stand above the prompt as typed, so only the prompt's own line shows the
   // recall.
   session.keys("Up Up");
   ASSERT_TRUE(session.waitForLastLine("% echo(\"line\" @ 2);")) << session.screen();

   // Erase the recalled line, then complete a function name.
   for (int i = 0; i < 20; i++)
      session.keys("BSpace");
   session.text("zqxComp");
   session.keys("Tab");
   ASSERT_TRUE(session.waitFor("% zqxCompleteMe")) << session.screen();
   session.text("();");
   session.keys("Enter");
   ASSERT_TRUE(session.waitFor("completed call ran")) << session.screen();

   // A line printed while typing lands above the prompt; the typed text is drawn again.
   session.text("schedule(300, 0, echo, \"printed meanwhile\");");
   session.keys("Enter");
   session.text("half typed");
   ASSERT_TRUE(session.waitFor("printed meanwhile\n% half typed")) << session.screen();

   for (int i = 0; i < 10; i++)
      session.keys("BSpace");
   session.text("quit();");
   session.keys("Enter");
   ASSERT_TRUE(session.waitFor("EXITED")) << session.screen();
   // The shell gets its terminal back as it was.
   ASSERT_TRUE(session.waitFor("\nicanon\necho")) << session.screen();
}

TEST(ConsoleTerminal, FatalSignalRestoresTheTerminal)
{
   if (!haveTmux())
      ZEMORA_MISSING_TOOL("tmux is not installed");
   TempDirectory dir;
   dir.writeFile("main.cs", EntryScript);
   TerminalSession session(dir);
   ASSERT_TRUE(session.waitFor("\n%\n")) << session.screen();
   session.keys("C-c");
   ASSERT_TRUE(session.waitFor("EXITED")) << session.screen();
   ASSERT_TRUE(session.waitFor("\nicanon\necho")) << session.screen();
}
