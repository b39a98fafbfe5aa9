#pragma once
// The lowest layer of a connection: it numbers the data packets it sends, tells the peer which of
// the peer's packets arrived, learns which of its own arrived, keeps the link alive with header-only
// ping and ack packets, and throws away packets that are stale, duplicated or malformed. It promises
// no delivery; what it promises is that every data packet sent is reported exactly once, as
// delivered or lost, in the order sent (onPacketNotify). The layer above resends what matters.
//
// Header (least significant bit first from bit 0 of the first byte), 25 + 8n bits:
//   1 connection flag (always 1; a first byte with bit 0 clear is a handshake or query packet)
//   1 low bit of the connect sequence
//   9 sequence (the last data packet sent, low 9 bits)
//   9 highest sequence received from the peer (low 9 bits)
//   2 packet type (0 data, 1 ping, 2 ack)
//   3 ack byte count n (at most 4)
//   8n the receive mask: bit k set when the peer's packet (highest received - k) arrived
// Sequences are full 32-bit counters on each side; the 9 bits on the wire are widened against
// them, which works because a side never has more than 30 packets unacknowledged.

#include "platform/types.h"

class BitStream;

class ConnectionProtocol
{
public:
   enum PacketType : U32
   {
      DataPacket = 0,
      PingPacket = 1,
      AckPacket = 2,
      InvalidPacketType = 3,
   };
   enum : U32
   {
      SequenceBits = 9,
      SequenceMask = (1u << SequenceBits) - 1,
      HistorySize = 32,
      /// A sender stops at this many data packets the peer has not reported on.
      WindowSize = 30,
      MaxAckBytes = 4,
      /// A header without its ack mask: 1 + 1 + 9 + 9 + 2 + 3 bits.
      HeaderBits = 25,
   };

   ConnectionProtocol() = default;
   virtual ~ConnectionProtocol() = default;

   /// Reads one connection packet: header, acknowledgements, then (for a new data packet) the body.
   /// Invalid packets are counted (NetPacketDrops) and otherwise ignored.
   virtual void readRawPacket(BitStream* stream);

   /// Writes a header; a data packet takes the next sequence first.
   void writeHeader(BitStream* stream, PacketType type);
   /// A header-only packet that the peer answers with an ack.
   void sendPing();
   void sendAck();
   /// True while 30 data packets are waiting for the peer's report: nothing more may be sent.
   bool isWindowFull() const { return mLastSendSequence - mHighestAckedSequence >= WindowSize; }

   U32 getConnectSequence() const { return mConnectSequence; }
   void setConnectSequence(U32 sequence) { mConnectSequence = sequence; }
   U32 getLastSendSequence() const { return mLastSendSequence; }
   U32 getLastReceivedSequence() const { return mLastReceivedSequence; }
   U32 getHighestAckedSequence() const { return mHighestAckedSequence; }
   U32 getReceiveMask() const { return mReceiveMask; }
   U32 getAckBase() const { return mAckBase; }
   bool isEstablished() const { return mEstablished; }

   /// "DNetSetLogging": prints every header built, read and acknowledged.
   static void setLogging(bool enabled) { smLogging = enabled; }
   static bool isLogging() { return smLogging; }
   static const char* packetTypeName(U32 type);

protected:
   virtual void transmitPacket(BitStream* stream) = 0;
   /// Any valid packet arrived (the peer is alive).
   virtual void onPacketHeard() = 0;
   /// The peer acknowledged a data packet for the first time.
   virtual void onFirstAck() = 0;
   /// The next own data packet, in sending order, was delivered or lost.
   virtual void onPacketNotify(bool delivered) = 0;
   /// The body of a new data packet; the stream stands just after the header.
   virtual void readPacketBody(BitStream* stream) = 0;

private:
   U32 mSendHistory[HistorySize] = {};
   U32 mLastReceivedSequence = 0;
   U32 mHighestAckedSequence = 0;
   U32 mLastSendSequence = 0;
   U32 mReceiveMask = 0;
   U32 mConnectSequence = 0;
   U32 mAckBase = 0;
   bool mEstablished = false;

   static bool smLogging;
};
