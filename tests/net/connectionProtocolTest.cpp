// The packet header and its acknowledgements: the wire layout, the exactly-once, in-order report of
// every data packet over links that lose, duplicate and reorder, the sequence edge cases, and the
// tally of packets dropped as invalid.

#include "net/netTestSupport.h"

#include "core/bitStream.h"
#include "net/connectionProtocol.h"
#include "net/netInterface.h"
#include "net/netPacketDrops.h"
#include "platform/event.h"
#include "platform/platformTime.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
   /// What the link does with one datagram.
   struct Fate
   {
      bool drop = false;
      int copies = 1;
      U32 holdMs = 0;
   };
   /// (index of the datagram in its direction, virtual time, the direction's seeded generator).
   using Pattern = std::function<Fate(U32, U32, std::mt19937&)>;

   /// Two connections joined by an in-memory link that treats each direction's datagrams by a
   /// pattern: dropped, doubled, or held back (so that later ones overtake them).
   class Link
   {
   public:
      struct Direction
      {
         TestConnection* to = nullptr;
         Pattern pattern;
         std::mt19937 random;
         U32 sent = 0;
         U32 dropped = 0;
         U32 duplicated = 0;
         U32 reordered = 0;
         S64 lastDeliveredIndex = -1;
         struct Pending
         {
            U32 due;
            U64 order;
            U32 index;
            std::vector<U8> bytes;
         };
         std::vector<Pending> pending;
      };

      Link(TestConnection* a, TestConnection* b, const Pattern& pattern, U32 seed)
      {
         mDirections[0].to = b;
         mDirections[1].to = a;
         for (int i = 0; i < 2; i++)
         {
            mDirections[i].pattern = pattern;
            mDirections[i].random.seed(seed + U32(i));
         }
         a->divert = [this](const U8* bytes, U32 length) { carry(mDirections[0], bytes, length); };
         b->divert = [this](const U8* bytes, U32 length) { carry(mDirections[1], bytes, length); };
      }

      void setPattern(const Pattern& pattern)
      {
         mDirections[0].pattern = pattern;
         mDirections[1].pattern = pattern;
      }

      /// Hands over every datagram due by now, earliest first.
      void deliverDue()
      {
         const U32 now = Platform::getVirtualMilliseconds();
         for (bool any = true; any;)
         {
            any = false;
            for (Direction& direction : mDirections)
            {
               auto next = std::min_element(direction.pending.begin(), direction.pending.end(),
                                            [](const Direction::Pending& x, const Direction::Pending& y) {
                                               return x.due != y.due ? x.due < y.due : x.order < y.order;
                                            });
               if (next == direction.pending.end() || S32(now - next->due) < 0)
                  continue;
               Direction::Pending datagram = std::move(*next);
               direction.pending.erase(next);
               if (S64(datagram.index) < direction.lastDeliveredIndex)
                  direction.reordered++;
               direction.lastDeliveredIndex = std::max<S64>(direction.lastDeliveredIndex, datagram.index);
               direction.to->receiveDatagram(datagram.bytes);
               any = true;
            }
         }
      }

      const Direction& direction(int i) const { return mDirections[i]; }

   private:
      void carry(Direction& direction, const U8* bytes, U32 length)
      {
         const U32 index = direction.sent++;
         const U32 now = Platform::getVirtualMilliseconds();
         const Fate fate = direction.pattern ? direction.pattern(index, now, direction.random) : Fate();
         if (fate.drop)
         {
            direction.dropped++;
            return;
         }
         if (fate.copies > 1)
            direction.duplicated += U32(fate.copies - 1);
         for (int copy = 0; copy < fate.copies; copy++)
            direction.pending.push_back({now + fate.holdMs, mOrder++, index, std::vector<U8>(bytes, bytes + length)});
      }

      Direction mDirections[2];
      U64 mOrder = 0;
   };

   /// Runs both ends for steps of 16 ms: each may send (or ping a silent peer), then the link
   /// delivers what is due.
   void runLink(Link& link, TestConnection* a, TestConnection* b, U32 steps)
   {
      for (U32 i = 0; i < steps; i++)
      {
         advanceClocks(16);
         const U32 now = Platform::getVirtualMilliseconds();
         a->sendPacketIfDue(false);
         b->sendPacketIfDue(false);
         a->checkPingTimeout(now);
         b->checkPingTimeout(now);
         link.deliverDue();
      }
   }

   struct ProtocolState
   {
      U32 lastReceived, highestAcked, lastSend, receiveMask, ackBase;
      size_t received, reports, transmitted;
      bool operator==(const ProtocolState& other) const
      {
         return std::memcmp(this, &other, sizeof(*this)) == 0;
      }
   };
   ProtocolState stateOf(const TestConnection* c)
   {
      ProtocolState state;
      std::memset(&state, 0, sizeof(state));
      state.lastReceived = c->getLastReceivedSequence();
      state.highestAcked = c->getHighestAckedSequence();
      state.lastSend = c->getLastSendSequence();
      state.receiveMask = c->getReceiveMask();
      state.ackBase = c->getAckBase();
      state.received = c->receivedPayloads.size();
      state.reports = c->reports.size();
      state.transmitted = c->transmitted.size();
      return state;
   }
}

