// Saving and loading a scene of 10,000 scene objects through a file, beside plain fwrite and fread
// of the very same bytes in the same run: the floor the I/O itself sets. Bytes per second and
// time per object are reported for each. Loading creates, registers and places every object; the
// graph's clearing between loads is not timed. Run pinned to one CPU:
//    taskset -c 2 bench/bench_z2dSceneFileBench --benchmark_repetitions=5
#include "scene/sceneGraph.h"
#include "console/console.h"
#include "core/fileStream.h"
#include "core/stringTable.h"
#include "sim/simManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
   constexpr int kObjects = 10000;

   // startSim registers this as a console output listener; it drops each message it receives.
   void quiet(U32, const char*) {}

   // The static flag lets each makeScene call this freely: the console and the simulation are
   // initialised once per process, even when the benchmark library enters a case several times.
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
      Con::addOutputListener(&quiet);
   }

   // An unset or empty TMPDIR falls back to /tmp. The names passed in are fixed, so the saving,
   // loading and reading cases all use the same scene file.
   std::string scratchFile(const char* name)
   {
      const char* dir = std::getenv("TMPDIR");
      return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
   }

   /// A graph with 10,000 objects spread over layers, sizes, rotations and velocities.
   z2dSceneGraph* makeScene()
   {
      startSim();
      z2dSceneGraph* graph = new z2dSceneGraph;
      graph->registerObject();
      for (int i = 0; i < kObjects; ++i)
      {
         z2dSceneObject* object = new z2dSceneObject;
         object->registerObject();
         graph->addToScene(object, false);
         // Object 1234, for example, gets layer 18, position (34, 12), rotation 154 and velocity
         // (1, 2).
         object->setLayer(i % 32);
         object->setPosition(Point2F(F32(i % 100), F32(i / 100)));
         object->setRotation(F32(i % 360));
         object->getPhysics().setGrossLinearVelocity(Point2F(1.0f, F32(i % 7)));
      }
      // The caller owns the graph and must end it with deleteObject.
      return graph;
   }

   // Returns false when the file can't be opened or the graph fails to write itself. The stream is
   // closed before returning, so callers can read the file back at once.
   bool saveTo(z2dSceneGraph* graph, const std::string& path)
   {
      FileStream stream;
      if (!stream.open(path.c_str(), FileStream::Write))
         return false;
      const bool saved = graph->saveStream(stream, graph->nextSerialiseKey(), 1);
      stream.close();
      return saved;
   }

   // A file that can't be opened gives an empty vector, just as an empty file does. A 150,000 byte
   // file arrives as two full chunks of 65,536 and one of 18,928.
   std::vector<char> readAll(const std::string& path)
   {
      std::vector<char> bytes;
      if (FILE* file = std::fopen(path.c_str(), "rb"))
      {
         char buffer[65536];
         size_t got;
         while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
         std::fclose(file);
      }
      return bytes;
   }

   // Call it after the timed loop, when the iteration count is final. The inverted rate yields
   // seconds per object: an iteration of 20 ms shows as 2 microseconds.
   void report(benchmark::State& state, size_t bytes)
   {
      state.SetBytesProcessed(S64(state.iterations()) * S64(bytes));
      state.counters["perObject"] =
         benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
   }

   void BM_SaveScene(benchmark::State& state)
   {
      z2dSceneGraph* graph = makeScene();
      const std::string path = scratchFile("zemoraSceneBench.2dsg");
      for (auto _ : state)
         if (!saveTo(graph, path))
            state.SkipWithError("the scene could not be saved");
      report(state, readAll(path).size());
      graph->deleteObject();
   }

   void BM_FwriteSameBytes(benchmark::State& state)
   {
      z2dSceneGraph* graph = makeScene();
      const std::string scene = scratchFile("zemoraSceneBench.2dsg");
      saveTo(graph, scene);
      // Only the bytes are needed from here on, so the graph is gone before timing starts.
      graph->deleteObject();
      const std::vector<char> bytes = readAll(scene);
      const std::string path = scratchFile("zemoraSceneBench.raw");
      for (auto _ : state)
      {
         FILE* file = std::fopen(path.c_str(), "wb");
         if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
            state.SkipWithError("the bytes could not be written");
         // A short write still closes its file, and the close, which flushes stdio's buffer,
         // counts in the measured time.
         if (file)
            std::fclose(file);
      }
      report(state, bytes.size());
   }

   void BM_LoadScene(benchmark::State& state)
   {
      z2dSceneGraph* graph = makeScene();
      const std::string path = scratchFile("zemoraSceneBench.2dsg");
      saveTo(graph, path);
      // Measured ahead of the loop, so this extra read stays out of the timing.
      const size_t size = readAll(path).size();
      for (auto _ : state)
      {
         FileStream stream;
         z2dLoadedObjects loaded;
         // The load is attempted only if the open succeeds; either failure reports the same error.
         if (!stream.open(path.c_str(), FileStream::Read) || !graph->loadStream(stream, graph, loaded, false))
            state.SkipWithError("the scene could not be loaded");
         stream.close();
         state.PauseTiming();
         graph->clearScene(true);
         state.ResumeTiming();
      }
      report(state, size);
      graph->deleteObject();
   }

   void BM_FreadSameBytes(benchmark::State& state)
   {
      z2dSceneGraph* graph = makeScene();
      const std::string path = scratchFile("zemoraSceneBench.2dsg");
      saveTo(graph, path);
      graph->deleteObject();
      size_t size = 0;
      for (auto _ : state)
      {
         // The timing covers the vector's growth and its release at the end of each pass, besides
         // the reads themselves.
         const std::vector<char> bytes = readAll(path);
         size = bytes.size();
         benchmark::DoNotOptimize(bytes.data());
      }
      report(state, size);
   }
}

// Each case writes the scene file it needs, so any of them can be run alone through a filter.
BENCHMARK(BM_SaveScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreadSameBytes)->Unit(benchmark::kMillisecond);
