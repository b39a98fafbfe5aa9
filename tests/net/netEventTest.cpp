// Net events between two connections of this process over an in-memory link that the tests drop
// and reorder packets on: ordered events arrive once each in send order, unordered ones once each;
// the send window; remote commands' arguments and tagged strings; and crafted event parts that a
// connection must refuse.

#include "net/netTestSupport.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "net/connectionStringTable.h"
#include "net/netEvent.h"
#include "net/remoteCommand.h"
#include "platform/platformRandom.h"
#include "support/consoleTestSupport.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
   /// Events of the tests: a number, processed into a log of (connection, number).
   struct Processed
   {
      U32 connection;
      U32 number;
      bool ordered;
   };
   std::vector<Processed> gProcessed;
   S32 gLiveTestEvents = 0;
   /// Numbers of the ordered events written into packets, in writing order.
   std::vector<U32> gSent;
   /// The sender's last acknowledged sequence when each of them was written.
   std::vector<S32> gSentAcked;

   /// The calls of the native stand-ins for script command functions: every argument as given.
   std::vector<std::vector<std::string>> gCalls;
}

class CountedTestEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   CountedTestEvent() { gLiveTestEvents++; }
   CountedTestEvent(U32 number, GuaranteeType kind) : CountedTestEvent()
   {
      mNumber = number;
      mGuaranteeType = kind;
   }
   ~CountedTestEvent() override { gLiveTestEvents--; }
   DECLARE_CONOBJECT(CountedTestEvent);

   void pack(NetConnection*, BitStream* stream) override
   {
      stream->writeFlag(mGuaranteeType == OrderedGuaranteed);
      stream->writeInt(S32(mNumber), 32);
   }
   void unpack(NetConnection*, BitStream* stream) override
   {
      mGuaranteeType = stream->readFlag() ? OrderedGuaranteed : UnorderedGuaranteed;
      mNumber = U32(stream->readInt(32));
   }
   void process(NetConnection* connection) override
   {
      gProcessed.push_back({connection->getId(), mNumber, mGuaranteeType == OrderedGuaranteed});
   }
   void notifySent(NetConnection* connection) override
   {
      if (mGuaranteeType == OrderedGuaranteed)
      {
         gSent.push_back(mNumber);
         gSentAcked.push_back(connection->getLastAckedSequence());
      }
   }

private:
   U32 mNumber = 0;
};
IMPLEMENT_CO_NETEVENT_V1(CountedTestEvent);

/// An event only clients may send.
class ClientOnlyTestEvent : public CountedTestEvent
{
   typedef CountedTestEvent Parent;

public:
   DECLARE_CONOBJECT(ClientOnlyTestEvent);
};
IMPLEMENT_CO_CLIENTEVENT_V1(ClientOnlyTestEvent);

namespace
{
   void recordCall(S32 argc, const char** argv)
   {
      gCalls.emplace_back(argv, argv + argc);
   }
}

CONSOLE_FUNCTION(serverCmdNetEventTestEcho, void, 1, 40, "() records its arguments")
{
   recordCall(argc, argv);
}

CONSOLE_FUNCTION(clientCmdNetEventTestEcho, void, 1, 40, "() records its arguments")
{
   recordCall(argc, argv);
}

namespace
{
   /// A connection whose datagrams wait in an outbox until the test delivers, drops or reorders
   /// them; it also reads crafted packet bodies and records protocol errors.
   class EventConnection : public NetConnection
   {
   public:
      std::deque<std::vector<U8>> outbox;
      std::vector<std::string> errors;
      struct Message
      {
         U32 message, sequence, count;
      };
      std::vector<Message> messages;

      void onConnectionMessage(U32 message, U32 sequence, U32 count) override
      {
         messages.push_back({message, sequence, count});
      }

      void sendPacketBytes(BitStream* stream) override
      {
         outbox.emplace_back(stream->getBuffer(), stream->getBuffer() + stream->getPosition());
      }
      void receive(std::vector<U8> bytes)
      {
         bytes.push_back(0);
         BitStream stream(bytes.data(), U32(bytes.size() - 1));
         readRawPacket(&stream);
      }
      /// Reads bits as the body of a data packet (after the header).
      void readBody(BitStream* stream) { readPacketBody(stream); }