using ConnectionProtocolTest = ConnectionTest;

TEST_F(ConnectionProtocolTest, HeaderIsTwentyFiveBitsPlusAckBytesInTableOrder)
{
   TestConnection* a = make();
   TestConnection* b = make();
   a->setConnectSequence(7);
   b->setConnectSequence(7);
   wireDirectly(a, b);
   wireDirectly(b, a);

   a->sendPacketIfDue(true);
   ASSERT_EQ(a->transmitted.size(), 1u);
   const std::vector<U8>& first = a->transmitted[0].bytes;
   // 25 header bits, two rate flags and the 32-bit payload: 59 bits in 8 bytes.
   ASSERT_EQ(first.size(), 8u);
   // flag 1, connect bit 1, sequence 1, highest 0, type 0, ack bytes 0, then the two clear rate
   // flags and the payload 1 from bit 27: byte 0 = 1 | 1<<1 | 1<<2 = 0x07.
   EXPECT_EQ(first[0], 0x07);
   EXPECT_EQ(first[1], 0x00);
   EXPECT_EQ(first[2], 0x00);
   EXPECT_EQ(first[3], U8(1u << 3)); // the payload's low bit at stream bit 27
   WireHeader header = decodeHeader(first.data(), U32(first.size()), true);
   EXPECT_TRUE(header.valid);
   EXPECT_EQ(header.bits, 25u);
   EXPECT_EQ(header.payload, 1u);

   // The answer acknowledges it with one mask byte: 33 bits.
   b->sendPacketIfDue(true);
   header = decodeHeader(b->transmitted[0].bytes.data(), U32(b->transmitted[0].bytes.size()), true);
   EXPECT_EQ(header.connectionFlag, 1u);
   EXPECT_EQ(header.connectSequenceBit, 1u);
   EXPECT_EQ(header.sequence, 1u);
   EXPECT_EQ(header.highestReceived, 1u);
   EXPECT_EQ(header.type, 0u);
   EXPECT_EQ(header.ackBytes, 1u);
   EXPECT_EQ(header.ackMask, 1u);
   EXPECT_EQ(header.bits, 33u);
   EXPECT_EQ(header.payload, 1u);

   // A ping is the header alone.
   a->sendPing();
   header = decodeHeader(a->transmitted.back().bytes.data(), U32(a->transmitted.back().bytes.size()), false);
   EXPECT_EQ(header.type, 1u);
   EXPECT_EQ(a->transmitted.back().bytes.size(), (header.bits + 7) / 8);
}

