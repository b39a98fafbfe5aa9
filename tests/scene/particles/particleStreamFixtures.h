#pragma once
// The particle stream fixtures that particleStreams.py writes with Python's construct: made once
// per test program into a temporary folder, read by name.

#include "support/pythonSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <string>

inline std::string particleStreamFixture(const std::string& name)
{
   static TempDirectory dir;
   static const bool made = [] {
      int status = -1;
      const std::string program = TempDirectory::readFile(std::string(ZEMORA_TEST_SOURCE_DIR) + "/scene/particles/particleStreams.py");
      const std::string output = runPython(".", program, {dir.path().string()}, &status);
      EXPECT_EQ(status, 0) << output;
      return status == 0;
   }();
   EXPECT_TRUE(made);
   return TempDirectory::readFile(dir / name);
}
