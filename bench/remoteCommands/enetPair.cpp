// The peer of the remote command benchmark: the same messages (one 32-byte text each, in order) on
// one reliable ENet channel between two processes.
//   bench_enetPair server <port> <messages>   prints "BENCH processed N wrong W ms T" at the last
//   bench_enetPair client <server port> <messages>
// The server times from the client's joining to the last message received, as the engine's does.
#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
   // The number comes first, so each message differs and a lost or swapped one is noticed. The
   // suffix alone has 37 characters, so the cut always gives exactly 32: message 7 is "7_", the 26
   // letters and "0123".
   std::string benchText(int i)
   {
      return (std::to_string(i) + "_abcdefghijklmnopqrstuvwxyz0123456789").substr(0, 32);
   }

   // Serves one client and returns after it has disconnected, or returns 1 if the host cannot be
   // created, for example because the port is taken.
   int runServer(enet_uint16 port, int messages)
   {
      ENetAddress address{};
      enet_address_set_host(&address, "127.0.0.1");
      address.port = port;
      ENetHost* host = enet_host_create(&address, 1, 1, 0, 0);
      if (!host)
         return 1;
      std::printf("BENCH listening\n");
      // Output to a pipe is buffered, so without the flush a script waiting for this line would
      // not see it yet.
      std::fflush(stdout);
      int received = 0, wrong = 0;
      auto start = std::chrono::steady_clock::now();
      bool done = false;
      while (!done)
      {
         ENetEvent event;
         if (enet_host_service(host, &event, 100) <= 0)
            continue;
         // Restarts the clock, so the wait for the client to start is not counted.
         if (event.type == ENET_EVENT_TYPE_CONNECT)
            start = std::chrono::steady_clock::now();
         else if (event.type == ENET_EVENT_TYPE_RECEIVE)
         {
            // A reliable channel delivers in order, so the count before this packet is also its
            // number: the first is compared with text 0.
            const std::string expected = benchText(received);
            if (event.packet->dataLength != expected.size() ||
                std::memcmp(event.packet->data, expected.data(), expected.size()))
               wrong++;
            // A received packet belongs to the receiver, which must free it.
            enet_packet_destroy(event.packet);
            if (++received == messages)
            {
               const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - start).count();
               std::printf("BENCH processed %d wrong %d ms %lld\n", received, wrong, (long long)ms);
               std::fflush(stdout);
               // This only starts the disconnect. The loop goes on servicing the host until the
               // DISCONNECT event, so that the client gets the notice and can end too.
               enet_peer_disconnect(event.peer, 0);
            }
         }
         else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            done = true;
      }
      enet_host_destroy(host);
      return 0;
   }

   // Sends everything once connected, then keeps servicing the host until the server disconnects,
   // which it does after the last message. Leaving earlier would drop messages still queued.
   int runClient(enet_uint16 port, int messages)
   {
      ENetHost* host = enet_host_create(nullptr, 1, 1, 0, 0);
      if (!host)
         return 1;
      ENetAddress address{};
      enet_address_set_host(&address, "127.0.0.1");
      address.port = port;
      // Only begins the connection; the CONNECT event below tells when sending can start.
      if (!enet_host_connect(host, &address, 1, 0))
         return 1;
      for (;;)
      {
         ENetEvent event;
         if (enet_host_service(host, &event, 100) <= 0)
            continue;
         if (event.type == ENET_EVENT_TYPE_CONNECT)
            for (int i = 0; i < messages; i++)
            {
               const std::string text = benchText(i);
               // This queues the packet, and ENet frees it once it is delivered. The sending
               // itself happens mostly in later enet_host_service calls, so all messages wait in
               // memory at first.
               enet_peer_send(event.peer, 0, enet_packet_create(text.data(), text.size(), ENET_PACKET_FLAG_RELIABLE));
            }
         else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            break;
         else if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
      }
      enet_host_destroy(host);
      return 0;
   }
}

// Exits with 2 on wrong usage or when ENet does not start, 1 when a host or connection cannot be
// set up, and 0 after a finished run.
int main(int argc, char** argv)
{
   if (argc != 4 || enet_initialize() != 0)
   {
      std::fprintf(stderr, "usage: bench_enetPair server|client <port> <messages>\n");
      return 2;
   }
   const enet_uint16 port = enet_uint16(std::atoi(argv[2]));
   const int messages = std::atoi(argv[3]);
   const int result = !std::strcmp(argv[1], "server") ? runServer(port, messages) : runClient(port, messages);
   enet_deinitialize();
   return result;
}
