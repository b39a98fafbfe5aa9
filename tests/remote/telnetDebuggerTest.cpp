// The telnet debugger against a scripted client on the loopback address: logging in, breakpoints
// (moved, refused, counted, conditional), the break report, stepping over, in and out, EVAL in a
// frame, the file and break lists, and lines that are no commands.

#include "remote/telnetDebugger.h"

#include "script/codeBlock.h"
#include "console/console.h"
#include "support/consoleTestSupport.h"
#include "support/loopbackClient.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
   // Line numbers matter: the tests set breakpoints by them.
   const char* const Script = "// the debugger's test script\n"      // 1
                              "function dbgInner(%x)\n"              // 2
                              "{\n"                                  // 3
                              "   %y = %x * 2;\n"                    // 4
                              "   return %y;\n"                      // 5
                              "}\n"                                  // 6
                              "function dbgOuter(%a)\n"              // 7
                              "{\n"                                  // 8
                              "   %b = %a + 1;\n"                    // 9
                              "   %c = dbgInner(%b);\n"              // 10
                              "   %d = %c + 1;\n"                    // 11
                              "   return %d;\n"                      // 12
                              "}\n"                                  // 13
                              "function dbgLoop()\n"                 // 14
                              "{\n"                                  // 15
                              "   for (%i = 0; %i < 5; %i++)\n"      // 16
                              "      $dbgCount++;\n"                 // 17
                              "}\n";                                 // 18
   const char* const ScriptName = "dbgtest.cs";

   /// One exchange of a scripted client: what it sends (may be empty), then what it waits for.
   struct Step
   {
      std::string send;
      std::string expect;
   };

   class TelnetDebuggerTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startConsoleForTests();
         Net::init();
         TelnetDebugger::create();
         port = freeLoopbackPort();
         TelDebugger->setParameters(port, "secret", false);
         Con::evaluate(Script, false, ScriptName);
      }
      void TearDown() override { TelnetDebugger::destroy(); }

      std::unique_ptr<LoopbackClient> login()
      {
         auto client = std::make_unique<LoopbackClient>(port);
         EXPECT_TRUE(client->isOpen());
         client->send("secret\n");
         EXPECT_TRUE(client->waitFor("PASS Connected.\r\n", pump));
         return client;
      }

      /// Runs the steps between this thread's pumping: for requests served outside a break.
      void exchange(LoopbackClient& client, const std::vector<Step>& steps)
      {
         for (const Step& step : steps)
         {
            SCOPED_TRACE(step.send);
            if (!step.send.empty())
               client.send(step.send);
            EXPECT_TRUE(client.waitFor(step.expect, pump)) << "got: " << client.unread();
         }
      }

      /// Runs script on this thread while the client plays the steps from its own thread. A step
      /// that fails closes the client, which releases a script held at a break.
      void runWhileClientSteps(LoopbackClient& client, const char* scriptLine, const std::vector<Step>& steps)
      {
         std::thread driver(
            [&]
            {
               for (const Step& step : steps)
               {
                  if (!step.send.empty())
                     client.send(step.send);
                  if (!client.waitFor(step.expect))
                  {
                     ADD_FAILURE() << "after sending " << step.send << " expected " << step.expect
                                   << " got: " << client.unread();
                     client.close();
                     return;
                  }
               }
            });
         Con::evaluate(scriptLine);
         driver.join();
      }

      U16 port = 0;
      RecordingGame game;
      const std::function<void()> pump = [] { TelDebugger->process(); };
   };
}

