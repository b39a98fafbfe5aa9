// The mark-up tag scanner and StripMLControlChars: which forms are tags (and how many characters
// they cover) under the layout's rules and the stripper's, the digit and delimiter helpers, and
// what the stripper keeps of a string.

#include "console/console.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/controls/mlTextMarkup.h"
#include "support/consoleTestSupport.h"
#include "support/gameTreeSupport.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Runs the tag recogniser over a table of mark-up forms under two rule sets, the layout's and the
// stripper's, and checks that the two differ where the table says so. Further cases cover the
// values a recognised tag carries and the helpers that read digits and find delimiters. These call
// plain functions and need no console. The stripper's cases run in a fixture that starts the
// console first, because they call the function from script as well as directly.
struct TagCase
{
   const char* text;
   MLTagKind layout; ///< None: shows as text
   U32 length;       ///< characters covered under the layout's rules
   bool stripped;    ///< StripMLControlChars removes it
};

// The two rule sets are independent columns. A font size of 0 or 65 is no tag to the layout, yet
// the stripper removes it; an eight-digit colour is a 16-character tag to the layout, yet the
// stripper keeps it as text. A change to one rule set must leave the other column as it is.
const TagCase kTagCases[] = {
   {"<br>", MLTagKind::LineBreak, 4, false},
   {"<BR>x", MLTagKind::LineBreak, 4, false},
   {"<font:Arial:14>", MLTagKind::Font, 15, true},
   {"<font:Arial:0>", MLTagKind::None, 0, true},
   {"<font:Arial:65>", MLTagKind::None, 0, true},
   {"<font:Arial:64>", MLTagKind::Font, 15, true},
   {"<font::14>", MLTagKind::None, 0, false},
   {"<font:Arial>", MLTagKind::None, 0, false},
   {"<font:Arial:14", MLTagKind::None, 0, false},
   {"<tag:7>", MLTagKind::LineTag, 7, true},
   {"<tag:>", MLTagKind::None, 0, false},
   {"<color:ff0000>", MLTagKind::Color, 14, true},
   {"<color:ff000080>", MLTagKind::Color, 16, false},
   {"<color:f00>", MLTagKind::None, 0, false},
   {"<color:ff00000>", MLTagKind::None, 0, false},
   {"<shadowcolor:102030>", MLTagKind::ShadowColor, 20, false},
   {"<shadowcolor:10203040>", MLTagKind::ShadowColor, 22, false},
   {"<shadowcolor:123>", MLTagKind::None, 0, false},
   {"<linkcolor:102030>", MLTagKind::LinkColor, 18, false},
   {"<linkcolor:10203040>", MLTagKind::LinkColor, 20, false},
   {"<linkcolor:1>", MLTagKind::None, 0, false},
   {"<linkcolorhl:102030>", MLTagKind::LinkColorHL, 20, false},
   {"<linkcolorhl:10203040>", MLTagKind::LinkColorHL, 22, false},
   {"<linkcolorhl:12345>", MLTagKind::None, 0, false},
   {"<shadow:2:3>", MLTagKind::Shadow, 12, false},
   {"<shadow:2>", MLTagKind::None, 0, false},
   {"<bitmap:pics/a>", MLTagKind::Bitmap, 15, true},
   {"<bitmapk:pics/a>", MLTagKind::BitmapBreak, 16, false},
   {"<bitmapx:pics/a>", MLTagKind::None, 0, false},
   {"<bitmap:c:/a>", MLTagKind::None, 0, false},
   {"<spush>", MLTagKind::StylePush, 7, true},
   {"<spop>", MLTagKind::StylePop, 6, true},
   {"<sbreak>", MLTagKind::StyleBreak, 8, true},
   {"<just:left>", MLTagKind::JustifyLeft, 11, true},
   {"<just:right>", MLTagKind::JustifyRight, 12, true},
   {"<Just:Center>", MLTagKind::JustifyCenter, 13, true},
   {"<just:middle>", MLTagKind::None, 0, false},
   {"<a:gamelink 5>", MLTagKind::LinkOpen, 14, true},
   {"<a:http://example.org>", MLTagKind::None, 0, false},
   {"<a:>", MLTagKind::None, 0, false},
   {"</a>", MLTagKind::LinkClose, 4, true},
   {"<lmargin%:10>", MLTagKind::LeftMarginPercent, 13, true},
   {"<lmargin:10>", MLTagKind::LeftMargin, 12, true},
   {"<rmargin%:10>", MLTagKind::RightMarginPercent, 13, true},
   {"<rmargin:10>", MLTagKind::RightMargin, 12, true},
   {"<clip:50>", MLTagKind::Clip, 9, true},
   {"</clip>", MLTagKind::ClipClose, 7, true},
   {"<div:2>", MLTagKind::Div, 7, true},
   {"<tab:100,200>", MLTagKind::TabStops, 13, true},
   {"<tab:>", MLTagKind::None, 0, false},
   {"<lmargin:10\n>", MLTagKind::None, 0, false},
   {"<unknown>", MLTagKind::None, 0, false},
   {"<", MLTagKind::None, 0, false},
};