   protected:
      void onProtocolError(const char* text) override { errors.emplace_back(text); }
   };

   /// What the link does with each packet of a batch taken from an outbox.
   struct LinkPattern
   {
      const char* name;
      F32 simulatedLoss;      ///< the connections' own packet-drop facility (seeded)
      U32 dropEvery;          ///< drop every n-th packet of each direction (0: none)
      bool shuffle;           ///< deliver each batch in a seeded random order
   };

   class NetEventTest : public ConnectionTest
   {
   protected:
      void SetUp() override
      {
         ConnectionTest::SetUp();
         gProcessed.clear();
         gSent.clear();
         gSentAcked.clear();
         gCalls.clear();
         client = makeEnd();
         server = makeEnd();
         joinLocalPair(client, server);
         client->setTranslatesStrings(true);
         server->setTranslatesStrings(true);
      }
      void TearDown() override
      {
         for (WatchedObjectPtr<EventConnection>& end : mEnds)
            if (EventConnection* alive = end.get())
               alive->deleteObject();
         mEnds.clear();
         EXPECT_EQ(gLiveTestEvents, 0) << "events leaked";
         EXPECT_EQ(NetConnection::getEventNodesInUse(), 0u) << "queue nodes leaked";
         ConnectionTest::TearDown();
      }

      EventConnection* makeEnd()
      {
         EventConnection* end = new EventConnection;
         end->registerObject();
         mEnds.emplace_back(end);
         return end;
      }

      /// Hands what is in from's outbox to to, as the pattern says.
      void deliver(EventConnection* from, EventConnection* to, const LinkPattern& pattern, U32& counter)
      {
         std::vector<std::vector<U8>> batch(from->outbox.begin(), from->outbox.end());
         from->outbox.clear();
         std::vector<std::vector<U8>> kept;
         for (std::vector<U8>& packet : batch)
            if (!(pattern.dropEvery && ++counter % pattern.dropEvery == 0))
               kept.push_back(std::move(packet));
         // A fixed permutation would lose the same slot of every batch, and with it the resent
         // events for ever: the order is drawn for each batch.
         if (pattern.shuffle)
            std::shuffle(kept.begin(), kept.end(), mShuffle);
         for (std::vector<U8>& packet : kept)
            if (to->isProperlyAdded())
               to->receive(packet);
      }

      /// Both ends send (client several times per server packet) and the link carries the packets,
      /// batched so that reordering can bite, until done() or the step limit.
      void run(const LinkPattern& pattern, const std::function<bool()>& done, U32 steps = 4000,
               const std::function<void(U32)>& eachStep = {})
      {
         client->setSimulatedNetParams(pattern.simulatedLoss, 0);
         server->setSimulatedNetParams(pattern.simulatedLoss, 0);
         U32 up = 0, down = 0;
         for (U32 step = 0; step < steps && !done(); step++)
         {
            if (eachStep)
               eachStep(step);
            client->sendPacketIfDue(true);
            server->sendPacketIfDue(true);
            if (step % 3 == 2)
            {
               deliver(client, server, pattern, up);
               deliver(server, client, pattern, down);
            }
         }
      }

      std::vector<U32> processedOn(NetConnection* connection, bool ordered) const
      {
         std::vector<U32> numbers;
         for (const Processed& p : gProcessed)
            if (p.connection == connection->getId() && p.ordered == ordered)
               numbers.push_back(p.number);
         return numbers;
      }

      EventConnection* client = nullptr;
      EventConnection* server = nullptr;

   private:
      std::vector<WatchedObjectPtr<EventConnection>> mEnds;
      std::mt19937 mShuffle{20261217};
   };

