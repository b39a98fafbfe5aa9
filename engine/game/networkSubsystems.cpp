#include "game/networkSubsystems.h"

#include "game/demoNetInterface.h"
#include "net/gameConnection.h"
#include "net/netConnection.h"
#include "net/netInterface.h"

void NetworkSubsystems::bindVariables()
{
   NetConnection::bindVariables();
   GameConnection::bindVariables();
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
   DemoNetInterface::get().checkTimeouts();
}

void NetworkSubsystems::processPacketReceiveEvent(PacketReceiveEvent* event)
{
   DemoNetInterface::get().processPacket(event);
}

NetworkSubsystems& NetworkSubsystems::get()
{
   static NetworkSubsystems subsystems;
   return subsystems;
}
