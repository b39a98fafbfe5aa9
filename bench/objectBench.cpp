// The object suite: every bench/objects/*.cs file is one benchmark that compiles and runs the file
// with the simulation started (objects need the id and name dictionaries and the root group). The
// label is the script's result, to compare with the Lua twin; bench/runObjectBench.sh puts both side
// by side.

#include "console/console.h"
#include "console/simBase.h"
#include "core/stringTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
void startSimulation()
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

void runObjectScript(benchmark::State& state, const std::string& path)
{
   startSimulation();
   std::ifstream file(path, std::ios::binary);
   std::stringstream text;
   text << file.rdbuf();
   const std::string script = text.str();
   std::string result;
   for (auto _ : state)
      result = Con::evaluate(script.c_str(), false, path.c_str());
   state.SetLabel(result);
}

const int gRegistered = [] {
   const std::filesystem::path folder = std::filesystem::path(__FILE__).parent_path() / "objects";
   std::vector<std::filesystem::path> scripts;
   std::error_code error;
   for (const auto& entry : std::filesystem::directory_iterator(folder, error))
      if (entry.path().extension() == ".cs")
         scripts.push_back(entry.path());
   std::sort(scripts.begin(), scripts.end());
   for (const auto& path : scripts)
      benchmark::RegisterBenchmark(("object/" + path.stem().string()).c_str(),
                                   [p = path.string()](benchmark::State& state) { runObjectScript(state, p); })
         ->Unit(benchmark::kMillisecond);
   return int(scripts.size());
}();
} // namespace
