// The peer of the ghosting load run: the same sprite traffic as zemora_netgame's server and
// clients, on ENet, so the two sides can be set beside each other through the same proxy.
//   bench_enetSprites server <port> <bound seconds>
//   bench_enetSprites client <server port> <seconds> <bound seconds>
//
// How the two sides do the same work:
// - The server keeps 1,024 sprite states (position x, y and rotation) and every 32 ms tick moves a
//   tenth of them (102, picked at random) to random places, as the engine's server script does.
// - A joining client first gets every sprite's state reliably (the engine's ghost-always phase),
//   then, each tick, the records of the sprites that changed in that tick as unreliable sequenced
//   packets. A record is the sprite's index and its three floats (14 bytes, the payload of an
//   engine update); records are packed up to the engine's packet size (450 bytes less the ENet
//   headers) and both hosts' MTU is ENet's smallest (576 bytes), so ENet, which would otherwise
//   bundle a tick's packets into datagrams of up to 1,400 bytes, sends one packet a datagram, as
//   the engine does.
// - Each client declares an incoming bandwidth of the engine's rate times packet size (32 x 450
//   bytes per second) and the server's outgoing bandwidth is that much per connected client (ENet
//   shares it out evenly), so the server's ENet throttle caps each peer at the bytes per second the
//   engine's connection may send it. What does not fit is dropped by the throttle, where the engine
//   instead keeps the newest state and sends it later.
// - A client counts the records it receives, as the engine's client counts the sprite updates it
//   unpacks; after the initial states it prints "CLIENT: ready", counts for the given seconds, and
//   prints the same result line as the engine's client script. Both ends stop at the bound.
#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{
   constexpr int SpriteCount = 1024;
   constexpr int MovedPerTick = 102;
   constexpr int TickMs = 32;
   constexpr int PacketRate = 32;
   constexpr int PacketSize = 450;
   // ENet's protocol header, command header and send-unreliable fields take up to 28 bytes of a
   // datagram; the rest carries whole records.
   constexpr int PayloadSize = PacketSize - 28;
   constexpr int RecordSize = 14;
   constexpr int RecordsPerPacket = PayloadSize / RecordSize;
   constexpr enet_uint8 StateChannel = 0;
   constexpr enet_uint8 InitialChannel = 1;

   struct Sprite
   {
      float x = 0, y = 0, rotation = 0;
   };

   using Clock = std::chrono::steady_clock;

   double secondsSince(Clock::time_point start)
   {
      return std::chrono::duration<double>(Clock::now() - start).count();
   }

   void putRecord(std::vector<uint8_t>& out, uint16_t index, const Sprite& sprite)
   {
      uint8_t record[RecordSize];
      record[0] = uint8_t(index);
      record[1] = uint8_t(index >> 8);
      std::memcpy(record + 2, &sprite.x, 4);
      std::memcpy(record + 6, &sprite.y, 4);
      std::memcpy(record + 10, &sprite.rotation, 4);
      out.insert(out.end(), record, record + RecordSize);
   }

   /// Sends the records of the given sprites to one peer, packed into packets of the engine's size.
   void sendRecords(ENetPeer* peer, const std::vector<Sprite>& sprites, const std::vector<uint16_t>& indices,
                    enet_uint8 channel, enet_uint32 flags)
   {
      std::vector<uint8_t> payload;
      for (size_t i = 0; i < indices.size(); i++)
      {
         putRecord(payload, indices[i], sprites[indices[i]]);
         if (payload.size() / RecordSize == size_t(RecordsPerPacket) || i + 1 == indices.size())
         {
            enet_peer_send(peer, channel, enet_packet_create(payload.data(), payload.size(), flags));
            payload.clear();
         }
      }
   }

   int runServer(enet_uint16 port, double boundSeconds)
   {
      ENetAddress address{};
      enet_address_set_host(&address, "127.0.0.1");
      address.port = port;
      ENetHost* host = enet_host_create(&address, 128, 2, 0, 0);
      if (!host)
         return 1;
      host->mtu = ENET_PROTOCOL_MINIMUM_MTU;
      std::printf("SERVER: listening\n");
      std::fflush(stdout);

      std::vector<Sprite> sprites(SpriteCount);
      std::vector<uint16_t> everyIndex(SpriteCount);
      for (int i = 0; i < SpriteCount; i++)
         everyIndex[i] = uint16_t(i);
      std::mt19937 random(7);
      std::uniform_int_distribution<int> pick(0, SpriteCount - 1), place(-500, 500), turn(0, 359);
      std::vector<ENetPeer*> peers;
      std::vector<uint16_t> moved;

      const Clock::time_point start = Clock::now();
      Clock::time_point nextTick = start;
      while (secondsSince(start) < boundSeconds)
      {
         const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now()).count();
         ENetEvent event;
         int got = enet_host_service(host, &event, enet_uint32(wait > 0 ? wait : 0));
         while (got > 0)
         {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
            {
               peers.push_back(event.peer);
               sendRecords(event.peer, sprites, everyIndex, InitialChannel, ENET_PACKET_FLAG_RELIABLE);
            }
            else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
               std::erase(peers, event.peer);
            if (event.type == ENET_EVENT_TYPE_CONNECT || event.type == ENET_EVENT_TYPE_DISCONNECT)
               enet_host_bandwidth_limit(host, 0, enet_uint32(PacketRate * PacketSize * peers.size()));
            else if (event.type == ENET_EVENT_TYPE_RECEIVE)
               enet_packet_destroy(event.packet);
            got = enet_host_check_events(host, &event);
         }
         if (Clock::now() < nextTick)
            continue;
         nextTick += std::chrono::milliseconds(TickMs);
         moved.clear();
         for (int n = 0; n < MovedPerTick; n++)
         {
            const int i = pick(random);
            sprites[i] = Sprite{float(place(random)), float(place(random)), float(turn(random))};
            moved.push_back(uint16_t(i));
         }
         for (ENetPeer* peer : peers)
            sendRecords(peer, sprites, moved, StateChannel, 0);
         enet_host_flush(host);
      }
      enet_host_destroy(host);
      return 0;
   }

   int runClient(enet_uint16 port, int seconds, double boundSeconds)
   {
      ENetHost* host = enet_host_create(nullptr, 1, 2, PacketRate * PacketSize, 0);
      if (!host)
         return 1;
      host->mtu = ENET_PROTOCOL_MINIMUM_MTU;
      ENetAddress address{};
      enet_address_set_host(&address, "127.0.0.1");
      address.port = port;
      ENetPeer* server = enet_host_connect(host, &address, 2, 0);
      if (!server)
         return 1;

      bool connected = false, ready = false, reported = false;
      long initialRecords = 0, updates = 0, lastSecondUpdates = 0;
      int liveSeconds = 0, elapsedSeconds = 0;
      const Clock::time_point start = Clock::now();
      Clock::time_point nextSecond;
      while (secondsSince(start) < boundSeconds)
      {
         ENetEvent event;
         if (enet_host_service(host, &event, 10) > 0)
         {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
               connected = true;
            else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
               connected = false;
            else if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
               const long records = long(event.packet->dataLength / RecordSize);
               if (event.channelID == InitialChannel)
                  initialRecords += records;
               else
                  updates += records;
               enet_packet_destroy(event.packet);
            }
         }
         if (!ready && initialRecords >= SpriteCount)
         {
            ready = true;
            std::printf("CLIENT: ready\n");
            std::fflush(stdout);
            updates = 0;
            lastSecondUpdates = 0;
            nextSecond = Clock::now() + std::chrono::seconds(1);
         }
         if (ready && !reported && Clock::now() >= nextSecond)
         {
            nextSecond += std::chrono::seconds(1);
            if (updates > lastSecondUpdates && connected)
               liveSeconds++;
            lastSecondUpdates = updates;
            if (++elapsedSeconds == seconds)
            {
               reported = true;
               std::printf("CLIENT: updates %ld live seconds %d of %d connected %d ping %d\n", updates, liveSeconds,
                           seconds, connected ? 1 : 0, connected ? int(server->roundTripTime) : -1);
               std::fflush(stdout);
            }
         }
      }
      enet_host_destroy(host);
      return 0;
   }
}

int main(int argc, char** argv)
{
   const bool server = argc == 4 && !std::strcmp(argv[1], "server");
   const bool client = argc == 5 && !std::strcmp(argv[1], "client");
   if ((!server && !client) || enet_initialize() != 0)
   {
      std::fprintf(stderr, "usage: bench_enetSprites server <port> <bound seconds>\n"
                           "       bench_enetSprites client <server port> <seconds> <bound seconds>\n");
      return 2;
   }
   const enet_uint16 port = enet_uint16(std::atoi(argv[2]));
   const int result = server ? runServer(port, std::atof(argv[3]))
                             : runClient(port, std::atoi(argv[3]), std::atof(argv[4]));
   enet_deinitialize();
   return result;
}
