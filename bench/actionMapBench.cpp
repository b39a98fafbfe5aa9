// Input events through the action maps: GlobalActionMap with 200 bindings and four pushed maps of
// 50 each, 100,000 make, break and move events per run, every binding calling one counting native
// function. The floor is a std::unordered_map from (device, modifiers, code) to the same function,
// called the same way. The counter "ns_per_event" is the processor time per event.

#include "console/console.h"
#include "sim/simBase.h"
#include "sim/simSet.h"
#include "core/stringTable.h"
#include "input/actionMap.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
   // Nothing sets this back to zero, so the "calls" counter of actionMaps is a running total for
   // the process, over all repetitions run so far.
   U64 gCalls = 0;
}

CONSOLE_FUNCTION(benchCountInput, void, 2, 2, "(value) Counts calls.")
{
   ++gCalls;
}

namespace
{
   constexpr U32 EventCount = 100000;

   // Reads the processor time of the calling thread, so time spent waiting or given to other
   // processes is left out. Only the difference between two readings means anything.
   double threadSeconds()
   {
      timespec now;
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
      return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
   }

   // One binding in two forms: map, device and text go into the bind script, the numeric fields
   // into the events and the floor's keys. Both forms must describe the same input, or the events
   // would miss the binding.
   struct Binding
   {
      std::string map, device, text;
      U16 deviceType;
      U32 instance;
      U8 modifiers;
      U16 code;
      bool move;
   };

   // Gives 400 bindings: 192 buttons, 8 axes and 4 x 50 keys. Button index 70, for example,
   // becomes joystick2 (70 / 32), button6 (70 % 32), with code 0x106.
   std::vector<Binding> makeBindings()
   {
      std::vector<Binding> bindings;
      // The global map: buttons of six joysticks and the x axis of eight.
      for (U32 i = 0; i < 192; ++i)
         bindings.push_back({"GlobalActionMap", "joystick" + std::to_string(i / 32), "button" + std::to_string(i % 32),
                             JoystickDeviceType, i / 32, 0, U16(0x100 + i % 32), false});
      for (U32 i = 0; i < 8; ++i)
         bindings.push_back({"GlobalActionMap", "joystick" + std::to_string(i), "xaxis", JoystickDeviceType, i, 0,
                             0x20B, true});
      // Four pushed maps: fifty keys each, under their own modifiers.
      const char* prefixes[] = {"", "shift ", "ctrl ", "alt "};
      // Paired with prefixes by index: map 2 binds "ctrl " names and its events carry 0x04.
      const U8 modifiers[] = {0, 0x01, 0x04, 0x10};
      for (U32 map = 0; map < 4; ++map)
      {
         // Codes 33 to 82 make the fifty keys. The name comes from the code itself, so the script
         // text and the event's code agree.
         for (U32 key = 33; key < 83; ++key)
         {
            char name[ActionMap::MaxNameLength];
            ActionMap::getKeyString(key, name, sizeof(name));
            bindings.push_back({"benchMap" + std::to_string(map), "keyboard", std::string(prefixes[map]) + name,
                                KeyboardDeviceType, 0, modifiers[map], U16(key), false});
         }
      }
      return bindings;
   }

   // Steps through the bindings seven at a time, so neighbouring events use different ones. As 7
   // and 400 share no factor, 400 steps visit each binding once; a count divisible by 7 would
   // leave most of them out.
   std::vector<InputEvent> makeEvents(const std::vector<Binding>& bindings)
   {
      std::vector<InputEvent> events;
      events.reserve(EventCount);
      // The size is tested once per binding, so a make and its break stay together even at the
      // limit. A full pass gives 8 moves and 392 pairs, 792 events.
      for (U32 i = 0; events.size() < EventCount; ++i)
      {
         const Binding& binding = bindings[(i * 7) % bindings.size()];
         InputEvent event;
         event.deviceType = binding.deviceType;
         event.deviceInst = binding.instance;
         event.modifier = binding.modifiers;
         // A move carries its axis code in objType; a key or button has its kind there and its
         // code in objInst. The floor's look-up makes the same distinction.
         if (binding.move)
         {
            event.action = SI_MOVE;
            event.objType = binding.code;
            event.fValue = 0.25f;
            events.push_back(event);
            continue;
         }
         event.objType = binding.deviceType == KeyboardDeviceType ? SI_KEY : SI_BUTTON;
         event.objInst = binding.code;
         event.action = SI_MAKE;
         event.fValue = 1.0f;
         events.push_back(event);
         event.action = SI_BREAK;
         event.fValue = 0.0f;
         events.push_back(event);
      }
      return events;
   }

