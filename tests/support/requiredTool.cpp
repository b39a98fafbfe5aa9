/*
 * Decides from the environment whether a missing prerequisite fails a test or is merely noted.
 */
#include "support/requiredTool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool TestSupport::prerequisitesRequired(const char* switchName)
{
   const char* ci = std::getenv("CI");
   const char* required = std::getenv(switchName);
   // Both values are compared exactly: CI=1, or the switch set to "true", does not count. Either
   // variable is enough alone.
   return (ci && std::strcmp(ci, "true") == 0) || (required && std::strcmp(required, "1") == 0);
}

bool TestSupport::toolsRequired()
{
   return prerequisitesRequired("ZEMORA_REQUIRE_TOOLS");
}

bool TestSupport::optionalTool(bool present, const std::string& reason, const char* file, int line)
{
   if (present)
      return true;
   if (toolsRequired())
      ADD_FAILURE_AT(file, line) << "missing tool: " << reason;
   else
      std::printf("left out, a tool is missing: %s\n", reason.c_str());
   return false;
}
