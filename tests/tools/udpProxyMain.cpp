// zemora_udp_proxy: the tests' loopback proxy as a program, for benchmarks that want a lossy link.
//   zemora_udp_proxy --server PORT [--clients N] [--drop F] [--duplicate F] [--reorder F]
//                    [--hold MS] [--seed S] [--seconds S]
// Prints "ports P1 P2 ..." (the port each client sends to) once it runs, and the counts each way
// when its time is up or it is told to stop (SIGTERM or SIGINT), so a benchmark that cannot know
// its length in advance still gets them. SIGUSR1 prints the counts so far, each line led by "now ",
// so a benchmark can take the traffic of a window of its own (the later snapshot less the earlier).

#include "support/udpProxy.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
   volatile std::sig_atomic_t gStopRequested = 0;
   volatile std::sig_atomic_t gSnapshotsRequested = 0;

   void requestStop(int)
   {
      gStopRequested = 1;
   }

   void requestSnapshot(int)
   {
      gSnapshotsRequested = gSnapshotsRequested + 1;
   }

   void printCounts(const UdpProxy& proxy, const char* lead)
   {
      const char* names[] = {"to server", "to client"};
      for (int d = 0; d < 2; d++)
      {
         const UdpProxy::Counts c = proxy.counts(UdpProxy::Direction(d));
         std::printf("%s%s: %llu datagrams, %llu bytes in; %llu out, %llu dropped, %llu doubled, %llu held, %llu late\n",
                     lead, names[d], (unsigned long long)c.received, (unsigned long long)c.bytes,
                     (unsigned long long)c.forwarded, (unsigned long long)c.dropped, (unsigned long long)c.duplicated,
                     (unsigned long long)c.held, (unsigned long long)c.late);
      }
      std::fflush(stdout);
   }
}

int main(int argc, char** argv)
{
   UdpProxyOptions options;
   for (int i = 1; i + 1 < argc; i += 2)
   {
      const char* name = argv[i];
      const char* value = argv[i + 1];
      if (!std::strcmp(name, "--server"))
         options.serverPort = uint16_t(std::atoi(value));
      else if (!std::strcmp(name, "--clients"))
         options.clients = uint32_t(std::atoi(value));
      else if (!std::strcmp(name, "--drop"))
         options.dropRate = std::atof(value);
      else if (!std::strcmp(name, "--duplicate"))
         options.duplicateRate = std::atof(value);
      else if (!std::strcmp(name, "--reorder"))
         options.reorderRate = std::atof(value);
      else if (!std::strcmp(name, "--hold"))
         options.maxHoldMs = uint32_t(std::atoi(value));
      else if (!std::strcmp(name, "--seed"))
         options.seed = uint32_t(std::atoi(value));
      else if (!std::strcmp(name, "--seconds"))
         options.deadlineMs = uint32_t(std::atof(value) * 1000.0);
      else
      {
         std::fprintf(stderr, "zemora_udp_proxy: unknown option %s\n", name);
         return 2;
      }
   }
   if (!options.serverPort || !options.clients)
   {
      std::fprintf(stderr, "usage: zemora_udp_proxy --server PORT [--clients N] [--drop F] [--duplicate F] "
                           "[--reorder F] [--hold MS] [--seed S] [--seconds S]\n");
      return 2;
   }
   UdpProxy proxy(options);
   if (!proxy.start())
   {
      std::fprintf(stderr, "zemora_udp_proxy: could not open the client ports\n");
      return 1;
   }
   std::printf("ports");
   for (uint32_t i = 0; i < options.clients; i++)
      std::printf(" %u", unsigned(proxy.clientPort(i)));
   std::printf("\n");
   std::fflush(stdout);
   std::signal(SIGTERM, requestStop);
   std::signal(SIGINT, requestStop);
   std::signal(SIGUSR1, requestSnapshot);
   std::sig_atomic_t snapshotsPrinted = 0;
   while (proxy.isRunning() && !gStopRequested)
   {
      // A signal cuts the pause short, so a snapshot is printed at once.
      struct timespec pause = {0, 50 * 1000 * 1000};
      nanosleep(&pause, nullptr);
      for (; snapshotsPrinted != gSnapshotsRequested; snapshotsPrinted++)
         printCounts(proxy, "now ");
   }
   printCounts(proxy, "");
   return 0;
}