TEST_F(ConnectionProtocolTest, LoggingPrintsEveryHeaderAndAcknowledgement)
{
   TestConnection* a = make();
   TestConnection* b = make();
   bool dropNext = false;
   a->divert = [&](const U8* bytes, U32 length) {
      if (!dropNext)
         b->receiveDatagram(std::vector<U8>(bytes, bytes + length));
      dropNext = false;
   };
   wireDirectly(b, a);

   ConsoleCapture capture;
   // Exactly one argument: without it the call is refused and logging stays off.
   Con::evaluate("DNetSetLogging();", false, "netLogging.cs");
   a->sendPacketIfDue(true);
   EXPECT_FALSE(capture.contains("build hdr 1 0"));

   Con::evaluate("DNetSetLogging(true);", false, "netLogging.cs");
   a->sendPacketIfDue(true); // sequence 2
   dropNext = true;
   a->sendPacketIfDue(true); // 3 is lost on the way
   a->sendPacketIfDue(true); // 4
   b->sendPacketIfDue(true);
   a->sendPing();

   for (const char* line : {"build hdr 2 0", "build hdr 3 0", "Recv 2 DataPacket", "Not recv 3", "Recv 4 DataPacket",
                            "build hdr 1 0", "Ack 1 1", "Ack 2 1", "Ack 3 0", "Ack 4 1", "send ping 4",
                            "Recv 4 PingPacket", "send ack 1", "Recv 1 AckPacket"})
      EXPECT_TRUE(capture.contains(line)) << line;

   capture.clear();
   Con::evaluate("DNetSetLogging(0);", false, "netLogging.cs");
   a->sendPacketIfDue(true);
   EXPECT_TRUE(capture.texts().empty());
}

TEST_F(ConnectionProtocolTest, EveryPacketIsReportedOnceInOrderWhateverTheLinkDoes)
{
   U32 caseStart = 0;
   struct Case
   {
      const char* name;
      Pattern pattern;
      bool loses, duplicates, reorders;
   };
   const std::vector<Case> cases = {
      {"clean", nullptr, false, false, false},
      {"every third lost", [](U32 i, U32, std::mt19937&) { return Fate{i % 3 == 2, 1, 0}; }, true, false, false},
      {"bursts of twelve lost", [](U32 i, U32, std::mt19937&) { return Fate{i % 50 < 12, 1, 0}; }, true, false, false},
      {"every fourth doubled", [](U32 i, U32, std::mt19937&) { return Fate{false, i % 4 == 1 ? 2 : 1, 0}; }, false,
       true, false},
      {"every other held back", [](U32 i, U32, std::mt19937&) { return Fate{false, 1, i % 2 ? 0u : 150u}; }, true,
       false, true},
      {"mixed",
       [](U32, U32, std::mt19937& random) {
          std::uniform_real_distribution<double> unit(0.0, 1.0);
          Fate fate;
          fate.drop = unit(random) < 0.1;
          fate.copies = unit(random) < 0.05 ? 2 : 1;
          fate.holdMs = unit(random) < 0.2 ? U32(unit(random) * 50) : 0;
          return fate;
       },
       true, true, true},
      {"dead for three seconds",
       [&caseStart](U32, U32 now, std::mt19937&) {
          const U32 since = now - caseStart;
          return Fate{since >= 5000 && since < 8000, 1, 0};
       },
       true, false, false},
   };

   U32 seed = 1;
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      caseStart = Platform::getVirtualMilliseconds();
      TestConnection* a = make();
      TestConnection* b = make();
      a->setTypeFlag(NetConnection::ConnectionToServer); // sends every 32 ms, b every 102
      a->setTypeFlag(NetConnection::NetworkConnection);   // pings a silent peer
      b->setTypeFlag(NetConnection::NetworkConnection);
      Link link(a, b, c.pattern, seed++);
      runLink(link, a, b, 1500);
      link.setPattern(nullptr);
      runLink(link, a, b, 100);

      EXPECT_EQ(checkReports(*a, *b, false), "");
      EXPECT_EQ(checkReports(*b, *a, false), "");
      // Only the packets sent since the peer's last one (at most one 102 ms period) are unreported.
      EXPECT_LE(a->sentPayloads.size() - a->reports.size(), 5u);
      EXPECT_LE(b->sentPayloads.size() - b->reports.size(), 2u);
      // 24 s at 32 ms: the 9-bit sequence wrapped at least once.
      EXPECT_GT(a->getLastSendSequence(), 600u);

      const U32 lostA = U32(std::count_if(a->reports.begin(), a->reports.end(), [](auto& r) { return !r.delivered; }));
      EXPECT_EQ(lostA > 0, c.loses) << lostA << " lost";
      if (c.duplicates)
      {
         EXPECT_GT(link.direction(0).duplicated, 0u);
      }
      if (c.reorders)
      {
         EXPECT_GT(link.direction(0).reordered + link.direction(1).reordered, 0u);
         // Packets overtaken by later ones are stale when they come: dropped, and counted.
         EXPECT_GT(NetPacketDrops::get(NetPacketDrops::SequenceTooFarAhead), 0u);
      }
      a->deleteObject();
      b->deleteObject();
   }
}

