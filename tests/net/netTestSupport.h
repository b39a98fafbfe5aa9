#pragma once
// What the connection tests share: a connection that numbers the payload of every data packet and
// records what becomes of it, a decoder of the packet header written from its published layout (not
// from the engine's writer), and the seam that opens two ends without a handshake.

#include "net/netConnection.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

/// A connection packet's header as the wire carries it, plus the rate blocks of a data packet.
struct WireHeader
{
   bool valid = false;       ///< all 25 + 8n bits (and, for data, the rate flags) were there
   U32 bits = 0;             ///< the header's length: 25 + 8n
   U32 connectionFlag = 0;
   U32 connectSequenceBit = 0;
   U32 sequence = 0;
   U32 highestReceived = 0;
   U32 type = 0;
   U32 ackBytes = 0;
   U32 ackMask = 0;
   bool hasCurrentRate = false;
   U32 currentPeriod = 0, currentSize = 0;
   bool hasMaxRate = false;
   U32 maxPeriod = 0, maxSize = 0;
   U32 payload = 0;          ///< the test connection's 32-bit packet number after the rate blocks
};

/// Reads bits least significant first from bit 0 of byte 0, as the header table lays them out.
WireHeader decodeHeader(const U8* bytes, U32 length, bool hasPayload);

/// Writes a header field by field (values are cut to their widths) into bytes; answers the length.
struct CraftedHeader
{
   U32 connectionFlag = 1;
   U32 connectSequenceBit = 0;
   U32 sequence = 0;
   U32 highestReceived = 0;
   U32 type = 0;
   U32 ackBytes = 0;
   U32 ackMask = 0;
   /// Bytes of the datagram (0: as many as the fields need).
   U32 truncateTo = 0;
};
std::vector<U8> craftPacket(const CraftedHeader& header);

/// A connection whose data packets each carry a 32-bit number, and which records what is sent,
/// read and reported, and every datagram it transmits.
class TestConnection : public NetConnection
{
public:
   struct Report
   {
      U32 payload;
      bool delivered;
   };

   std::vector<U32> sentPayloads;
   std::vector<U32> receivedPayloads;
   /// Virtual times at which each payload was written and read.
   std::vector<U32> sentTimes;
   std::vector<U32> receivedTimes;
   std::vector<Report> reports;
   /// Every datagram handed to the transport, with the virtual time it left.
   struct Sent
   {
      U32 time;
      std::vector<U8> bytes;
   };
   std::vector<Sent> transmitted;
   int timedOut = 0;
   /// Also counts time-outs (for connections deleted by them).
   int* timedOutSink = nullptr;
   /// When set, datagrams go here instead of the real transport (the in-memory link).
   std::function<void(const U8*, U32)> divert;

   /// Feeds bytes to readRawPacket as a datagram.
   void receiveDatagram(const std::vector<U8>& bytes);
   /// The decoded headers of every transmitted datagram of one type.
   std::vector<WireHeader> transmittedOfType(U32 type) const;

   /// Also receives every report (for reports made while the connection is deleted).
   std::vector<Report>* alsoReportTo = nullptr;

   void sendPacketBytes(BitStream* stream) override;
   void onTimedOut() override
   {
      timedOut++;
      if (timedOutSink)
         ++*timedOutSink;
   }

protected:
   struct NumberedRecord : PacketRecord
   {
      U32 payload = 0;
   };
   PacketRecord* newPacketRecord() override { return new NumberedRecord; }
   void writePacketContents(BitStream* stream, PacketRecord* record) override;
   void readPacketContents(BitStream* stream) override;
   void onPacketDelivered(PacketRecord* record) override;
   void onPacketLost(PacketRecord* record) override;

private:
   U32 mNextPayload = 1;
};

/// Registers a connection with the simulation (the tests' objects are deleted by deleteObject).
TestConnection* makeConnection();

/// Sends from's datagrams straight into to's reader (nothing once to is gone).
void wireDirectly(TestConnection* from, TestConnection* to);

/// Opens two objects of one process as a local pair, as the handshake's local connect does.
void joinLocalPair(NetConnection* client, NetConnection* server);
/// Opens a network connection to peer at 127.0.0.1:port, as the handshake would.
void joinNetworkPeer(NetConnection* connection, U16 port, bool connectionToServer, U32 connectSequence);

/// Checks the promise: every sent payload reported exactly once, in sending order, delivered
/// exactly when the peer read its body, which the peer read at most once and in order. When
/// complete, every sent payload must have been reported. Answers the failure, or "".
std::string checkReports(const TestConnection& sender, const TestConnection& receiver, bool complete);

/// Steps the virtual clock (and the simulation, which runs delayed packets).
void advanceClocks(U32 milliseconds);

#include <gtest/gtest.h>

/// Starts the simulation, binds the preferences at their defaults, zeroes the drop tally and seeds
/// the platform's random numbers; deletes the connections a test made.
class ConnectionTest : public ::testing::Test
{
protected:
   void SetUp() override;
   void TearDown() override;
   /// A registered test connection, deleted after the test unless it is gone by then.
   TestConnection* make();
   static void setPreference(const char* name, S32 value);
   static S32 getPreference(const char* name);

private:
   std::vector<WatchedObjectPtr<TestConnection>> mMade;
};
