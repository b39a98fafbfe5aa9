// The script suite under Google Benchmark: every bench/scripts/*.cs and bench/objects/*.cs file is
// one benchmark that compiles the file (as Con::evaluate does for a script file) and calls its
// benchRun(), with the simulation started so the object programs find the id and name
// dictionaries and the root group; a program that leaves scheduled calls pending has them run by
// advancing the simulation clock. The label is the program's result.
// The comparison with Lua (bench/runScriptBench.sh) times both languages inside their own
// process instead; this program is for profiling the engine side.
//
// The programs are found beside this source file, or in the folder named by ZEMORA_BENCH_DIR (the
// folder that holds scripts/ and objects/).

#include "console/console.h"
#include "sim/simBase.h"
#include "core/stringTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
      result = Con::evaluate("return benchRun();", false, nullptr);
      if (Con::getBoolVariable("$Bench::pending"))
      {
         Sim::advanceTime(1);
         result = Con::getVariable("$Bench::result");
      }
   }
   state.SetLabel(result);
}

std::filesystem::path benchFolder()
{
   if (const char* folder = std::getenv("ZEMORA_BENCH_DIR"))
      return folder;
   return std::filesystem::path(__FILE__).parent_path();
}

/// Registers every program of one suite folder as "<suite>/<file name>".
int registerSuite(const char* folder, const char* suite)
{
   std::vector<std::filesystem::path> scripts;
   std::error_code error;
   for (const auto& entry : std::filesystem::directory_iterator(benchFolder() / folder, error))
      if (entry.path().extension() == ".cs")
         scripts.push_back(entry.path());
   std::sort(scripts.begin(), scripts.end());
   for (const auto& path : scripts)
      benchmark::RegisterBenchmark((std::string(suite) + "/" + path.stem().string()).c_str(),
                                   [p = path.string()](benchmark::State& state) { runScript(state, p); })
         ->Unit(benchmark::kMillisecond);
   return int(scripts.size());
}

const int gRegistered = registerSuite("scripts", "script") + registerSuite("objects", "object");
} // namespace
