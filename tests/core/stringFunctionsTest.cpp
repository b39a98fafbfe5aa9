/*
 * Checks the Str helpers with tables of inputs and expected results: splitting text into
 * separator-delimited units, bounded formatting and scanning, number parsing, and comparison by
 * ASCII rules. The unit functions return text in a shared buffer of UnitBufferSize bytes, so a
 * result has to be copied if it must outlive the next call. Number parsing has to give the same
 * value whatever locale the process has set, and one test switches the locale to prove it.
 */
#include "core/stringFunctions.h"
#include "support/requiredTool.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
   // The order matters to setToken, which pads with the first character, here the blank.
   const char* const kWords = " \t\n";

   // Shared by the getToken and removeToken tests; the index counts units from zero.
   struct TokenCase
   {
      const char* text;
      U32 index;
      const char* separators;
      const char* expected;
   };

   TEST(StringUnits, GetTokenSkipsUnitsAndGivesEmptyForMissingOrEmptyOnes)
   {
      const TokenCase cases[] = {
         {"a b c", 0, " ", "a"},
         {"a b c", 2, " ", "c"},
         {"a  b", 1, " ", ""}, // the empty unit between two blanks
         {"a  b", 2, " ", "b"},
         {"a  b", 3, " ", ""}, // past the end
         {"", 0, " ", ""},
         {"a\tb c", 1, "\t\n", "b c"}, // fields keep their blanks
         {"a\rb c", 0, kWords, "a\rb"},  // carriage return is never a separator
         {"x\ny\n", 2, "\n", ""},
      };
      for (const TokenCase& c : cases)
         EXPECT_STREQ(Str::getToken(c.text, c.index, c.separators), c.expected) << c.text << " @" << c.index;
   }

   // Both ends of the range are inclusive, an end past the last unit is cut back, and a start
   // beyond the end gives "". The separator after the last unit is dropped unless it is the
   // string's final byte: "a b " keeps it for 0..1, while "a b c " gives plain "b" for 1..1.
   TEST(StringUnits, GetTokensKeepsInnerSeparatorsAndOnlyAFinalTrailingOne)
   {
      struct Case
      {
         const char* text;
         U32 start, end;
         const char* expected;
      } cases[] = {
         {"a b c", 0, 1, "a b"},
         {"a b ", 0, 1, "a b "}, // the separator is the string's last byte
         {"a b c ", 1, 1, "b"},
         {"a b", 0, 5, "a b"},
         {"a b c", 1, 0, ""},
         {"a b", 4, 6, ""},
         {"a  b", 1, 2, " b"},
         {"a b c", 0, U32_MAX, "a b c"}, // the widest range a script can ask for
         {"a b c", 1, U32_MAX, "b c"},
      };
      for (const Case& c : cases)
         EXPECT_STREQ(Str::getTokens(c.text, c.start, c.end, " "), c.expected)
            << c.text << " " << c.start << ".." << c.end;
   }

   // A trailing separator opens no further unit: "a b " has two separators and nothing after them,
   // so it counts 2, just like "a b" with one separator and a final unit.
   TEST(StringUnits, GetTokenCountCountsSeparatorsPlusAFinalUnit)
   {
      struct Case
      {
         const char* text;
         U32 expected;
      } cases[] = {
         {"", 0}, {" ", 1}, {"a", 1}, {"a b", 2}, {"a b ", 2}, {"a  b", 3}, {"\n\n", 2},
      };
      for (const Case& c : cases)
         EXPECT_EQ(Str::getTokenCount(c.text, " \n"), c.expected) << '"' << c.text << '"';
   }

   // Existing separators are kept as they are, and only missing ones are added: index 3 in "a"
   // needs three blanks before the "X". An empty replacement clears the unit but leaves its
   // separator.
   TEST(StringUnits, SetTokenReplacesOrPadsWithTheFirstSeparator)
   {
      struct Case
      {
         const char* text;
         U32 index;
         const char* replacement;
         const char* separators;
         const char* expected;
      } cases[] = {
         {"a b c", 1, "X", kWords, "a X c"},
         {"a", 3, "X", kWords, "a   X"},
         {"", 2, "X", kWords, "  X"},
         {"a\tb", 1, "X Y", "\t\n", "a\tX Y"},
         {"a b c", 2, "", kWords, "a b "},
         {"a  b", 1, "X", " ", "a X b"},
         {"x", 1, "y", "\n", "x\ny"},
      };
      for (const Case& c : cases)
         EXPECT_STREQ(Str::setToken(c.text, c.index, c.replacement, c.separators), c.expected)
            << c.text << " @" << c.index;
   }

   // The separator after the unit goes with it, except for the last unit, which takes the one
   // before it: removing unit 2 of "a b c" leaves "a b" without a trailing blank.
   TEST(StringUnits, RemoveTokenDropsTheUnitWithOneSeparator)
   {
      const TokenCase cases[] = {
         {"a b c", 2, " ", "a b"},
         {"a b c", 0, " ", "b c"},
         {"a b c", 1, " ", "a c"},
         {"a", 0, " ", ""},
         {"a  b", 1, " ", "a b"},
      };
      for (const TokenCase& c : cases)
         EXPECT_STREQ(Str::removeToken(c.text, c.index, c.separators), c.expected) << c.text << " @" << c.index;

      // A unit that does not exist gives back the very string given.
      const char* text = "a b";
      // Compares addresses, not text: in this case the result is the caller's own string and not
      // the shared buffer.
      EXPECT_EQ(Str::removeToken(text, 5, " "), text);
   }

   TEST(StringUnits, ResultsMayBeFedBackAndAreCutToTheSharedBuffer)
   {
      // Script code routinely passes the previous result straight back in.
      const char* fields = Str::setToken("a b c", 1, "long replacement", kWords);
      EXPECT_STREQ(Str::setToken(fields, 0, "Z", kWords), "Z long replacement c");
      EXPECT_STREQ(Str::getTokens(Str::removeToken("a b c d", 0, " "), 1, 2, " "), "c d");

      const std::string longText(3000, 'x');
      EXPECT_EQ(std::string(Str::getToken(longText.c_str(), 0, " ")).size(), Str::UnitBufferSize - 1);
      // The 3000 characters already fill the buffer, so neither the padding nor "tail" finds room.
      const std::string padded = Str::setToken(longText.c_str(), 2, "tail", " ");
      EXPECT_EQ(padded, std::string(Str::UnitBufferSize - 1, 'x'));
      // Padding towards an index in the billions ends where the buffer does.
      EXPECT_EQ(std::string(Str::setToken("a", U32_MAX, "X", " ")), "a" + std::string(Str::UnitBufferSize - 2, ' '));
   }

   TEST(StringHelpers, FormatCutsAtSizeMinusOneAndCountsWhatItStored)
   {
      // Filled with a marker so that a missing terminator would show up.
      char buffer[4] = {'#', '#', '#', '#'};
      // The return value is what was stored, 3, and not the 6 that snprintf would report for the
      // full text.
      EXPECT_EQ(Str::format(buffer, sizeof(buffer), "%s", "abcdef"), 3u);
      EXPECT_STREQ(buffer, "abc");
      EXPECT_EQ(Str::format(buffer, sizeof(buffer), "%d", 7), 1u);
      EXPECT_STREQ(buffer, "7");

      char list[6];
      // Five characters and the terminator fit, so the cut falls inside "ef". The null pointer
      // ends the argument list and must not be left out.
      EXPECT_STREQ(Str::catList(list, sizeof(list), "ab", "cd", "ef", nullptr), "abcde");
      EXPECT_STREQ(Str::catList(list, 1, "ab", nullptr), "");

      // copyN pads with zeros and does not terminate a source of n bytes or more.
      char copy[5] = {'#', '#', '#', '#', '#'};
      Str::copyN(copy, "ab", 4);
      EXPECT_EQ(std::string(copy, 5), std::string("ab\0\0#", 5));
      Str::copyN(copy, "wxyz", 4);
      EXPECT_EQ(copy[4], '#');
   }

   TEST(StringHelpers, ScanHonoursItsConversionLimit)
   {
      // Zeroed so that the loop below can tell that a refused scan wrote to none of them.
      int v[21] = {};
      // 21 conversions: nothing is scanned, nothing stored.
      EXPECT_EQ(Str::scan("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21",
                          "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2],
                          &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14],
                          &v[15], &v[16], &v[17], &v[18], &v[19], &v[20]),
                0);
      for (int value : v)
         EXPECT_EQ(value, 0);

      // 20 conversions are the most it takes.
      EXPECT_EQ(Str::scan("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20",
                          "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3],
                          &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15],
                          &v[16], &v[17], &v[18], &v[19]),
                20);
      EXPECT_EQ(v[19], 20);

      EXPECT_EQ(Str::scan("12", "no conversions"), 0);
      // "%%" at the end counts as one conversion for the limit but stores nothing.
      int a = 0;
      EXPECT_EQ(Str::scan("5 %", "%d %%", &a), 1);
      EXPECT_EQ(a, 5);
      float f = 0;
      int b = 0;
      // "%*s" consumes the "x" but stores nothing and is not counted, hence 2.
      EXPECT_EQ(Str::scan("1.5 x 9", "%f %*s %d", &f, &b), 2);
      EXPECT_FLOAT_EQ(f, 1.5f);
      EXPECT_EQ(b, 9);
   }

   TEST(StringHelpers, NumbersAndBooleansFollowTheCNotation)
   {
      // Parsing skips leading blanks and stops at the first character that does not fit, so "1,5"
      // gives 1. Text without a number gives 0.
      struct FloatCase
      {
         const char* text;
         F32 expected;
      } floats[] = {
         {"1.5", 1.5f}, {"  -2.25e1xyz", -22.5f}, {"+3", 3.0f}, {".5", 0.5f}, {"0x10", 16.0f},
         {"abc", 0.0f}, {"", 0.0f}, {"1e-400", 0.0f}, {"1,5", 1.0f},
      };
      for (const FloatCase& c : floats)
         EXPECT_EQ(Str::toFloat(c.text), c.expected) << c.text;
      EXPECT_TRUE(std::isinf(Str::toFloat("1e400")));
      EXPECT_TRUE(std::isnan(Str::toFloat("nan")));

      // Values outside the 32-bit range stop at its limits instead of wrapping.
      struct IntCase
      {
         const char* text;
         S32 expected;
      } ints[] = {
         {"42", 42}, {"  -17abc", -17}, {"+5", 5}, {"x1", 0}, {"3.9", 3},
         {"99999999999", S32_MAX}, {"-99999999999", S32_MIN},
      };
      for (const IntCase& c : ints)
         EXPECT_EQ(Str::toInt(c.text), c.expected) << c.text;

      // "true" counts in any case; other text is true when it parses to a non-zero number. That
      // takes a float parse, since "0.5" would be 0 as an integer, and "nan" passes because it is
      // not equal to zero.
      struct BoolCase
      {
         const char* text;
         bool expected;
      } bools[] = {
         {"TRUE", true}, {"1", true}, {"0.5", true}, {"-2", true}, {"nan", true},
         {"", false}, {"0", false}, {"false", false}, {"yes", false},
      };
      for (const BoolCase& c : bools)
         EXPECT_EQ(Str::toBool(c.text), c.expected) << c.text;
   }

   TEST(StringHelpers, NumberParsingIgnoresTheProcessLocale)
   {
      // A German locale writes "2,5"; build one for this test when the system has the sources.
      if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE"))
         ZEMORA_MISSING_TOOL("no locale sources to build a decimal-comma locale from");
      TempDirectory dir;
      std::string locales = dir.path().string();
#ifdef ZEMORA_TEST_LOCALES
      // Built once at build time (tests/CMakeLists.txt) where localedef could.
      if (std::filesystem::exists(ZEMORA_TEST_LOCALES "/de_DE.UTF-8"))
         locales = ZEMORA_TEST_LOCALES;
#endif
      // Still the temporary directory, so no prebuilt locale was found and one is built here.
      // Skipping at this point is fine, as neither the environment nor the locale has been changed
      // yet.
      if (locales == dir.path().string())
      {
         const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8") + "' >/dev/null 2>&1";
         if (std::system(command.c_str()) != 0)
            GTEST_SKIP() << "localedef could not build de_DE.UTF-8";
      }
      // The C library looks for locales in this directory, so it has to be set before setlocale is
      // called.
      setenv("LOCPATH", locales.c_str(), 1);
      const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
      double libraryValue = 0;
      F32 value = 0;
      if (switched)
      {
         libraryValue = std::strtod("2.5", nullptr); // the C library now stops at the '.'
         value = Str::toFloat("2.5");
      }
      // Everything is restored before the first assertion, because a failing ASSERT leaves the
      // function and would hand the German locale on to later tests.
      std::setlocale(LC_NUMERIC, "C");
      unsetenv("LOCPATH");
      ASSERT_TRUE(switched);
      // The control value: strtod stopping at 2 proves that the comma locale was really active,
      // without which the next check would show nothing.
      EXPECT_EQ(libraryValue, 2.0);
      EXPECT_EQ(value, 2.5f);
   }

   TEST(StringHelpers, CaseAndClassesLookAtAsciiOnly)
   {
      EXPECT_EQ(Str::compareNoCase("Hello", "hELLO"), 0);
      EXPECT_LT(Str::compareNoCase("abc", "ABD"), 0);
      EXPECT_EQ(Str::compareNNoCase("abcX", "ABCy", 3), 0);
      // Bytes compare unsigned: 0xE9 sorts after 'z'.
      EXPECT_GT(Str::compare("\xE9", "z"), 0);
      // These two bytes differ only by 0x20, as ASCII letter pairs do, yet they must not be
      // folded.
      EXPECT_NE(Str::compareNoCase("\xC9", "\xE9"), 0);
      char text[] = "MiXeD \xC9";
      EXPECT_STREQ(Str::toLower(text), "mixed \xC9");
      EXPECT_STREQ(Str::toUpper(text), "MIXED \xC9");
      for (int byte = 128; byte < 256; ++byte)
         EXPECT_FALSE(Str::isAlnum(byte) || Str::isSpace(byte)) << byte;
      EXPECT_TRUE(Str::isSpace('\v') && Str::isDigit('7') && Str::isAlpha('Q'));
      // As a signed 16-bit value 0xFFFF would be -1 and sort before 'b'; units have to compare
      // unsigned.
      const UTF16 a[] = {u'a', 0xFFFF, 0}, b[] = {u'a', u'b', 0};
      EXPECT_GT(Str::compareWide(a, b), 0);
   }

   TEST(StringHelpers, DupMakesAnIndependentCopy)
   {
      // The caller owns the copy and releases it with ::operator delete, as done at the end, not
      // with free.
      char* copy = Str::dup("text", __FILE__, __LINE__);
      EXPECT_STREQ(copy, "text");
      copy[0] = 'n';
      EXPECT_STREQ(copy, "next");
      ::operator delete(copy);
   }
}
