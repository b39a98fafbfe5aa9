// The per-tick script boundary of the 2D scene: calls per second of a scene object's
// setPosition("x y"), setLinearVelocity(x, y) and getPosition() from script, beside Lua 5.4
// calling C functions that parse and store (or format) the same two numbers, in the same run.
// Each benchmark runs one script loop of kCalls calls, compiled untimed, timed with one clock
// (std::chrono::steady_clock) as manual time; items per second are calls per second.
// The dispatch pair times the other direction, the engine calling into script: one "onUpdate" as
// the tick raises it and one "onCollision" with its seven argument texts, to empty script methods,
// beside Lua calling an empty Lua function with the same arguments from C.
//
// Run by hand, pinned to one CPU, five repetitions:
//   taskset -c 2 build/bench/bench_z2dScriptBoundaryBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "scene/debugStats.h"
#include "scene/object/sceneObject.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "sim/simBase.h"

#include <benchmark/benchmark.h>

#ifdef ZEMORA_BENCH_LUA
#include <lua.hpp>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Shared by the script loops, the dispatch loops and the items count, so per-call rates stay right
// if it changes: an iteration of 10 ms means 100 ns a call.
constexpr int kCalls = 100000;

using BenchClock = std::chrono::steady_clock;

// A duration of double with the default period counts in seconds, the unit SetIterationTime
// expects.
double secondsSince(BenchClock::time_point start)
{
   return std::chrono::duration<double>(BenchClock::now() - start).count();
}

// Each engine benchmark calls this first, since a filter may run any one of them alone. The
// objects and script functions then stay for the whole process.
void startEngine()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   if (!StringTable)
      _StringTable::create();
   Con::init();
   Sim::init();
   // The two setters differ on purpose: SPC joins the numbers into one text argument, such as "7
   // 7", while setLinearVelocity gets two arguments. The mover's class field names the namespace
   // that holds the two empty callbacks, so dispatch finds a method and runs no body.
   Con::evaluate("$BenchObject = new z2dSceneObject();"
                 "function benchSetPosition(%o, %n) { for (%i = 0; %i < %n; %i++) %o.setPosition(%i SPC %i); }"
                 "function benchSetLinearVelocity(%o, %n) { for (%i = 0; %i < %n; %i++) %o.setLinearVelocity(%i, %i); }"
                 "function benchGetPosition(%o, %n) { for (%i = 0; %i < %n; %i++) %p = %o.getPosition(); return %p; }"
                 "$BenchScene = new z2dSceneGraph();"
                 "$BenchMover = new z2dSceneObject() { class = BenchMover; };"
                 "$BenchScene.addToScene($BenchMover);"
                 "$BenchMover.enableUpdateCallback();"
                 "function BenchMover::onUpdate(%this) {}"
                 "function BenchMover::onCollision(%this, %other, %srcRef, %dstRef, %time, %normal, %count, %contacts) {}",
                 false, nullptr);
}

/// The seven texts "onCollision" receives after the object, as a collision formats them.
const char* const kCollisionArguments[7] = {"1234", "0", "0", "0.250000", "0.000000 -1.000000", "1",
                                            "10.000000 5.000000"};

// Null when the lookup finds nothing or finds another type, as dynamic_cast passes null through;
// both callers test for it.
z2dSceneObject* benchMover()
{
   return dynamic_cast<z2dSceneObject*>(Sim::findObject(Con::getVariable("$BenchMover")));
}

// Goes through the object's own onUpdate, so the time includes what that C++ method does around
// the script call.
void runZemoraUpdateDispatch(benchmark::State& state)
{
   startEngine();
   z2dSceneObject* mover = benchMover();
   if (!mover)
   {
      state.SkipWithError("no scene object");
      return;
   }
   z2dDebugStats stats;
   // Only the span handed to SetIterationTime counts, because the benchmark is registered with
   // UseManualTime.
   for (auto _ : state)
   {
      const BenchClock::time_point start = BenchClock::now();
      for (int i = 0; i < kCalls; ++i)
         mover->onUpdate(0.0f, 0.032f, stats);
      state.SetIterationTime(secondsSince(start));
   }
   state.SetItemsProcessed(state.iterations() * kCalls);
}