   const LinkPattern Patterns[] = {
      {"clean", 0.0f, 0, false},
      {"seeded 30% loss", 0.3f, 0, false},
      {"every third dropped", 0.0f, 3, false},
      {"shuffled", 0.0f, 0, true},
      {"shuffled with 30% loss", 0.3f, 0, true},
      {"shuffled, every fifth dropped", 0.0f, 5, true},
   };
}

TEST_F(NetEventTest, OrderedEventsArriveOnceInSendOrderAndUnorderedOnceUnderLossAndReordering)
{
   for (const LinkPattern& pattern : Patterns)
   {
      SCOPED_TRACE(pattern.name);
      gProcessed.clear();
      // Enough events to wrap the 7-bit sequences several times and fill the window.
      const U32 count = 600;
      const U32 orderedBefore = U32(server->getNextReceiveSequence());
      U32 posted = 0;
      run(
         pattern,
         [&] {
            return posted == count && processedOn(server, true).size() == count &&
                   processedOn(server, false).size() == count / 10 && client->getQueuedEventCount() == 0 &&
                   client->getLastAckedSequence() + 1 == client->getNextSendSequence();
         },
         20000,
         [&](U32) {
            for (U32 i = 0; i < 5 && posted < count; i++, posted++)
            {
               ASSERT_TRUE(client->postNetEvent(new CountedTestEvent(posted, NetEvent::OrderedGuaranteed)));
               if (posted % 10 == 0)
                  client->postNetEvent(new CountedTestEvent(posted, NetEvent::UnorderedGuaranteed));
            }
         });

      std::vector<U32> expected(count);
      for (U32 i = 0; i < count; i++)
         expected[i] = i;
      EXPECT_EQ(processedOn(server, true), expected);
      std::vector<U32> unordered = processedOn(server, false);
      std::sort(unordered.begin(), unordered.end());
      std::vector<U32> expectedUnordered;
      for (U32 i = 0; i < count; i += 10)
         expectedUnordered.push_back(i);
      EXPECT_EQ(unordered, expectedUnordered);
      EXPECT_EQ(U32(server->getNextReceiveSequence()) - orderedBefore, count);
      EXPECT_EQ(server->getWaitingEventCount(), 0u);
   }
}

TEST_F(NetEventTest, AnEventPostedWhileSendingIsOffIsFreedAndRefused)
{
   client->setSendingEvents(false);
   EXPECT_FALSE(client->postNetEvent(new CountedTestEvent(1, NetEvent::OrderedGuaranteed)));
   EXPECT_EQ(gLiveTestEvents, 0);
   EXPECT_EQ(client->getQueuedEventCount(), 0u);
   EXPECT_EQ(client->getNextSendSequence(), 0);
}

TEST_F(NetEventTest, The127thOrderedEventWaitsUntilTheFirstIsAcknowledgedAndLostOnesGoFirst)
{
   // The events are numbered as their sequences.
   for (U32 i = 0; i < 127; i++)
      client->postNetEvent(new CountedTestEvent(i, NetEvent::OrderedGuaranteed));
   // The client's first packet (events 0 on) is lost, the rest arrive: nothing can be confirmed
   // until the lost events arrive again.
   const LinkPattern clean = {"clean", 0.0f, 0, false};
   U32 up = 0, down = 0;
   for (U32 step = 0; step < 200 && gProcessed.size() < 127; step++)
   {
      client->sendPacketIfDue(true);
      server->sendPacketIfDue(true);
      if (up++ == 0)
         client->outbox.pop_front();
      deliver(client, server, clean, up);
      deliver(server, client, clean, down);
   }
   std::vector<U32> expected(127);
   for (U32 i = 0; i < 127; i++)
      expected[i] = i;
   EXPECT_EQ(processedOn(server, true), expected);

   ASSERT_EQ(gSent.size(), gSentAcked.size());
   bool windowFilledUnacknowledged = false;
   for (size_t i = 0; i < gSent.size(); i++)
   {
      EXPECT_LE(S32(gSent[i]), gSentAcked[i] + 126) << "event " << gSent[i] << " sent beyond the window";
      windowFilledUnacknowledged |= gSent[i] == 125 && gSentAcked[i] == -1;
   }
   EXPECT_TRUE(windowFilledUnacknowledged);
   // The lost events went out again before the 127th, which went once the first was confirmed.
   const auto firstResend = std::find(std::find(gSent.begin(), gSent.end(), 0u) + 1, gSent.end(), 0u);
   const auto last = std::find(gSent.begin(), gSent.end(), 126u);
   ASSERT_NE(firstResend, gSent.end());
   ASSERT_NE(last, gSent.end());
   EXPECT_LT(firstResend, last);
   EXPECT_EQ(std::count(gSent.begin(), gSent.end(), 126u), 1);
}

