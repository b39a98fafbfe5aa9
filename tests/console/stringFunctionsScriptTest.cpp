// The text functions scripts call, called the way the interpreter calls them: by name, with every
// argument as text.

#include "support/gameTreeSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
   std::string call(const std::vector<std::string>& args)
   {
      return callScriptFunction(args);
   }

   struct Case
   {
      std::vector<std::string> call;
      std::string expected;
   };

   void runTable(const std::vector<Case>& cases)
   {
      startSimForTests();
      for (const Case& c : cases)
      {
         std::string shown;
         for (const std::string& arg : c.call)
            shown += "[" + arg + "]";
         EXPECT_EQ(call(c.call), c.expected) << shown;
      }
   }
}

TEST(ScriptTextFunctions, WordsFieldsAndRecords)
{
   runTable({
      { { "getWord", "a  b", "1" }, "" },
      { { "getWordCount", "a  b" }, "3" },
      { { "getWordCount", "a b " }, "2" },
      { { "getWordCount", "" }, "0" },
      { { "getWord", "a b", "5" }, "" },
      { { "getField", "a b\tc", "0" }, "a b" },
      { { "getFieldCount", "a b\tc\nd" }, "3" },
      { { "getRecord", "one\r\ntwo", "0" }, "one\r" },
      { { "getRecordCount", "one\ntwo\n" }, "2" },
      { { "getWords", "a b c d", "1" }, "b c d" },
      { { "getWords", "a b c d", "1", "2" }, "b c" },
      { { "getWords", "a b c", "2", "1" }, "" },
      { { "getWords", "a b ", "1", "5" }, "b " },
      { { "getFields", "a\tb\tc", "1" }, "b\tc" },
      { { "setWord", "a", "3", "z" }, "a   z" },
      { { "setWord", "a b c", "1", "x y" }, "a x y c" },
      { { "setWord", "a b", "-1", "z" }, "a b" },
      { { "setField", "a\tb", "1", "z" }, "a\tz" },
      { { "setRecord", "a", "2", "z" }, "a\n\nz" },
      { { "removeWord", "a b", "1" }, "a" },
      { { "removeWord", "a b", "2" }, "a b" },
      { { "removeWord", "a b c", "0" }, "b c" },
      { { "removeField", "a\tb\tc", "1" }, "a\tc" },
      { { "removeRecord", "a\nb", "1" }, "a" },
      { { "firstWord", "a\tb c" }, "a\tb" },
      { { "restWords", "a\tb c" }, "c" },
      { { "restWords", "abc" }, "" },
   });
}

TEST(ScriptTextFunctions, UnitResultsAreNotCutAtAFixedLength)
{
   startSimForTests();
   const std::string longWord(5000, 'w');
   const std::string text = "a " + longWord + " b";
   EXPECT_EQ(call({ "getWord", text, "1" }), longWord);
   EXPECT_EQ(call({ "getWords", text, "1" }), longWord + " b");
   EXPECT_EQ(call({ "setWord", text, "2", longWord }), "a " + longWord + " " + longWord);
   EXPECT_EQ(call({ "removeWord", text, "0" }), longWord + " b");
   EXPECT_EQ(call({ "getField", longWord + "\tx", "0" }), longWord);
   EXPECT_EQ(call({ "getRecords", longWord + "\n" + longWord, "0" }), longWord + "\n" + longWord);
}

TEST(ScriptTextFunctions, StringSearchTrimAndSubstrings)
{
   runTable({
      { { "strpos", "abcabc", "c", "3" }, "5" },
      { { "strpos", "abc", "c", "-1" }, "-1" },
      { { "strpos", "abc", "d" }, "-1" },
      { { "strstr", "abc", "" }, "0" },
      { { "strstr", "abc", "x" }, "-1" },
      { { "strcmp", "a", "b" }, "-1" },
      { { "stricmp", "ABC", "abc" }, "0" },
      { { "strlen", "hello" }, "5" },
      { { "ltrim", " \t\nx " }, "x " },
      { { "rtrim", "x \r" }, "x \r" },
      { { "rtrim", "x \t\n" }, "x" },
      { { "trim", "  x y  " }, "x y" },
      { { "trim", " \t " }, "" },
      { { "stripTrailingSpaces", "name_ _" }, "name" },
      { { "stripChars", "a-b_c", "-_" }, "abc" },
      { { "strlwr", "AbC" }, "abc" },
      { { "strupr", "AbC" }, "ABC" },
      { { "strchr", "a.b.c", "." }, ".b.c" },
      { { "strrchr", "a.b.c", "." }, ".c" },
      { { "strchr", "abc", "x" }, "" },
      { { "strreplace", "aaa", "aa", "b" }, "ba" },
      { { "strreplace", "abc", "", "x" }, "abc" },
      { { "strreplace", "a.b.c", ".", "--" }, "a--b--c" },
      { { "getSubStr", "hello", "3", "10" }, "lo" },
      { { "getSubStr", "hello", "6", "1" }, "" },
      { { "getSubStr", "hello", "1", "3" }, "ell" },
   });
}

TEST(ScriptTextFunctions, NegativeSubstringBoundsReportAnError)
{
   startSimForTests();
   ConsoleCapture capture;
   EXPECT_EQ(call({ "getSubStr", "hello", "-1", "2" }), "");
   EXPECT_TRUE(capture.contains("getSubStr(...): error, starting position and desired length must be >= 0: (-1, 2)"));
}

TEST(ScriptTextFunctions, TagsEscapesAndOutput)
{
   runTable({
      { { "getTag", "plain" }, "plain" },
      { { "detag", "plain" }, "plain" },
      { { "getTag", "\x01" "12 hi" }, "12" },
      { { "detag", "\x01" "12 hi" }, "hi" },
      { { "detag", "\x01" "12" }, "" },
      { { "expandEscape", "a\tb\"" }, "a\\tb\\\"" },
      { { "collapseEscape", "a\\tb\\n" }, "a\tb\n" },
   });
   ConsoleCapture capture;
   call({ "echo", "a", "b", "1" });
   call({ "warn", "w" });
   call({ "error", "e" });
   ASSERT_EQ(capture.lines().size(), 3u);
   EXPECT_EQ(capture.lines()[0].text, "ab1");
   EXPECT_EQ(capture.lines()[1].level, U32(ConsoleLogEntry::Warning));
   EXPECT_EQ(capture.lines()[2].level, U32(ConsoleLogEntry::Error));
}

TEST(ScriptTextFunctions, NextTokenWalksAListIntoAVariable)
{
   startSimForTests();
   runScript("$rest = \"  a,b;;c\"; $seen = \"\";"
             "while ($rest !$= \"\") { $rest = nextToken($rest, \"tok\", \",; \"); $seen = $seen @ \"[\" @ $tok @ \"]\"; }");
   EXPECT_STREQ(Con::getVariable("$seen"), "[a][b][c]");

   // Inside a function the token lands in the function's own local variable.
   runScript("function tokenWalk(%list) { %list = nextToken(%list, \"word\", \" \"); return %word @ \"|\" @ %list; }");
   EXPECT_EQ(runScript("return tokenWalk(\"x y z\");"), "x|y z");
}
