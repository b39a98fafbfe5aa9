/*
 * Walks the line once, cutting words at white space outside quotes.
 */
#include "platform/commandLine.h"

#include <cctype>

std::vector<std::string> CommandLine::split(const char* line)
{
   std::vector<std::string> words;
   const char* p = line ? line : "";
   for (;;)
   {
      while (*p && std::isspace(static_cast<unsigned char>(*p)))
         ++p;
      if (!*p)
         break;
      const char* start = p;
      bool quoted = false;
      while (*p && (quoted || !std::isspace(static_cast<unsigned char>(*p))))
      {
         if (*p == '"')
            quoted = !quoted;
         ++p;
      }
      const char* end = p;
      if (*start == '"')
         ++start;
      // A lone final quote leaves start equal to end; taking that same quote off again as the
      // closing one would wrap the length below zero.
      if (*start == 0)
         continue;
      size_t length = size_t(end - start);
      if (end[-1] == '"')
         --length;
      words.emplace_back(start, length);
   }
   return words;
}
