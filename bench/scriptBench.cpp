// The script suite under Google Benchmark, beside Lua 5.4 in the same process: every
// bench/scripts/*.cs, bench/objects/*.cs and bench/shapes/*.cs file is one benchmark "zemora/<suite>/<name>" and,
// where the same program exists as <name>.lua, one "lua/<suite>/<name>". Each iteration loads the
// program untimed (compiling it, and for the engine starting the simulation so the object
// programs find the id and name dictionaries and the root group) and times its benchRun() alone;
// a program that leaves scheduled calls pending has them run by advancing the simulation clock
// inside the timed span. Both languages are timed with the same clock (std::chrono::steady_clock,
// nanoseconds) as manual time, one run per iteration and one iteration per benchmark. The label
// is the program's result. bench/runScriptBench.sh starts this program once per run and program
// (a fresh process each time, as a game starts), pinned to one CPU, and tabulates the medians and
// ratios.
//
// The programs are found in the source folder this program was built from (an absolute path, so
// it runs from any folder), or in the folder named by ZEMORA_BENCH_DIR (the folder that holds
// scripts/, objects/ and shapes/); finding none is an error.

#include "console/console.h"
#include "sim/simBase.h"
#include "core/stringTable.h"

#include <benchmark/benchmark.h>

#ifdef ZEMORA_BENCH_LUA
#include <lua.hpp>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Stand-ins for the two text functions the string program uses, registered only when the engine
// does not provide them, so the suite runs at every stage of the engine.
const char* benchStrLen(SimObject*, S32, const char** argv)
{
   char* out = Con::allocReturnBuffer(16);
   std::snprintf(out, 16, "%d", S32(std::strlen(argv[1])));
   return out;
}

const char* benchGetSubStr(SimObject*, S32, const char** argv)
{
   const S32 length = S32(std::strlen(argv[1]));
   S32 start = std::atoi(argv[2]);
   S32 count = std::atoi(argv[3]);
   if (start < 0 || count < 0 || start >= length)
      return "";
   count = std::min(count, length - start);
   char* out = Con::allocReturnBuffer(U32(count) + 1);
   std::memcpy(out, argv[1] + start, size_t(count));
   out[count] = 0;
   return out;
}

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
   if (!Con::isFunction("strlen"))
      Con::addCommand(nullptr, "strlen", &benchStrLen, "(string)", 2, 2);
   if (!Con::isFunction("getSubStr"))
      Con::addCommand(nullptr, "getSubStr", &benchGetSubStr, "(string, start, count)", 4, 4);
   // What bench/timeScript.cs does when a program's scheduled calls are done.
   Con::evaluate("function benchFinish(%result) { $Bench::result = %result; }", false, nullptr);
}

using BenchClock = std::chrono::steady_clock;

double secondsSince(BenchClock::time_point start)
{
   return std::chrono::duration<double>(BenchClock::now() - start).count();
}

void runScript(benchmark::State& state, const std::string& path)
{
   startEngine();
   std::ifstream file(path, std::ios::binary);
   std::stringstream text;
   text << file.rdbuf();
   const std::string script = text.str();
   std::string result;
   for (auto _ : state)
   {
      Con::evaluate(script.c_str(), false, path.c_str());
      Con::setBoolVariable("$Bench::pending", false);
      const BenchClock::time_point start = BenchClock::now();
      result = Con::evaluate("return benchRun();", false, nullptr);
      if (Con::getBoolVariable("$Bench::pending"))
      {
         Sim::advanceTime(1);
         result = Con::getVariable("$Bench::result");
      }
      state.SetIterationTime(secondsSince(start));
   }
   state.SetLabel(result);
}

#ifdef ZEMORA_BENCH_LUA
/// One Lua program: a fresh state per iteration, the file run untimed, benchRun() timed.
void runLua(benchmark::State& state, const std::string& path)
{
   std::string result;
   for (auto _ : state)
   {
      lua_State* lua = luaL_newstate();
      luaL_openlibs(lua);
      if (luaL_dofile(lua, path.c_str()) != LUA_OK)
      {
         state.SkipWithError(lua_tostring(lua, -1));
         lua_close(lua);
         return;
      }
      lua_getglobal(lua, "benchRun");
      const BenchClock::time_point start = BenchClock::now();
      const int status = lua_pcall(lua, 0, 1, 0);
      state.SetIterationTime(secondsSince(start));
      if (status != LUA_OK)
      {
         state.SkipWithError(lua_tostring(lua, -1));
         lua_close(lua);
         return;
      }
      result = luaL_tolstring(lua, -1, nullptr);
      lua_close(lua);
   }
   state.SetLabel(result);
}
#endif

std::filesystem::path benchFolder()
{
   if (const char* folder = std::getenv("ZEMORA_BENCH_DIR"))
      return folder;
   return ZEMORA_BENCH_SOURCE_DIR;
}

void registerOne(const std::string& name, void (*run)(benchmark::State&, const std::string&), const std::string& path)
{
   benchmark::RegisterBenchmark(name.c_str(), [run, path](benchmark::State& state) { run(state, path); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      // One run: what one run leaves in the engine (freed objects, names, strings) slows the next,
      // so each run belongs in a fresh process (runScriptBench.sh starts one per run).
      ->Iterations(1);
}

/// Registers every program of one suite folder as "zemora/<suite>/<file name>", and its Lua
/// version as "lua/<suite>/<file name>".
int registerSuite(const char* suite)
{
   std::vector<std::filesystem::path> scripts;
   std::error_code error;
   for (const auto& entry : std::filesystem::directory_iterator(benchFolder() / suite, error))
      if (entry.path().extension() == ".cs")
         scripts.push_back(entry.path());
   std::sort(scripts.begin(), scripts.end());
   for (const auto& path : scripts)
   {
      const std::string name = std::string(suite) + "/" + path.stem().string();
      registerOne("zemora/" + name, &runScript, path.string());
#ifdef ZEMORA_BENCH_LUA
      std::filesystem::path lua = path;
      lua.replace_extension(".lua");
      if (std::filesystem::exists(lua))
         registerOne("lua/" + name, &runLua, lua.string());
#endif
   }
   return int(scripts.size());
}

/// Without programs the run would print "Failed to match any benchmarks" and succeed: it fails.
int registerSuites()
{
   const int found = registerSuite("scripts") + registerSuite("objects") + registerSuite("shapes");
   if (found == 0)
   {
      std::fprintf(stderr, "bench_scriptBench: no programs in %s/scripts or %s/objects (set ZEMORA_BENCH_DIR)\n",
                   benchFolder().string().c_str(), benchFolder().string().c_str());
      std::exit(1);
   }
   return found;
}

const int gRegistered = registerSuites();
} // namespace
