/*
 * Starts the running test binary again through the shell and collects its merged stdout and stderr
 * until the child closes the pipe.
 */
#include "support/childTestRun.h"

#include <unistd.h>

#include <cstdio>

int runTestInChild(const std::string& test, const std::string& environment, std::string& output)
{
   char self[4096];
   const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
   if (length <= 0)
      return -1;
   // readlink adds no terminator, which is why the call above kept one byte free.
   self[length] = 0;
   const std::string command =
      environment + " '" + self + "' --gtest_also_run_disabled_tests --gtest_filter=" + test + " 2>&1";
   FILE* pipe = popen(command.c_str(), "r");
   if (!pipe)
      return -1;
   char buffer[1024];
   while (fgets(buffer, sizeof(buffer), pipe))
      output += buffer;
   return pclose(pipe);
}