TEST_F(TelnetDebuggerTest, SteppingThroughABreakpoint)
{
   auto client = login();
   exchange(*client, {{"BRKSET dbgtest.cs 8 0 0 true\n", "BRKMOV dbgtest.cs 8 9\r\n"}});

   runWhileClientSteps(*client, "$dbgResult = dbgOuter(1);",
                       {
                          {"", "BREAK dbgtest.cs 9 dbgOuter\r\n"},
                          {"EVAL a 0 %a\n", "EVALOUT a 1\r\n"},
                          // Over the call on line 10: the next stop is line 11 of the same function.
                          {"STEPOVER\n", "RUNNING\r\nBREAK dbgtest.cs 10 dbgOuter\r\n"},
                          {"STEPIN\n", "RUNNING\r\nBREAK dbgtest.cs 4 dbgInner dbgtest.cs 10 dbgOuter\r\n"},
                          {"EVAL x 0 %x\n", "EVALOUT x 2\r\n"},
                          {"EVAL b 1 %b\n", "EVALOUT b 2\r\n"},
                          {"EVAL deep 9 %a\n", "EVALOUT deep 1\r\n"},  // past the last frame: the last
                          {"STEPOUT\n", "RUNNING\r\nBREAK dbgtest.cs 11 dbgOuter\r\n"},
                          {"EVAL c 0 %c\n", "EVALOUT c 4\r\n"},
                          {"CONTINUE\n", "RUNNING\r\n"},
                       });
   EXPECT_EQ(std::string(Con::getVariable("$dbgResult")), "5");

   // STEPOVER from the call line itself does not stop inside the callee.
   runWhileClientSteps(*client, "$dbgResult = dbgOuter(2);",
                       {
                          {"", "BREAK dbgtest.cs 9 dbgOuter\r\n"},
                          {"STEPOVER\n", "RUNNING\r\nBREAK dbgtest.cs 10 dbgOuter\r\n"},
                          {"STEPOVER\n", "RUNNING\r\nBREAK dbgtest.cs 11 dbgOuter\r\n"},
                          {"BRKCLR dbgtest.cs 9\n", ""},
                          {"CONTINUE\n", "RUNNING\r\n"},
                       });
   EXPECT_EQ(std::string(Con::getVariable("$dbgResult")), "7");

   // With the breakpoint cleared the script runs through.
   Con::evaluate("$dbgResult = dbgOuter(3);");
   EXPECT_EQ(std::string(Con::getVariable("$dbgResult")), "9");
}

TEST_F(TelnetDebuggerTest, PassCountsAndConditions)
{
   auto client = login();
   Con::setIntVariable("$dbgCount", 0);
   exchange(*client, {{"BRKSET dbgtest.cs 17 0 3 true\n", ""}});
   runWhileClientSteps(*client, "dbgLoop();",
                       {
                          {"", "BREAK dbgtest.cs 17 dbgLoop\r\n"},
                          {"EVAL i 0 %i\n", "EVALOUT i 2\r\n"},  // the third pass
                          {"CONTINUE\n", "RUNNING\r\n"},         // counting starts again: 2 more is too few
                       });
   EXPECT_EQ(Con::getIntVariable("$dbgCount"), 5);

   // A false condition never stops and never counts.
   exchange(*client, {{"BRKSET dbgtest.cs 17 0 0 $dbgCount > 100\n", ""}});
   runWhileClientSteps(*client, "dbgLoop();", {});
   client->drain(pump, 20);
   EXPECT_EQ(client->unread().find("BREAK"), std::string::npos);
   EXPECT_EQ(Con::getIntVariable("$dbgCount"), 10);
}