TEST_F(ConnectionProtocolTest, SequenceEdgeCases)
{
   // +31 is accepted and the 30 skipped packets are zero bits in the next mask; +32 is dropped.
   {
      TestConnection* receiver = make();
      receiver->receiveDatagram(craftPacket({1, 0, 31, 0, 0, 0, 0, 0}));
      EXPECT_EQ(receiver->getLastReceivedSequence(), 31u);
      EXPECT_EQ(receiver->receivedPayloads.size(), 1u);
      receiver->sendPacketIfDue(true);
      const WireHeader header = decodeHeader(receiver->transmitted[0].bytes.data(),
                                             U32(receiver->transmitted[0].bytes.size()), true);
      EXPECT_EQ(header.highestReceived, 31u);
      EXPECT_EQ(header.ackBytes, 4u);
      EXPECT_EQ(header.ackMask, 1u);

      TestConnection* other = make();
      other->receiveDatagram(craftPacket({1, 0, 32, 0, 0, 0, 0, 0}));
      EXPECT_EQ(other->getLastReceivedSequence(), 0u);
      EXPECT_TRUE(other->receivedPayloads.empty());
      EXPECT_EQ(NetPacketDrops::get(NetPacketDrops::SequenceTooFarAhead), 1u);
   }

   // The sequence wraps from 511 to 0 on the wire while the counters go on.
   {
      TestConnection* a = make();
      TestConnection* b = make();
      wireDirectly(a, b);
      wireDirectly(b, a);
      std::vector<U32> wireSequences;
      for (int i = 0; i < 600; i++)
      {
         a->sendPacketIfDue(true);
         b->sendPacketIfDue(true);
         const std::vector<U8>& bytes = a->transmitted.back().bytes;
         wireSequences.push_back(decodeHeader(bytes.data(), U32(bytes.size()), true).sequence);
      }
      EXPECT_EQ(wireSequences[510], 511u);
      EXPECT_EQ(wireSequences[511], 0u);
      EXPECT_EQ(wireSequences[512], 1u);
      EXPECT_EQ(a->getLastSendSequence(), 600u);
      EXPECT_EQ(b->getLastReceivedSequence(), 600u);
      EXPECT_EQ(b->receivedPayloads.size(), 600u);
      EXPECT_EQ(checkReports(*a, *b, false), "");
      EXPECT_EQ(a->reports.size(), 600u);
   }

   // A repeated data packet is acknowledged again, its body not read again.
   {
      TestConnection* a = make();
      TestConnection* b = make();
      a->sendPacketIfDue(true);
      const std::vector<U8> packet = a->transmitted[0].bytes;
      b->receiveDatagram(packet);
      b->receiveDatagram(packet);
      EXPECT_EQ(b->receivedPayloads.size(), 1u);
      EXPECT_EQ(b->getLastReceivedSequence(), 1u);
      b->sendPacketIfDue(true);
      const WireHeader header = decodeHeader(b->transmitted[0].bytes.data(), U32(b->transmitted[0].bytes.size()), true);
      EXPECT_EQ(header.highestReceived, 1u);
      EXPECT_EQ(header.ackMask & 1, 1u);
   }

   // A ping does not advance the sequence; the answer is an ack with the current last sequence.
   {
      TestConnection* a = make();
      TestConnection* b = make();
      wireDirectly(a, b);
      wireDirectly(b, a);
      a->sendPacketIfDue(true);
      a->sendPacketIfDue(true);
      b->sendPacketIfDue(true);
      a->sendPing();
      EXPECT_EQ(a->getLastSendSequence(), 2u);
      const WireHeader ping = decodeHeader(a->transmitted.back().bytes.data(), U32(a->transmitted.back().bytes.size()), false);
      EXPECT_EQ(ping.type, U32(ConnectionProtocol::PingPacket));
      EXPECT_EQ(ping.sequence, 2u);
      const WireHeader ack = decodeHeader(b->transmitted.back().bytes.data(), U32(b->transmitted.back().bytes.size()), false);
      EXPECT_EQ(ack.type, U32(ConnectionProtocol::AckPacket));
      EXPECT_EQ(ack.sequence, 1u);
      EXPECT_EQ(b->getLastSendSequence(), 1u);
      EXPECT_EQ(b->getLastReceivedSequence(), 2u);
   }

   // A ping that follows lost data is answered with the ping's sequence as the highest received,
   // so the mask's bits stand for the packets they belong to.
   {
      TestConnection* a = make();
      TestConnection* b = make();
      bool lose = false;
      a->divert = [&](const U8* bytes, U32 length) {
         if (!lose)
            b->receiveDatagram(std::vector<U8>(bytes, bytes + length));
      };
      wireDirectly(b, a);
      a->sendPacketIfDue(true);
      lose = true;
      a->sendPacketIfDue(true);
      a->sendPacketIfDue(true);
      lose = false;
      a->sendPing();
      const WireHeader ack = decodeHeader(b->transmitted.back().bytes.data(), U32(b->transmitted.back().bytes.size()), false);
      EXPECT_EQ(ack.type, U32(ConnectionProtocol::AckPacket));
      EXPECT_EQ(ack.highestReceived, 3u);
      EXPECT_EQ(ack.ackMask & 0x7, 0x4u);
      ASSERT_EQ(a->reports.size(), 3u);
      EXPECT_TRUE(a->reports[0].delivered);
      EXPECT_FALSE(a->reports[1].delivered);
      EXPECT_FALSE(a->reports[2].delivered);
      EXPECT_EQ(checkReports(*a, *b, true), "");
   }

   // A data packet overtaken by an ack of the same sequence is still read, once.
   {
      TestConnection* a = make();
      TestConnection* b = make();
      std::vector<std::vector<U8>> held;
      a->divert = [&](const U8* bytes, U32 length) { held.emplace_back(bytes, bytes + length); };
      wireDirectly(b, a);
      a->sendPacketIfDue(true);
      b->receiveDatagram(held[0]);
      a->sendPacketIfDue(true); // data 2, held
      b->sendPing();            // a answers with an ack carrying sequence 2, also held
      ASSERT_EQ(held.size(), 3u);
      b->receiveDatagram(held[2]);
      b->receiveDatagram(held[1]);
      b->receiveDatagram(held[1]); // a true repeat is not read again
      EXPECT_EQ(b->receivedPayloads, (std::vector<U32>{1, 2}));
      wireDirectly(a, b);
      b->sendPacketIfDue(true);
      EXPECT_EQ(checkReports(*a, *b, true), "");
      EXPECT_TRUE(a->reports.back().delivered);
   }

   // However far the acknowledgements lag, the mask has at most 4 bytes.
   {
      TestConnection* receiver = make();
      for (U32 sequence = 31; sequence <= 31 * 6; sequence += 31)
         receiver->receiveDatagram(craftPacket({1, 0, sequence & 511, 0, 0, 0, 0, 0}));
      EXPECT_EQ(receiver->getLastReceivedSequence(), 186u);
      EXPECT_EQ(receiver->getAckBase(), 186u - 32u);
      receiver->sendPacketIfDue(true);
      const WireHeader header = decodeHeader(receiver->transmitted[0].bytes.data(),
                                             U32(receiver->transmitted[0].bytes.size()), true);
      EXPECT_EQ(header.ackBytes, 4u);
      EXPECT_TRUE(header.valid);
   }

   // Nothing is sent while 30 packets are unacknowledged; one acknowledgement opens the window.
   {
      TestConnection* a = make();
      TestConnection* b = make();
      wireDirectly(a, b);
      for (int i = 0; i < 40; i++)
         a->sendPacketIfDue(true);
      EXPECT_EQ(a->transmitted.size(), 30u);
      EXPECT_TRUE(a->isWindowFull());
      EXPECT_EQ(a->getPacketRecordCount(), 30u);
      wireDirectly(b, a);
      b->sendPacketIfDue(true);
      EXPECT_FALSE(a->isWindowFull());
      EXPECT_EQ(a->reports.size(), 30u);
      a->sendPacketIfDue(true);
      EXPECT_EQ(a->transmitted.size(), 31u);
   }
}

