// TCP objects: the line splitter, its bound, callbacks that delete the object, and real
// connections on the loopback address (connecting, listening and adopting, sending, the peer's
// close, refused and failed look-ups). Host names go to a resolver of the test, never the system.
// ctest: PROCESSORS 2

#include "net/tcpObject.h"

#include "console/console.h"
#include "host/socket.h"
#include "net/netConnection.h"
#include "net/netPacketDrops.h"
#include "platform/gameInterface.h"
#include "platform/platformNet.h"
#include "remote/telnetConsole.h"
#include "sim/simManager.h"
#include "support/loopbackClient.h"
#include "support/simTestSupport.h"
#include "support/tempDirectory.h"
#include "support/waitUntil.h"
#include "tcpTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
   /// Records the lines it is handed instead of raising "onLine".
   class LineRecorder : public TCPObject
   {
   public:
      void onLine(const char* line) override { lines.emplace_back(line); }
      std::vector<std::string> lines;
   };

   /// Hands each text to the object as one receive event.
   void feed(TCPObject& object, const std::vector<std::string>& events)
   {
      for (const std::string& event : events)
      {
         std::vector<U8> bytes(event.begin(), event.end());
         object.receiveBytes(bytes.data(), U32(bytes.size()));
      }
   }

   struct SplitCase
   {
      const char* what;
      std::vector<std::string> events;
      std::vector<std::string> lines;
      std::string partial;
   };
}

TEST(TcpLineSplitting, LinesEndAtLineFeedOrZeroAndJoinAcrossEvents)
{
   using namespace std::string_literals;
   const SplitCase cases[] = {
      {"CR LF ends a line, the rest waits", {"a\r\nb"}, {"a"}, "b"},
      {"the rest arrives with the next line", {"a\r\nb", "c\n"}, {"a", "bc"}, ""},
      {"a zero byte ends a line", {"x\0y\n"s}, {"x", "y"}, ""},
      {"a line split over three events", {"ab", "cd", "e\r\n"}, {"abcde"}, ""},
      {"one carriage return is dropped", {"a\r\r\n"}, {"a\r"}, ""},
      {"a return inside a line stays", {"a\rb\n"}, {"a\rb"}, ""},
      {"a return ending an event before the feed", {"ab\r", "\n"}, {"ab"}, ""},
      {"empty lines", {"\n\r\n\0"s}, {"", "", ""}, ""},
      {"many lines in one event", {"1\n2\n3\n4"}, {"1", "2", "3"}, "4"},
      {"a zero byte after a partial line", {"ab", "\0c\n"s}, {"ab", "c"}, ""},
   };
   startSimForTests();
   for (const SplitCase& test : cases)
   {
      LineRecorder object;
      feed(object, test.events);
      EXPECT_EQ(object.lines, test.lines) << test.what;
      EXPECT_EQ(object.getPartialLineLength(), test.partial.size()) << test.what;
   }
}

TEST(TcpLineSplitting, EndlessLineIsHandedOnAtTheBound)
{
   startSimForTests();
   LineRecorder object;
   const U32 dropsBefore = NetPacketDrops::get(NetPacketDrops::StreamLineTooLong);
   // A bound and a quarter without a line end, in receive events of the socket layer's size.
   const U32 total = TCPObject::MaxPartialLineLength + TCPObject::MaxPartialLineLength / 4;
   std::vector<U8> event(Net::MaxPacketSize, 'x');
   U32 sent = 0;
   U32 largestPartial = 0;
   while (sent < total)
   {
      const U32 count = std::min<U32>(Net::MaxPacketSize, total - sent);
      std::memset(event.data(), 'x', count);
      object.receiveBytes(event.data(), count);
      sent += count;
      largestPartial = std::max(largestPartial, object.getPartialLineLength());
   }
   ASSERT_EQ(object.lines.size(), 1u);
   EXPECT_EQ(object.lines[0].size(), TCPObject::MaxPartialLineLength);
   EXPECT_LT(largestPartial, TCPObject::MaxPartialLineLength);
   EXPECT_EQ(object.getPartialLineLength(), total - TCPObject::MaxPartialLineLength);
   EXPECT_EQ(NetPacketDrops::get(NetPacketDrops::StreamLineTooLong), dropsBefore + 1);

   // The line that began after the cut goes on normally.
   feed(object, {"y\n"});
   ASSERT_EQ(object.lines.size(), 2u);
   EXPECT_EQ(object.lines[1].size(), total - TCPObject::MaxPartialLineLength + 1);
   EXPECT_EQ(object.lines[1].back(), 'y');
}

