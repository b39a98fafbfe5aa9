#pragma once
// The networking objects in the main loop: the connections' two send loops, their time-outs and the
// connection packets the socket layer receives. DemoGame installs them before the game starts.

#include "game/gameSubsystems.h"

class NetworkSubsystems : public GameSubsystems
{
public:
   void bindVariables() override;
   void registerServerQueryVariables() override;
   void sendServerPackets() override;
   void sendClientPackets() override;
   void checkTimeouts() override;
   void processPacketReceiveEvent(PacketReceiveEvent* event) override;

   /// The process's one set.
   static NetworkSubsystems& get();
};
