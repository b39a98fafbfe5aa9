#pragma once
// The process's one handler of connection traffic that is not yet a connection's own: it routes
// each received connection packet to the open connection of its sender, and checks the open
// connections for silent peers at most every 1.5 s.

#include "platform/types.h"

struct PacketReceiveEvent;

class NetInterface
{
public:
   enum : U32
   {
      /// checkTimeouts does its work at most this often (ms of the virtual clock).
      TimeoutCheckInterval = 1500,
   };

   NetInterface() = default;
   virtual ~NetInterface() = default;

   /// The process's interface.
   static NetInterface& get();

   /// A received datagram: a connection packet (bit 0 of its first byte set) goes to the open
   /// network connection with the sender's address; one from an address without a connection is
   /// dropped and counted.
   virtual void processPacket(const PacketReceiveEvent* event);
   /// Every step of the main loop; acts when more than 1.5 s have passed since it last acted: each
   /// connection whose peer has gone silent too long gets onTimedOut and is deleted.
   void checkTimeouts();
   U32 getLastTimeoutCheckTime() const { return mLastTimeoutCheckTime; }

private:
   U32 mLastTimeoutCheckTime = 0;
};
