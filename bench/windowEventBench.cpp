// A mouse-motion flood through the window's event pump: the cost per motion event from the
// display's queue to the dispatched MouseMoveEvent, next to the bare queue (push and poll) in the
// same run, and the engine's allocations per loop pass once warm.
#include "console/console.h"
#include "core/stringTable.h"
#include "host/events.h"
#include "platform/gameInterface.h"
#include "platform/memoryManager.h"
#include "platform/platformWindow.h"
#include "platformSDL/window.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
   // Counts events with a non-negative x by adding the comparison as 0 or 1, so the handler reads
   // the event yet stays cheap.
   class CountingGame : public GameInterface
   {
   public:
      U64 moves = 0;
      void processMouseMoveEvent(MouseMoveEvent* event) override { moves += U64(event->xPos >= 0); }
   };

   // Runs the start-up once for both benchmarks and keeps the game for the life of the process; it
   // is never deleted.
   CountingGame& startGame()
   {
      static CountingGame* game = [] {
         // The variable is removed before Platform::init, so start-up code that looks for a
         // display through it finds none.
         unsetenv("DISPLAY");
         _StringTable::create();
         Con::init();
         GameInterface::initPreferences();
         Platform::init();
         createMainWindow(800, 600, false);
         winState.windowCreated = true;
         // Drops events left over from creating the window, so they are not counted with the
         // flood.
         Host::flushEvents();
         return new CountingGame;
      }();
      return *game;
   }

   void bareQueuePushAndPoll(benchmark::State& state)
   {
      // Called for its set-up alone; the returned game is not needed for the bare queue.
      startGame();
      SDL_Event motion = {};
      motion.type = SDL_MOUSEMOTION;
      motion.motion.x = 10;
      motion.motion.y = 20;
      SDL_Event out;
      for (auto _ : state)
      {
         SDL_PushEvent(&motion);
         SDL_PollEvent(&out);
         benchmark::DoNotOptimize(out);
      }
   }

   void motionThroughThePump(benchmark::State& state)
   {
      CountingGame& game = startGame();
      Host::Event motion;
      motion.kind = Host::EventKind::MouseMotion;
      motion.x = 10;
      motion.y = 20;
      const S64 perPass = state.range(0);
      // Warm up: the queues reach their working size.
      for (int i = 0; i < 4; ++i)
      {
         // Each pass queues its whole batch first, then pumps and dispatches once, so with 64
         // events the pass's fixed cost is shared by 64.
         for (S64 n = 0; n < perPass; ++n)
            Host::pushEvent(motion);
         Platform::process();
         game.processEvents();
      }
      // Read after the warm-up, so growth of the queues to their working size is left out of the
      // difference.
      const U32 allocationsBefore = MemoryManager::global().getAllocationCount();
      U64 passes = 0;
      for (auto _ : state)
      {
         for (S64 n = 0; n < perPass; ++n)
            Host::pushEvent(motion);
         Platform::process();
         game.processEvents();
         ++passes;
      }
      const double allocations = double(MemoryManager::global().getAllocationCount() - allocationsBefore);
      state.counters["ns_per_event"] = benchmark::Counter(double(perPass), benchmark::Counter::kIsIterationInvariantRate |
                                                                               benchmark::Counter::kInvert);
      // If 2 passes of 64 events made 128 allocations, this gives 64 per pass and the next counter
      // gives 1 per event.
      state.counters["allocs_per_pass"] = allocations / double(passes);
      state.counters["allocs_per_event"] = allocations / double(passes * U64(perPass));
   }
}

BENCHMARK(bareQueuePushAndPoll);
BENCHMARK(motionThroughThePump)->Arg(1)->Arg(64);