   struct Fixture
   {
      std::vector<Binding> bindings;
      std::vector<InputEvent> events;

      // The string table, console and simulation come up before any object is made. The global map
      // is registered under its name because the script's bind calls refer to it by that name.
      Fixture()
      {
         if (!StringTable)
            _StringTable::create();
         Con::init();
         Sim::init();
         ActionMap* global = new ActionMap;
         global->registerObject("GlobalActionMap");
         Sim::getActiveActionMapSet()->pushObject(global);
         std::string script;
         for (U32 map = 0; map < 4; ++map)
            script += "new ActionMap(benchMap" + std::to_string(map) + "); benchMap" + std::to_string(map) + ".push();";
         bindings = makeBindings();
         for (const Binding& binding : bindings)
            script += binding.map + ".bind(" + binding.device + ", \"" + binding.text + "\", benchCountInput);";
         // Run as one script, with the pushed maps created ahead of the binds that name them.
         Con::evaluate(script.c_str(), false, "actionMapBench");
         events = makeEvents(bindings);
      }
   };

   Fixture& fixture()
   {
      static Fixture instance;
      return instance;
   }

   // Packs the device type from bit 56, the instance from bit 40, the modifiers from bit 32 and
   // the code below. Instance 2, no modifiers and code 0x106 add 0x0000020000000106 to the device
   // bits. An instance over 16 bits would run into the device type.
   U64 bindingKey(U32 deviceType, U32 instance, U32 modifiers, U32 code)
   {
      return (U64(deviceType) << 56) | (U64(instance) << 40) | (U64(ActionMap::normaliseModifiers(modifiers)) << 32) | code;
   }

   void actionMaps(benchmark::State& state)
   {
      Fixture& f = fixture();
      double seconds = 0;
      U64 events = 0;
      for (auto _ : state)
      {
         const double start = threadSeconds();
         // The pushed maps are tried only when the global map did not handle the event.
         for (const InputEvent& event : f.events)
            if (!ActionMap::handleEventGlobal(&event))
               ActionMap::handleEvent(&event);
         seconds += threadSeconds() - start;
         events += f.events.size();
      }
      // Set-up is outside the sum: 0.02 s over 100,000 events would read as 200 ns.
      state.counters["ns_per_event"] = seconds * 1e9 / double(events);
      state.counters["calls"] = double(gCalls);
   }

   void unorderedMapFloor(benchmark::State& state)
   {
      Fixture& f = fixture();
      std::unordered_map<U64, InternedString> functions;
      // Filled before the timing starts, from the same bindings that made the events, so both
      // sides answer the same input.
      for (const Binding& binding : f.bindings)
         functions[bindingKey(binding.deviceType, binding.instance, binding.modifiers, binding.code)] =
            StringTable->insert("benchCountInput");
      double seconds = 0;
      U64 events = 0;
      for (auto _ : state)
      {
         const double start = threadSeconds();
         for (const InputEvent& event : f.events)
         {
            const U32 code = event.action == SI_MOVE ? event.objType : event.objInst;
            const auto found = functions.find(bindingKey(event.deviceType, event.deviceInst, event.modifier, code));
            if (found == functions.end())
               continue;
            // The function's name and the value as text: the two arguments benchCountInput is
            // declared to take.
            const char* argv[2] = {found->second, Con::floatToArg(event.fValue)};
            Con::executeFunction(2, argv);
         }
         seconds += threadSeconds() - start;
         events += f.events.size();
      }
      state.counters["ns_per_event"] = seconds * 1e9 / double(events);
   }
}

BENCHMARK(actionMaps)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(unorderedMapFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
