// The script lexer: the token table (numbers, names, keywords, operators, literals, comments),
// the escape codec and the syntax-error report.

#include "script/compiler.h"
#include "console/console.h"
#include "console/stringEscapes.h"
#include "script/scriptLexer.h"
#include "script/scriptParser.h"
#include "core/stringFunctions.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace Script;

namespace
{
// Drives the script scanner, the escape codec and the syntax-error report from tables of short
// texts and compares what they produce as plain strings. A text goes in through setScanBuffer,
// tokens come out of nextToken until TokEnd, and the helper renders them on one line so that a row
// states its whole expectation. The scanner, the compiler state and the console variables are
// shared by the process, so a buffer has to be set before tokens are pulled, and parser
// allocations are freed after a test. The escape tests go through two wrappers that own the
// buffers, and the report tests reuse this fixture but run the full parser.
class LexerTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite() { startConsoleForTests(); }
   void TearDown() override { Compiler::freeConsoleParserList(); }

   /// The tokens of `text`, each written as its kind and, where it has one, its value.
   static std::string tokens(const std::string& text)
   {
      // Static storage keeps the pointer given to setScanBuffer valid after this function returns,
      // until the next call assigns new text.
      static std::string buffer;
      buffer = text;
      setScanBuffer(buffer.c_str(), nullptr);
      std::string out;
      for (;;)
      {
         // Only TokEnd stops the loop. An IllegalToken is printed like any other kind and scanning
         // goes on, which is how "$5" yields IllegalToken followed by IntegerLiteral(5).
         Token token = nextToken();
         if (token.kind == TokEnd)
            break;
         if (!out.empty())
            out += " ";
         out += tokenKindName(token.kind);
         switch (token.kind)
         {
            case TokIntegerLiteral: out += "(" + std::to_string(token.intValue) + ")"; break;
            case TokFloatLiteral:
            {
               // %g keeps six significant digits, so 2147483648 prints as 2.14748e+09 and the
               // float rows check the value only to that precision.
               char value[64];
               std::snprintf(value, sizeof(value), "(%g)", token.floatValue);
               out += value;
               break;
            }
            // For the concatenation operators intValue holds the character put between the
            // operands: 32 for SPC, 9 for TAB, 10 for NL and 0 for a plain @.
            case TokConcatOperator: out += "(" + std::to_string(token.intValue) + ")"; break;
            case TokVariableName:
            case TokIdentifier:
            case TokStringLiteral:
            case TokTaggedStringLiteral:
            case TokDocComment: out += "<" + std::string(token.text) + ">"; break;
            default: break;
         }
      }
      return out;
   }
};

// Input and expected output of one table row. The escape table uses it too, with raw bytes as the
// text and their escaped spelling as the expectation.
struct TokenCase
{
   const char* text;
   const char* expected;
};

