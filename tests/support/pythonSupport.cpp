#include "support/pythonSupport.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
   std::string quoted(const std::string& text)
   {
      std::string result = "'";
      for (char c : text)
         result += c == '\'' ? std::string("'\\''") : std::string(1, c);
      return result + "'";
   }

   /// The tools the tests lean on (Pillow, Shapely, SciPy, NetworkX) come as Debian packages,
   /// which belong to the system interpreter; another python3 earlier on the PATH may lack them.
   const char* interpreter()
   {
      return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
   }
}

std::string runPython(const std::string& directory, const std::string& program, const std::vector<std::string>& args,
                      int* exitCode)
{
   std::string command = "cd " + quoted(directory) + " && " + std::string(interpreter()) + " -c " + quoted(program);
   for (const std::string& arg : args)
   {
      command += ' ';
      command += quoted(arg);
   }
   std::string output;
   FILE* pipe = popen(command.c_str(), "r");
   if (!pipe)
   {
      if (exitCode)
         *exitCode = -1;
      return output;
   }
   char buffer[512];
   size_t got;
   while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
      output.append(buffer, got);
   const int status = pclose(pipe);
   if (exitCode)
      *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
   return output;
}
