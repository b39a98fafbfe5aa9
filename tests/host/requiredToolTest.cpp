// A missing outside tool: skipped where tools are optional, a failure under CI, where a skip would
// pass unseen. Each case runs a disabled test of this program in a child with its environment.
#include "support/childTestRun.h"
#include "support/requiredTool.h"

#include <cstdio>
#include <string>

TEST(RequiredTool, DISABLED_NeedsAToolNoMachineHas)
{
   ZEMORA_MISSING_TOOL("zqx-frobnicate is not installed");
   std::printf("RAN PAST THE MISSING TOOL\n");
}

TEST(RequiredTool, DISABLED_MakesAnOptionalCheckWithoutItsTool)
{
   if (TestSupport::optionalTool(false, "zqx-validate is not installed"))
      ADD_FAILURE() << "the check ran without its tool";
   std::printf("RAN PAST THE MISSING TOOL\n");
}

TEST(RequiredTool, SkipsOrFailsByTheEnvironment)
{
   const struct
   {
      const char* test;
      const char* environment;
      bool fails;
      const char* printed; // what the child's output must hold
      bool goesOn;         // whether the test went on past the missing tool
   } cases[] = {
      {"NeedsAToolNoMachineHas", "env -u CI -u ZEMORA_REQUIRE_TOOLS", false, "[  SKIPPED ]", false},
      {"NeedsAToolNoMachineHas", "env -u ZEMORA_REQUIRE_TOOLS CI=false", false, "[  SKIPPED ]", false},
      {"NeedsAToolNoMachineHas", "env -u ZEMORA_REQUIRE_TOOLS CI=true", true, "missing tool: zqx-frobnicate is not installed", false},
      {"NeedsAToolNoMachineHas", "env -u CI ZEMORA_REQUIRE_TOOLS=1", true, "missing tool: zqx-frobnicate", false},
      {"MakesAnOptionalCheckWithoutItsTool", "env -u CI -u ZEMORA_REQUIRE_TOOLS", false, "left out, a tool is missing: zqx-validate", true},
      {"MakesAnOptionalCheckWithoutItsTool", "env -u ZEMORA_REQUIRE_TOOLS CI=true", true, "missing tool: zqx-validate", true},
   };
   for (const auto& c : cases)
   {
      const std::string what = std::string(c.test) + " with " + c.environment;
      std::string output;
      const int status = runTestInChild(std::string("RequiredTool.DISABLED_") + c.test, c.environment, output);
      EXPECT_EQ(status != 0, c.fails) << what << "\n" << output;
      EXPECT_NE(output.find(c.printed), std::string::npos) << what << "\n" << output;
      EXPECT_EQ(output.find("RAN PAST THE MISSING TOOL") != std::string::npos, c.goesOn) << what << "\n" << output;
   }
}