TEST_F(LexerTest, TokenTable)
{
   // Several rows pin where scanning resumes after a partial match. A colon joins a variable name
   // only when more name follows, so "$a:" splits but "$a:b" does not. "0x" without digits falls
   // back to 0 and the name x. The minus is its own token, so in "-2147483648" the digits alone
   // exceed the integer range and become a float. An unclosed quote is one IllegalToken and the
   // scan continues right behind it, while a bad escape inside a closed string ends the token
   // stream at once.
   const TokenCase cases[] = {
      // names and variables
      {"$pref::Video::fullScreen", "VariableName<$pref::Video::fullScreen>"},
      {"$a:", "VariableName<$a> ':'"},
      {"$a:b %x_1", "VariableName<$a:b> VariableName<%x_1>"},
      {"_foo Bar9", "Identifier<_foo> Identifier<Bar9>"},
      {"%1", "'%' IntegerLiteral(1)"},
      {"%1a", "IllegalToken"},
      {"$5", "IllegalToken IntegerLiteral(5)"},
      // numbers
      {"1.", "IntegerLiteral(1) '.'"},
      {".5", "'.' IntegerLiteral(5)"},
      {"1e5 1.5E-3 2.25", "FloatLiteral(100000) FloatLiteral(0.0015) FloatLiteral(2.25)"},
      {"0x", "IntegerLiteral(0) Identifier<x>"},
      {"0xFF 0X10", "IntegerLiteral(255) IntegerLiteral(16)"},
      {"0xFF000000", "IntegerLiteral(-16777216)"},
      // At and beyond the 32-bit limits: a decimal number the integer cannot hold is the float of
      // its digits; a hex number stays a 32-bit word (its low bits).
      {"2147483647 0002147483647", "IntegerLiteral(2147483647) IntegerLiteral(2147483647)"},
      {"2147483648 4294967296", "FloatLiteral(2.14748e+09) FloatLiteral(4.29497e+09)"},
      {"-2147483648", "'-' FloatLiteral(2.14748e+09)"},
      {"99999999999999999999", "FloatLiteral(1e+20)"},
      {"0x7FFFFFFF 0xFFFFFFFF 0x100000000", "IntegerLiteral(2147483647) IntegerLiteral(-1) IntegerLiteral(0)"},
      {"1e", "IntegerLiteral(1) Identifier<e>"},
      {"true false", "IntegerLiteral(1) IntegerLiteral(0)"},
      // keywords are lower case and whole words only
      {"If TRUE newmsgs SPCx", "Identifier<If> Identifier<TRUE> Identifier<newmsgs> Identifier<SPCx>"},
      {"if else while do for switch switch$ case default or break continue return",
       "if else while do for switch switch$ case default or break continue return"},
      {"function package datablock new newmsg namespace", "function package datablock new newmsg namespace"},
      {"@ SPC TAB NL", "ConcatOperator(0) ConcatOperator(32) ConcatOperator(9) ConcatOperator(10)"},
      // operators: longest match
      {"-->", "-->"},
      {"->--", "-> --"},
      {"!$= $= == != <= >= && || ::", "!$= $= == != <= >= && || ::"},
      {"<<= >>= << >> += -= *= /= %= &= ^= |= ++", "<<= >>= << >> += -= *= /= %= &= ^= |= ++"},
      {"?[](){}", "'?' '[' ']' '(' ')' '{' '}'"},
      {"#", "IllegalToken"},
      {"\xC3\xA9", "IllegalToken IllegalToken"},
      // literals
      {R"("a\"b" 'tag')", R"(StringLiteral<a"b> TaggedStringLiteral<tag>)"},
      {R"("a\qb")", "StringLiteral<aqb>"},
      {"\"open\nx", "IllegalToken Identifier<open> Identifier<x>"},
      {R"("\xZZ" after)", ""},
      // comments
      {"a // b\nc", "Identifier<a> Identifier<c>"},
      {"a /* b \n */ c", "Identifier<a> Identifier<c>"},
      {"//// not doc\nx", "Identifier<x>"},
      {"/// one\n/// two\nx", "DocComment< one\n two> Identifier<x>"},
      {"///\nx", "Identifier<x>"},
      {"x ///d", "Identifier<x> DocComment<d>"},
   };
   // Names are interned without case: their spelling is the first one the process saw.
   auto lower = [](std::string text) {
      // tolower is undefined for negative values other than EOF, so bytes above 127 must pass
      // through U8 first.
      for (char& c : text)
         c = char(std::tolower(U8(c)));
      return text;
   };
   // Both sides are lowered because of the interning. Keyword rows still tell the cases apart,
   // since "If" prints as identifier<if> whereas the keyword prints as a bare if.
   for (const TokenCase& c : cases)
      EXPECT_EQ(lower(tokens(c.text)), lower(c.expected)) << c.text;
}

// Writers of script text put a name unquoted only when the scanner reads it back as that one name.
TEST_F(LexerTest, IsIdentifierAcceptsOnlyWhatScansAsOneName)
{
   // The whole text has to be the name. "x\n" is refused although the scanner would skip the
   // newline and return a single identifier, and "true" and "false" are refused because they scan
   // as integers. "If" passes since keywords match in lower case only.
   const struct
   {
      const char* text;
      bool expected;
   } cases[] = {
      { "a", true },      { "_", true },       { "Hero2", true },    { "_x_9", true },  { "If", true },
      { "trueish", true }, { "switch", false }, { "a b", false },     { "2a", false },   { "", false },
      { "a;", false },    { "a::b", false },   { "if", false },      { "new", false },  { "datablock", false },
      { "true", false },  { "false", false },  { "switch$", false }, { "x\n", false }, { "a)", false },
   };
   for (const auto& c : cases)
   {
      EXPECT_EQ(Script::isIdentifier(c.text), c.expected) << '"' << c.text << '"';
      // Identifiers are interned, and the string table keeps the spelling a name was first
      // interned with, in any case (another test may have interned "A" first).
      if (c.expected)
         EXPECT_EQ(Str::compareNoCase(tokens(c.text).c_str(), (std::string("Identifier<") + c.text + ">").c_str()), 0)
            << tokens(c.text);
   }
}