TEST(TcpLineSplitting, DeleteInsideOnLineStopsTheEvent)
{
   startSimForTests();
   runScript("$tcpLines = \"\";"
             "function TcpDeleter::onLine(%this, %line) {"
             "   $tcpLines = $tcpLines @ %line @ \";\";"
             "   if (%line $= \"stop\") %this.delete(); }"
             "new TCPObject(TcpDeleter);");
   TCPObject* object = dynamic_cast<TCPObject*>(scriptObject("TcpDeleter"));
   ASSERT_NE(object, nullptr);
   EXPECT_EQ(object->getGroup(), Sim::getTCPGroup());
   std::string bytes = "a\nstop\nb\nc\npartial";
   object->receiveBytes(reinterpret_cast<U8*>(bytes.data()), U32(bytes.size()));
   EXPECT_EQ(Con::getVariable("$tcpLines"), std::string("a;stop;"));
   EXPECT_EQ(scriptObject("TcpDeleter"), nullptr);
}

TEST(TcpLineSplitting, CreationTakesNoArgumentOrOneOfferedSocket)
{
   startSimForTests();
   ConsoleCapture capture;
   EXPECT_NE(runScript("return new TCPObject();"), "0");
   EXPECT_EQ(runScript("return new TCPObject(TcpTwoArgs, 5, 6);"), "0");
   // A socket no connection request offered is not taken: closing it would close a descriptor
   // of somebody else.
   EXPECT_EQ(runScript("return new TCPObject(TcpStray, 0);"), "0");
   EXPECT_TRUE(capture.contains("TCPObject::processArguments - socket 0 was offered by no connection request!"));
}

// ---- real sockets on the loopback address ---------------------------------------------------------

class TcpLoopbackTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      startSimForTests();
      Net::init();
      Net::setHostResolver(&TcpTestSupport::testResolver);
      runScript("$tcpLog = \"\";");
   }
   void TearDown() override
   {
      runScript("if (isObject(TcpA)) TcpA.delete(); if (isObject(TcpB)) TcpB.delete();"
                "if (isObject(TcpPeer)) TcpPeer.delete();");
      if (TelConsole)
         TelnetConsole::destroy();
      Net::setHostResolver(nullptr);
   }

   static std::string log() { return Con::getVariable("$tcpLog"); }
   /// Pumps the socket layer and the game's queue until the script log holds text.
   bool waitForLog(const std::string& text)
   {
      return pumpUntil([&] { return log().find(text) != std::string::npos; }, [&] { game.pump(); });
   }

   TcpTestSupport::DispatchingGame game;
};

TEST_F(TcpLoopbackTest, ConnectResolvesNamesAndReportsEachOutcome)
{
   TcpTestSupport::LoopbackListener listener;
   ASSERT_TRUE(listener.isOpen());
   TcpTestSupport::defineLoggingCallbacks("TcpA");
   TcpTestSupport::defineLoggingCallbacks("TcpB");

   // A name (here one the test's resolver answers) is resolved first.
   runScript("new TCPObject(TcpA); TcpA.connect(\"loopback.test:" + std::to_string(listener.port()) + "\");");
   ASSERT_TRUE(waitForLog("TcpA:onConnected;"));
   EXPECT_EQ(log(), "TcpA:onDNSResolved;TcpA:onConnected;");
   ASSERT_TRUE(pumpUntil([&] { return listener.acceptOne(); }, [&] { game.pump(); }));

   // A dotted address skips the look-up.
   runScript("$tcpLog = \"\"; new TCPObject(TcpB); TcpB.connect(\"127.0.0.1:" + std::to_string(listener.port()) + "\");");
   ASSERT_TRUE(waitForLog("TcpB:onConnected;"));
   EXPECT_EQ(log(), "TcpB:onConnected;");
   ASSERT_TRUE(pumpUntil([&] { return listener.acceptOne(); }, [&] { game.pump(); }));

   // A closed port.
   const U16 closed = freeLoopbackPort();
   runScript("$tcpLog = \"\"; TcpB.connect(\"127.0.0.1:" + std::to_string(closed) + "\");");
   ASSERT_TRUE(waitForLog("TcpB:onConnectFailed;"));
   EXPECT_EQ(log(), "TcpB:onConnectFailed;");

   // A name the resolver refuses; the loop goes on while the look-up runs.
   runScript("$tcpLog = \"\"; TcpB.connect(\"nowhere.test:80\");");
   ASSERT_TRUE(waitForLog("TcpB:onDNSFailed;"));
   EXPECT_EQ(log(), "TcpB:onDNSFailed;");

   // Texts that cannot name a stream peer leave no socket and raise nothing; a connect after
   // them shows that their turn has passed.
   runScript("$tcpLog = \"\"; TcpB.connect(\"ipx:00000000:FFFFFFFFFFFF:80\");");
   auto* b = dynamic_cast<TCPObject*>(scriptObject("TcpB"));
   ASSERT_NE(b, nullptr);
   EXPECT_EQ(b->getTag(), InvalidSocket);
   runScript("TcpB.connect(\"broadcast:80\");");
   EXPECT_EQ(b->getTag(), InvalidSocket);
   runScript("TcpB.connect(\"127.0.0.1:" + std::to_string(listener.port()) + "\");");
   ASSERT_TRUE(waitForLog("TcpB:onConnected;"));
   EXPECT_EQ(log(), "TcpB:onConnected;");

   // disconnect closes without a callback and keeps the state.
   ASSERT_TRUE(pumpUntil([&] { return listener.acceptOne(); }, [&] { game.pump(); }));
   runScript("$tcpLog = \"\"; TcpB.disconnect();");
   EXPECT_EQ(b->getTag(), InvalidSocket);
   EXPECT_EQ(b->getState(), U32(TCPObject::Connected));
   ASSERT_TRUE(pumpUntil([&] { return listener.lastPeerClosed(); }, [&] { game.pump(); }));
   runScript("TcpA.connect(\"127.0.0.1:" + std::to_string(listener.port()) + "\");");
   ASSERT_TRUE(waitForLog("TcpA:onConnected;"));
   EXPECT_EQ(log(), "TcpA:onConnected;");
}