TEST_F(NetEventTest, RemovalReleasesQueuedWaitingAndInFlightEvents)
{
   const LinkPattern reversed = {"shuffled", 0.0f, 0, true};
   for (U32 i = 0; i < 300; i++)
      client->postNetEvent(new CountedTestEvent(i, i % 7 ? NetEvent::OrderedGuaranteed : NetEvent::UnorderedGuaranteed));
   run(reversed, [&] { return server->getWaitingEventCount() > 0; }, 30);
   client->sendPacketIfDue(true);
   EXPECT_GT(client->getPacketRecordCount(), 0u);
   EXPECT_GT(client->getQueuedEventCount(), 0u);
   EXPECT_GT(server->getWaitingEventCount(), 0u);
   client->deleteObject();
   server->deleteObject();
   EXPECT_EQ(gLiveTestEvents, 0);
   EXPECT_EQ(NetConnection::getEventNodesInUse(), 0u);
}

// ---- crafted event parts ---------------------------------------------------------------------

namespace
{
   U32 classIdOf(AbstractClassRep* rep)
   {
      return U32(rep->getClassId(0));
   }

   /// Writes the start of a data packet body (no rate blocks) and an event part.
   class PartWriter
   {
   public:
      PartWriter() : stream(bytes, sizeof(bytes))
      {
         stream.writeFlag(false);
         stream.writeFlag(false);
      }
      void event(AbstractClassRep* rep)
      {
         stream.writeFlag(true);
         AbstractClassRep::writeClassId(&stream, classIdOf(rep), AbstractClassRep::NetClassTypeEvent, 0);
      }
      void ordered(AbstractClassRep* rep, S32 sequence)
      {
         stream.writeFlag(true);
         stream.writeFlag(false);
         stream.writeInt(sequence & 127, 7);
         AbstractClassRep::writeClassId(&stream, classIdOf(rep), AbstractClassRep::NetClassTypeEvent, 0);
      }
      void counted(U32 number, bool ordered)
      {
         stream.writeFlag(ordered);
         stream.writeInt(S32(number), 32);
      }
      /// Reads what was written as the body; cutBits removes that many bits from the end.
      void feed(EventConnection* connection, U32 cutBits = 0)
      {
         const U32 bits = U32(stream.getCurPos()) - cutBits;
         BitStream in(bytes, (bits + 7) / 8);
         if (bits % 8)
            bytes[bits / 8] &= U8((1u << (bits % 8)) - 1);
         connection->readBody(&in);
      }
      U8 bytes[1500] = {};
      BitStream stream;
   };
}

TEST_F(NetEventTest, AConnectionMessagePacksASequenceAThreeBitMessageAndAThirteenBitCount)
{
   ConnectionMessageEvent event(5, 0x89ABCDEFu, 8191);
   U8 bytes[16] = {};
   BitStream out(bytes, sizeof(bytes));
   event.pack(client, &out);
   EXPECT_EQ(out.getCurPos(), 32 + 3 + 13);
   BitStream in(bytes, sizeof(bytes));
   EXPECT_EQ(U32(in.readInt(32)), 0x89ABCDEFu);
   EXPECT_EQ(in.readInt(3), 5);
   EXPECT_EQ(in.readInt(13), 8191);

   const LinkPattern lossy = {"30% loss", 0.3f, 0, true};
   client->sendConnectionMessage(5, 0x89ABCDEFu, 8191);
   client->sendConnectionMessage(2, 7, 1);
   run(lossy, [&] { return server->messages.size() == 2; });
   ASSERT_EQ(server->messages.size(), 2u);
   EXPECT_EQ(server->messages[0].message, 5u);
   EXPECT_EQ(server->messages[0].sequence, 0x89ABCDEFu);
   EXPECT_EQ(server->messages[0].count, 8191u);
   EXPECT_EQ(server->messages[1].message, 2u);
}

