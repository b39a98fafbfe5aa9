#include "net/netInterface.h"

#include "core/bitStream.h"
#include "net/netConnection.h"
#include "net/netPacketDrops.h"
#include "platform/event.h"
#include "platform/platformTime.h"
#include "sim/simObject.h"

#include <cstring>
#include <vector>

NetInterface& NetInterface::get()
{
   static NetInterface netInterface;
   return netInterface;
}

void NetInterface::processPacket(const PacketReceiveEvent* event)
{
   if (event->size <= PacketReceiveEvent::PacketReceiveEventHeaderSize ||
       event->size > PacketReceiveEvent::PacketReceiveEventHeaderSize + MaxPacketDataSize)
      return;
   const U32 length = event->size - PacketReceiveEvent::PacketReceiveEventHeaderSize;
   NetAddress sender;
   std::memcpy(&sender, event->sourceAddress, sizeof(sender));

   // Handshake and server-query packets (bit 0 clear) have no reader yet.
   if ((event->data[0] & 1) == 0)
      return;

   NetConnection* connection = NetConnection::findByAddress(sender);
   if (!connection)
      return NetPacketDrops::count(NetPacketDrops::NoConnection);
   // Read from a copy: the event's record is not ours to write, and the stream type reads bits
   // from a buffer it may re-point.
   U8 bytes[MaxPacketDataSize];
   std::memcpy(bytes, event->data, length);
   BitStream stream(bytes, length);
   connection->readRawPacket(&stream);
}

void NetInterface::checkTimeouts()
{
   const U32 now = Platform::getVirtualMilliseconds();
   if (U32(now - mLastTimeoutCheckTime) <= TimeoutCheckInterval)
      return;
   // The handshake's pending attempts are checked here too once they exist.
   mLastTimeoutCheckTime = now;

   // onTimedOut may delete other connections: the walk holds watched pointers.
   std::vector<WatchedObjectPtr<NetConnection>> connections;
   for (NetConnection* walk = NetConnection::getConnectionList(); walk; walk = walk->getNextConnection())
      connections.emplace_back(walk);
   for (WatchedObjectPtr<NetConnection>& connection : connections)
   {
      if (!connection.get() || !connection->isOnConnectionList())
         continue;
      if (connection->checkPingTimeout(now))
      {
         connection->onTimedOut();
         if (NetConnection* stillThere = connection.get())
            stillThere->deleteObject();
      }
   }
}
