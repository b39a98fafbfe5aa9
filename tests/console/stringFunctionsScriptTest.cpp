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

   // One table row: the function name followed by its arguments, all as text, and the exact text
   // it must return.
   struct Case
   {
      std::vector<std::string> call;
      std::string expected;
   };

   // Starts the simulation itself, so a test that begins with a table needs no start call of its
   // own.
   void runTable(const std::vector<Case>& cases)
   {
      startSimForTests();
      for (const Case& c : cases)
      {
         // Each argument is put in brackets so that empty ones and spaces stay visible in a
         // failure message, as in [getWord][a  b][1].
         std::string shown;
         for (const std::string& arg : c.call)
            shown += "[" + arg + "]";
         EXPECT_EQ(call(c.call), c.expected) << shown;
      }
   }
}

// Words end at spaces, fields at tabs or newlines, records at newlines. Each separator ends a
// unit, so "a  b" has three words, the middle one empty, but a separator at the very end opens no
// further unit: "a b " has two. A tab does not split words, and a carriage return stays part of
// its record.
TEST(ScriptTextFunctions, WordsFieldsAndRecords)
{
   // Setting past the end adds the missing separators: "a" with word 3 set to z becomes a, three
   // spaces and z, leaving words 1 and 2 empty. Removing a unit takes one separator with it, the
   // following one for "a b c" at 0 and the preceding one when the unit is last.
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
   // The long unit is used in turn as the unit returned, as part of a range, as the new value and
   // as the text left after a removal, so each way of building a result is tried.
   const std::string longWord(5000, 'w');
   const std::string text = "a " + longWord + " b";
   EXPECT_EQ(call({ "getWord", text, "1" }), longWord);
   EXPECT_EQ(call({ "getWords", text, "1" }), longWord + " b");
   // Index 2 replaces the final b, so the result holds both long words: 2 + 5000 + 1 + 5000 =
   // 10003 characters.
   EXPECT_EQ(call({ "setWord", text, "2", longWord }), "a " + longWord + " " + longWord);
   EXPECT_EQ(call({ "removeWord", text, "0" }), longWord + " b");
   EXPECT_EQ(call({ "getField", longWord + "\tx", "0" }), longWord);
   EXPECT_EQ(call({ "getRecords", longWord + "\n" + longWord, "0" }), longWord + "\n" + longWord);
}

// Index arguments at the extremes a script can write: negative, zero, past the end and the 32-bit
// integer limits. None may crash, wrap into a huge copy or allocate without bound.
TEST(ScriptTextFunctions, UnitIndexesAtTheExtremes)
{
   // The limits are kept as text because that is how script arguments arrive; turning them into
   // numbers is part of what is tested.
   const std::string max = "2147483647", min = "-2147483648";
   // A range includes its end, so 0 to 0 is one word. A start that is negative or past the last
   // unit gives an empty result, and removing or setting at a negative index leaves the text
   // alone. A range to the end keeps a trailing separator. For getSubStr from 1 with the largest
   // length, start plus length no longer fits in 32 bits, yet the result must simply stop at the
   // end of the text.
   runTable({
      { { "getWords", "a b c", "0", "-1" }, "a b c" }, // a negative end reads as "to the end"
      { { "getWords", "a b c", "1", "-1" }, "b c" },
      { { "getWords", "a b c", "0", max }, "a b c" },
      { { "getWords", "a b c", "0", min }, "a b c" },
      { { "getWords", "a b c", "0", "0" }, "a" },
      { { "getWords", "a b c", "-1" }, "" },
      { { "getWords", "a b c", "-1", "-1" }, "" },
      { { "getWords", "a b c", max, max }, "" },
      { { "getWords", "a b c", min, "-1" }, "" },
      { { "getWords", "a b c", "3", "-1" }, "" },
      { { "getWords", "", "0", "-1" }, "" },
      { { "getFields", "a\tb", "0", "-1" }, "a\tb" },
      { { "getFields", "a\tb\t", "1", "-1" }, "b\t" },
      { { "getRecords", "a\nb\n", "1", "-1" }, "b\n" },
      { { "getRecords", "a\nb", "0", min }, "a\nb" },
      { { "getWord", "a b", "-1" }, "" },
      { { "getWord", "a b", max }, "" },
      { { "getWord", "a b", min }, "" },
      { { "getField", "a\tb", "-1" }, "" },
      { { "getRecord", "a\nb", max }, "" },
      { { "removeWord", "a b", "-1" }, "a b" },
      { { "removeWord", "a b", max }, "a b" },
      { { "removeField", "a\tb", min }, "a\tb" },
      { { "removeRecord", "", "0" }, "" },
      { { "setWord", "a b", min, "x" }, "a b" },
      { { "setField", "a\tb", "-1", "x" }, "a\tb" },
      { { "setWord", "", "0", "x" }, "x" },
      { { "setRecord", "a", "0", "" }, "" },
      { { "getSubStr", "hello", max, max }, "" },
      { { "getSubStr", "hello", "1", max }, "ello" },
      { { "getSubStr", "hello", "0", "0" }, "" },
      { { "strpos", "abc", "c", max }, "-1" },
   });
}