TEST_F(TelnetDebuggerTest, RequestsAnsweredBetweenBreaks)
{
   auto client = login();
   CodeBlock* code = nullptr;
   for (CodeBlock* walk = CodeBlock::getCodeBlockList(); walk; walk = walk->nextFile)
      if (walk->name && std::strcmp(walk->name, ScriptName) == 0)
         code = walk;
   ASSERT_NE(code, nullptr);
   std::string breakList = "BREAKLISTOUT dbgtest.cs " + std::to_string(code->breakListSize / 2);
   for (U32 i = 0; i < code->breakListSize; i++)
      breakList += " " + std::to_string(code->breakList[i]);

   Con::setIntVariable("$dbgGlobal", 7);
   exchange(*client, {
                        {"FILELIST\n", " dbgtest.cs"},
                        {"BREAKLIST dbgtest.cs\n", breakList + "\r\n"},
                        {"BREAKLIST nothing.cs\n", "DBGERR No such file!\r\n"},
                        {"BRKSET dbgtest.cs 100 0 0 true\n", "BRKCLR dbgtest.cs 100\r\n"},
                        {"BRKVARSET $x 1 true\n", "addVariableBreakpoint\r\n"},
                        {"BRKVARCLR $x\n", "removeVariableBreakpoint\r\n"},
                        // With no script running an expression sees the global scope.
                        {"EVAL g 0 $dbgGlobal\n", "EVALOUT g 7\r\n"},
                        {"EVAL e -4 %nothing\n", "EVALOUT e \"\"\r\n"},
                        {"FROB\n", "DBGERR Invalid command(FROB\n)!\r\n"},
                        {"BRKSET dbgtest.cs\n", "DBGERR Invalid command(BRKSET dbgtest.cs\n)!\r\n"},
                        {"BRKCLRALL\r\n", ""},
                     });

   // A moved breakpoint that would land on a line that has one already is refused.
   exchange(*client, {{"BRKSET dbgtest.cs 9 0 0 true\n", ""}, {"BRKSET dbgtest.cs 8 0 0 true\n", "BRKCLR dbgtest.cs 8\r\n"}});

   // Console output after the login, and console commands for the main loop.
   Con::print("to the client");
   exchange(*client, {{"", "COUT to the client\r\n"}, {"CEVAL echo(\"hi\");\n", ""}});
   ASSERT_TRUE(pumpUntil([&] { return !game.events.empty(); }, pump));
   auto events = game.eventsOf<ConsoleEvent>(ConsoleEventType);
   ASSERT_EQ(events.size(), 1u);
   EXPECT_STREQ(events[0].data, "echo(\"hi\");");
   EXPECT_EQ(events[0].size, std::strlen(events[0].data) + 5);
}

TEST_F(TelnetDebuggerTest, OverlongLineCutsTheClientOffHarmlessly)
{
   for (const std::string& line : {std::string(3000, 'A'), std::string(3000, 'B') + "\n"})
   {
      auto client = login();
      exchange(*client, {{"BRKSET dbgtest.cs 9 0 0 true\n", ""}});
      client->send(line);
      EXPECT_TRUE(client->waitForClose(pump));
      EXPECT_EQ(TelDebugger->getState(), TelnetDebugger::NotConnected);
      // Its breakpoints went with it.
      Con::evaluate("$dbgResult = dbgOuter(1);");
      EXPECT_EQ(std::string(Con::getVariable("$dbgResult")), "5");
   }
   auto again = login();
   exchange(*again, {{"EVAL ok 0 1 + 1\n", "EVALOUT ok 2\r\n"}});
}

TEST_F(TelnetDebuggerTest, LoginRules)
{
   ConsoleCapture capture;
   // A second client while one is attached is closed at once.
   auto first = login();
   LoopbackClient second(port);
   EXPECT_TRUE(second.waitForClose(pump));

   // A wrong password (a prefix of the right one counts as wrong) is answered and cut off.
   TelDebugger->disconnect();
   LoopbackClient stranger(port);
   Con::print("before any login");
   stranger.send("secre\n");
   EXPECT_TRUE(stranger.waitFor("PASS WrongPassword.\r\n", pump));
   EXPECT_TRUE(stranger.waitForClose(pump));
   EXPECT_EQ(stranger.unread().find("COUT"), std::string::npos);
   EXPECT_EQ(TelDebugger->getState(), TelnetDebugger::NotConnected);
   bool warned = false;
   for (const ConsoleCapture::Line& line : capture.lines())
      warned |= line.text.rfind("TelnetDebugger::process - wrong password from 127.0.0.1", 0) == 0;
   EXPECT_TRUE(warned);
}