// ---- remote commands -------------------------------------------------------------------------------

namespace
{
   std::string tag(const char* text)
   {
      return std::string("\x01") + std::to_string(NetStringTable::get()->addString(text));
   }

   /// Packs one argument and reads back its 2-bit code, its length in bits and what it unpacks to.
   struct PackedArgument
   {
      U32 code;
      U32 bits;
      std::string text;
   };
   PackedArgument packOne(const std::string& text)
   {
      U8 buffer[1100] = {};
      BitStream out(buffer, sizeof(buffer));
      RemoteCommandEvent::packArgument(&out, text.c_str());
      PackedArgument result;
      result.bits = U32(out.getCurPos());
      BitStream in(buffer, sizeof(buffer));
      result.code = U32(in.readInt(2));
      in.setCurPos(0);
      char unpacked[RemoteCommandEvent::ArgumentBufferSize];
      RemoteCommandEvent::unpackArgument(&in, unpacked);
      result.text = unpacked;
      return result;
   }
}

TEST(RemoteCommandArguments, TravelByTheirCodesAndArriveAsSent)
{
   startSimForTests();
   struct Case
   {
      const char* text;
      U32 code;
      U32 bits;
   };
   const Case cases[] = {
      {"12", 3, 11},          {"127", 3, 11},       {"0", 3, 11},        {"128", 3, 20},
      {"32767", 3, 20},       {"32768", 3, 36},     {"-40000", 3, 36},   {"2147483647", 3, 36},
      {"-2147483647", 3, 36}, {"12a", 1, 0},        {"+5", 1, 0},        {"007", 1, 0},
      {"-0", 1, 0},           {" 5", 1, 0},         {"2147483648", 1, 0},
      // Its magnitude needs 32 bits: it travels as text rather than arrive as "-0".
      {"-2147483648", 1, 0},  {"", 0, 2},           {"\x01" "17", 2, 7},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(std::string("argument \"") + c.text + "\"");
      const PackedArgument packed = packOne(c.text);
      EXPECT_EQ(packed.code, c.code);
      if (c.bits)
      {
         EXPECT_EQ(packed.bits, c.bits);
      }
      EXPECT_EQ(packed.text, c.text);
   }
   // Texts longer than the string writer's 255 characters arrive cut there.
   EXPECT_EQ(packOne(std::string(300, 'x')).text, std::string(255, 'x'));
}

TEST_F(NetEventTest, ACommandReachesTheServerFunctionWithItsArgumentsAndTrailingEmptiesDropped)
{
   const LinkPattern lossy = {"30% loss, shuffled", 0.3f, 0, true};
   const std::string command = tag("NetEventTestEcho");
   const char* argv[] = {command.c_str(), "12", "-40000", "12a", "", "007", "", ""};
   client->sendRemoteCommand(8, argv);
   const char* back[] = {command.c_str(), "42"};
   server->sendRemoteCommand(2, back);
   run(lossy, [&] { return gCalls.size() == 2; });
   ASSERT_EQ(gCalls.size(), 2u);
   // The server's call comes first in the list only if its packets did: find each by name.
   for (const std::vector<std::string>& call : gCalls)
   {
      if (call[0] == "serverCmdNetEventTestEcho")
         EXPECT_EQ(call, (std::vector<std::string>{"serverCmdNetEventTestEcho", std::to_string(server->getId()), "12",
                                                   "-40000", "12a", "", "007"}));
      else
         EXPECT_EQ(call, (std::vector<std::string>{"clientCmdNetEventTestEcho", "42"}));
   }
}