TEST(MLTextScan, TagFormsAreRecognisedByTheirScanRules)
{
   for (const TagCase& c : kTagCases)
   {
      const MLTag tag = recognizeMLTag(c.text, MLTagRules::Layout);
      EXPECT_EQ(tag.kind, c.layout) << c.text;
      // The table's length is compared only for forms the layout accepts; the zeros in the None
      // rows are not checked here.
      if (c.layout != MLTagKind::None)
         EXPECT_EQ(tag.length, c.length) << c.text;
      EXPECT_EQ(recognizeMLTag(c.text, MLTagRules::Strip).kind != MLTagKind::None, c.stripped) << c.text;

      // The UTF-16 reader of the layout agrees with the UTF-8 one.
      std::u16string wide(c.text, c.text + std::char_traits<char>::length(c.text));
      // Widening char by char gives valid UTF-16 only while the table stays ASCII; a multi-byte
      // character in a new row would turn into several wrong units.
      const MLTag wideTag = recognizeMLTag(reinterpret_cast<const UTF16*>(wide.c_str()), MLTagRules::Layout);
      EXPECT_EQ(wideTag.kind, tag.kind) << c.text;
      EXPECT_EQ(wideTag.length, tag.length) << c.text;
   }
}

TEST(MLTextScan, ArgumentsAreReadAsTheyAreWritten)
{
   // Six digits leave the alpha at 255, and upper-case digits count: FF, 80, 01 read as 255, 128,
   // 1. With eight digits the last pair is the alpha, so 0d below gives 13.
   MLTag color = recognizeMLTag("<color:FF8001>", MLTagRules::Layout);
   EXPECT_EQ(color.color, ColorI(255, 128, 1, 255));
   color = recognizeMLTag("<color:0a0b0c0d>", MLTagRules::Layout);
   EXPECT_EQ(color.color, ColorI(10, 11, 12, 13));

   const MLTag shadow = recognizeMLTag("<shadow:-2: 3>", MLTagRules::Layout);
   EXPECT_EQ(shadow.number, -2);
   EXPECT_EQ(shadow.number2, 3);

   // The leading zero does not make the size octal, which would read 52, and the three digits
   // still pass as size 64.
   const MLTag font = recognizeMLTag("<font:DejaVu Sans:064>", MLTagRules::Layout);
   EXPECT_EQ(font.kind, MLTagKind::Font);
   EXPECT_EQ(font.number, 64);
   // The argument is an offset and a length into the scanned text, counted from the opening
   // bracket: 11 characters from offset 6 here. The tag is read back through the same string.
   EXPECT_EQ(std::string("<font:DejaVu Sans:064>").substr(font.argStart, font.argLength), "DejaVu Sans");

   // Numbers: blanks, a sign, digits; no digits read 0; huge values hold at the range's ends.
   struct
   {
      const char* text;
      // The lowest value is written as a subtraction because 2147483648 alone does not fit a
      // 32-bit int.
      S32 value;
   } numbers[] = {
      {"<lmargin:  42>", 42},        {"<lmargin:-7>", -7},       {"<lmargin:abc>", 0},
      {"<lmargin:12abc>", 12},       {"<lmargin:99999999999999>", 2147483647},
      {"<lmargin:-99999999999999>", -2147483647 - 1},
   };
   for (const auto& n : numbers)
      EXPECT_EQ(recognizeMLTag(n.text, MLTagRules::Layout).number, n.value) << n.text;
}

