// Feeds arbitrary datagrams from one fixed sender to the net interface of a process that is a
// server and, at the same time, a client with a pending connection to that sender. Nothing may
// crash, and no object of any class but the remote-creatable connection is ever constructed: a
// peer's class name makes nothing else.
//
// The input is a series of datagrams, each a length byte and that many bytes; a first byte of
// each is nudged to the handshake types (26 to 38) half the time.

#include "core/bitStream.h"
#include "fuzzConsole.h"
#include "net/gameConnection.h"
#include "net/netInterface.h"
#include "platform/event.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
   NetAddress peerAddress()
   {
      NetAddress address = {};
      address.type = NetAddress::IPAddress;
      address.netNum[0] = 127;
      address.netNum[3] = 1;
      address.port = 7000;
      return address;
   }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static bool started = [] {
      FuzzConsole::startOnce();
      NetInterface::setDatagramSender([](const NetAddress&, const U8*, U32) {});
      return true;
   }();
   (void)started;

   const NetAddress sender = peerAddress();
   GameConnection* client = new GameConnection;
   client->registerObject();
   client->connect(sender);
   WatchedObjectPtr<GameConnection> watched(client);

   size_t offset = 0;
   while (offset < size)
   {
      const U32 length = data[offset++];
      if (length == 0 || offset + length > size)
         break;
      PacketReceiveEvent event;
      std::memcpy(event.sourceAddress, &sender, sizeof(sender));
      std::memcpy(event.data, data + offset, length);
      if (event.data[0] & 0x80)
         event.data[0] = U8(26 + 2 * ((event.data[0] & 0x7F) % 7));
      event.size = U16(PacketReceiveEvent::PacketReceiveEventHeaderSize + length);
      NetInterface::get().processPacket(&event);
      offset += length;
   }

   // Only game connections can have been made by a peer.
   for (NetConnection* open = NetConnection::getConnectionList(); open; open = open->getNextConnection())
      if (!dynamic_cast<GameConnection*>(open))
         __builtin_trap();

   // Whatever opened or is still pending goes before the next input.
   if (GameConnection* alive = watched.get())
      alive->deleteObject();
   while (NetConnection* open = NetConnection::getConnectionList())
      open->deleteObject();
   return 0;
}
