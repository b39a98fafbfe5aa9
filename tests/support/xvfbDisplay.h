#pragma once
// A virtual X server for tests that open windows or GL contexts. The first call starts one Xvfb
// for the whole test program on a display number the server picks itself (several test programs
// run at once under ctest, so no number is ever assumed free), points DISPLAY at it and stops it
// when the program exits. Mesa renders into it in software, so no real display or GPU is needed.
//
// A test that needs the display starts with ZEMORA_REQUIRE_DISPLAY() (or derives from
// DisplayTest): without Xvfb the test is skipped with the reason, except under CI (CI=true) or
// with ZEMORA_REQUIRE_DISPLAY=1, where a missing display fails the test instead of hiding it.

#include <gtest/gtest.h>

#include <string>

namespace TestSupport
{
   /// Starts the server on first use and sets DISPLAY. Returns "" when the display is ready,
   /// otherwise why it could not be started (the same answer on every later call).
   const std::string& startXvfbDisplay();

   /// The display's name (":N"), or "" when none was started.
   std::string xvfbDisplayName();

   /// True when a test must fail rather than skip without a display.
   bool displayRequired();
}

#define ZEMORA_REQUIRE_DISPLAY()                                                                  \
   do                                                                                            \
   {                                                                                             \
      const std::string& zemoraDisplayError_ = TestSupport::startXvfbDisplay();                   \
      if (!zemoraDisplayError_.empty())                                                          \
      {                                                                                          \
         if (TestSupport::displayRequired())                                                     \
            FAIL() << "no display: " << zemoraDisplayError_;                                     \
         GTEST_SKIP() << "no display: " << zemoraDisplayError_;                                  \
      }                                                                                          \
   } while (0)

/// Ends a test whose game found no display device (it printed `output`): skipped with it on a
/// developer's machine, failed where a display is required.
#define ZEMORA_NO_DISPLAY_DEVICE(output)                                                          \
   do                                                                                            \
   {                                                                                             \
      if (TestSupport::displayRequired())                                                        \
         FAIL() << "no display device: " << (output);                                            \
      GTEST_SKIP() << "the engine found no display device: " << (output);                        \
   } while (0)

/// Fixture for tests that all need the display.
class DisplayTest : public ::testing::Test
{
protected:
   void SetUp() override { ZEMORA_REQUIRE_DISPLAY(); }
};
