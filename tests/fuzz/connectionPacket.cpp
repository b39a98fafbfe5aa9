// Feeds arbitrary datagrams to a connection's packet reader in three states: fresh, after 600
// packets each way (the 9-bit sequences have wrapped), and with a rate block waiting to be sent.
// Nothing may crash or read outside the datagram, and every datagram is heard (a valid header) or
// counted in the drop tally, or both (a heard packet whose contents are refused, such as an event
// sent the wrong way, is counted too): none is rejected silently, none heard twice.
//
// The input is a series of datagrams, each a length byte and that many bytes.

#include "core/bitStream.h"
#include "fuzzConsole.h"
#include "net/netConnection.h"
#include "net/netPacketDrops.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
   /// A connection whose packets go to another one directly (or nowhere), and which counts the
   /// packets it heard.
   class FuzzConnection : public NetConnection
   {
   public:
      FuzzConnection* peer = nullptr;
      U32 heard = 0;

      void sendPacketBytes(BitStream* stream) override
      {
         if (!peer)
            return;
         std::vector<U8> bytes(stream->getBuffer(), stream->getBuffer() + stream->getPosition());
         if (bytes.empty())
            return;
         BitStream copy(bytes.data(), U32(bytes.size()));
         peer->readRawPacket(&copy);
      }

   protected:
      void onPacketHeard() override
      {
         heard++;
         NetConnection::onPacketHeard();
      }
   };

   /// Reads one datagram; traps when it was neither heard nor counted as dropped, or heard twice.
   void feed(FuzzConnection& connection, const U8* bytes, U32 length)
   {
      std::vector<U8> datagram(bytes, bytes + length);
      // The reader may only look at the datagram's own bytes: the vector is exactly that long.
      BitStream stream(datagram.data(), length);
      const U32 heard = connection.heard;
      const U32 dropped = NetPacketDrops::total();
      connection.readRawPacket(&stream);
      const U32 heardNow = connection.heard - heard;
      if (heardNow > 1 || heardNow + (NetPacketDrops::total() - dropped) == 0)
         __builtin_trap();
   }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   FuzzConsole::startOnce();
   static const bool bound = (NetConnection::bindVariables(), true);
   (void)bound;
   if (size > 8192)
      return 0;

   // Fresh.
   FuzzConnection fresh;

   // After 600 packets each way, acknowledged, so the counters sit past a wrap. The peer's side
   // is written by hand, 29 of its packets at a time, each acknowledging everything sent.
   FuzzConnection wrapped;
   U32 peerSequence = 0;
   while (wrapped.getLastSendSequence() < 600)
   {
      for (int i = 0; i < 29; i++)
         wrapped.sendPacketIfDue(true);
      peerSequence += 29;
      U8 bytes[16] = {};
      BitStream header(bytes, sizeof(bytes));
      header.writeFlag(true);
      header.writeInt(0, 1);
      header.writeInt(S32(peerSequence & 511), 9);
      header.writeInt(S32(wrapped.getLastSendSequence() & 511), 9);
      header.writeInt(ConnectionProtocol::DataPacket, 2);
      header.writeInt(4, 3);
      header.writeInt(-1, 32);
      header.writeFlag(false); // no rate blocks
      header.writeFlag(false);
      BitStream packet(bytes, header.getPosition());
      wrapped.readRawPacket(&packet);
   }

   if (wrapped.getLastReceivedSequence() < 600 || wrapped.getHighestAckedSequence() != wrapped.getLastSendSequence())
      __builtin_trap();

   // A maximum-rate block waiting: the client's preference differs from the defaults.
   Con::setIntVariable("$pref::Net::PacketRateToClient", 32);
   FuzzConnection ratePending;
   Con::setIntVariable("$pref::Net::PacketRateToClient", 10);

   FuzzConnection* connections[] = {&fresh, &wrapped, &ratePending};
   size_t at = 0;
   while (at < size)
   {
      const U32 length = data[at++];
      const U32 available = U32(size - at) < length ? U32(size - at) : length;
      if (available == 0)
         break;
      for (FuzzConnection* connection : connections)
         feed(*connection, data + at, available);
      at += available;
   }
   // The connections can still send afterwards.
   for (FuzzConnection* connection : connections)
      connection->sendPacketIfDue(true);
   return 0;
}
