// Reading a 10 MB text file line by line: FileStream::readLine next to std::getline.

#include "core/fileStream.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace
{
   // The least size of the text. The line that crosses it can add at most 120 bytes (119 letters
   // and a two-byte ending), which the reserve below covers.
   constexpr size_t kTextSize = 10 * 1024 * 1024;

   // Writes the file on the first call and returns the same path afterwards, so both benchmarks
   // read identical bytes. They call it before their timed loops.
   const std::string& textFile()
   {
      static const std::string path = [] {
         // The random suffix keeps runs at the same time apart, while the fixed seed below keeps
         // the contents equal.
         const std::string file =
            (std::filesystem::temp_directory_path() / ("zemora-readline-bench-" + std::to_string(std::random_device{}()) + ".txt"))
               .string();
         std::mt19937 random(5);
         std::string text;
         text.reserve(kTextSize + 200);
         while (text.size() < kTextSize)
         {
            const int length = int(random() % 120);
            for (int i = 0; i < length; ++i)
               text.push_back(char('a' + random() % 26));
            // About a quarter of the lines end in CR LF. The file is written in binary mode so
            // that the endings stay as made here.
            text += random() % 4 == 0 ? "\r\n" : "\n";
         }
         // The temporary stream is closed at the end of this statement, so the data is written out
         // before a reader opens the path.
         std::ofstream(file, std::ios::binary).write(text.data(), std::streamsize(text.size()));
         return file;
      }();
      return path;
   }

   struct RemoveTextFile
   {
      ~RemoveTextFile()
      {
         std::error_code ignored;
         std::filesystem::remove(textFile(), ignored);
      }
   };

   void fileStreamReadLine(benchmark::State& state)
   {
      static RemoveTextFile cleanup;
      const std::string& path = textFile();
      // Long enough for the longest line, 119 letters, with its ending.
      char line[1024];
      for (auto _ : state)
      {
         FileStream stream;
         stream.open(path.c_str(), FileStream::Read);
         size_t lines = 0;
         while (stream.getStatus() == Stream::Ok)
         {
            stream.readLine(line, sizeof(line));
            ++lines;
         }
         benchmark::DoNotOptimize(lines);
      }
      state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
   }
   BENCHMARK(fileStreamReadLine)->Unit(benchmark::kMillisecond);

   void stdGetline(benchmark::State& state)
   {
      const std::string& path = textFile();
      // Kept across lines and iterations, so its memory is soon large enough and allocation hardly
      // counts. std::getline leaves the CR of a CR LF ending in the string.
      std::string line;
      for (auto _ : state)
      {
         std::ifstream in(path, std::ios::binary);
         size_t lines = 0;
         while (std::getline(in, line))
            ++lines;
         benchmark::DoNotOptimize(lines);
      }
      state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
   }
   BENCHMARK(stdGetline)->Unit(benchmark::kMillisecond);
}
