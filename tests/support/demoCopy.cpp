/*
 * Mirrors the demo tree, found relative to the compiled-in test source folder, into a folder of
 * the test's choice.
 */
#include "support/demoCopy.h"

namespace fs = std::filesystem;

void copyDemoTo(const fs::path& to)
{
   const fs::path demo = fs::path(ZEMORA_TEST_SOURCE_DIR) / ".." / "demo";
   fs::create_directories(to);
   for (const fs::directory_entry& entry : fs::recursive_directory_iterator(demo))
   {
      const fs::path target = to / fs::relative(entry.path(), demo);
      // The iterator yields a folder before its contents, so a file's target folder already
      // exists.
      if (entry.is_directory())
         fs::create_directories(target);
      else if (entry.path().extension() != ".dso")
         fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
   }
}
