// The telnet console against real clients on the loopback address: logging in, the two access
// levels, the retry and third-strike texts, the throttle on wrong passwords, and what reaches the
// script engine.

#include "remote/telnetConsole.h"

#include "console/console.h"
#include "platform/platformTime.h"
#include "support/consoleTestSupport.h"
#include "support/loopbackClient.h"
#include "support/waitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
   const std::string Banner("Zemora Telnet Remote Console\r\n\r\nEnter Password:", 48);  // with its zero byte
   const std::string Retry = "Nope... try agian.\r\nEnter Password:";
   const std::string Prompt = "\r\n% ";

   /// A printed line as a client sees it: the text, its zero byte, then a line end.
   std::string printed(const std::string& text) { return text + std::string(1, '\0') + "\r\n"; }

   class TelnetConsoleTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startConsoleForTests();
         Con::setVariable("$Con::Prompt", "% ");
         Net::init();
         TelnetConsole::create();
         port = freeLoopbackPort();
         TelConsole->setTelnetParameters(port, "full", "look", false);
         ASSERT_TRUE(TelConsole->isListening());
      }
      void TearDown() override { TelnetConsole::destroy(); }

      /// The console lines posted so far.
      std::vector<std::string> commands() const
      {
         std::vector<std::string> lines;
         for (const ConsoleEvent& event : game.eventsOf<ConsoleEvent>(ConsoleEventType))
         {
            EXPECT_EQ(event.size, std::string(event.data).size() + 5);
            lines.push_back(event.data);
         }
         return lines;
      }

      /// A client past the banner.
      std::unique_ptr<LoopbackClient> connect()
      {
         auto client = std::make_unique<LoopbackClient>(port);
         EXPECT_TRUE(client->isOpen());
         EXPECT_TRUE(client->waitFor(Banner, pump));
         return client;
      }

      U16 port = 0;
      RecordingGame game;
      const std::function<void()> pump = [] { TelConsole->process(); };
   };
}

TEST_F(TelnetConsoleTest, FullAccessLinesRunAsScript)
{
   auto client = connect();
   client->send("full\n");
   ASSERT_TRUE(client->waitFor(Prompt, pump));

   client->send("echo(1);\r\n");
   ASSERT_TRUE(client->waitFor(Prompt, pump));
   client->send("ab\bc\n");  // a backspace takes the b back
   client->send(std::string(600, 'x') + "\n");
   ASSERT_TRUE(client->waitFor(Prompt, pump));
   ASSERT_TRUE(client->waitFor(Prompt, pump));
   EXPECT_EQ(commands(), (std::vector<std::string>{"echo(1);", "ac", std::string(511, 'x')}));

   // What the console prints reaches the client.
   Con::print("from the engine");
   ASSERT_TRUE(client->waitFor(printed("from the engine"), pump));
}

TEST_F(TelnetConsoleTest, ReadOnlyClientSeesOutputAndRunsNothing)
{
   auto client = connect();
   client->send("look\n");
   ASSERT_TRUE(client->waitFor("\r\nConnected.\r\n", pump));
   client->send("quit();\n");
   client->drain(pump, 50);
   Con::warn("a warning");
   ASSERT_TRUE(client->waitFor(printed("a warning"), pump));
   EXPECT_TRUE(commands().empty());
}

TEST_F(TelnetConsoleTest, WrongPasswordsAreRetriedThrottledThenRefused)
{
   ConsoleCapture capture;
   auto client = connect();
   Con::print("not for strangers");
   const U32 start = Platform::getRealMilliseconds();
   client->send("guess\nfull?\nlook \n");  // three wrong tries at once
   ASSERT_TRUE(client->waitFor(Retry, pump));
   ASSERT_TRUE(client->waitFor(Retry, pump));
   ASSERT_TRUE(client->waitFor("Too many tries... cya.", pump));
   EXPECT_TRUE(client->waitForClose(pump));
   // Each wrong try made the address wait longer before the next was looked at.
   EXPECT_GE(Platform::getRealMilliseconds() - start, LoginThrottle::FirstDelayMs * 3 - 50);
   EXPECT_EQ(client->unread().find("not for strangers"), std::string::npos);
   EXPECT_TRUE(commands().empty());

   size_t warnings = 0;
   for (const ConsoleCapture::Line& line : capture.lines())
      if (line.level == ConsoleLogEntry::Warning &&
          line.text.rfind("TelnetConsole::process - wrong password from 127.0.0.1", 0) == 0)
         warnings++;
   EXPECT_EQ(warnings, 3u);
}

