#pragma once
// Helpers of the zip and resource manager tests: fixture archives made by Info-ZIP and Python at
// test time, and checks of engine-written archives by the same tools.

#include <cstdlib>
#include <random>
#include <string>

namespace ZipTest
{
   /// Runs a shell command in a directory; its exit code.
   inline int shell(const std::string& directory, const std::string& command)
   {
      const std::string line = "cd '" + directory + "' && ( " + command + " ) >/dev/null 2>&1";
      return std::system(line.c_str());
   }

   /// True when both `unzip -t` and Python's zipfile find the archive sound.
   inline bool toolsAccept(const std::string& archive, const std::string& password = "")
   {
      const std::string pass = password.empty() ? "" : " -P '" + password + "'";
      if (std::system(("unzip -tqq" + pass + " '" + archive + "' >/dev/null 2>&1").c_str()) != 0)
         return false;
      const std::string python =
         "python3 -c \"import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); " +
         std::string(password.empty() ? "" : "z.setpassword(sys.argv[2].encode()); ") +
         "sys.exit(0 if z.testzip() is None else 1)\" '" + archive + "'" + (password.empty() ? "" : " '" + password + "'");
      return std::system((python + " >/dev/null 2>&1").c_str()) == 0;
   }

   /// The names Python's zipfile lists, one per line.
   inline std::string listedNames(const std::string& archive)
   {
      const std::string command =
         "python3 -c \"import sys,zipfile; print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))\" '" + archive + "'";
      std::string result;
      if (FILE* pipe = popen(command.c_str(), "r"))
      {
         char buffer[512];
         size_t got;
         while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            result.append(buffer, got);
         pclose(pipe);
      }
      return result;
   }

   inline std::string randomBytes(size_t size, unsigned seed)
   {
      std::mt19937 random(seed);
      std::string bytes(size, '\0');
      for (char& c : bytes)
         c = char(random());
      return bytes;
   }

   /// Text that deflates well but is not trivially repetitive.
   inline std::string sampleText(size_t size, unsigned seed)
   {
      static const char* words[] = {"sprite ", "tile ", "canvas ", "sound ", "scene ", "mod ", "\n", "zip "};
      std::mt19937 random(seed);
      std::string text;
      while (text.size() < size)
         text += words[random() % 8];
      text.resize(size);
      return text;
   }
}
