#include "platform/commandLine.h"

#include <gtest/gtest.h>

TEST(CommandLineSplit, WordsQuotesAndBlanks)
{
   struct Case
   {
      const char* line;
      std::vector<std::string> words;
   };
   const Case cases[] = {
      { "", {} },
      { "   \t ", {} },
      { "a b  c", { "a", "b", "c" } },
      { "-project \"C:/My Games/x\" start.cs more", { "-project", "C:/My Games/x", "start.cs", "more" } },
      // Quotes inside a word stay; only the opening and closing ones of a word go.
      { "ab\" \"cd", { "ab\" \"cd" } },
      { "\"\"", { "" } },
      { "a \"\" b", { "a", "", "b" } },
      { "a \"", { "a" } },
      { "\"unterminated words", { "unterminated words" } },
   };
   for (const Case& c : cases)
      EXPECT_EQ(CommandLine::split(c.line), c.words) << c.line;
}