TEST_F(TelnetConsoleTest, AnIdleLoopWakesForTheListenerAndClientsButNotForAThrottledOne)
{
   auto wakeCount = []
   {
      std::vector<Net::WakeSocket> sockets;
      TelConsole->appendWakeSockets(sockets);
      for (const Net::WakeSocket& socket : sockets)
         EXPECT_FALSE(socket.onWritable);
      return sockets.size();
   };
   EXPECT_EQ(wakeCount(), 1u) << "the listener";
   auto member = connect();
   member->send("full\n");
   ASSERT_TRUE(member->waitFor(Prompt, pump));
   auto stranger = connect();
   EXPECT_EQ(wakeCount(), 3u);

   // A wrong try makes the stranger's address wait: what it sends meanwhile stays unread, and
   // watching its socket would only spin the loop until then.
   const U32 sent = Platform::getRealMilliseconds();
   stranger->send("guess\nagain\n");
   ASSERT_TRUE(stranger->waitFor(Retry, pump));
   const size_t whileWaiting = wakeCount();
   // Only a look within the first wait proves anything; a machine that stalled longer has let
   // the address try again already.
   if (Platform::getRealMilliseconds() - sent < LoginThrottle::FirstDelayMs)
      EXPECT_EQ(whileWaiting, 2u);
   // Once it may try again it is watched again (its waiting line is read on the next pass).
   EXPECT_TRUE(waitUntil([&] { return wakeCount() == 3u; }));
}

TEST_F(TelnetConsoleTest, PasswordsAreWholeReplaceableAndEmptyMeansOff)
{
   const std::string longPassword(40, 'p');
   // The same port again keeps the listener but takes the new passwords; the empty one is off.
   TelConsole->setTelnetParameters(port, longPassword.c_str(), "", false);
   auto client = connect();
   client->send("\n");                                                 // the empty read-only password
   client->send(std::string(32, 'p') + "extra" + std::string(3, 'p') + "\n");  // same first 32 characters
   ASSERT_TRUE(client->waitFor(Retry, pump));
   ASSERT_TRUE(client->waitFor(Retry, pump));
   client->send(longPassword + "\n");
   ASSERT_TRUE(client->waitFor(Prompt, pump));
   EXPECT_EQ(client->unread().find("Connected."), std::string::npos);

   auto old = connect();
   old->send("full\n");  // the password before the change
   ASSERT_TRUE(old->waitFor(Retry, pump));
}

TEST_F(TelnetConsoleTest, RemoteEchoRepeatsTypedCharacters)
{
   struct Case
   {
      bool echo;
      std::string expected;
   } cases[] = {
      {true, "ab\b \bc\r\n% "},
      {false, "\r\n% "},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.echo);
      // Echo changes only with the port.
      port = freeLoopbackPort();
      TelConsole->setTelnetParameters(port, "full", "look", c.echo);
      auto client = connect();
      client->send("full\n");
      ASSERT_TRUE(client->waitFor(Prompt, pump));
      client->drain(pump, 20);
      ASSERT_EQ(client->unread(), "") << "nothing of the password is echoed";
      client->send("ab\bc\n");
      ASSERT_TRUE(client->waitFor("% ", pump));
      client->drain(pump, 20);
      EXPECT_EQ(client->unread(), "");
   }
}

TEST_F(TelnetConsoleTest, PortZeroStopsListening)
{
   TelConsole->setTelnetParameters(0, "full", "look", false);
   EXPECT_FALSE(TelConsole->isListening());
   LoopbackClient client(port);
   EXPECT_FALSE(client.isOpen());
}

TEST_F(TelnetConsoleTest, SessionDrivenByATelnetStyleClient)
{
   const std::string script = std::string(ZEMORA_TEST_SOURCE_DIR) + "/remote/data/telnetSession.py";
   const std::string command = "python3 '" + script + "' " + std::to_string(port) + " full '$telnetPython = 41 + 1;'";
   std::atomic<int> status{-1};
   std::atomic<bool> finished{false};
   std::thread session(
      [&]
      {
         status = std::system(command.c_str());
         finished = true;
      });
   // The engine's side: serve the client and run what it typed, as the main loop would.
   pumpUntil([&] { return finished.load(); },
             [&]
             {
                TelConsole->process();
                for (const std::string& line : commands())
                   Con::evaluate(line.c_str());
                game.events.clear();
             },
             // Starting the client can take seconds on a busy machine; the bound only ends a hang.
             60000);
   session.join();
   EXPECT_EQ(status.load(), 0);
   EXPECT_EQ(std::string(Con::getVariable("$telnetPython")), "42");
}

