// The scene tick's callback path: 10,000 behaviour components, each given one script callback per
// tick through Con::executeArgs, with 0, 1 and 3 behaviours defining the method (the object's
// own method in the 0 case) and with the method defined nowhere (only the isMethod look-ups).
// The counter is nanoseconds per callback; the same dispatch in Lua 5.4 is
// bench/objects/behaviorDispatch.lua, run by runScriptBench.sh.

#include "component/behaviors/behaviorComponent.h"
#include "component/behaviors/behaviorTemplate.h"
#include "console/console.h"
#include "sim/simBase.h"
#include "core/frameAllocator.h"
#include "core/stringTable.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
   void startEngine()
   {
      static bool started = false;
      if (started)
         return;
      started = true;
      if (!StringTable)
         _StringTable::create();
      if (!FrameAllocator::getBuffer())
         FrameAllocator::init();
      Con::init();
      Sim::init();
      Con::evaluate("function BenchOwn::onTick(%this) { $ticks++; }"
                    "function BenchTpl0::onTick(%this) { $ticks++; }"
                    "function BenchTpl1::onTick(%this) { $ticks++; }"
                    "function BenchTpl2::onTick(%this) { $ticks++; }"
                    "new BehaviorTemplate(BenchTpl0); new BehaviorTemplate(BenchTpl1); new BehaviorTemplate(BenchTpl2);"
                    "new BehaviorTemplate(BenchQuiet);",
                    false, "componentBench.cs");
   }

   constexpr int ObjectCount = 10000;

   /// behaviours: how many behaviours define onTick; ownMethod: the object defines it itself.
   void callbacks(benchmark::State& state, int behaviours, bool ownMethod, const char* method)
   {
      startEngine();
      std::vector<BehaviorComponent*> objects;
      const char* names[] = {"BenchTpl0", "BenchTpl1", "BenchTpl2"};
      for (int i = 0; i < ObjectCount; i++)
      {
         BehaviorComponent* object = new BehaviorComponent;
         if (ownMethod)
            object->setClassNamespace("BenchOwn");
         object->registerObject();
         for (int b = 0; b < behaviours; b++)
            object->addBehavior(static_cast<BehaviorTemplate*>(Sim::findObject(names[b]))->createInstance());
         if (behaviours == 0 && !ownMethod)
            object->addBehavior(static_cast<BehaviorTemplate*>(Sim::findObject("BenchQuiet"))->createInstance());
         objects.push_back(object);
      }
      for (auto _ : state)
         for (BehaviorComponent* object : objects)
            benchmark::DoNotOptimize(Con::executeArgs(object, 1, method));
      state.counters["ns/callback"] =
         benchmark::Counter(double(state.iterations()) * ObjectCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
      for (BehaviorComponent* object : objects)
         object->deleteObject();
   }

   void ownMethodOnly(benchmark::State& state) { callbacks(state, 0, true, "onTick"); }
   void oneBehaviour(benchmark::State& state) { callbacks(state, 1, false, "onTick"); }
   void threeBehaviours(benchmark::State& state) { callbacks(state, 3, false, "onTick"); }
   void definedNowhere(benchmark::State& state) { callbacks(state, 0, false, "onMissing"); }
}

BENCHMARK(ownMethodOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(oneBehaviour)->Unit(benchmark::kMillisecond);
BENCHMARK(threeBehaviours)->Unit(benchmark::kMillisecond);
BENCHMARK(definedNowhere)->Unit(benchmark::kMillisecond);