TEST_F(LexerTest, LinesCountThroughCommentsAndDocRuns)
{
   static const char text[] = "a\n/* x\ny */ b\n/// d1\n\n/// d2\nc // e\nd";
   setScanBuffer(text, nullptr);
   const U32 expectedLines[] = {1, 3, 4, 7, 8};
   for (U32 expected : expectedLines)
      EXPECT_EQ(nextToken().line, expected);
   EXPECT_EQ(nextToken().kind, TokEnd);
}

// The open comment swallows the rest of the text: after a comes TokEnd, not an IllegalToken, and
// the console message is the only sign of the problem.
TEST_F(LexerTest, UnterminatedCommentIsReportedAndEndsTheText)
{
   ConsoleCapture capture;
   static const char text[] = "a /* never closed";
   setScanBuffer(text, nullptr);
   EXPECT_EQ(nextToken().kind, TokIdentifier);
   EXPECT_EQ(nextToken().kind, TokEnd);
   EXPECT_TRUE(capture.contains("unexpected end of file found in comment"));
}

// ---- escapes ------------------------------------------------------------------------------------

std::string escape(const std::string& text)
{
   // The longest escape is four characters, \x and two hex digits, so three bytes need at most 12
   // characters plus the terminator.
   std::vector<char> out(text.size() * 4 + 1);
   Con::escapeString(out.data(), text.c_str());
   return out.data();
}

bool unescape(std::string& text)
{
   // unescapeString rewrites its argument in place and needs a terminated, writable buffer.
   // Decoding does not outgrow it: even a leading \c0, which yields two bytes, takes three
   // characters in the source.
   std::vector<char> buffer(text.begin(), text.end());
   buffer.push_back(0);
   bool ok = Con::unescapeString(buffer.data());
   text = buffer.data();
   return ok;
}

TEST_F(LexerTest, EscapeCodecRoundTripsEveryByte)
{
   // Zero is left out because it terminates the C strings that both directions work on.
   for (U32 byte = 1; byte < 256; byte++)
   {
      // Byte 1 leads a tagged-string id; it never starts a decoded text, so test it after a letter.
      std::string original = std::string("a") + char(byte) + "z";
      std::string text = escape(original);
      // The U8 cast matters where char is signed: a byte such as 0xC3 would otherwise be negative
      // and fail the comparison with 32.
      for (char c : text)
         EXPECT_TRUE(U8(c) >= 32 || c == 0) << "byte " << byte << " left a control character";
      ASSERT_TRUE(unescape(text)) << byte;
      EXPECT_EQ(text, original) << byte;
   }
}

TEST_F(LexerTest, EscapeForms)
{
   // The codes \c0 to \c9 skip the bytes that have another spelling: \c0 to \c6 are 1 to 7, \c7
   // and \c8 are 0x0B and 0x0C, and \c9 is 0x0E. Between them 0x08 is written in hex, and tab,
   // newline and carriage return keep their usual letters. Bytes from 0x7F up pass unchanged.
   const TokenCase cases[] = {
      {"\x10\x08", R"(\x10\x08)"},
      {"\x0F", R"(\cr)"},
      {"\x01\x07\x0B\x0C\x0E", R"(\c0\c6\c7\c8\c9)"},
      {"\"\\'\r\n\t", R"(\"\\\'\r\n\t)"},
      {"plain \x7F\xC3\xA9", "plain \x7F\xC3\xA9"},
   };
   for (const TokenCase& c : cases)
      EXPECT_EQ(escape(c.text), c.expected);
}

