#include "game/demoNetInterface.h"

#include "game/demoGame.h"
#include "net/serverQuery.h"

namespace
{
   // Made before the game starts, so every packet of the run reaches it.
   DemoNetInterface gDemoNetInterface;
}

DemoNetInterface& DemoNetInterface::get()
{
   return gDemoNetInterface;
}

void DemoNetInterface::handleInfoPacket(const NetAddress* address, U8 packetType, BitStream* stream)
{
   ServerQuery::handleInfoPacket(*address, packetType, stream, U32(getAppVersionNumber()));
}
