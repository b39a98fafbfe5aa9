// The server's ghosting cost in one process: 8 local-pair clients each ghosting the same objects
// (1,024 or 4,096 of them), a share of which (1 %, 10 %, 100 %) changes every tick. One iteration
// is one tick: the changes marked, every server connection sending its packet, every client
// answering (so the send windows stay open). Reported beside the time: ghost entries and bytes per
// server packet.

#include "console/console.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "net/gameConnection.h"
#include "net/netObject.h"
#include "net/netStats.h"
#include "platform/platformTime.h"
#include "sim/simManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
   // Totals over all the server connections: CountingConnection adds to them, and ghostingTick
   // clears them before timing and reads them afterwards.
   U64 gServerPackets = 0;
   U64 gServerBytes = 0;
}

/// A game connection that counts what its server end sends.
class CountingConnection : public GameConnection
{
   typedef GameConnection Parent;

public:
   DECLARE_CONOBJECT(CountingConnection);
   void sendPacketBytes(BitStream* stream) override
   {
      // Both ends of a local pair can be of this class in one process, so the client's answers
      // must be left out of the count. The position is taken as bytes, which ghostingTick later
      // multiplies by 8.
      if (!isConnectionToServer())
      {
         gServerPackets++;
         gServerBytes += stream->getPosition();
      }
      Parent::sendPacketBytes(stream);
   }
};
IMPLEMENT_CONOBJECT(CountingConnection);

/// A position and a rotation, as a moving sprite would send.
class BenchNetObject : public NetObject
{
   typedef NetObject Parent;

public:
   BenchNetObject() { mNetFlags = Ghostable; }
   DECLARE_CONOBJECT(BenchNetObject);
   void move(F32 step)
   {
      mX += step;
      mRotation += step;
      // Mask 3 sets both bits that packUpdate tests: 1 for the position and 2 for the rotation. A
      // new field needs its own bit in both places.
      markDirty(3);
   }
   U32 packUpdate(NetConnection*, U32 mask, BitStream* stream) override
   {
      if (stream->writeFlag(mask & 1))
      {
         stream->write(mX);
         stream->write(mY);
      }
      if (stream->writeFlag(mask & 2))
         stream->write(mRotation);
      return 0;
   }
   // The stream carries no field names, so the reads must follow the order and types of the writes
   // in packUpdate exactly. A flag that reads false leaves the old values in place.
   void unpackUpdate(NetConnection*, BitStream* stream) override
   {
      if (stream->readFlag())
      {
         stream->read(&mX);
         stream->read(&mY);
      }
      if (stream->readFlag())
         stream->read(&mRotation);
   }

private:
   F32 mX = 0, mY = 0, mRotation = 0;
};
IMPLEMENT_CO_NETOBJECT_V1(BenchNetObject);

namespace
{
   constexpr U32 ClientCount = 8;
   constexpr U32 TickMs = 32;

   void startSim()
   {
      static bool started = false;
      if (started)
         return;
      started = true;
      if (!StringTable)
         _StringTable::create();
      Con::init();
      Sim::init();
      NetConnection::bindVariables();
      // The server totals grow only if the server ends are CountingConnections as well, so this
      // class must be the one allowed here.
      NetConnection::allowRemoteCreation(CountingConnection::getTypeClassRep());
      // At 32 packets a second a packet is due every 31.25 ms, just under the 32 ms tick, so the
      // rate leaves room for one per tick.
      Con::setIntVariable("$pref::Net::PacketRateToClient", 32);
      Con::setIntVariable("$pref::Net::PacketSize", 450);
   }

   void tick()
   {
      // Both clocks move by the same step, before anything is sent, and the clients answer after
      // the servers have sent.
      Platform::advanceTime(TickMs);
      Sim::advanceTime(TickMs);
      NetConnection::sendServerPackets();
      NetConnection::sendClientPackets();
   }

   void ghostingTick(benchmark::State& state)
   {
      startSim();
      const U32 ghostCount = U32(state.range(0));
      const U32 dirtyPercent = U32(state.range(1));

      // Watched pointers let the cleanup below find out whether a client still exists before
      // deleting it.
      std::vector<WatchedObjectPtr<GameConnection>> clients;
      std::vector<GameConnection*> servers;
      for (U32 i = 0; i < ClientCount; i++)
      {
         CountingConnection* client = new CountingConnection;
         client->registerObject();
         client->connectLocal();
         clients.emplace_back(client);
         servers.push_back(static_cast<GameConnection*>(client->getRemoteConnection()));
         servers.back()->activateGhosting();
      }
      // These ticks pass 6.4 simulated seconds, so the connections can settle before any object
      // exists.
      for (U32 i = 0; i < 200; i++)
         tick();
      std::vector<BenchNetObject*> objects;
      for (U32 i = 0; i < ghostCount; i++)
      {
         BenchNetObject* object = new BenchNetObject;
         object->registerObject();
         objects.push_back(object);
         for (GameConnection* server : servers)
            server->setForcedScope(object, true);
      }
      // Every ghost created on every client before timing starts.
      for (U32 i = 0; i < 2000 && clients.back()->getGhostsActive() < ghostCount; i++)
         tick();

      // Integer division rounds down: 1 % of 1,024 gives 10 and 10 % gives 102. The minimum of 1
      // keeps small counts from changing nothing.
      const U32 dirtyPerTick = std::max<U32>(1, ghostCount * dirtyPercent / 100);
      // Runs on across ticks, so changes go round the objects in turn: with 102 per tick, the
      // first tick moves 0 to 101 and the second 102 to 203.
      U32 next = 0;
      // Cleared only now, so the traffic that created the ghosts isn't counted.
      // NetStats::ghostUpdates is not reset, so its starting value is subtracted instead.
      gServerPackets = gServerBytes = 0;
      const S32 updatesBefore = NetStats::ghostUpdates;
      for (auto _ : state)
      {
         for (U32 i = 0; i < dirtyPerTick; i++)
            objects[(next++) % ghostCount]->move(0.5f);
         tick();
      }
      // Using at least 1 avoids dividing by zero when nothing was sent.
      const double packets = double(gServerPackets ? gServerPackets : 1);
      state.counters["updatesPerPacket"] = double(NetStats::ghostUpdates - updatesBefore) / packets;
      state.counters["bitsPerPacket"] = double(gServerBytes) * 8.0 / packets;
      state.counters["packetsPerTick"] = packets / double(state.iterations());

      for (BenchNetObject* object : objects)
         object->deleteObject();
      for (WatchedObjectPtr<GameConnection>& client : clients)
         if (GameConnection* alive = client.get())
            alive->deleteObject();
   }
}

// The lists combine into six runs, with the object count as range(0) and the changed percentage as
// range(1).
BENCHMARK(ghostingTick)
   ->ArgsProduct({{1024, 4096}, {1, 10, 100}})
   ->Unit(benchmark::kMicrosecond)
   ->MinTime(0.5);