TEST_F(TelnetConsoleTest, ConnectionsThatNeverLogInTimeOut)
{
   // The short time-out starts once the member has logged in: however slow a loaded machine is
   // to serve its login, only the idle client can have run out of time.
   auto idle = connect();
   auto member = connect();
   member->send("look\n");
   ASSERT_TRUE(member->waitFor("Connected.\r\n", pump));
   TelConsole->setLoginTimeout(150);

   ASSERT_TRUE(idle->waitFor("No password in time... cya.\r\n", pump));
   EXPECT_TRUE(idle->waitForClose(pump));
   // A client that logged in stays however long it is quiet.
   member->drain(pump, 300);
   Con::print("still here");
   EXPECT_TRUE(member->waitFor(printed("still here"), pump));
   EXPECT_EQ(TelConsole->getClientCount(), 1u);
}

TEST_F(TelnetConsoleTest, ClientsPastTheCapAreToldAndClosed)
{
   std::vector<std::unique_ptr<LoopbackClient>> clients;
   for (U32 i = 0; i < TelnetConsole::MaxClients; i++)
      clients.push_back(connect());
   EXPECT_EQ(TelConsole->getClientCount(), TelnetConsole::MaxClients);

   LoopbackClient extra(port);
   ASSERT_TRUE(extra.waitFor("Too many connections; try again later.\r\n", pump));
   EXPECT_TRUE(extra.waitForClose(pump));

   // A place that frees up is taken by the next connection.
   clients.front()->close();
   ASSERT_TRUE(pumpUntil([] { return TelConsole->getClientCount() < TelnetConsole::MaxClients; }, pump));
   auto next = connect();
   next->send("full\n");
   EXPECT_TRUE(next->waitFor(Prompt, pump));
}

TEST_F(TelnetConsoleTest, APortInUseIsReportedWithItsReason)
{
   ConsoleCapture capture;
   const U16 other = freeLoopbackPort();
   const NetSocket holder = Net::openSocket();
   ASSERT_EQ(Net::bindRemoteAdministration(holder, other), Net::NoError);
   ASSERT_EQ(Net::listen(holder, 1), Net::NoError);

   TelConsole->setTelnetParameters(other, "full", "look", false);
   EXPECT_FALSE(TelConsole->isListening());
   EXPECT_TRUE(capture.contains("TelnetConsole - could not listen on port " + std::to_string(other) +
                                ": Address already in use."));
   Net::closeSocket(holder);

   for (S32 outside : { 65536, -2 })
   {
      TelConsole->setTelnetParameters(outside, "full", "look", false);
      EXPECT_FALSE(TelConsole->isListening());
      EXPECT_TRUE(capture.contains("TelnetConsole - could not listen on port " + std::to_string(outside) +
                                   ": no such port."));
   }
}

// A watcher that stops reading never holds the console up: each print leaves at once, and once
// more than the watcher's bound waits unread it is disconnected with a note, which a watcher that
// reads sees like every other line.
TEST_F(TelnetConsoleTest, AWatcherThatNeverReadsIsDisconnectedInsteadOfStallingThePrints)
{
   const auto pumpAll = [] { Net::process(); TelConsole->process(); };
   auto reader = connect();
   reader->send("look\n");
   ASSERT_TRUE(reader->waitFor("Connected.\r\n", pumpAll));
   auto sleeper = connect();
   sleeper->send("look\n");
   ASSERT_TRUE(sleeper->waitFor("Connected.\r\n", pumpAll));

   // A print stalled by the sleeper (seconds each) would run out the time long before the count.
   const std::string text(4000, 'p');
   const auto start = std::chrono::steady_clock::now();
   U32 lines = 0;
   while (TelConsole->getClientCount() == 2 && lines < 16384 &&
          std::chrono::steady_clock::now() - start < TestSupport::kWaitDeadline)
   {
      for (U32 i = 0; i < 64; ++i, ++lines)
         Con::print("%s %u", text.c_str(), lines);
      ASSERT_TRUE(reader->waitFor(printed(text + " " + std::to_string(lines - 1)), pumpAll));
   }
   ASSERT_EQ(TelConsole->getClientCount(), 1u) << lines << " lines printed";

   const std::string note = "TelnetConsole - disconnected 127.0.0.1: more than " +
                            std::to_string(RemoteLogin::ClientSendQueueLimit) + " bytes of its output waited unread.";
   EXPECT_TRUE(reader->waitFor(printed(note), pumpAll));
   // The sleeper gets what the system had taken for it, then the close.
   EXPECT_TRUE(sleeper->waitForClose(pumpAll));
   Con::print("still reading");
   EXPECT_TRUE(reader->waitFor(printed("still reading"), pumpAll));
}
