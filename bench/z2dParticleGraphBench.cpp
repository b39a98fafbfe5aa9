// What the particle graphs cost: one sample of a 1-, 8- and 64-key curve, alone and through the
// base-plus-variation sampler (one draw from the global generator), in nanoseconds per sample; and
// reading an effect of 32 emitters (32 x 32 emitter graphs and 15 effect graphs) from memory; and
// filling one graph with 5,000 to 40,000 keys in rising time (as an editor or a file fills it) and
// in scattered time, in nanoseconds per key: flat per key while adding stays n log n.
// Run pinned to one CPU:
//    taskset -c 2 bench/bench_z2dParticleGraphBench --benchmark_repetitions=5
#include "scene/particles/graphField.h"
#include "scene/particles/particleEffect.h"
#include "scene/particles/particleEmitter.h"
#include "scene/sceneGraph.h"
#include "console/console.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "sim/simManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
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
   }

   /// A curve over 0..1000 with keys evenly spread, the first at 0.
   z2dGraphField keyedGraph(int keys)
   {
      z2dGraphField graph;
      graph.setBounds(1000, 0, 1000, 10);
      for (int k = 1; k < keys; ++k)
         graph.addDataKey(1000.0f * k / (keys - 1), F32((k * 37) % 1000));
      return graph;
   }

   /// Sample times that walk the whole range, so every key span is met.
   std::vector<F32> sampleTimes()
   {
      std::vector<F32> times(1024);
      for (size_t i = 0; i < times.size(); ++i)
         times[i] = 1000.0f * F32((i * 389) % 1024) / 1024.0f;
      return times;
   }

   void graphSample(benchmark::State& state)
   {
      const z2dGraphField graph = keyedGraph(int(state.range(0)));
      const std::vector<F32> times = sampleTimes();
      size_t i = 0;
      for (auto _ : state)
      {
         benchmark::DoNotOptimize(graph.getGraphValue(times[i++ & 1023]));
      }
      state.SetItemsProcessed(state.iterations());
   }

   void graphSampleWithVariation(benchmark::State& state)
   {
      const z2dGraphField base = keyedGraph(int(state.range(0)));
      const z2dGraphField variation = keyedGraph(int(state.range(0)));
      const std::vector<F32> times = sampleTimes();
      size_t i = 0;
      for (auto _ : state)
      {
         benchmark::DoNotOptimize(z2dGraphField::sampleBaseAndVariation(base, variation, times[i++ & 1023]));
      }
      state.SetItemsProcessed(state.iterations());
   }

   void loadEffectOf32Emitters(benchmark::State& state)
   {
      startSim();
      z2dSceneGraph* graph = new z2dSceneGraph;
      graph->registerObject();
      z2dParticleEffect* source = new z2dParticleEffect;
      source->registerObject();
      graph->addToScene(source, false);
      for (int e = 0; e < 32; ++e)
      {
         z2dParticleEmitter* emitter = source->addEmitter(nullptr);
         for (const z2dGraphSelection& entry : emitter->getGraphs().list())
            entry.graph->addDataKey(entry.graph->getMaxTime() / 2, entry.graph->getMaxValue() / 2);
      }
      std::vector<U8> bytes(1 << 20);
      MemStream out(U32(bytes.size()), bytes.data(), false, true);
      source->saveStream(out, z2dNextSerialiseKey(), 1);
      const U32 size = out.getPosition();

      z2dParticleEffect* target = new z2dParticleEffect;
      target->registerObject();
      graph->addToScene(target, false);
      for (auto _ : state)
      {
         MemStream in(size, bytes.data(), true, false);
         z2dLoadedObjects none;
         if (!target->loadStream(in, graph, none, true))
            state.SkipWithError("the effect did not load");
      }
      state.SetBytesProcessed(state.iterations() * size);
      source->deleteObject();
      target->deleteObject();
      graph->deleteObject();
   }

   void addKeys(benchmark::State& state)
   {
      const int keys = int(state.range(0));
      const bool scattered = state.range(1) != 0;
      for (auto _ : state)
      {
         z2dGraphField graph;
         graph.setBounds(F32(keys) + 1.0f, 0, 1000, 10);
         for (int k = 1; k <= keys; ++k)
            graph.addDataKey(F32(scattered ? (k * 7919) % keys + 1 : k), F32(k % 1000));
         benchmark::DoNotOptimize(graph.getDataKeyCount());
      }
      state.counters["ns/key"] = benchmark::Counter(F64(keys), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
      state.SetLabel(scattered ? "scattered" : "rising");
   }
}

BENCHMARK(graphSample)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(graphSampleWithVariation)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(loadEffectOf32Emitters)->Unit(benchmark::kMicrosecond);
BENCHMARK(addKeys)->ArgsProduct({{5000, 10000, 20000, 40000}, {0, 1}})->Unit(benchmark::kMillisecond);