TEST_F(NetEventTest, ACommandThatIsNotATagPrintsTheErrorAndSendsNothing)
{
   ConsoleCapture capture;
   const char* argv[] = {"NetEventTestEcho", "1"};
   client->sendRemoteCommand(2, argv);
   EXPECT_TRUE(capture.contains("Remote Command Error - command must be a tag."));
   EXPECT_EQ(client->getQueuedEventCount(), 0u);
   EXPECT_EQ(client->getNextSendSequence(), 0);
}

TEST_F(NetEventTest, ACommandTooLargeForAPacketIsRefusedWhenSent)
{
   const std::string command = tag("NetEventTestEcho");
   std::mt19937 random(5);
   std::vector<std::string> texts;
   for (U32 i = 0; i < 20; i++)
   {
      std::string text;
      for (U32 c = 0; c < 255; c++)
         text += char('!' + random() % 90);
      texts.push_back(text);
   }
   std::vector<const char*> argv = {command.c_str()};
   for (const std::string& text : texts)
      argv.push_back(text.c_str());
   ConsoleCapture capture;
   client->sendRemoteCommand(S32(argv.size()), argv.data());
   EXPECT_TRUE(capture.contains("Remote Command Error - command too large to send."));
   // Only the command's string announcement is queued.
   EXPECT_EQ(client->getQueuedEventCount(), 1u);
   // Three such texts fit, and arrive whole.
   client->sendRemoteCommand(4, argv.data());
   const LinkPattern clean = {"clean", 0.0f, 0, false};
   EXPECT_EQ(client->getQueuedEventCount(), 2u) << capture.texts().back();
   run(clean, [&] { return gCalls.size() == 1; });
   ASSERT_EQ(gCalls.size(), 1u) << capture.texts().back();
   ASSERT_EQ(gCalls[0].size(), 5u);
   EXPECT_EQ(gCalls[0][4], texts[2]);
}

TEST_F(NetEventTest, TheThirtyThirdStringReusesTheLeastRecentlyUsedSlotAndIsAnnouncedAgain)
{
   const LinkPattern clean = {"clean", 0.0f, 0, false};
   const std::string command = tag("NetEventTestEcho");
   std::vector<std::string> texts;
   for (U32 i = 0; i < 33; i++)
      texts.push_back("string " + std::to_string(i));

   ConsoleCapture capture;
   // The command takes slot 0 and strings 0..30 slots 1..31, each send touching the command first.
   // Sending string 0 again leaves slot 2 (string 1) the least recently used.
   auto send = [&](const std::string& text) {
      const std::string tagged = tag(text.c_str());
      const char* argv[] = {command.c_str(), tagged.c_str()};
      client->sendRemoteCommand(2, argv);
   };
   for (U32 i = 0; i < 31; i++)
      send(texts[i]);
   send(texts[0]);
   run(clean, [&] { return gCalls.size() == 32; });
   ASSERT_EQ(gCalls.size(), 32u);
   EXPECT_TRUE(capture.contains("Mapping string: string 30 to index: 31"));

   // The 33rd and 34th distinct strings take the oldest slots: 2 (string 1), then 3 (string 2).
   capture.clear();
   send(texts[31]);
   send(texts[32]);
   run(clean, [&] { return gCalls.size() == 34; });
   ASSERT_EQ(gCalls.size(), 34u);
   EXPECT_TRUE(capture.contains("Mapping string: string 31 to index: 2"));
   EXPECT_TRUE(capture.contains("Mapping string: string 32 to index: 3"));
   EXPECT_EQ(gCalls[32].back().substr(gCalls[32].back().find(' ') + 1), "string 31");
   EXPECT_EQ(gCalls[33].back().substr(gCalls[33].back().find(' ') + 1), "string 32");
   // A string the peer already has goes as its index alone.
   capture.clear();
   send(texts[0]);
   run(clean, [&] { return gCalls.size() == 35; });
   EXPECT_FALSE(capture.contains("Mapping string: string 0 to index: 1"));
   EXPECT_EQ(gCalls[34].back().substr(gCalls[34].back().find(' ') + 1), "string 0");
}

