// Zip and resource manager figures: inflating a large entry (next to Info-ZIP's `unzip -p`),
// mounting an archive of 10,000 entries, and finding names in a tree of 20,000 files.
// Fixtures are made once in a temporary folder.

#include "console/console.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "core/stringTable.h"
#include "core/zip/zipArchive.h"
#include "platform/platformFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
   // Shifting 64 left by 20 bits gives 67,108,864 bytes, which is exactly 1,024 blocks of 65,536.
   constexpr size_t LargeEntrySize = 64u << 20;
   constexpr int MountEntries = 10000;
   constexpr int TreeFiles = 20000;

   // Built once by fixtures() and shared by the benchmarks in this program; the destructor deletes
   // the whole folder, so no path taken from here may be used after static destruction.
   struct Fixtures
   {
      std::filesystem::path root;
      std::string largeZip;
      std::string manyZipDir;
      std::string treeDir;
      std::vector<std::string> treeNames;

      Fixtures()
      {
         // The string table has to exist before the console starts, and it is created here only if
         // nothing else has done so.
         if (!StringTable)
            _StringTable::create();
         Con::init();
         // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array
         // and not a pointer to a literal.
         char pattern[] = "/tmp/zemora-zipbench-XXXXXX";
         root = mkdtemp(pattern);

         // A large, moderately compressible entry.
         {
            // The fixed seed yields the same word sequence on each run, which keeps the
            // compression ratio, and so the timings, comparable.
            std::mt19937 random(1);
            static const char* words[] = {"sprite ", "tile ", "canvas ", "sound ", "scene ", "\n", "zip ", "mod "};
            std::ofstream out(root / "large.txt", std::ios::binary);
            std::string chunk;
            for (size_t written = 0; written < LargeEntrySize; written += chunk.size())
            {
               chunk.clear();
               // Appending whole words can overshoot 65,536 by part of a word; the resize below
               // trims that, and also cuts the last chunk to whatever is still needed to reach
               // LargeEntrySize.
               while (chunk.size() < 65536)
                  chunk += words[random() % 8];
               chunk.resize(std::min<size_t>(65536, LargeEntrySize - written));
               out << chunk;
            }
         }
         largeZip = (root / "large.zip").string();
         // Only the archive is kept; the 64 MiB text is deleted once zip has succeeded.
         run("cd '" + root.string() + "' && zip -q large.zip large.txt && rm large.txt");

         // An archive of 10,000 small entries in 100 folders.
         manyZipDir = (root / "mount").string();
         // Entry i is named after i % 100 and i and holds i % 50 bytes, so entry 9907 becomes
         // d7/f9907.txt with 7 bytes, and every fiftieth entry is empty.
         run("mkdir -p '" + manyZipDir + "' && cd '" + manyZipDir + "' && python3 -c \"import zipfile; "
             "z=zipfile.ZipFile('many.zip','w'); [z.writestr('d%d/f%d.txt' % (i % 100, i), 'x' * (i % 50)) "
             "for i in range(" + std::to_string(MountEntries) + ")]\"");

         // A tree of 20,000 files in 200 folders.
         treeDir = (root / "tree").string();
         for (int i = 0; i < TreeFiles; ++i)
         {
            // The slashes bind tighter than +=, so the number is glued to the finished path
            // without a separator: i = 417 gives root/tree/d17.
            const std::filesystem::path folder = root / "tree" / "d" += std::to_string(i % 200);
            // The first 200 values of i name each folder once, so every folder exists before a
            // later file needs it.
            if (i < 200)
               std::filesystem::create_directories(folder);
            const std::string name = std::to_string(i).insert(0, 1, 'f') + ".txt";
            std::ofstream(folder / name) << i;
            treeNames.push_back((folder / name).string());
         }
      }
      ~Fixtures() { std::filesystem::remove_all(root); }

      // A failed command is reported but does not stop the run; the size and mount checks in the
      // benchmarks then catch the missing archive.
      static void run(const std::string& command)
      {
         if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "fixture command failed: %s\n", command.c_str());
      }
   };

   // The static is constructed on the first call, so the slow setup runs when a benchmark first
   // asks for it, before its timed loop, and later calls reuse it.
   Fixtures& fixtures()
   {
      static Fixtures instance;
      return instance;
   }

   // Each iteration opens the archive afresh, so the figure includes reading its directory as well
   // as inflating the entry.
   void BM_InflateLargeEntry(benchmark::State& state)
   {
      Fixtures& f = fixtures();
      std::vector<char> buffer(65536);
      for (auto _ : state)
      {
         Zip::ZipArchive archive;
         archive.openArchive(f.largeZip.c_str(), Zip::ZipArchive::Read);
         Stream* entry = archive.openFile("large.txt", Zip::ZipArchive::Read);
         U64 total = 0;
         while (entry && entry->getStatus() == Stream::Ok)
         {
            // Bytes are counted by how far the position moves, and a read that succeeds without
            // moving ends the loop instead of spinning forever.
            const U32 before = entry->getPosition();
            if (!entry->read(U32(buffer.size()), buffer.data()) || entry->getPosition() == before)
               break;
            total += entry->getPosition() - before;
         }
         archive.closeFile(entry);
         // Guards the figure: a short or failed read would otherwise look like a very fast one.
         if (total != LargeEntrySize)
            state.SkipWithError("entry size mismatch");
      }
      state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(LargeEntrySize));
   }
   BENCHMARK(BM_InflateLargeEntry)->Unit(benchmark::kMillisecond);

   // The figure includes starting a shell and the unzip process, not just the inflating.
   void BM_UnzipPipeToNull(benchmark::State& state)
   {
      Fixtures& f = fixtures();
      const std::string command = "unzip -p '" + f.largeZip + "' > /dev/null";
      for (auto _ : state)
         if (std::system(command.c_str()) != 0)
            state.SkipWithError("unzip failed");
      state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(LargeEntrySize));
   }
   // The work happens in a child process, whose CPU time is not charged to this one, so wall-clock
   // time is what has to be measured.
   BENCHMARK(BM_UnzipPipeToNull)->Unit(benchmark::kMillisecond)->UseRealTime();

   void BM_MountArchiveOf10000Entries(benchmark::State& state)
   {
      Fixtures& f = fixtures();
      for (auto _ : state)
      {
         ResourceManager::create();
         ResourceManager::addPath(f.manyZipDir.c_str());
         // The check and the teardown stay outside the timing, leaving just create and addPath to
         // be measured.
         state.PauseTiming();
         if (!ResourceManager::exists((f.manyZipDir + "/many/d7/f9907.txt").c_str()))
            state.SkipWithError("entry not mounted");
         ResourceManager::destroy();
         state.ResumeTiming();
      }
   }
   BENCHMARK(BM_MountArchiveOf10000Entries)->Unit(benchmark::kMillisecond);

   void BM_FindInTreeOf20000Files(benchmark::State& state)
   {
      Fixtures& f = fixtures();
      ResourceManager::create();
      ResourceManager::addPath(f.treeDir.c_str());
      size_t next = 0;
      for (auto _ : state)
      {
         benchmark::DoNotOptimize(ResourceManager::find(f.treeNames[next].c_str()));
         // 7919 shares no factor with 20,000, so the steps 0, 7919, 15838, 3757 and so on visit
         // every file before repeating, in an order that jumps between folders.
         next = (next + 7919) % f.treeNames.size();
      }
      // The timed loop ignores its results, so one lookup afterwards confirms that the tree was
      // really mounted.
      if (!ResourceManager::find(f.treeNames[123].c_str()))
         state.SkipWithError("file not found");
      ResourceManager::destroy();
   }
   BENCHMARK(BM_FindInTreeOf20000Files);
}