// A set-function pads with separators until its index exists; an index in the billions would ask
// for gigabytes, so the padding is capped with an error and the text comes back unchanged.
TEST(ScriptTextFunctions, SetFunctionPaddingIsCapped)
{
   startSimForTests();
   // Empty text needs one separator for each index before the target, so index 1000000 needs
   // exactly 1000000, the most that is allowed. This pins the cap from below; the cases that
   // follow go past it.
   const std::string padded = call({ "setWord", "", "1000000", "x" });
   EXPECT_EQ(padded, std::string(1000000, ' ') + "x");

   for (const char* function : { "setWord", "setField", "setRecord" })
   {
      // The padding is given for words, where "a b" already reaches index 1: index 1000002 needs
      // 1000001 more separators, one above the cap. The other index is the largest 32-bit integer.
      const struct
      {
         const char* index;
         const char* padding;
      } cases[] = { { "2147483647", "2147483646" }, { "1000002", "1000001" } };
      for (const auto& c : cases)
      {
         // Words: "a b" holds two units already; fields and records: one.
         const bool words = std::string(function) == "setWord";
         // With a single unit the text only reaches index 0, so one separator more is needed:
         // 1000002 instead of 1000001.
         const std::string padding = words ? c.padding : std::to_string(std::stoll(c.padding) + 1);
         // A new capture for each case keeps the message of an earlier one from satisfying the
         // check.
         ConsoleCapture capture;
         EXPECT_EQ(call({ function, "a b", c.index, "x" }), "a b") << function << " " << c.index;
         EXPECT_TRUE(capture.contains(std::string(function) + "(...): error, index " + c.index + " would add " +
                                      padding + " separators; at most 1000000 may be added."))
            << function << " " << c.index;
      }
   }
}

TEST(ScriptTextFunctions, StringSearchTrimAndSubstrings)
{
   // Positions count from the start of the text even when the search begins later, so the c found
   // from offset 3 is at 5. Replacement goes left to right without overlap: in "aaa" the first two
   // letters become b and the last a stays. An empty search text changes nothing. Trimming removes
   // spaces, tabs and newlines but stops at a carriage return, and stripTrailingSpaces takes
   // underscores as well.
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
   // A negative start gives an empty result, and the error repeats both numbers, though only one
   // of them is out of range.
   EXPECT_EQ(call({ "getSubStr", "hello", "-1", "2" }), "");
   EXPECT_TRUE(capture.contains("getSubStr(...): error, starting position and desired length must be >= 0: (-1, 2)"));
}

TEST(ScriptTextFunctions, TagsEscapesAndOutput)
{
   // A tagged text is a byte of value 1, the tag number, a space and the text; without that first
   // byte both functions return their input unchanged. The literals are split after \x01 because a
   // hex escape takes in all hex digits that follow, so the 1 and 2 of the tag would become part
   // of it.
   runTable({
      { { "getTag", "plain" }, "plain" },
      { { "detag", "plain" }, "plain" },
      { { "getTag", "\x01" "12 hi" }, "12" },
      { { "detag", "\x01" "12 hi" }, "hi" },
      { { "detag", "\x01" "12" }, "" },
      { { "expandEscape", "a\tb\"" }, "a\\tb\\\"" },
      { { "collapseEscape", "a\\tb\\n" }, "a\tb\n" },
   });
   // Created after the table has run, so the exact line count below covers only these three calls.
   ConsoleCapture capture;
   call({ "echo", "a", "b", "1" });
   call({ "warn", "w" });
   call({ "error", "e" });
   // The test must stop on a wrong count, since the lines are read by index next. The first shows
   // that echo joins its arguments with nothing between them.
   ASSERT_EQ(capture.lines().size(), 3u);
   EXPECT_EQ(capture.lines()[0].text, "ab1");
   EXPECT_EQ(capture.lines()[1].level, U32(ConsoleLogEntry::Warning));
   EXPECT_EQ(capture.lines()[2].level, U32(ConsoleLogEntry::Error));
}

TEST(ScriptTextFunctions, NextTokenWalksAListIntoAVariable)
{
   startSimForTests();
   // Each of the characters comma, semicolon and space is a delimiter. Leading ones and runs such
   // as ";;" are skipped, so no empty token appears between b and c. The variable is named without
   // its sign, and at the top level it is the global $tok. The loop ends when nextToken returns an
   // empty rest.
   runScript("$rest = \"  a,b;;c\"; $seen = \"\";"
             "while ($rest !$= \"\") { $rest = nextToken($rest, \"tok\", \",; \"); $seen = $seen @ \"[\" @ $tok @ \"]\"; }");
   EXPECT_STREQ(Con::getVariable("$seen"), "[a][b][c]");

   // Inside a function the token lands in the function's own local variable.
   runScript("function tokenWalk(%list) { %list = nextToken(%list, \"word\", \" \"); return %word @ \"|\" @ %list; }");
   // The rest is "y z" without a leading space, so the delimiter after the token is consumed with
   // it.
   EXPECT_EQ(runScript("return tokenWalk(\"x y z\");"), "x|y z");
}