TEST_F(NetEventTest, ATaggedArgumentIsExpandedWithTheArgumentsAfterIt)
{
   const LinkPattern clean = {"clean", 0.0f, 0, false};
   const std::string command = tag("NetEventTestEcho");
   const std::string hello = tag("Hello %1");
   const char* argv[] = {command.c_str(), hello.c_str(), "Bob"};
   client->sendRemoteCommand(3, argv);
   run(clean, [&] { return gCalls.size() == 1; });
   ASSERT_EQ(gCalls.size(), 1u);
   // The index is the receiving process's own (one table here, so the sender's too).
   EXPECT_EQ(gCalls[0][2], hello + " Hello Bob");
   EXPECT_EQ(runScript("return detag(\"" + gCalls[0][2] + "\");"), "Hello Bob");
   EXPECT_EQ(gCalls[0][3], "Bob");

   // An index the peer never announced arrives as "<NULL>" (the command's slot is 0 here).
   PartWriter w;
   w.event(RemoteCommandEvent::getTypeClassRep());
   w.stream.writeInt(2, 5);
   w.stream.writeInt(2, 2);
   w.stream.writeInt(0, 5);
   w.stream.writeInt(2, 2);
   w.stream.writeInt(17, 5);
   w.stream.writeFlag(false);
   w.stream.writeFlag(false);
   w.feed(server);
   EXPECT_TRUE(server->errors.empty());
   ASSERT_EQ(gCalls.size(), 2u);
   EXPECT_EQ(gCalls[1], (std::vector<std::string>{"serverCmdNetEventTestEcho", std::to_string(server->getId()),
                                                  "\x01" "0 <NULL>"}));
}

TEST(NetStringTableExpansion, PlaceholdersTakeTheArgumentsAfterAndTheResultStopsAt1023)
{
   startSimForTests();
   char buffer[RemoteCommandEvent::ArgumentBufferSize];
   struct Case
   {
      const char* format;
      std::vector<std::string> arguments;
      std::string expected; ///< after the tag and its blank
   };
   const Case cases[] = {
      {"Hello %1", {"Bob"}, "Hello Bob"},
      {"%2 and %1", {"a", "b"}, "b and a"},
      {"beyond %3!", {"a"}, "beyond !"},
      {"tag %1", {"\x01" "5 inner text"}, "tag inner text"},
      {"100% sure %0", {"x"}, "100% sure %0"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.format);
      NetStringHandle format(c.format);
      std::vector<const char*> argv;
      for (const std::string& argument : c.arguments)
         argv.push_back(argument.c_str());
      NetStringTable::expandString(format, buffer, sizeof(buffer), U32(argv.size()), argv.data());
      EXPECT_EQ(std::string(buffer), "\x01" + std::to_string(format.getIndex()) + " " + c.expected);
   }
   NetStringHandle longFormat("%1%1");
   const std::string half(800, 'y');
   const char* argv[] = {half.c_str()};
   NetStringTable::expandString(longFormat, buffer, sizeof(buffer), 1, argv);
   EXPECT_EQ(std::strlen(buffer), 1023u);
   NetStringTable::expandString(NetStringHandle(), buffer, sizeof(buffer), 0, nullptr);
   EXPECT_EQ(std::string(buffer), "\x01" "0 <NULL>");
}

// ---- refused event parts ------------------------------------------------------------------------