TEST_F(TcpLoopbackTest, ListenAdoptReceiveSendAndThePeersClose)
{
   TcpTestSupport::defineLoggingCallbacks("TcpA");
   TcpTestSupport::defineLoggingCallbacks("TcpPeer");
   runScript("function TcpA::onConnectRequest(%this, %address, %tag) {"
             "   $tcpLog = $tcpLog @ \"request:\" @ getSubStr(%address, 0, 12) @ \";\";"
             "   $tcpTwoArgs = new TCPObject(TcpTwo, %tag, 1);"
             "   new TCPObject(TcpPeer, %tag); }");
   const U16 port = freeLoopbackPort();
   runScript("new TCPObject(TcpA); TcpA.listen(" + std::to_string(port) + ");");
   auto* listener = dynamic_cast<TCPObject*>(scriptObject("TcpA"));
   ASSERT_NE(listener, nullptr);
   EXPECT_EQ(listener->getState(), U32(TCPObject::Listening));

   // A telnet console open at the same time raises none of the object's events.
   TelnetConsole::create();
   const U16 telnetPort = freeLoopbackPort();
   TelConsole->setTelnetParameters(telnetPort, "pw", "", false);
   LoopbackClient telnet(telnetPort);
   ASSERT_TRUE(telnet.isOpen());
   ASSERT_TRUE(telnet.waitFor("Password:", [&] { game.pump(); TelConsole->process(); }));

   LoopbackClient client(port);
   ASSERT_TRUE(client.isOpen());
   ASSERT_TRUE(waitForLog("request:IP:127.0.0.1;"));
   EXPECT_EQ(Con::getVariable("$tcpTwoArgs"), std::string("0"));
   ASSERT_NE(scriptObject("TcpPeer"), nullptr);

   // Pieces of lines, each waited for so that they arrive as events of their own.
   client.send("hel");
   ASSERT_TRUE(pumpUntil([] { auto* peer = dynamic_cast<TCPObject*>(scriptObject("TcpPeer"));
                              return peer && peer->getPartialLineLength() == 3; },
                         [&] { game.pump(); }));
   client.send("lo\r\nwor");
   ASSERT_TRUE(waitForLog("TcpPeer:onLine:hello;"));
   client.send("ld\nend");
   ASSERT_TRUE(waitForLog("TcpPeer:onLine:world;"));

   runScript("TcpPeer.send(\"ab\", \"cd\");");
   ASSERT_TRUE(client.waitFor("abcd", [&] { game.pump(); }));
   EXPECT_EQ(client.unread(), "");

   // The peer's close delivers the unended rest, then "onDisconnect".
   client.close();
   ASSERT_TRUE(waitForLog("TcpPeer:onDisconnect;"));
   EXPECT_EQ(log(), "request:IP:127.0.0.1;TcpPeer:onLine:hello;TcpPeer:onLine:world;TcpPeer:onLine:end;"
                    "TcpPeer:onDisconnect;");

   // An accepted socket nobody adopts: its bytes are refused with the console's complaint.
   runScript("function TcpA::onConnectRequest(%this, %address, %tag) { $tcpLog = $tcpLog @ \"ignored;\"; }");
   ConsoleCapture capture;
   LoopbackClient stray(port);
   ASSERT_TRUE(waitForLog("ignored;"));
   stray.send("nobody listens\n");
   ASSERT_TRUE(pumpUntil([&] { return capture.contains("Got bad connected receive event."); },
                         [&] { game.pump(); }));
}

