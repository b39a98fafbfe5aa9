// Code generation: the instruction sequences of the constructs where offsets, operand order and
// type conversions are easy to get wrong, the compile-time warnings, and what the compiled code
// does when it runs.

#include "script/codeBlock.h"
#include "script/compiler.h"
#include "console/console.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <limits>
#include <string>

// Compiles short scripts in memory and judges the outcome three ways: by a normalised disassembly,
// by the console lines captured while compiling, and by the text Con::evaluate answers. For a
// disassembly the bytes go through the reader into a second block first, so writer, reader and
// disassembler must agree before a row passes. Further tests fill the constant tables directly,
// compile very long chains and put a time limit on a large script. The tests share one console, so
// globals outlive the test that set them; this counter keeps its total in such a global, where a
// script can read it.
CONSOLE_FUNCTION(compilerTestCount, S32, 1, 1, "() Counts its calls in $compilerTestCalls; answers 1.")
{
   Con::setIntVariable("$compilerTestCalls", Con::getIntVariable("$compilerTestCalls") + 1);
   // The fixed answer 1 lets the switch row in CompiledCodeComputesWhatTheLanguageSays miss `case
   // 5` and match `case 1`.
   return 1;
}

namespace
{
std::string lower(std::string text)
{
   // std::tolower is defined only for EOF and unsigned char values. Where char is signed, the byte
   // 0xE9 would arrive as -23 without the U8 cast.
   for (char& c : text)
      c = char(std::tolower(U8(c)));
   return text;
}

/// The disassembly of a compiled text, one instruction per line without the ip column.
std::string listing(const std::string& script)
{
   CodeBlock compiler;
   U8* data = nullptr;
   U32 size = 0;
   ConsoleCapture quiet;
   // Failures come back as ordinary text, so the comparison in the calling test fails and prints
   // the script. Nothing needs freeing on this path: a refused compile leaves the data pointer
   // null, as the syntax error test checks.
   if (!compiler.compileToBuffer("test.cs", script.c_str(), data, size))
      return "compile failed";
   CodeBlock* block = new CodeBlock();
   // The first four bytes are the version word, which the reader expects to be gone already.
   bool loaded = block->readFromMemory(nullptr, data + 4, size - 4);
   // The bytes are freed before the block is disassembled, so nothing the block keeps may point
   // into them.
   delete[] data;
   if (!loaded)
   {
      delete block;
      return "load failed";
   }
   std::string text = block->disassemble();
   delete block;
   std::string out;
   size_t start = 0;
   // Each line has to end in a newline: start moves to the character after it and equals
   // text.size() after the last line, which ends the loop.
   while (start < text.size())
   {
      size_t end = text.find('\n', start);
      std::string line = text.substr(start, end - start);
      // The ip column ends at the first ": ", so a line `8: Add` contributes `Add`. Later colons,
      // for instance inside a quoted text, stay as they are.
      size_t colon = line.find(": ");
      out += (out.empty() ? "" : "; ") + line.substr(colon + 2);
      start = end + 1;
   }
   return lower(out);
}

class CompilerTest : public ::testing::Test
{
protected:
   // GoogleTest runs this once before the first test of the suite, not before each one, so a test
   // that depends on a global has to set it itself.
   static void SetUpTestSuite() { startConsoleForTests(); }
};

// The rows pin evaluation order as well as opcodes. Arithmetic and numeric comparisons load the
// right operand first (`%i < 3` loads 3, then %i), while text comparisons load the left one first
// and keep it on the text stack. Loops test their condition once before the body and again at the
// bottom; `continue` jumps to that second test.
TEST_F(CompilerTest, InstructionSequences)
{
   // Constants are converted to the type their place asks for while compiling. Both arms of `%c ?
   // 1 : 2.5` are loaded as integers, so 2.5 is listed as 2, and `*%t` turns into "" where a text
   // is wanted and 0 where a number is.
   const struct
   {
      const char* script;
      // Targets after '@' are ips counted in code words, and an operand takes a word of its own.
      // In the first row selectvariable fills words 0-1, loadvariableint 2, the jump 3-4, the
      // second select and load 5-7, so the store into %r begins at 8. Any change in an
      // instruction's length shifts every later target.
      const char* code;
   } cases[] = {
      {"%r = %a && %b;",
       "selectvariable %a; loadvariableint; jumpifintzerokeep @8; selectvariable %b; loadvariableint; selectvariablecreate %r; storevariableint; inttonone; return"},
      {"if (%a) %b = 1; else %b = 2;",
       "selectvariable %a; loadvariablefloat; jumpiffloatzero @13; loadimmediateint 1; selectvariablecreate %b; storevariableint; inttonone; jump @19; loadimmediateint 2; selectvariablecreate %b; storevariableint; inttonone; return"},
      {"while (%i < 3) { %i++; continue; }",
       "loadimmediatefloat 3; selectvariable %i; loadvariablefloat; compareless; jumpifintzero @26; loadimmediatefloat 1; selectvariablecreate %i; loadvariablefloat; add; storevariablefloat; floattonone; jump @18; loadimmediatefloat 3; selectvariable %i; loadvariablefloat; compareless; jumpifintnonzero @8; return"},
      {"do %i--; while (%i)",
       "loadimmediatefloat 1; selectvariablecreate %i; loadvariablefloat; subtract; storevariablefloat; floattonone; selectvariable %i; loadvariablefloat; jumpiffloatnonzero @0; return"},
      {"for (%i = 0; %i < 2; %i++) break;",
       "loadimmediateint 0; selectvariablecreate %i; storevariableint; inttonone; loadimmediatefloat 2; selectvariable %i; loadvariablefloat; compareless; jumpifintzero @32; jump @32; loadimmediatefloat 1; selectvariablecreate %i; loadvariablefloat; add; storevariablefloat; floattonone; loadimmediatefloat 2; selectvariable %i; loadvariablefloat; compareless; jumpifintnonzero @14; return"},
      {"%a[1, 2] = \"v\";",
       "loadimmediatetext \"v\"; advancetext; loadidentifier %a; advancetext; loadimmediatetext \"1\"; advancetextcomma; loadimmediatetext \"2\"; rewindtext; rewindtext; selectarrayvariablecreate; terminaterewindtext; storevariabletext; texttonone; return"},
      {"%a[%k] += 2;",
       "loadimmediatefloat 2; loadidentifier %a; advancetext; selectvariable %k; loadvariabletext; rewindtext; selectarrayvariablecreate; loadvariablefloat; add; storevariablefloat; floattonone; return"},
      {"%o.f[%i] = %v;",
       "selectvariable %v; loadvariabletext; advancetext; selectvariable %i; loadvariabletext; advancetext; selectvariable %o; loadvariabletext; selectobject; selectfield f; terminaterewindtext; selectfieldindex; terminaterewindtext; storefieldtext; texttonone; return"},
      {"%o.f -= 1;",
       "loadimmediatefloat 1; selectvariable %o; loadvariabletext; selectobject; selectfield f; loadfieldfloat; subtract; storefieldfloat; floattonone; return"},
      {"%r = %o.f[1];",
       "loadimmediatetext \"1\"; advancetext; selectvariable %o; loadvariabletext; selectobject; selectfield f; terminaterewindtext; selectfieldindex; loadfieldtext; selectvariablecreate %r; storevariabletext; texttonone; return"},
      {"%r = %c ? 1 : 2.5;",
       "selectvariable %c; loadvariablefloat; jumpiffloatzero @9; loadimmediateint 1; jump @11; loadimmediateint 2; selectvariablecreate %r; storevariableint; inttonone; return"},
      {"%r = !\"x\" + ~1;",
       "loadimmediateint 1; complement; inttofloat; loadimmediatefloat 0; logicalnotfloat; inttofloat; add; selectvariablecreate %r; storevariablefloat; floattonone; return"},
      {"%r = \"a\" !$= %b;",
       "loadimmediatetext \"a\"; advancetextnul; selectvariable %b; loadvariabletext; comparetext; logicalnot; selectvariablecreate %r; storevariableint; inttonone; return"},
      {"%r = %g-->child;",
       "selectvariable %g; loadvariabletext; selectobject; loadidentifier child; findinternalchild 1; selectvariablecreate %r; storevariableint; inttonone; return"},
      {"new ScriptObject(N : P, 7) { f = 1; new ScriptObject(); };",
       "loadimmediateint 0; pushargumentframe; loadidentifier scriptobject; pushargument; loadidentifier n; pushargument; loadimmediatetext \"7\"; pushargument; createobject p, 0, 0, 0, @48; loadimmediatetext \"1\"; advancetext; selectnewobject; selectfield f; terminaterewindtext; storefieldtext; texttonone; addobject 1; pushargumentframe; loadidentifier scriptobject; pushargument; loadimmediatetext \"\"; pushargument; createobject , 0, 0, 0, @46; addobject 0; endobject 0; endobject 1; inttonone; return"},
      {"datablock SimDataBlock(D) { f = 1; };",
       "loadimmediateint 0; pushargumentframe; loadidentifier simdatablock; pushargument; loadidentifier d; pushargument; createobject , 1, 0, 0, @28; loadimmediatetext \"1\"; advancetext; selectnewobject; selectfield f; terminaterewindtext; storefieldtext; texttonone; addobject 1; endobject 1; inttonone; return"},
      {"%o.m(1); Parent::x(); A::b();",
       "pushargumentframe; selectvariable %o; loadvariabletext; pushargument; loadimmediatetext \"1\"; pushargument; call m, <none>, 1; texttonone; pushargumentframe; call x, parent, 2; texttonone; pushargumentframe; callresolve b, a, 0; texttonone; return"},
      {"%r = *%t; %n = *%t + 1;",
       "loadimmediatetext \"\"; selectvariablecreate %r; storevariabletext; texttonone; loadimmediatefloat 1; loadimmediatefloat 0; add; selectvariablecreate %n; storevariablefloat; floattonone; return"},
      {"function f(%a) { return; }",
       "declarefunction f, <none>, <none>, 1, @10, 1, %a; return; return; return"},
      {"switch$ (%s) { case \"a\" or \"b\": x(); }",
       "selectvariable %s; loadvariabletext; advancetextnul; loadimmediatetext \"a\"; comparetext; jumpifintnonzerokeep @16; selectvariable %s; loadvariabletext; advancetextnul; loadimmediatetext \"b\"; comparetext; jumpifintzero @24; pushargumentframe; callresolve x, <none>, 0; texttonone; return"},
   };
   // A wrong row is reported and the loop goes on, so one run shows all the sequences that a
   // change to the code generator touched.
   for (const auto& c : cases)
      EXPECT_EQ(listing(c.script), lower(c.code)) << c.script;
}

TEST_F(CompilerTest, CompileTimeWarnings)
{
   const struct
   {
      const char* script;
      const char* warning;
   } cases[] = {
      {"break;", "warn.cs (1): break outside of loop... ignoring."},
      {"\ncontinue;", "warn.cs (2): continue outside of loop... ignoring."},
      {"switch (%a) { case 1: break; }", "warn.cs (1): break outside of loop... ignoring."},
      {"%x = \"abc\" + 1;", "warn.cs (1): string always evaluates to 0."},
   };
   for (const auto& c : cases)
   {
      // A new capture for each row keeps a warning printed for an earlier script from satisfying
      // this one.
      ConsoleCapture capture;
      CodeBlock block;
      U8* data = nullptr;
      U32 size = 0;
      EXPECT_TRUE(block.compileToBuffer("warn.cs", c.script, data, size)) << c.script;
      delete[] data;
      EXPECT_TRUE(capture.contains(c.warning)) << c.script << ::testing::PrintToString(capture.texts());
   }

   // "true", "false" and numeric texts convert without a warning.
   ConsoleCapture capture;
   CodeBlock block;
   U8* data = nullptr;
   U32 size = 0;
   EXPECT_TRUE(block.compileToBuffer("warn.cs", "%x = \"true\" + \"false\" + \"2.5\";", data, size));
   delete[] data;
   // The captured output must be completely empty, which also rules out messages other than the
   // conversion warning.
   EXPECT_TRUE(capture.texts().empty()) << ::testing::PrintToString(capture.texts());
}

// The two entry points treat the same kind of mistake differently: compileToBuffer rejects the
// whole text, while evaluate runs the statements that stand before the error.
TEST_F(CompilerTest, SyntaxErrorWritesNoFileButEvaluatedTextRunsWhatCameBefore)
{
   ConsoleCapture quiet;
   CodeBlock block;
   U8* data = nullptr;
   U32 size = 0;
   // The first statement is valid and only the second is broken, so the refusal shows that a good
   // beginning is not written on its own.
   EXPECT_FALSE(block.compileToBuffer("bad.cs", "$compilerTestBefore = 1;\n%x = ;", data, size));
   EXPECT_EQ(data, nullptr);

   // Cleared first, so that the 7 below can only come from this evaluate call. The assignment of 1
   // above was compiled at most and never run.
   Con::setVariable("$compilerTestBefore", "");
   Con::evaluate("$compilerTestBefore = 7;\n$compilerTestAfter = ;", false, "bad.cs");
   EXPECT_STREQ(Con::getVariable("$compilerTestBefore"), "7");
}

// Some results follow from how the code is laid out. `&&` and `||` keep the deciding operand,
// giving 3 and 7. A switch evaluates its subject again for each case it tries, so the counter
// stands at 2 when `case 1` matches. `break` inside a switch leaves the surrounding while,
// skipping `%n++`. `?:` groups from the left: (1 ? 2 : 3) ? 4 : 5 is 4.
TEST_F(CompilerTest, CompiledCodeComputesWhatTheLanguageSays)
{
   const struct
   {
      const char* script;
      // `%a[1, 2]` and `%a1_2` are the same variable, because the index texts are joined with '_'
      // and appended to the name. `.y` picks the second word of "1 2 3".
      const char* result;
   } cases[] = {
      {"return 5 && 3;", "3"},
      {"return 0 || 7;", "7"},
      {"return \"abc\" && 1;", "0"},
      {"%a[1, 2] = 5; return %a1_2;", "5"},
      {"%x = \"abc\" + 1; return %x;", "1"},
      {"return *%nothing @ \"x\";", "x"},
      {"return *%nothing + 2;", "2"},
      {"$compilerTestCalls = 0; switch (compilerTestCount()) { case 5: return \"five\"; case 1: return $compilerTestCalls; }", "2"},
      {"for (%i = 0; %i < 3; %i++) %s = %s @ %i; return %s;", "012"},
      {"%n = 0; while (1) { switch (%n) { case 0: break; } %n++; } return %n;", "0"},
      {"return 1 ? 2 : 3 ? 4 : 5;", "4"},
      {"%v = \"1 2 3\"; return %v.y;", "2"},
   };
   for (const auto& c : cases)
   {
      ConsoleCapture quiet;
      // Passing a file name gives each script a frame of its own. The loop that builds "012"
      // depends on that, since it needs %s to start out empty.
      EXPECT_STREQ(Con::evaluate(c.script, false, "run.cs"), c.result) << c.script;
   }
}

// A text constant used as an integer is its number, sign included, just as the same text held in
// a variable is.
TEST_F(CompilerTest, TextConstantsUsedAsIntegersKeepTheirSign)
{
   // The remainder takes the sign of the dividend, so -5 % 3 is -2; converted as unsigned,
   // 4294967291 % 3 would give 2 instead. The right shift keeps the sign, making -5 >> 1 equal -3,
   // and "-3.7" is cut to -3 before the remainder -1 is taken.
   const struct
   {
      const char* expression;
      const char* result;
   } cases[] = {
      {"(\"-5\" % 3)", "-2"},   {"(\"-7\" % 3)", "-1"},  {"(\"-5\" >> 1)", "-3"}, {"(\"-5\" & 7)", "3"},
      {"(\"-5\" | 0)", "-5"},   {"(\"-3.7\" % 2)", "-1"}, {"(\"5\" % 3)", "2"},    {"(\"-1\" ^ 0)", "-1"},
      {"(~\"-1\")", "0"},       {"(\"-5\" << 1)", "-10"}, {"(\"0\" % 3)", "0"},   {"(\"2147483647\" % 10)", "7"},
   };
   for (const auto& c : cases)
   {
      ConsoleCapture quiet;
      const std::string constant = std::string("return ") + c.expression + ";";
      EXPECT_STREQ(Con::evaluate(constant.c_str(), false, "run.cs"), c.result) << c.expression;
      // The same text held in a variable.
      std::string held = c.expression;
      // Finds the row's first quoted text; a row must hold just one, as only that one is moved
      // into the variable. The length close - open + 1 includes both quotes, so `("-5" % 3)`
      // becomes `%t = "-5"; return (%t % 3);`.
      const size_t open = held.find('"'), close = held.find('"', open + 1);
      const std::string text = held.substr(open, close - open + 1);
      held.replace(open, close - open + 1, "%t");
      const std::string variable = "%t = " + text + "; return " + held + ";";
      // Here the conversion happens while the script runs instead of while it compiles, and both
      // roads must give the same number.
      EXPECT_STREQ(Con::evaluate(variable.c_str(), false, "run.cs"), c.result) << variable;
   }
}

TEST_F(CompilerTest, LongChainsWithinTheParseLimitCompile)
{
   // Operator chains, else-if chains and switch cases nest the tree as deep as they are long.
   std::string sum = "%a = 1";
   std::string elseIf = "if (%a == 0) %b = 0;";
   std::string cases = "switch (%a) { case 0: %b = 0;";
   // Starting at 1 because the opening texts already hold entry 0: the else-if chain and the
   // switch end up with 1000 conditions each, the sum with 999 additions.
   for (int i = 1; i < 1000; i++)
   {
      sum += " + 1";
      elseIf += " else if (%a == " + std::to_string(i) + ") %b = " + std::to_string(i) + ";";
      cases += " case " + std::to_string(i) + ": %b = 1;";
   }
   for (const std::string& script : {sum + ";", elseIf, cases + " }"})
   {
      CodeBlock block;
      U8* data = nullptr;
      U32 size = 0;
      // Only the first 40 characters go into the message, since the scripts run to many thousands.
      EXPECT_TRUE(block.compileToBuffer("long.cs", script.c_str(), data, size)) << script.substr(0, 40);
      CodeBlock* loaded = new CodeBlock();
      // EXPECT_TRUE does not end the test on failure, so data is checked before it is offset and
      // read.
      EXPECT_TRUE(data && loaded->readFromMemory(nullptr, data + 4, size - 4));
      delete loaded;
      delete[] data;
   }
}

TEST_F(CompilerTest, ConstantTablesShareEqualEntries)
{
   using namespace Compiler;
   CompilerStringTable strings;
   const U32 abc = strings.add("abc");
   EXPECT_EQ(strings.add("abc"), abc);
   const U32 upper = strings.add("ABC");
   EXPECT_NE(upper, abc);
   // Both "abc" and "ABC" match here; the entry added first wins.
   EXPECT_EQ(strings.add("aBc", false), abc);  // without case: the first entry equal without case
   // The tagged flag is part of what makes entries equal, so the same letters get a second entry,
   // which is then shared among tagged uses.
   const U32 tagged = strings.add("abc", true, true);
   EXPECT_NE(tagged, abc);
   EXPECT_EQ(strings.add("abc", true, true), tagged);
   EXPECT_EQ(strings.add("ABC"), upper);
   // "abc" and "ABC" take three characters and a terminator each; the tagged entry takes three
   // bytes more. The repeated adds contribute nothing.
   EXPECT_EQ(strings.totalLen, 4u + 4u + 7u);
   strings.reset();
   EXPECT_EQ(strings.add("ABC"), 0u);

   CompilerFloatTable floats;
   // NaN compares unequal to itself, so a table that looked for equal entries with == alone would
   // add a new one for each NaN.
   const F64 nan = std::numeric_limits<F64>::quiet_NaN();
   const struct
   {
      F64 value;
      U32 index;
   } cases[] = {{0.0, 0}, {-0.0, 0}, {1.5, 1}, {nan, 2}, {nan, 2}, {1.5, 1}, {-1.5, 3}};
   // Zero and negative zero share index 0, and the second NaN and second 1.5 find their earlier
   // entries. Seven adds therefore leave four entries.
   for (const auto& c : cases)
      EXPECT_EQ(floats.add(c.value), c.index) << c.value;
   EXPECT_EQ(floats.count, 4u);
   floats.reset();
   // -1.5 had index 3 before; getting 0 shows that reset forgets the lookup as well as the
   // entries.
   EXPECT_EQ(floats.add(-1.5), 0u);
}

TEST_F(CompilerTest, ScriptsWithManyTextsNumbersAndNamesCompileQuickly)
{
   // Every distinct text, number and name gets a table entry; finding the equal ones must not
   // walk the tables (40,000 statements took a quarter of a minute that way).
   std::string script;
   for (int i = 0; i < 40000; i++)
   {
      const std::string n = std::to_string(i);
      // For i = 7 this gives `$v7 = "text 7" @ 7.5 @ %shared;`. The name, text and number are new
      // in each statement, while %shared is one name that collects 40,000 uses.
      script += "$v" + n + " = \"text " + n + "\" @ " + n + ".5 @ %shared;\n";
   }
   CodeBlock block;
   U8* data = nullptr;
   U32 size = 0;
   // Processor time of this thread, so that a machine busy with other work does not fail the test.
   const auto threadSeconds = [] {
      timespec now{};
      // This clock counts only the calling thread, so work that compileToBuffer handed to another
      // thread would not show up in the measurement.
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
      return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
   };
   const double started = threadSeconds();
   // Has to stop the test on failure, because the load below reads from data.
   ASSERT_TRUE(block.compileToBuffer("many.cs", script.c_str(), data, size));
   // Taken before loading, so the limit covers compilation alone, without building the script or
   // reading it back.
   const double seconds = threadSeconds() - started;
   EXPECT_LT(seconds, 5.0);
   CodeBlock* loaded = new CodeBlock();
   EXPECT_TRUE(loaded->readFromMemory(nullptr, data + 4, size - 4));
   delete loaded;
   delete[] data;
}
}
