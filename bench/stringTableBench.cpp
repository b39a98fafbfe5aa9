// String-table interning: inserts and look-ups of 50,000 script-like identifiers spelt in mixed
// case, the way the compiler and the console meet names.

#include "core/stringTable.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace
{
   constexpr int kNames = 50000;

   // Built once, on first use, with a fixed seed, so the three benchmarks share one list and
   // generating it is never timed.
   const std::vector<std::string>& identifiers()
   {
      static const std::vector<std::string> names = [] {
         const char* prefixes[] = {"$pref::Video::", "$Game::", "Player", "onCollision", "GuiControl", "mSprite",
                                   "SceneObject::", "%this.", "datablock", "ActionMap::bind", "$Server::Pref",
                                   "getWord", "Particle", "TileLayer_", "onMouseDown", "z2dStaticSprite"};
         std::mt19937 random(99);
         std::vector<std::string> out;
         out.reserve(kNames);
         for (int i = 0; i < kNames; ++i)
         {
            // The modulus must match the 16 prefixes. Name 18 takes prefix 2 and becomes
            // PlayerField18 before its case is mixed. The trailing number keeps names distinct
            // even when case is ignored.
            std::string name = prefixes[i % 16];
            name += "Field" + std::to_string(i);
            // Mixed case, as scripts spell the same names differently.
            for (char& c : name)
               if (std::isalpha(static_cast<unsigned char>(c)) && random() % 3 == 0)
                  c = char(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
            out.push_back(name);
         }
         return out;
      }();
      return names;
   }

   void insertFresh(benchmark::State& state)
   {
      const auto& names = identifiers();
      for (auto _ : state)
      {
         // A new table for each pass means no name is there beforehand. Building and destroying
         // the table falls inside the timed loop too.
         _StringTable table;
         for (const std::string& name : names)
            benchmark::DoNotOptimize(table.insert(name.c_str()));
      }
      state.SetItemsProcessed(state.iterations() * kNames);
   }
   BENCHMARK(insertFresh)->Unit(benchmark::kMillisecond);

   void lookupOtherCase(benchmark::State& state)
   {
      const auto& names = identifiers();
      _StringTable table;
      for (const std::string& name : names)
         table.insert(name.c_str());
      // Upper-casing leaves digits and punctuation alone, so each spelling differs from the stored
      // one only in case. The copies are made before timing starts.
      std::vector<std::string> upper = names;
      for (std::string& name : upper)
         for (char& c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
      for (auto _ : state)
         for (const std::string& name : upper)
            benchmark::DoNotOptimize(table.lookup(name.c_str()));
      // Each pass handles the whole list, so items are names and the reported rate is per name,
      // not per pass.
      state.SetItemsProcessed(state.iterations() * kNames);
   }
   BENCHMARK(lookupOtherCase)->Unit(benchmark::kMillisecond);

   // The table is filled before timing with the very same spellings, so the timed inserts meet
   // names already present, in contrast to insertFresh.
   void insertExisting(benchmark::State& state)
   {
      const auto& names = identifiers();
      _StringTable table;
      for (const std::string& name : names)
         table.insert(name.c_str());
      for (auto _ : state)
         for (const std::string& name : names)
            benchmark::DoNotOptimize(table.insert(name.c_str()));
      state.SetItemsProcessed(state.iterations() * kNames);
   }
   BENCHMARK(insertExisting)->Unit(benchmark::kMillisecond);
}