// Raises the callback straight through the console, so no collision detection or formatting of the
// arguments is timed.
void runZemoraCollisionDispatch(benchmark::State& state)
{
   startEngine();
   z2dSceneObject* mover = benchMover();
   if (!mover)
   {
      state.SkipWithError("no scene object");
      return;
   }
   const char* const* a = kCollisionArguments;
   for (auto _ : state)
   {
      const BenchClock::time_point start = BenchClock::now();
      // The count of 8 is the method name plus its seven texts; the object is passed separately
      // and not counted.
      for (int i = 0; i < kCalls; ++i)
         Con::executeArgs(mover, 8, "onCollision", a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
      state.SetIterationTime(secondsSince(start));
   }
   state.SetItemsProcessed(state.iterations() * kCalls);
}

void runZemora(benchmark::State& state, const char* function)
{
   startEngine();
   // Built once, before the clock starts, giving for example "benchSetPosition($BenchObject,
   // 100000);".
   const std::string call = std::string(function) + "($BenchObject, " + std::to_string(kCalls) + ");";
   for (auto _ : state)
   {
      const BenchClock::time_point start = BenchClock::now();
      // The loop function was defined in startEngine; what evaluate spends on this one-line call
      // is inside the timed span, but is spread over kCalls calls.
      Con::evaluate(call.c_str(), false, nullptr);
      state.SetIterationTime(secondsSince(start));
   }
   state.SetItemsProcessed(state.iterations() * kCalls);
}

#ifdef ZEMORA_BENCH_LUA
/// What the Lua side stores: the two numbers of each call.
struct LuaBody
{
   // The zeros matter: each run makes a new body, so the getPosition benchmark, which sets nothing
   // first, formats "0.000000 0.000000".
   float x = 0, y = 0, vx = 0, vy = 0;
};

// Never returns null: a first argument of another type raises a Lua error, which ends the
// lua_pcall in runLua.
LuaBody* bodyOf(lua_State* lua)
{
   return static_cast<LuaBody*>(luaL_checkudata(lua, 1, "BenchBody"));
}

int luaSetPosition(lua_State* lua)
{
   LuaBody* body = bodyOf(lua);
   const char* text = luaL_checkstring(lua, 2);
   char* end = nullptr;
   // For "12 34" the first strtof stops at the space and leaves end there; the second skips the
   // space and reads 34. Text with no number gives 0 for both.
   body->x = std::strtof(text, &end);
   body->y = std::strtof(end, nullptr);
   return 0;
}

int luaSetLinearVelocity(lua_State* lua)
{
   LuaBody* body = bodyOf(lua);
   body->vx = float(luaL_checknumber(lua, 2));
   body->vy = float(luaL_checknumber(lua, 3));
   return 0;
}

int luaGetPosition(lua_State* lua)
{
   const LuaBody* body = bodyOf(lua);
   // Just large enough for the worst finite case: a float prints in at most 47 characters with %f
   // (sign, 39 digits, point, 6 decimals), so two, a space and the terminator take 96.
   char text[96];
   std::snprintf(text, sizeof(text), "%f %f", body->x, body->y);
   lua_pushstring(lua, text);
   return 1;
}

// Lua's for includes its upper bound, so 0 to n - 1 makes n passes, as the engine's loops do.
const char* const kLuaProgram = R"(
function benchSetPosition(o, n) for i = 0, n - 1 do o:setPosition(i .. " " .. i) end end
function benchSetLinearVelocity(o, n) for i = 0, n - 1 do o:setLinearVelocity(i, i) end end
function benchGetPosition(o, n) local p for i = 0, n - 1 do p = o:getPosition() end return p end
mover = {}
function mover:onUpdate() end
function mover:onCollision(other, srcRef, dstRef, time, normal, count, contacts) end
)";

