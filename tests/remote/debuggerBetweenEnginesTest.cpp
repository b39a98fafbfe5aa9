// The script debugger as a developer uses it: one zemora engine runs a game with its telnet
// debugger open on 127.0.0.1, a second one runs a debugger written in script (a TCPObject and the
// source view) that logs in, sets a breakpoint from the view's "onSetBreakPoint", and marks the
// line with "=>" once the game stops there; then it clears the breakpoint and lets the game run on.
//
// What it costs besides its own process (child engines): ctest counts it as two processors.
// ctest: PROCESSORS 2

#include "support/gameProcess.h"
#include "support/loopbackClient.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

namespace
{
   /// Generous, for engines started on a loaded machine; every wait ends as soon as it is met.
   constexpr int kWaitSeconds = 60;

   /// The file both engines hold: the game runs it, the debugger shows it. Line 3 is where the
   /// breakpoint goes.
   const char* const kTargetFile = "function work()\n"
                                   "{\n"
                                   "   $beats++;\n"
                                   "   return $beats;\n"
                                   "}\n";

   std::string gameScript(U16 debuggerPort)
   {
      return "exec(\"target.cs\");\n"
             "function beat() { work(); schedule(20, 0, beat); }\n"
             "dbgSetParameters(" + std::to_string(debuggerPort) + ", \"pw\");\n"
             "beat();\n"
             "echo(\"GAME ready\");\n";
   }

   std::string debuggerScript(U16 debuggerPort)
   {
      return "new GuiControl(Holder) { extent = \"400 200\"; new DbgFileView(View) { extent = \"400 200\"; }; };\n"
             "if (!View.open(\"target.cs\"))\n"
             "   echo(\"DEBUGGER could not open the source\");\n"
             "function View::onSetBreakPoint(%this, %line)\n"
             "{\n"
             "   Debugger.send(\"BRKSET \" @ $targetFile @ \" \" @ %line @ \" 0 0 true\\r\\n\");\n"
             "   %this.setBreak(%line);\n"
             "}\n"
             "new TCPObject(Debugger);\n"
             "function Debugger::onConnected(%this) { %this.send(\"pw\\r\\n\"); }\n"
             "function Debugger::onConnectFailed(%this) { echo(\"DEBUGGER could not connect\"); }\n"
             "function Debugger::onLine(%this, %line)\n"
             "{\n"
             "   echo(\"DEBUGGER heard \" @ %line);\n"
             "   switch$ (getWord(%line, 0))\n"
             "   {\n"
             "   case \"PASS\":\n"
             "      if (getWord(%line, 1) $= \"Connected.\")\n"
             "         %this.send(\"FILELIST\\r\\n\");\n"
             "   case \"FILELISTOUT\":\n"
             "      for (%i = 1; %i < getWordCount(%line); %i++)\n"
             "         if (strstr(getWord(%line, %i), \"target.cs\") >= 0)\n"
             "            $targetFile = getWord(%line, %i);\n"
             "      View.setBreakPosition(3);\n"
             // What a click in the gutter of line 3 raises; the click itself is the window tests'.
             "      View.onSetBreakPoint(3);\n"
             "   case \"BREAK\":\n"
             "      if (getWord(%line, 1) $= $targetFile)\n"
             "         View.setCurrentLine(getWord(%line, 2), true);\n"
             "      echo(\"DEBUGGER marks \" @ View.getCurrentLine());\n"
             "      %this.send(\"BRKCLRALL\\r\\n\");\n"
             "      %this.send(\"CONTINUE\\r\\n\");\n"
             "      %this.send(\"CEVAL echo(\\\"GAME runs on after beat \\\" @ $beats);\\r\\n\");\n"
             "   }\n"
             "}\n"
             "Debugger.connect(\"127.0.0.1:" + std::to_string(debuggerPort) + "\");\n"
             "echo(\"DEBUGGER started\");\n";
   }

   struct Engine
   {
      TempDirectory folder;
      std::unique_ptr<GameProcess> process;

      explicit Engine(const std::string& script)
      {
         folder.writeFile("target.cs", kTargetFile);
         folder.writeFile("main.cs", script);
         process = std::make_unique<GameProcess>(folder.path().string());
      }
      bool waitFor(const std::string& text) { return process->waitForOutput(text, kWaitSeconds); }
      std::string output() const { return process->output(); }
      int quit()
      {
         process->sendSignal(SIGTERM);
         return process->waitForExit(kWaitSeconds);
      }
   };
}

TEST(DebuggerBetweenEngines, BreakpointSetFromTheViewStopsTheGameAndMarksTheLine)
{
   const U16 port = freeLoopbackPort();
   Engine game(gameScript(port));
   ASSERT_TRUE(game.waitFor("GAME ready")) << game.output();
   Engine debugger(debuggerScript(port));

   ASSERT_TRUE(debugger.waitFor("DEBUGGER heard PASS Connected.")) << debugger.output() << game.output();
   ASSERT_TRUE(debugger.waitFor("DEBUGGER heard FILELISTOUT")) << debugger.output();
   ASSERT_TRUE(debugger.waitFor("DEBUGGER marks ")) << debugger.output() << "\n" << game.output();

   // The game stopped in work() on line 3 of its copy of the file, and the view marks that line.
   const std::string seen = debugger.output();
   EXPECT_NE(seen.find(" 3 work"), std::string::npos) << seen;
   EXPECT_NE(seen.find("DEBUGGER marks target.cs\t3"), std::string::npos) << seen;
   EXPECT_EQ(seen.find("could not"), std::string::npos) << seen;

   // Released, the game goes on beating and still answers its debugger.
   EXPECT_TRUE(game.waitFor("GAME runs on after beat")) << game.output();
   EXPECT_TRUE(debugger.waitFor("DEBUGGER heard COUT GAME runs on after beat")) << debugger.output();

   EXPECT_EQ(debugger.quit(), 0) << debugger.output();
   EXPECT_EQ(game.quit(), 0) << game.output();
}