TEST_F(ConnectionProtocolTest, InvalidPacketsAreDroppedCountedAndChangeNothing)
{
   TestConnection* a = make();
   TestConnection* b = make();
   a->setConnectSequence(2);
   b->setConnectSequence(2);
   wireDirectly(a, b);
   wireDirectly(b, a);
   for (int i = 0; i < 3; i++)
   {
      a->sendPacketIfDue(true);
      b->sendPacketIfDue(true);
   }
   a->sendPacketIfDue(true);
   // b: received 4, sent 3 (the highest a acknowledged is 3).
   ASSERT_EQ(b->getLastReceivedSequence(), 4u);

   struct Case
   {
      const char* name;
      std::vector<U8> packet;
      NetPacketDrops::Reason reason;
   };
   const std::vector<Case> cases = {
      {"three bytes", craftPacket({1, 0, 5, 3, 0, 0, 0, 3}), NetPacketDrops::TooShort},
      {"mask cut short", craftPacket({1, 0, 5, 3, 0, 2, 0xFFFF, 5}), NetPacketDrops::TooShort},
      {"wrong connect bit", craftPacket({1, 1, 5, 3, 0, 1, 1, 0}), NetPacketDrops::WrongConnectSequence},
      {"type 3", craftPacket({1, 0, 5, 3, 3, 1, 1, 0}), NetPacketDrops::ReservedPacketType},
      {"five ack bytes", craftPacket({1, 0, 5, 3, 0, 5, 0xFFFFFFFF, 0}), NetPacketDrops::TooManyAckBytes},
      {"32 ahead", craftPacket({1, 0, 4 + 32, 3, 0, 1, 1, 0}), NetPacketDrops::SequenceTooFarAhead},
      {"stale", craftPacket({1, 0, 2, 3, 0, 1, 1, 0}), NetPacketDrops::SequenceTooFarAhead},
      {"acknowledges an unsent packet", craftPacket({1, 0, 5, 4, 0, 1, 1, 0}), NetPacketDrops::AckBeyondSent},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      const ProtocolState before = stateOf(b);
      const U32 tallied = NetPacketDrops::get(c.reason);
      const U32 total = NetPacketDrops::total();
      b->receiveDatagram(c.packet);
      EXPECT_EQ(NetPacketDrops::get(c.reason), tallied + 1);
      EXPECT_EQ(NetPacketDrops::total(), total + 1);
      EXPECT_TRUE(stateOf(b) == before);
   }

   // The crafted packet of the next sequence, valid, is taken: the cases above only failed on
   // the field each one broke.
   b->receiveDatagram(craftPacket({1, 0, 5, 3, 0, 1, 1, 0}));
   EXPECT_EQ(b->getLastReceivedSequence(), 5u);

   // A connection packet from an address with no open connection.
   PacketReceiveEvent event;
   const std::vector<U8> packet = craftPacket({1, 0, 1, 0, 0, 0, 0, 0});
   NetAddress nobody = {};
   nobody.netNum[0] = 127;
   nobody.netNum[3] = 1;
   nobody.port = 9;
   std::memcpy(event.sourceAddress, &nobody, sizeof(nobody));
   std::memcpy(event.data, packet.data(), packet.size());
   event.size = U16(PacketReceiveEvent::PacketReceiveEventHeaderSize + packet.size());
   NetInterface::get().processPacket(&event);
   EXPECT_EQ(NetPacketDrops::get(NetPacketDrops::NoConnection), 1u);

   // The script sees the total.
   EXPECT_EQ(Con::getIntVariable("$Stats::netPacketsDropped"), S32(NetPacketDrops::total()));
   EXPECT_EQ(NetPacketDrops::total(), U32(cases.size() + 1));
}
