#pragma once
// What the start-up, the main loop and the shutdown ask of subsystems that may not be linked in:
// the networking objects.
// Each call has a "nothing there" answer here (no connections: nothing is sent). A subsystem that arrives later derives from this class,
// overrides the calls it serves, and installs itself with GameSubsystems::install; the loop never
// changes.

#include "platform/event.h"
#include "platform/types.h"

class GameSubsystems
{
public:
   virtual ~GameSubsystems() = default;

   // ---- networking objects -------------------------------------------------------------------
   /// Binds the subsystems' script variables (game start-up, before the entry script runs).
   virtual void bindVariables() {}
   virtual void registerServerQueryVariables() {}
   virtual void sendServerPackets() {}
   virtual void sendClientPackets() {}
   virtual void checkTimeouts() {}
   virtual void processPacketReceiveEvent(PacketReceiveEvent* event) { (void)event; }
   virtual void processConnectedAcceptEvent(ConnectedAcceptEvent* event) { (void)event; }
   virtual void processConnectedReceiveEvent(ConnectedReceiveEvent* event) { (void)event; }
   virtual void processConnectedNotifyEvent(ConnectedNotifyEvent* event) { (void)event; }

   /// The subsystems in use (the "nothing there" set until something is installed).
   static GameSubsystems& get();
   /// Installs subsystems (null restores the "nothing there" set) and answers the set it replaces,
   /// so that whoever installs for a while can put it back. The caller keeps ownership.
   static GameSubsystems* install(GameSubsystems* subsystems);
};