TEST(MLTextScan, DigitValuesAndDelimiterScans)
{
   // Letters go on past hexadecimal up to Z at 35, in either case. '@' and '[' are the characters
   // just before 'A' and just after 'Z', so they catch a range check that is off by one.
   struct
   {
      char c;
      S32 value;
   } digits[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'a', 10}, {'Z', 35}, {'z', 35}, {'@', -1}, {' ', -1}, {'[', -1}};
   for (const auto& d : digits)
      EXPECT_EQ(charDigitValue(U8(d.c)), d.value) << d.c;
   EXPECT_EQ(charDigitValue(0x00E9), -1);

   // An empty run fails even when the delimiter is there, as in ">" from 0. A colon, a closing
   // bracket or a newline ends the scan when it is not the delimiter sought, while a comma is
   // passed over: "xx,yy>" from 1 succeeds at 5.
   struct
   {
      const char* text;
      U32 from;
      char delimiter;
      bool found;
      U32 stoppedAt;
   } scans[] = {
      {"ab>", 0, '>', true, 2},  {">", 0, '>', false, 0},  {"ab:c>", 0, '>', false, 2},
      {"ab\nc>", 0, '>', false, 2}, {"abc", 0, '>', false, 3}, {"ab:c", 0, ':', true, 2},
      {"a>b:", 0, ':', false, 1}, {"xx,yy>", 1, '>', true, 5},
   };
   for (const auto& s : scans)
   {
      // The scan moves the index it is given, on failure too, so each case works on its own copy
      // of the start.
      U32 index = s.from;
      EXPECT_EQ(scanToDelimiter(index, s.delimiter, s.text), s.found) << s.text;
      EXPECT_EQ(index, s.stoppedAt) << s.text;
   }
}

class StripMLControlCharsTest : public ::testing::Test
{
protected:
   void SetUp() override { startConsoleForTests(); }
};

TEST_F(StripMLControlCharsTest, RemovesTheTagsOfItsListAndKeepsEveryOtherAsText)
{
   const std::string hundred(100, 'x');
   // Three bytes in UTF-8. After 62 letters it would end at byte 65, so it is dropped whole; after
   // 60 it ends exactly at 63 and stays, and the "z" behind it is cut.
   const std::string euro = "\xE2\x82\xAC";
   struct
   {
      // The literal with \x01 is split before the "d" because a hex escape takes in every hex
      // digit that follows and would otherwise become the single character \x1d.
      std::string text;
      std::string stripped;
   } cases[] = {
      {"<font:Arial:14>Hi<br>there", "Hi<br>there"},
      {hundred, std::string(63, 'x')},
      {"a\nb\tc\x01" "d", "abcd"},
      {"<color:ff0000>red<color:ff000080>half", "red<color:ff000080>half"},
      {"<shadowcolor:102030><linkcolor:102030>x", "<shadowcolor:102030><linkcolor:102030>x"},
      {"<linkcolorhl:102030><shadow:1:1>x", "<linkcolorhl:102030><shadow:1:1>x"},
      {"<bitmap:a>1<bitmapk:b>2", "1<bitmapk:b>2"},
      {"<font:Arial:999><tag:3><spush><spop><sbreak><just:left><just:right><just:center>x", "x"},
      {"<a:gamelink>go</a><lmargin%:5><lmargin:5><rmargin%:5><rmargin:5><clip:5></clip><div:1><tab:1,2>!", "go!"},
      {"1 < 2 <unknown> <", "1 < 2 <unknown> <"},
      {"<font:Arial:14", "<font:Arial:14"},
      // A character that would cross the 63rd byte is left out whole.
      {std::string(62, 'y') + euro, std::string(62, 'y')},
      {std::string(60, 'y') + euro + "z", std::string(60, 'y') + euro},
      {"", ""},
   };
   for (const auto& c : cases)
   {
      EXPECT_EQ(std::string(stripMLControlChars(c.text.c_str())), c.stripped) << c.text;
      EXPECT_EQ(callScriptFunction({"StripMLControlChars", c.text}), c.stripped) << c.text;
   }
   // Null comes back as null and not as an empty string, so the pointer itself is compared;
   // building a std::string from it would be undefined.
   EXPECT_EQ(stripMLControlChars(nullptr), nullptr);
}

TEST_F(StripMLControlCharsTest, TakesExactlyOneArgument)
{
   // The capture has to exist before the calls, or the usage message they print would be missed.
   ConsoleCapture capture;
   // Both a missing and a surplus argument give an empty result.
   EXPECT_EQ(runScript("return StripMLControlChars();"), "");
   EXPECT_EQ(runScript("return StripMLControlChars(\"a\", \"b\");"), "");
   bool usage = false;
   for (const std::string& line : capture.texts())
      usage = usage || line.find("StripMLControlChars") != std::string::npos;
   EXPECT_TRUE(usage);
}
} // namespace