// A listener deleted and another made on the same port in one pass: the port goes back when the
// first is removed, not when its memory is reclaimed at the end of the pass.
TEST_F(TcpLoopbackTest, AListenerDeletedAndMadeAgainOnItsPortInOnePass)
{
   runScript("function TcpA::onConnectRequest(%this, %address, %tag) { $tcpLog = $tcpLog @ \"again;\"; }");
   const std::string port = std::to_string(freeLoopbackPort());
   {
      const Sim::ReclamationScope pass;
      runScript("new TCPObject(TcpOld); TcpOld.listen(" + port + "); TcpOld.delete();"
                "new TCPObject(TcpA); TcpA.listen(" + port + ");");
      auto* listener = dynamic_cast<TCPObject*>(scriptObject("TcpA"));
      ASSERT_NE(listener, nullptr);
      EXPECT_NE(listener->getTag(), InvalidSocket) << "the port was still held by the deleted listener";
   }
   LoopbackClient client(U16(std::stoi(port)));
   ASSERT_TRUE(client.isOpen());
   ASSERT_TRUE(waitForLog("again;"));
}

TEST_F(TcpLoopbackTest, DisconnectInsideOnLineStopsTheEvent)
{
   runScript("function TcpPeer::onLine(%this, %line) {"
             "   $tcpLog = $tcpLog @ %line @ \";\"; if (%line $= \"stop\") %this.disconnect(); }"
             "function TcpA::onConnectRequest(%this, %address, %tag) { new TCPObject(TcpPeer, %tag); }");
   const U16 port = freeLoopbackPort();
   runScript("new TCPObject(TcpA); TcpA.listen(" + std::to_string(port) + ");");
   LoopbackClient client(port);
   ASSERT_TRUE(client.isOpen());
   ASSERT_TRUE(pumpUntil([] { return scriptObject("TcpPeer") != nullptr; }, [&] { game.pump(); }));
   client.send("a\nstop\nb\nc\n");
   ASSERT_TRUE(waitForLog("stop;"));
   ASSERT_TRUE(client.waitForClose([&] { game.pump(); }));
   EXPECT_EQ(log(), "a;stop;");
}

TEST_F(TcpLoopbackTest, JournalOfAnExchangePlaysBackWithoutANetwork)
{
   TcpTestSupport::LoopbackListener listener;
   ASSERT_TRUE(listener.isOpen());
   runScript("function TcpJ::onConnected(%this) { $tcpLog = $tcpLog @ \"connected;\"; %this.send(\"hi\\n\"); }"
             "function TcpJ::onLine(%this, %line) { $tcpLog = $tcpLog @ %line @ \";\"; }"
             "function TcpJ::onDisconnect(%this) { $tcpLog = $tcpLog @ \"disconnect;\"; %this.delete(); }");
   const std::string connect = "new TCPObject(TcpJ); TcpJ.connect(\"127.0.0.1:" + std::to_string(listener.port()) + "\");";

   TempDirectory folder;
   const std::string journal = folder / "tcp.jrn";
   game.saveJournal(journal.c_str());
   ASSERT_TRUE(GameInterface::isJournalWriting());
   runScript(connect);
   ASSERT_TRUE(waitForLog("connected;"));
   ASSERT_TRUE(pumpUntil([&] { return listener.acceptOne(); }, [&] { game.pump(); }));
   ASSERT_TRUE(listener.sendToLast("one\ntwo\nlast"));
   listener.closeLast();
   ASSERT_TRUE(waitForLog("disconnect;"));
   GameInterface::stopJournal();
   const std::string recorded = log();
   EXPECT_EQ(recorded, "connected;one;two;last;disconnect;");
   EXPECT_EQ(scriptObject("TcpJ"), nullptr);

   // Played back: the same calls get the recorded answers, the events come from the journal, and
   // the socket layer is never asked.
   runScript("$tcpLog = \"\";");
   game.playJournal(journal.c_str(), false);
   ASSERT_TRUE(GameInterface::isJournalReading());
   runScript(connect);
   for (int records = 0; GameInterface::isJournalReading() && records < 1000; records++)
      game.playJournalStep();
   EXPECT_FALSE(GameInterface::isJournalReading());
   EXPECT_EQ(log(), recorded);
}

