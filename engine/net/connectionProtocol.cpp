#include "net/connectionProtocol.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "core/stringFunctions.h"
#include "net/netPacketDrops.h"
#include "net/netStats.h"

bool ConnectionProtocol::smLogging = false;

S32 NetStats::bitsSent = 0;
S32 NetStats::bitsReceived = 0;
S32 NetStats::ghostUpdates = 0;

namespace
{
   /// Puts 9 received bits under the high bits of a full counter; a value below the counter
   /// means the 9 bits wrapped, so the result is the next one up.
   U32 widenSequence(U32 received, U32 reference)
   {
      U32 widened = (reference & ~U32(ConnectionProtocol::SequenceMask)) | received;
      if (widened < reference)
         widened += ConnectionProtocol::SequenceMask + 1;
      return widened;
   }
}

const char* ConnectionProtocol::packetTypeName(U32 type)
{
   switch (type)
   {
   case DataPacket: return "DataPacket";
   case PingPacket: return "PingPacket";
   case AckPacket: return "AckPacket";
   default: return "InvalidPacket";
   }
}

void ConnectionProtocol::writeHeader(BitStream* stream, PacketType type)
{
   if (type == DataPacket)
      mLastSendSequence++;

   stream->writeFlag(true);
   stream->writeInt(S32(mConnectSequence & 1), 1);
   stream->writeInt(S32(mLastSendSequence & SequenceMask), SequenceBits);
   stream->writeInt(S32(mLastReceivedSequence & SequenceMask), SequenceBits);
   stream->writeInt(S32(type), 2);

   U32 ackByteCount = (mLastReceivedSequence - mAckBase + 7) / 8;
   if (ackByteCount > MaxAckBytes)
      ackByteCount = MaxAckBytes;
   stream->writeInt(S32(ackByteCount), 3);
   stream->writeInt(S32(mReceiveMask), S32(ackByteCount * 8));

   if (smLogging)
      Con::print("build hdr %d %d", S32(mLastSendSequence), S32(type));

   if (type == DataPacket)
      mSendHistory[mLastSendSequence % HistorySize] = mLastReceivedSequence;
}

void ConnectionProtocol::sendPing()
{
   U8 buffer[16];
   BitStream stream(buffer, sizeof(buffer));
   writeHeader(&stream, PingPacket);
   if (smLogging)
      Con::print("send ping %d", S32(mLastSendSequence));
   transmitPacket(&stream);
}

void ConnectionProtocol::sendAck()
{
   U8 buffer[16];
   BitStream stream(buffer, sizeof(buffer));
   writeHeader(&stream, AckPacket);
   if (smLogging)
      Con::print("send ack %d", S32(mLastSendSequence));
   transmitPacket(&stream);
}

void ConnectionProtocol::readRawPacket(BitStream* stream)
{
   NetStats::bitsReceived = S32(stream->getStreamSize());

   stream->readFlag(); // the connection flag, which brought the packet here
   const U32 connectSequenceBit = U32(stream->readInt(1));
   const U32 sequenceBits = U32(stream->readInt(SequenceBits));
   const U32 highestReceivedBits = U32(stream->readInt(SequenceBits));
   const U32 packetType = U32(stream->readInt(2));
   const U32 ackByteCount = U32(stream->readInt(3));
   if (!stream->isValid())
      return NetPacketDrops::count(NetPacketDrops::TooShort);

   if (connectSequenceBit != (mConnectSequence & 1))
      return NetPacketDrops::count(NetPacketDrops::WrongConnectSequence);
   if (ackByteCount > MaxAckBytes)
      return NetPacketDrops::count(NetPacketDrops::TooManyAckBytes);
   if (packetType == InvalidPacketType)
      return NetPacketDrops::count(NetPacketDrops::ReservedPacketType);

   const U32 ackMask = U32(stream->readInt(S32(ackByteCount * 8)));
   if (!stream->isValid())
      return NetPacketDrops::count(NetPacketDrops::TooShort);

   // A stale or duplicated older packet widens to one far ahead and is dropped here too.
   const U32 sequence = widenSequence(sequenceBits, mLastReceivedSequence);
   if (sequence > mLastReceivedSequence + 31)
      return NetPacketDrops::count(NetPacketDrops::SequenceTooFarAhead);

   const U32 highestReceived = widenSequence(highestReceivedBits, mHighestAckedSequence);
   if (highestReceived > mLastSendSequence)
      return NetPacketDrops::count(NetPacketDrops::AckBeyondSent);

   if (smLogging)
   {
      for (U32 skipped = mLastReceivedSequence + 1; skipped < sequence; skipped++)
         Con::print("Not recv %d", S32(skipped));
      Con::print("Recv %d %s", S32(sequence), packetTypeName(packetType));
   }

   // Whether this sequence's data was read already. A ping or ack carries the sender's last data
   // sequence too, and may overtake that data packet: the data is then new although its sequence
   // is not, and is read (else it would be acknowledged as delivered and never read).
   const bool repeatedData = sequence == mLastReceivedSequence && (mReceiveMask & 1) != 0;

   // The shift is at most 31 (checked above).
   mReceiveMask <<= sequence - mLastReceivedSequence;
   if (packetType == DataPacket)
      mReceiveMask |= 1;

   for (U32 own = mHighestAckedSequence + 1; own <= highestReceived; own++)
   {
      const U32 age = highestReceived - own;
      const bool delivered = age < 32 && ((ackMask >> age) & 1) != 0;
      onPacketNotify(delivered);
      if (smLogging)
         Con::print("Ack %d %d", S32(own), delivered ? 1 : 0);
      if (delivered)
      {
         // The peer has seen what this side had received when it sent that packet, so the mask
         // need not reach back past it any more.
         mAckBase = mSendHistory[own % HistorySize];
         if (!mEstablished)
         {
            mEstablished = true;
            onFirstAck();
         }
      }
   }

   // However far the acknowledgements lag, the mask never needs more than 4 bytes.
   if (sequence - mAckBase > 32)
      mAckBase = sequence - 32;

   mHighestAckedSequence = highestReceived;

   onPacketHeard();

   // The sequence is stored before a ping is answered: the answer's highest received must be the
   // sequence the mask was just shifted to, or the peer would read every bit of the mask against
   // the wrong packet and report delivered packets lost (and lost ones delivered).
   mLastReceivedSequence = sequence;

   if (packetType == PingPacket)
      sendAck();

   if (packetType == DataPacket && !repeatedData)
      readPacketBody(stream);
}

CONSOLE_FUNCTION(DNetSetLogging, void, 2, 2, "(bool enabled)")
{
   ConnectionProtocol::setLogging(Str::toBool(argv[1]));
}
