#pragma once
// The game's net interface: the process's one NetInterface, made at start-up. It is where the
// game answers server queries, which need the game's own version and name.

#include "net/netInterface.h"

class DemoNetInterface : public NetInterface
{
public:
   /// Server queries: handed to the query code with the game's version number.
   void handleInfoPacket(const NetAddress* address, U8 packetType, BitStream* stream) override;

   /// The process's interface.
   static DemoNetInterface& get();
};
