// The processor report: how a measured clock rate is stated, and the feature lines against what
// the kernel says about this machine's processor.

#include "platform/platformCPU.h"

#include "support/consoleTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(ProcessorReport, SpeedRoundsToTheNearerOfTwoThirdsAndFifties)
{
   struct Case
   {
      U32 measured, stated;
   };
   // The nearest multiple of 50 competes with the nearest multiple of 66 2/3. 2133 is 32 times 66
   // 2/3 without its fraction, while 2150 is 17 away, so it stays. 1024 is 24 above 1000 and 26
   // below 1050, so it becomes 1000. A very low rate can round to 0.
   const Case cases[] = {
      { 1998, 2000 }, // both 2 away: the multiple of 66 2/3 wins
      { 665, 667 },   // 666 is written as 667
      { 1010, 1000 }, { 2133, 2133 }, { 733, 733 }, { 1024, 1000 }, { 99, 100 }, { 1, 0 },
   };
   for (const Case& c : cases)
      EXPECT_EQ(Platform::roundProcessorSpeed(c.measured), c.stated) << c.measured;
}

TEST(ProcessorReport, LinesForKnownAndUnknownSpeeds)
{
   startConsoleForTests();
   struct Case
   {
      U32 measured, properties;
      std::vector<std::string> lines;
      U32 stated;
   };
   // A measured rate counts only when the RDTSC bit is set: the last case leaves it out, and its
   // 1500 is reported as unknown.
   const U32 timing = CPU_PROP_C | CPU_PROP_FPU | CPU_PROP_RDTSC;
   // The "timed at" line appears only when rounding changed the rate, so 700 has none. An unknown
   // speed is stored as 200 although the text says Unknown.
   const std::vector<Case> cases = {
      { 1998, timing, { "   Chip, ~2.00 Ghz", "     (timed at roughly 2.00 Ghz)", "   FPU detected", " " }, 2000 },
      { 665, timing | CPU_PROP_MMX, { "   Chip, ~667 Mhz", "     (timed at roughly 665 Mhz)", "   FPU detected", "   MMX detected", " " }, 667 },
      { 700, timing | CPU_PROP_SSE, { "   Chip, ~700 Mhz", "   FPU detected", "   SSE detected", " " }, 700 },
      { 0, timing, { "   Chip, (Unknown) Mhz", "   FPU detected", " " }, 200 },
      { 1500, CPU_PROP_C | CPU_PROP_FPU, { "   Chip, (Unknown) Mhz", "   FPU detected", " " }, 200 }, // no counter
   };
   for (const Case& c : cases)
   {
      // Made anew for each case because the report writes the stated speed back into mhz.
      ProcessorInfo info;
      info.name = "Chip";
      info.mhz = c.measured;
      info.properties = c.properties;
      ConsoleCapture capture;
      Platform::reportProcessorInfo(info);
      // The whole list is compared, so an extra, missing or reordered line fails, including the
      // closing " " line.
      EXPECT_EQ(capture.texts(), c.lines) << c.measured;
      EXPECT_EQ(info.mhz, c.stated) << c.measured;
   }
}

TEST(ProcessorReport, FeatureLinesAgreeWithTheKernel)
{
   startConsoleForTests();
   const std::string cpuinfo = TempDirectory::readFile("/proc/cpuinfo");
   if (cpuinfo.find("vendor_id") == std::string::npos)
      GTEST_SKIP() << "no x86 processor description";
   std::string flags;
   std::istringstream in(cpuinfo);
   // Takes the first line that starts with "flags" and stops, so one processor's entry stands for
   // the machine.
   for (std::string line; std::getline(in, line);)
      if (line.rfind("flags", 0) == 0)
      {
         // The text after the colon begins with a space and one is added at the end, so every flag
         // stands between spaces. Searching for " sse " then cannot match sse2.
         flags = line.substr(line.find(':') + 1) + " ";
         break;
      }
   ConsoleCapture capture;
   reportProcessor();
   EXPECT_EQ(capture.texts().front(), "Processor Init:");
   EXPECT_EQ(capture.contains("   MMX detected"), flags.find(" mmx ") != std::string::npos);
   EXPECT_EQ(capture.contains("   SSE detected"), flags.find(" sse ") != std::string::npos);
   EXPECT_EQ(capture.contains("   FPU detected"), flags.find(" fpu ") != std::string::npos);
   EXPECT_GE(Platform::getProcessor().mhz, 100u);
}
