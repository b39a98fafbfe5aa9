// HTTPObject fetching a page from Python's file server on 127.0.0.1, beside curl fetching the same
// URL into /dev/null in the same run. Two bodies: 20 MB of 80-character lines, and one line of
// 1 MB with no end before the close (whose partial line must grow in linear time overall, not
// by one receive event's bytes at a time). This process and curl run pinned to one CPU, the
// server to another. The counter "perCurl" is the engine's wall time over curl's own transfer time.
//
// Run by hand: bench_httpObjectBench (needs python3 and curl on the PATH).

#include "console/console.h"
#include "core/stringTable.h"
#include "net/httpObject.h"
#include "platform/gameInterface.h"
#include "platform/platformNet.h"
#include "sim/simBase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
   class BenchGame : public GameInterface
   {
   public:
      void processConnectedAcceptEvent(ConnectedAcceptEvent* event) override { TCPObject::onAcceptEvent(event); }
      void processConnectedReceiveEvent(ConnectedReceiveEvent* event) override { TCPObject::onReceiveEvent(event); }
      void processConnectedNotifyEvent(ConnectedNotifyEvent* event) override { TCPObject::onNotifyEvent(event); }
   };

   /// Counts the body's lines and bytes without running script.
   class CountingHttp : public HTTPObject
   {
   public:
      void onLine(const char* line) override
      {
         if (getParseState() == Body || getParseState() == Discard)
         {
            lines++;
            bytes += std::strlen(line);
         }
         HTTPObject::onLine(line);
      }
      void onDisconnect() override
      {
         HTTPObject::onDisconnect();
         done = true;
      }
      size_t lines = 0;
      size_t bytes = 0;
      bool done = false;
   };

   void pinTo(int cpu)
   {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(cpu, &set);
      sched_setaffinity(0, sizeof(set), &set);
   }

   struct Server
   {
      std::filesystem::path folder;
      pid_t pid = -1;
      int port = 0;

      Server()
      {
         folder = std::filesystem::temp_directory_path() / ("httpBench" + std::to_string(getpid()));
         std::filesystem::create_directories(folder);
         {
            std::ofstream lines(folder / "lines.txt", std::ios::binary);
            const std::string line = std::string(79, 'x') + "\n";
            for (int i = 0; i < (20 << 20) / 80; i++)
               lines << line;
         }
         {
            std::ofstream one(folder / "oneLine.txt", std::ios::binary);
            one << std::string(1 << 20, 'y');
         }
         port = 20000 + getpid() % 20000;
         pid = fork();
         if (pid == 0)
         {
            pinTo(1);
            // The server logs every request on its error output.
            if (FILE* quiet = std::freopen("/dev/null", "w", stderr))
               (void)quiet;
            const std::string portText = std::to_string(port);
            execlp("python3", "python3", "-m", "http.server", portText.c_str(), "--bind", "127.0.0.1",
                   "--directory", folder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
         }
         // Wait for the server to listen: curl is retried until it answers.
         for (int attempt = 0; attempt < 300; attempt++)
         {
            const std::string probe = "curl -s -o /dev/null http://127.0.0.1:" + std::to_string(port) + "/";
            if (std::system(probe.c_str()) == 0)
               break;
            usleep(100000);
         }
      }
      ~Server()
      {
         if (pid > 0)
         {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
         }
         std::filesystem::remove_all(folder);
      }
   };

   Server& server()
   {
      static bool engineStarted = [] {
         if (!StringTable)
            _StringTable::create();
         Con::init();
         Sim::init();
         Net::init();
         return true;
      }();
      (void)engineStarted;
      static Server instance;
      return instance;
   }

   double fetchWithEngine(BenchGame& game, const std::string& path, size_t& lines)
   {
      auto* object = new CountingHttp;
      object->registerObject();
      const std::string address = "127.0.0.1:" + std::to_string(server().port);
      const auto start = std::chrono::steady_clock::now();
      object->get(address.c_str(), path.c_str(), nullptr);
      while (!object->done)
      {
         std::vector<Net::WakeSocket> sockets;
         Net::appendWakeSockets(sockets);
         Net::waitForSockets(sockets.data(), U32(sockets.size()), 10);
         Net::process();
         game.processEvents();
      }
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      lines = object->lines;
      object->deleteObject();
      return seconds;
   }

   /// curl's own transfer time (its -w report), without the time it takes to start the program.
   double fetchWithCurl(const std::string& path)
   {
      const std::string command = "taskset -c 0 curl -s -o /dev/null -w '%{time_total}' http://127.0.0.1:" +
                                  std::to_string(server().port) + path;
      FILE* pipe = popen(command.c_str(), "r");
      if (!pipe)
         return 0;
      char text[64] = {};
      const size_t got = std::fread(text, 1, sizeof(text) - 1, pipe);
      pclose(pipe);
      return got ? std::atof(text) : 0;
   }

   void fetch(benchmark::State& state, const std::string& path)
   {
      pinTo(0);
      server();
      BenchGame game;
      double engineSeconds = 0;
      double curlSeconds = 0;
      size_t lines = 0;
      for (auto _ : state)
      {
         const double engine = fetchWithEngine(game, path, lines);
         state.SetIterationTime(engine);
         engineSeconds += engine;
         curlSeconds += fetchWithCurl(path);
      }
      state.counters["lines"] = double(lines);
      state.counters["perCurl"] = curlSeconds > 0 ? engineSeconds / curlSeconds : 0;
   }

   void twentyMegabytesOfLines(benchmark::State& state) { fetch(state, "/lines.txt"); }
   void oneMegabyteLine(benchmark::State& state) { fetch(state, "/oneLine.txt"); }
}

BENCHMARK(twentyMegabytesOfLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(oneMegabyteLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
