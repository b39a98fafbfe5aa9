#include "game/networkSubsystems.h"

#include "game/demoGame.h"
#include "game/demoNetInterface.h"
#include "net/gameConnection.h"
#include "net/netConnection.h"
#include "net/netInterface.h"
#include "net/serverQuery.h"

void NetworkSubsystems::bindVariables()
{
   NetConnection::bindVariables();
   GameConnection::bindVariables();
}

void NetworkSubsystems::registerServerQueryVariables()
{
   ServerQuery::registerVariables(U32(getAppVersionNumber()));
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