TEST_F(NetEventTest, CraftedEventPartsEndInTheConnectionErrorWithNothingAfterTheFaultRun)
{
   struct Case
   {
      const char* name;
      bool readByClient;
      std::function<void(PartWriter&)> write;
      U32 cutBits;
      const char* error;
   };
   const U32 classCount = AbstractClassRep::getClassCount(0, AbstractClassRep::NetClassTypeEvent);
   const Case cases[] = {
      {"a command claiming 31 arguments", false,
       [](PartWriter& w) {
          w.event(RemoteCommandEvent::getTypeClassRep());
          w.stream.writeInt(31, 5);
          for (U32 i = 0; i < 31; i++)
             w.stream.writeInt(0, 2);
       },
       0, "Invalid packet."},
      {"a command claiming no arguments", false,
       [](PartWriter& w) {
          w.event(RemoteCommandEvent::getTypeClassRep());
          w.stream.writeInt(0, 5);
       },
       0, "Invalid packet."},
      {"an invalid class id", false,
       [classCount](PartWriter& w) {
          w.stream.writeFlag(true);
          w.stream.writeInt(S32(classCount), S32(AbstractClassRep::getClassIdBitSize(0, AbstractClassRep::NetClassTypeEvent)));
       },
       0, "Invalid packet."},
      {"a client's event read by a client", true,
       [](PartWriter& w) {
          w.event(ClientOnlyTestEvent::getTypeClassRep());
          w.counted(7, false);
       },
       0, "Invalid Packet."},
      {"a cut-off string", false,
       [](PartWriter& w) {
          w.event(NetStringEvent::getTypeClassRep());
          w.stream.writeInt(3, 5);
          w.stream.writeString("a text long enough to be cut off");
       },
       40, "Invalid packet."},
      {"a cut-off argument", false,
       [](PartWriter& w) {
          w.event(RemoteCommandEvent::getTypeClassRep());
          w.stream.writeInt(2, 5);
          w.stream.writeInt(2, 2);
          w.stream.writeInt(0, 5);
          w.stream.writeInt(3, 2);
          w.stream.writeFlag(false);
          w.stream.writeFlag(false);
          w.stream.writeFlag(false);
          w.stream.writeInt(123456, 31);
       },
       20, "Invalid packet."},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      gProcessed.clear();
      gCalls.clear();
      EventConnection* reader = c.readByClient ? client : server;
      reader->errors.clear();
      PartWriter w;
      // An unordered event before the fault runs; one after it never does.
      w.event(CountedTestEvent::getTypeClassRep());
      w.counted(1, false);
      c.write(w);
      // A cut-off event is the last of its packet; after any other fault comes one more event.
      if (!c.cutBits)
      {
         w.event(CountedTestEvent::getTypeClassRep());
         w.counted(2, false);
         w.stream.writeFlag(false);
         w.stream.writeFlag(false);
      }
      const S32 before = reader->getNextReceiveSequence();
      w.feed(reader, c.cutBits);
      ASSERT_EQ(reader->errors.size(), 1u);
      EXPECT_EQ(reader->errors[0], c.error);
      ASSERT_EQ(gProcessed.size(), 1u);
      EXPECT_EQ(gProcessed[0].number, 1u);
      EXPECT_TRUE(gCalls.empty());
      EXPECT_EQ(reader->getNextReceiveSequence(), before);
      EXPECT_EQ(reader->getWaitingEventCount(), 0u);
   }
}

TEST_F(NetEventTest, ADuplicateOrderedSequenceIsDroppedAndHoldsNothingBack)
{
   PartWriter first;
   first.stream.writeFlag(false); // no unordered events
   first.ordered(CountedTestEvent::getTypeClassRep(), 1);
   first.counted(10, true);
   first.ordered(CountedTestEvent::getTypeClassRep(), 1);
   first.counted(11, true);
   first.stream.writeFlag(false);
   // The body starts with the two rate flags; the unordered phase's end flag was written above.
   first.feed(server);
   EXPECT_TRUE(server->errors.empty());
   EXPECT_EQ(server->getWaitingEventCount(), 1u);

   PartWriter second;
   second.stream.writeFlag(false);
   second.ordered(CountedTestEvent::getTypeClassRep(), 0);
   second.counted(20, true);
   second.stream.writeFlag(false);
   second.feed(server);
   EXPECT_TRUE(server->errors.empty());
   EXPECT_EQ(processedOn(server, true), (std::vector<U32>{20, 10}));
   EXPECT_EQ(server->getWaitingEventCount(), 0u);
   EXPECT_EQ(server->getNextReceiveSequence(), 2);
}