TEST_F(LexerTest, UnescapeForms)
{
   // The decoder accepts more than the encoder writes: \cp gives 0x10, which is encoded as \x10,
   // and an unknown letter such as \q stands for itself. It fails on \x without two hex digits and
   // on \c with an unlisted letter.
   const struct
   {
      const char* text;
      bool ok;
      const char* expected;
   } cases[] = {
      {R"(\c0x)", true, "\x02\x01x"},  // a text never begins with the tag marker
      {R"(x\c0)", true, "x\x01"},
      {R"(\cp\co\cr)", true, "\x10\x11\x0F"},
      {R"(\x41\x6a)", true, "Aj"},
      {R"(\q\\)", true, "q\\"},
      {R"(\xZZ)", false, nullptr},
      {R"(\x4)", false, nullptr},
      {R"(\cz)", false, nullptr},
   };
   for (const auto& c : cases)
   {
      std::string text = c.text;
      EXPECT_EQ(unescape(text), c.ok) << c.text;
      // Failing rows have a null expectation, which must not reach the string comparison.
      if (c.ok)
      {
         EXPECT_EQ(text, c.expected) << c.text;
      }
   }
}

// ---- the syntax-error report ---------------------------------------------------------------------

class SyntaxErrorReportTest : public LexerTest
{
protected:
   static ParseResult parseText(const std::string& text, const char* fileName)
   {
      static std::string buffer;
      buffer = text;
      // The flag is cleared first so that its value afterwards speaks for this text alone.
      Compiler::current().syntaxError = false;
      setScanBuffer(buffer.c_str(), fileName);
      return parse();
   }
};

TEST_F(SyntaxErrorReportTest, ReportMarksTheErrorAndRecordsScriptError)
{
   // Reports are appended to $ScriptError, one per line, so it must start empty for the exact
   // comparisons below.
   Con::setVariable("$ScriptError", "");
   ConsoleCapture capture;
   EXPECT_EQ(parseText("%a = 1;\n%b = 2 3;\n", "dir/file.cs"), ParseSyntaxError);
   EXPECT_TRUE(Compiler::current().syntaxError);
   EXPECT_TRUE(capture.contains("dir/file.cs Line: 2 - parse error"));
   EXPECT_TRUE(capture.contains(">>> Advanced script error report.  Line 2."));
   EXPECT_TRUE(capture.contains(">>> Some error context, with ## on sides of error halt:"));
   EXPECT_TRUE(capture.contains("%a = 1;\n%b = 2 3##;##\n"));
   EXPECT_STREQ(Con::getVariable("$ScriptError"), "dir/file.cs Line: 2 - Syntax error.");
   // Kept as a copy because the next parse changes the variable. The check below compares the
   // difference, as earlier errors in the same process may have raised the count already.
   std::string hash = Con::getVariable("$ScriptErrorHash");

   parseText("}", "other.cs");
   EXPECT_STREQ(Con::getVariable("$ScriptError"),
                "dir/file.cs Line: 2 - Syntax error.\nother.cs Line: 1 - Syntax error.");
   EXPECT_EQ(std::atoi(Con::getVariable("$ScriptErrorHash")), std::atoi(hash.c_str()) + 1);
}

TEST_F(SyntaxErrorReportTest, TextWithoutFileNamePrintsOnlyTheMessage)
{
   ConsoleCapture capture;
   EXPECT_EQ(parseText("5;", nullptr), ParseSyntaxError);
   // Stops the test here if nothing was printed, since the next line indexes the first entry.
   ASSERT_EQ(capture.texts().size(), 1u);
   EXPECT_EQ(capture.texts()[0], "parse error");
}

TEST_F(SyntaxErrorReportTest, ExcerptOfAHugeLineStaysBounded)
{
   ConsoleCapture capture;
   // The line is 4010 characters long with the error near its middle, so the excerpt has to be cut
   // on both sides and still show the marked semicolon with its neighbours.
   std::string line = "%x = \"" + std::string(2000, 'a') + "\" 1;" + std::string(2000, 'b');
   EXPECT_EQ(parseText(line, "long.cs"), ParseSyntaxError);
   bool found = false;
   for (const std::string& text : capture.texts())
   {
      // The heading of the excerpt contains "##" as well, so lines that start with ">>>" are
      // passed over.
      size_t marks = text.find("##");
      if (marks == std::string::npos || text.find(">>>") == 0)
         continue;
      found = true;
      EXPECT_LE(text.size(), 1016u);
      EXPECT_NE(text.find("\" 1##;##b"), std::string::npos) << text.substr(marks - 10, 20);
   }
   // Without this check the loop would pass silently when no excerpt was printed.
   EXPECT_TRUE(found) << ::testing::PrintToString(capture.texts());
}
}