// A script's send never waits for its peer, and one the socket's queue has no room for fails
// aloud and whole: the peer gets every byte of the sends that went, in order, and none of the
// refused ones.
TEST_F(TcpLoopbackTest, SendsPastTheQueueBoundAreRefusedWholeAndAloud)
{
   TcpTestSupport::LoopbackListener listener;
   ASSERT_TRUE(listener.isOpen());
   TcpTestSupport::defineLoggingCallbacks("TcpA");
   runScript("new TCPObject(TcpA); TcpA.connect(\"127.0.0.1:" + std::to_string(listener.port()) + "\");");
   ASSERT_TRUE(waitForLog("TcpA:onConnected;"));
   ASSERT_TRUE(pumpUntil([&] { return listener.acceptOne(); }, [&] { game.pump(); }));

   // A megabyte that differs along its length: a doubling with a counter between the halves.
   runScript("function tcpMakeChunk() {"
             "   %chunk = \"x\"; for (%i = 0; strlen(%chunk) < 1048576; %i++) %chunk = %chunk @ %i @ %chunk;"
             "   return %chunk; }"
             "function tcpSendDoubled(%text, %over) {"
             "   while (strlen(%text) <= %over) %text = %text @ %text;"
             "   TcpA.send(%text); }"
             "$tcpChunk = tcpMakeChunk();");
   const std::string chunk = Con::getVariable("$tcpChunk");
   ASSERT_GE(chunk.size(), 1u << 20);
   size_t bigSize = chunk.size();
   while (bigSize <= Net::DefaultSendQueueLimit)
      bigSize *= 2;
   ConsoleCapture capture;
   NetConnection::bindVariables();
   const U32 refusedBefore = NetPacketDrops::get(NetPacketDrops::StreamSendOverLimit);
   const S32 droppedBefore = Con::getIntVariable("$Stats::netPacketsDropped");
   const std::string refusalStart = "TCPObject::send - TcpA: ";

   // One send larger than the bound is refused even with nothing queued.
   runScript("tcpSendDoubled($tcpChunk, " + std::to_string(Net::DefaultSendQueueLimit) + ");");
   EXPECT_EQ(NetPacketDrops::get(NetPacketDrops::StreamSendOverLimit), refusedBefore + 1);

   // The peer reads nothing: sends of two texts each go at once until the queue is full.
   std::string expected;
   U32 sends = 0;
   for (; NetPacketDrops::get(NetPacketDrops::StreamSendOverLimit) == refusedBefore + 1 && sends < 64; ++sends)
   {
      runScript("TcpA.send(" + std::to_string(sends) + ", $tcpChunk);");
      expected += std::to_string(sends) + chunk;
   }
   ASSERT_EQ(NetPacketDrops::get(NetPacketDrops::StreamSendOverLimit), refusedBefore + 2)
      << "64 MB went without reaching the bound";
   EXPECT_EQ(Con::getIntVariable("$Stats::netPacketsDropped"), droppedBefore + 2);
   expected.resize(expected.size() - std::to_string(sends - 1).size() - chunk.size());  // the refused one
   EXPECT_GT(sends, 8u) << "the queue held less than its bound";

   size_t refusals = 0;
   for (const ConsoleCapture::Line& line : capture.lines())
      refusals += line.level == ConsoleLogEntry::Error && line.text.rfind(refusalStart, 0) == 0;
   EXPECT_EQ(refusals, 2u);
   EXPECT_TRUE(capture.contains(refusalStart + std::to_string(bigSize) + " bytes would leave more than " +
                                std::to_string(Net::DefaultSendQueueLimit) +
                                " waiting for the peer; none of them was sent."));
   // A send that fits the room left still goes, after everything before it.
   runScript("TcpA.send(\"end\\n\");");
   expected += "end\n";
   EXPECT_EQ(NetPacketDrops::get(NetPacketDrops::StreamSendOverLimit), refusedBefore + 2);

   std::string arrived;
   ASSERT_TRUE(pumpUntil(
      [&]
      {
         arrived += listener.readFromLast();
         return arrived.size() >= expected.size();
      },
      [&] { game.pump(); }, 60000));
   EXPECT_TRUE(arrived == expected) << arrived.size() << " bytes arrived of " << expected.size();
}
