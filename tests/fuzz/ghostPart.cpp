// Feeds arbitrary bytes as the ghost part of data packets to a client connection that already
// holds a few ghosts (a simple object, a placeholder, and one more made by the first packet of each
// run). Nothing may crash, read or write outside the slots, or leak or lose a ghost: after the run
// the active count matches the slots filled, and every ghost dies with the connection.
//
// The input is a series of packets, each a length byte and that many bytes of ghost part.

#include "console/consoleObject.h"
#include "core/bitStream.h"
#include "fuzzConsole.h"
#include "net/netConnection.h"
#include "net/netObject.h"
#include "sim/simManager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
   class FuzzClient : public NetConnection
   {
   public:
      FuzzClient()
      {
         setTypeFlag(ConnectionToServer);
         setGhostTo();
      }
      void sendPacketBytes(BitStream*) override {}

      /// The bytes as a data packet's body: no rate blocks, an empty event part, the ghost part.
      void feed(const U8* bytes, U32 length)
      {
         std::vector<U8> body(length + 2, 0);
         BitStream writer(body.data(), U32(body.size()));
         for (int i = 0; i < 4; i++)
            writer.writeFlag(false);
         writer.writeBits(S32(length * 8), bytes);
         BitStream reader(body.data(), writer.getPosition());
         readPacketBody(&reader);
      }
      /// A well-formed part that makes a ghost of the named class at index with state text.
      void makeGhost(const char* className, U32 index, const char* text)
      {
         U8 bytes[64] = {};
         BitStream part(bytes, sizeof(bytes));
         part.writeFlag(true);
         part.writeInt(9, 4);
         part.writeFlag(true);
         part.writeInt(S32(index), 12);
         part.writeFlag(false);
         AbstractClassRep::writeClassId(&part, U32(AbstractClassRep::findClassRep(className)->getClassId(0)),
                                        AbstractClassRep::NetClassTypeObject, 0);
         part.writeString(text);
         part.writeFlag(false);
         feed(bytes, part.getPosition());
      }
      void check() const
      {
         U32 filled = 0;
         for (U32 i = 0; i < MaxGhostCount + 8; i++)
            if (resolveGhost(S32(i)))
               filled++;
         if (filled != getGhostsActive() || filled != size())
            __builtin_trap();
      }
   };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   FuzzConsole::startOnce();
   static const bool started = [] {
      Sim::init();
      NetConnection::bindVariables();
      return true;
   }();
   (void)started;
   if (size > 8192)
      return 0;

   FuzzClient* client = new FuzzClient;
   if (!client->registerObject())
      __builtin_trap();
   client->makeGhost("SimpleNetObject", 3, "three");
   client->makeGhost("SimpleNetObject", 4095, "last");
   client->addGhostAlwaysObject(new NetObject, 7);
   client->check();

   WatchedObjectPtr<FuzzClient> alive(client);
   size_t at = 0;
   while (at < size && alive.get())
   {
      const U32 length = data[at++];
      const U32 available = U32(size - at) < length ? U32(size - at) : length;
      if (available == 0)
         break;
      client->feed(data + at, available);
      if (alive.get())
         client->check();
      at += available;
   }
   if (FuzzClient* survivor = alive.get())
      survivor->deleteObject();
   return 0;
}
