// Feeds arbitrary bytes as the event part of data packets to a client's and a server's
// connection, both translating strings, with every event class of the program registered. Nothing
// may crash, read outside the packet or hold more waiting events than the window allows, and the
// connections can still send afterwards.
//
// The input is a series of packets, each a length byte and that many bytes of event part.

#include "core/bitStream.h"
#include "fuzzConsole.h"
#include "net/netConnection.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
   class FuzzConnection : public NetConnection
   {
   public:
      explicit FuzzConnection(bool toServer)
      {
         // The client receives ghosts, so the ghost-always events reach their loading.
         if (toServer)
         {
            setTypeFlag(ConnectionToServer);
            setGhostTo();
         }
         setTranslatesStrings(true);
      }
      void sendPacketBytes(BitStream*) override {}

      /// The bytes as a data packet's body: no rate blocks, then the event part.
      void feed(const U8* bytes, U32 length)
      {
         std::vector<U8> body(length + 1, 0);
         BitStream writer(body.data(), U32(body.size()));
         writer.writeFlag(false);
         writer.writeFlag(false);
         writer.writeBits(S32(length * 8), bytes);
         // The reader sees exactly the bits written (rounded up to a byte).
         BitStream reader(body.data(), writer.getPosition());
         readPacketBody(&reader);
         if (getWaitingEventCount() > MaxWaitingEvents)
            __builtin_trap();
      }
   };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   FuzzConsole::startOnce();
   static const bool bound = (NetConnection::bindVariables(), true);
   (void)bound;
   if (size > 8192)
      return 0;

   FuzzConnection client(true);
   FuzzConnection server(false);
   FuzzConnection* connections[] = {&client, &server};
   size_t at = 0;
   while (at < size)
   {
      const U32 length = data[at++];
      const U32 available = U32(size - at) < length ? U32(size - at) : length;
      if (available == 0)
         break;
      for (FuzzConnection* connection : connections)
         connection->feed(data + at, available);
      at += available;
   }
   for (FuzzConnection* connection : connections)
      connection->sendPacketIfDue(true);
   return 0;
}
