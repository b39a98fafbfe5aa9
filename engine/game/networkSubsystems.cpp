/*
 * Connects the game's subsystem calls to the networking code. Variables and outgoing packets go to
 * the connection classes, time-outs and received packets to the one DemoNetInterface, and
 * connected-socket events to TCPObject. DemoGame::init must install this set before initGame,
 * which binds the variables through it ahead of the entry script.
 */
#include "game/networkSubsystems.h"

#include "game/demoGame.h"
#include "game/demoNetInterface.h"
#include "net/gameConnection.h"
#include "net/netConnection.h"
#include "net/netInterface.h"
#include "net/serverQuery.h"
#include "net/tcpObject.h"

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

void NetworkSubsystems::processConnectedAcceptEvent(ConnectedAcceptEvent* event)
{
   TCPObject::onAcceptEvent(event);
}

void NetworkSubsystems::processConnectedReceiveEvent(ConnectedReceiveEvent* event)
{
   TCPObject::onReceiveEvent(event);
}

void NetworkSubsystems::processConnectedNotifyEvent(ConnectedNotifyEvent* event)
{
   TCPObject::onNotifyEvent(event);
}

NetworkSubsystems& NetworkSubsystems::get()
{
   // Built on the first call and kept until the program exits, so the pointer
   // GameSubsystems::install stores stays valid through shutdown.
   static NetworkSubsystems subsystems;
   return subsystems;
}
