#pragma once
// Helpers of the zip and resource manager tests: fixture archives made by Info-ZIP and Python at
// test time, and checks of engine-written archives by the same tools.

#include "support/pythonSupport.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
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

   /// What the tools say of one archive: `unzip -t` and Python's zipfile find it sound, and the
   /// names zipfile lists, one per line (as listedNames).
   struct ToolVerdict
   {
      bool unzipSound = false;
      bool pythonSound = false;
      std::string names;
      bool sound() const { return unzipSound && pythonSound; }
   };

   /// The verdicts on every *.zip file in folder (by file name), with one run of unzip and one of
   /// Python for all of them: a test that checks an archive after each of many steps copies it
   /// aside at each step and checks the copies at the end, instead of starting both tools anew for
   /// every step.
   inline std::map<std::string, ToolVerdict> checkArchives(const std::string& folder)
   {
      std::map<std::string, ToolVerdict> verdicts;
      for (const auto& entry : std::filesystem::directory_iterator(folder))
         if (entry.path().extension() == ".zip")
            verdicts[entry.path().filename().string()];
      // unzip tests every archive the pattern matches and says of each sound one "No errors
      // detected in compressed data of NAME."
      std::string report;
      if (FILE* pipe = popen(("cd '" + folder + "' && unzip -tq '*.zip' 2>/dev/null").c_str(), "r"))
      {
         char buffer[512];
         size_t got;
         while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            report.append(buffer, got);
         pclose(pipe);
      }
      std::istringstream lines(report);
      const std::string sound = "No errors detected in compressed data of ";
      for (std::string line; std::getline(lines, line);)
         if (line.rfind(sound, 0) == 0 && line.size() > sound.size() + 1)
         {
            auto found = verdicts.find(line.substr(sound.size(), line.size() - sound.size() - 1));
            if (found != verdicts.end())
               found->second.unzipSound = true;
         }
      // One line per archive: name, 1 when testzip found no bad entry, the names separated by \x1f.
      const std::string listed = runPython(folder,
         "import glob, zipfile\n"
         "for path in sorted(glob.glob('*.zip')):\n"
         "    try:\n"
         "        z = zipfile.ZipFile(path)\n"
         "        sound = z.testzip() is None\n"
         "        names = ''.join(n + '\\n' for n in z.namelist())\n"
         "    except Exception:\n"
         "        sound, names = False, ''\n"
         "    print(path + '\\t' + ('1' if sound else '0') + '\\t' + names.replace('\\n', '\\x1f'))\n");
      std::istringstream pythonLines(listed);
      for (std::string line; std::getline(pythonLines, line);)
      {
         const size_t tab = line.find('\t'), second = line.find('\t', tab + 1);
         if (tab == std::string::npos || second == std::string::npos)
            continue;
         auto found = verdicts.find(line.substr(0, tab));
         if (found == verdicts.end())
            continue;
         found->second.pythonSound = line.substr(tab + 1, second - tab - 1) == "1";
         std::string names = line.substr(second + 1);
         for (char& c : names)
            if (c == '\x1f')
               c = '\n';
         found->second.names = names;
      }
      return verdicts;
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