TEST_F(TelnetDebuggerTest, AConnectionThatNeverLogsInGivesUpItsPlace)
{
   LoopbackClient idle(port);
   ASSERT_TRUE(idle.isOpen());
   ASSERT_TRUE(pumpUntil([] { return TelDebugger->getState() == TelnetDebugger::PasswordTry; }, pump));
   // While it holds the place, another client is turned away...
   LoopbackClient turnedAway(port);
   EXPECT_TRUE(turnedAway.waitForClose(pump));
   // ...until the time-out drops it (made short only now, so that however slowly a loaded machine
   // serves the second client, the first still holds the place meanwhile).
   TelDebugger->setLoginTimeout(150);
   EXPECT_TRUE(idle.waitFor("PASS TimedOut.\r\n", pump));
   EXPECT_TRUE(idle.waitForClose(pump));
   // The next client logs in at leisure; once in, the short time-out no longer concerns it.
   TelDebugger->setLoginTimeout(RemoteLogin::DefaultLoginTimeoutMs);
   auto client = login();
   TelDebugger->setLoginTimeout(150);
   client->drain(pump, 300);
   EXPECT_EQ(TelDebugger->getState(), TelnetDebugger::Connected) << "a logged-in client never times out";
   exchange(*client, {{"EVAL ok 0 1 + 1\n", "EVALOUT ok 2\r\n"}});
}

TEST_F(TelnetDebuggerTest, APortInUseIsReportedWithItsReason)
{
   ConsoleCapture capture;
   const U16 taken = freeLoopbackPort();
   const NetSocket holder = Net::openSocket();
   ASSERT_EQ(Net::bindRemoteAdministration(holder, taken), Net::NoError);
   ASSERT_EQ(Net::listen(holder, 1), Net::NoError);
   TelDebugger->setParameters(taken, "secret", false);
   EXPECT_TRUE(capture.contains("TelnetDebugger - could not listen on port " + std::to_string(taken) +
                                ": Address already in use."));
   Net::closeSocket(holder);
}

TEST_F(TelnetDebuggerTest, WaitingForTheClientHoldsTheProgram)
{
   const U16 waitPort = freeLoopbackPort();
   std::thread client(
      [&]
      {
         std::unique_ptr<LoopbackClient> connection;
         pumpUntil(
            [&]
            {
               connection = std::make_unique<LoopbackClient>(waitPort);
               return connection->isOpen();
            },
            {});
         connection->send("secret\n");
         EXPECT_TRUE(connection->waitFor("PASS Connected.\r\n"));
         connection->send("CONTINUE\n");
         // Stay connected until the program runs on.
         pumpUntil([] { return TelDebugger->isConnected(); }, {});
      });
   TelDebugger->setParameters(waitPort, "secret", true);
   EXPECT_TRUE(TelDebugger->isConnected());
   client.join();
}

// A client that stops reading never holds the program up: each print leaves at once, and once
// more than the client's bound waits unread it is disconnected with a note, its breakpoints gone
// and its place free.
TEST_F(TelnetDebuggerTest, AClientThatNeverReadsIsDisconnectedInsteadOfStallingThePrints)
{
   ConsoleCapture capture;
   auto client = login();
   exchange(*client, {{"BRKSET dbgtest.cs 9 0 0 true\n", ""}});

   // A print stalled by the client (seconds each) would run out the time long before the count.
   const std::string text(4000, 'd');
   const auto start = std::chrono::steady_clock::now();
   U32 lines = 0;
   while (TelDebugger->getState() != TelnetDebugger::NotConnected && lines < 16384 &&
          std::chrono::steady_clock::now() - start < TestSupport::kWaitDeadline)
   {
      for (U32 i = 0; i < 64; ++i, ++lines)
         Con::print("%s %u", text.c_str(), lines);
      pump();
   }
   ASSERT_EQ(TelDebugger->getState(), TelnetDebugger::NotConnected) << lines << " lines printed";
   EXPECT_TRUE(capture.contains("TelnetDebugger - disconnected 127.0.0.1: more than " +
                                std::to_string(RemoteLogin::ClientSendQueueLimit) +
                                " bytes of its output waited unread."));
   EXPECT_TRUE(client->waitForClose(pump));
   Con::evaluate("$dbgResult = dbgOuter(1);");
   EXPECT_EQ(std::string(Con::getVariable("$dbgResult")), "5");

   auto again = login();
   exchange(*again, {{"EVAL ok 0 1 + 1\n", "EVALOUT ok 2\r\n"}});
}