void runLua(benchmark::State& state, const char* function)
{
   lua_State* lua = luaL_newstate();
   luaL_openlibs(lua);
   luaL_newmetatable(lua, "BenchBody");
   const luaL_Reg methods[] = {{"setPosition", &luaSetPosition},
                               {"setLinearVelocity", &luaSetLinearVelocity},
                               {"getPosition", &luaGetPosition},
                               {nullptr, nullptr}};
   // Becomes the metatable's __index, which is how o:setPosition finds the C function. The
   // metatable stays in the registry under "BenchBody" after the pop.
   luaL_newlib(lua, methods);
   lua_setfield(lua, -2, "__index");
   lua_pop(lua, 1);
   if (luaL_dostring(lua, kLuaProgram) != LUA_OK)
   {
      // The message belongs to the Lua state, so it is read before lua_close.
      state.SkipWithError(lua_tostring(lua, -1));
      lua_close(lua);
      return;
   }
   // Lua returns raw memory, so placement new is needed to run the field initialisers. Lua owns
   // the block, and LuaBody needs no destructor.
   new (lua_newuserdatauv(lua, sizeof(LuaBody), 0)) LuaBody;
   luaL_setmetatable(lua, "BenchBody");
   lua_setglobal(lua, "benchObject");
   for (auto _ : state)
   {
      // lua_pcall consumes the function and its arguments, so they are pushed again each pass,
      // before the clock starts.
      lua_getglobal(lua, function);
      lua_getglobal(lua, "benchObject");
      // An integer, not a float, keeps the loop variable an integer, so the text is "7 7" and not
      // "7.0 7.0".
      lua_pushinteger(lua, kCalls);
      const BenchClock::time_point start = BenchClock::now();
      const int status = lua_pcall(lua, 2, 0, 0);
      state.SetIterationTime(secondsSince(start));
      if (status != LUA_OK)
      {
         state.SkipWithError(lua_tostring(lua, -1));
         break;
      }
   }
   lua_close(lua);
   state.SetItemsProcessed(state.iterations() * kCalls);
}

/// Calls mover:onUpdate() or mover:onCollision(...) from C, kCalls times, as an engine written
/// around Lua would raise them.
void runLuaDispatch(benchmark::State& state, bool collision)
{
   lua_State* lua = luaL_newstate();
   luaL_openlibs(lua);
   if (luaL_dostring(lua, kLuaProgram) != LUA_OK)
   {
      state.SkipWithError(lua_tostring(lua, -1));
      lua_close(lua);
      return;
   }
   lua_getglobal(lua, "mover");
   // An absolute index stays valid while calls push and pop above it, and the table's place on the
   // stack keeps it reachable.
   const int mover = lua_gettop(lua);
   const char* const method = collision ? "onCollision" : "onUpdate";
   for (auto _ : state)
   {
      const BenchClock::time_point start = BenchClock::now();
      for (int i = 0; i < kCalls; ++i)
      {
         // The method is looked up by name on every call, inside the timed span, so lookup is part
         // of the measured cost.
         lua_getfield(lua, mover, method);
         lua_pushvalue(lua, mover);
         // Starts at 1 for the table itself, the hidden self of a colon method; onCollision ends
         // with 8 arguments, onUpdate with 1.
         int arguments = 1;
         if (collision)
            for (const char* argument : kCollisionArguments)
            {
               lua_pushstring(lua, argument);
               ++arguments;
            }
         // Pops the function and its arguments and asks for no results, so the stack is back to
         // the mover before the next call.
         if (lua_pcall(lua, arguments, 0, 0) != LUA_OK)
         {
            state.SkipWithError(lua_tostring(lua, -1));
            lua_close(lua);
            return;
         }
      }
      state.SetIterationTime(secondsSince(start));
   }
   lua_close(lua);
   state.SetItemsProcessed(state.iterations() * kCalls);
}
#endif

// The lambdas capture the function pointer, not its text, so it must stay valid until the
// benchmarks run; the literals passed below do.
void registerPair(const char* name, const char* function)
{
   benchmark::RegisterBenchmark((std::string("zemora/") + name).c_str(),
                                [function](benchmark::State& state) { runZemora(state, function); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
#ifdef ZEMORA_BENCH_LUA
   benchmark::RegisterBenchmark((std::string("lua/") + name).c_str(),
                                [function](benchmark::State& state) { runLua(state, function); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
#endif
}

// The initialiser registers everything before main runs. It starts neither engine nor Lua; that
// waits until a benchmark executes.
const int gRegistered = [] {
   registerPair("setPosition", "benchSetPosition");
   registerPair("setLinearVelocity", "benchSetLinearVelocity");
   registerPair("getPosition", "benchGetPosition");
   benchmark::RegisterBenchmark("zemora/dispatch/onUpdate", &runZemoraUpdateDispatch)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
   benchmark::RegisterBenchmark("zemora/dispatch/onCollision", &runZemoraCollisionDispatch)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
#ifdef ZEMORA_BENCH_LUA
   benchmark::RegisterBenchmark("lua/dispatch/onUpdate", [](benchmark::State& state) { runLuaDispatch(state, false); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
   benchmark::RegisterBenchmark("lua/dispatch/onCollision",
                                [](benchmark::State& state) { runLuaDispatch(state, true); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
#endif
   return 3;
}();
} // namespace
