#pragma once
// Outside programs and packages that tests lean on (ImageMagick, Pillow, sox, xdotool, ffmpeg,
// ...). On a developer's machine a test whose tool is missing is skipped with the reason: not
// everyone installs every package of deps/debian-packages.txt (scripts/play.sh installs the
// engine's section alone). CI installs that whole list, so
// there a missing tool means the list or the machine is wrong, and a skip would hide it among the
// passes: under CI (CI=true), or with ZEMORA_REQUIRE_TOOLS=1, the test fails instead, the way a
// missing display does (support/xvfbDisplay.h).
//
// A test checks for its tool as it sees fit and, when it is missing, ends with
//    if (runCommand("sox --version") != 0)
//       ZEMORA_MISSING_TOOL("sox is not installed");
// A check that only adds to a test which stands without it asks TestSupport::optionalTool.

#include <gtest/gtest.h>

#include <string>

namespace TestSupport
{
   /// True under CI (CI=true) or when the environment variable `switchName` is 1: there a test
   /// whose prerequisite (a tool, a display) is missing fails instead of skipping.
   bool prerequisitesRequired(const char* switchName);

   /// True when a test must fail rather than skip without a tool it needs.
   bool toolsRequired();

   /// For a check that a test makes only when its tool is there: answers `present`. When the tool
   /// is missing, the rest of the test goes on either way; where tools are required that is also
   /// a (non-fatal) failure with the reason, reported at the caller's line; elsewhere a note in
   /// the test's output.
   bool optionalTool(bool present, const std::string& reason, const char* file = __builtin_FILE(),
                     int line = __builtin_LINE());
}

/// Ends the current test (or SetUp) for a tool it needs that is missing: skipped with the reason,
/// or failed with it where tools are required.
#define ZEMORA_MISSING_TOOL(reason)                                                              \
   do                                                                                            \
   {                                                                                             \
      if (TestSupport::toolsRequired())                                                          \
         FAIL() << "missing tool: " << (reason);                                                 \
      GTEST_SKIP() << (reason);                                                                  \
   } while (0)
