#include "game/networkSubsystems.h"

#include "net/netConnection.h"
#include "net/netInterface.h"

void NetworkSubsystems::bindVariables()
{
   NetConnection::bindVariables();
}

void NetworkSubsystems::sendServerPackets()
{
   NetConnection::sendServerPackets();
}

void NetworkSubsystems::sendClientPackets()
{
   NetConnection::sendClientPackets();
}

void NetworkSubsystems::checkTimeouts()
{
   NetInterface::get().checkTimeouts();
}

void NetworkSubsystems::processPacketReceiveEvent(PacketReceiveEvent* event)
{
   NetInterface::get().processPacket(event);
}

NetworkSubsystems& NetworkSubsystems::get()
{
   static NetworkSubsystems subsystems;
   return subsystems;
}
