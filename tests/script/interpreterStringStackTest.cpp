// The interpreter's string stack and its fast number conversions.

#include "script/stringStack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The fast paths must agree with the C library on every shape of text scripts produce.
TEST(InterpreterNumberText, ConversionsMatchTheCLibrary)
{
   const char* texts[] = { "",      "0",      "-0",         "42",          "-17",        "+5",     "  12",
                           "007",   "3.75",   "-3.75",      ".5",          "5.",         "-.5",    "1e3",
                           "2.5e-3", "0x1F",  "12abc",      "abc",         "-",          ".",      "inf",
                           "nan",   "1 2 3",  "2147483647", "2147483648",  "-2147483649", "99999999999999999999",
                           "4294967295", "0.1", "123456789.123456789", "1e400",
                           // Around the limits of the exact short-decimal conversion.
                           "123456789012345", "1234567890123456", "0.0000000000000000000001", "9.999999999999999",
                           "0.30000000000000004", "9007199254740993", "-0.0", "000000000000000000001.5",
                           // Words and other texts that begin no number, or begin one after all.
                           "apple", "-apple", "Nope", "Infinity", "\t7", "+.5", "@1", "_2" };
   for (const char* text : texts)
   {
      EXPECT_EQ(textToS32(text), S32(std::strtol(text, nullptr, 10))) << '"' << text << '"';
      const F64 expected = std::strtod(text, nullptr);
      const F64 actual = textToF64(text);
      if (expected != expected)
         EXPECT_NE(actual, actual) << '"' << text << '"';
      else
      {
         EXPECT_EQ(actual, expected) << '"' << text << '"';
         EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << '"' << text << '"';
      }
   }

   const F64 values[] = { 0.0, -0.0, 1.0, -1.0, 0.5, 999999.0, 1000000.0, -999999.0, 1e-7, 3.14159265, 1e300,
                          -2147483648.0 };
   for (F64 value : values)
   {
      char fast[32], reference[32];
      formatF64(fast, value);
      std::snprintf(reference, sizeof(reference), "%g", value);
      EXPECT_STREQ(fast, reference) << value;
   }
   const S32 ints[] = { 0,  1,   -1,  2147483647, -2147483647 - 1, 1000, 9,     10,      -99,       100,
                        12345, -100000, 1000000007, -9, 99, -10, 101, 999, -1000, 1000000000, -999999999 };
   std::vector<S32> checked(std::begin(ints), std::end(ints));
   // Every length: each power of ten and the number below it, of either sign.
   for (S64 power = 10; power <= 1000000000; power *= 10)
      for (S64 value : { power - 1, power, -(power - 1), -power })
         checked.push_back(S32(value));
   for (S32 value : checked)
   {
      char fast[32];
      const U32 length = formatS32(fast, value);
      EXPECT_EQ(std::string(fast), std::to_string(value));
      EXPECT_EQ(length, std::to_string(value).size()) << value;
   }
}

TEST(InterpreterStringStack, ArgumentsOfAFrame)
{
   StringStack stack;
   stack.setText("outer");
   stack.pushFrame();
   const int pushed = int(StringStack::MaxArgs) + 5;
   for (int i = 0; i < pushed; i++)
   {
      stack.setInt(i);
      stack.pushArgument();
   }
   // The vector holds one argument past the most a callee takes: the count shows the call gave
   // more, and every argument the vector holds is there.
   EXPECT_EQ(stack.getArgumentCount(), StringStack::MaxArgs + 1);
   S32 argc = 0;
   const char** argv = nullptr;
   stack.getArguments("fn", &argc, &argv, true);
   ASSERT_EQ(argc, S32(StringStack::MaxArgs) + 2);
   EXPECT_STREQ(argv[0], "fn");
   EXPECT_STREQ(argv[1], "0");
   EXPECT_EQ(std::string(argv[argc - 1]), std::to_string(StringStack::MaxArgs));
   EXPECT_EQ(stack.getFrameCount(), 0u);
}

// Integer arguments get their texts only when an argument vector is asked for with texts; each is
// written in its own room, whatever its length, without touching the argument after it.
TEST(InterpreterStringStack, IntegerArgumentTextsAreWrittenWhenAskedFor)
{
   StringStack stack;
   stack.pushFrame();
   const S32 numbers[] = { -2147483647 - 1, 7, 2147483647, -12, 123456789 };
   for (S32 number : numbers)
   {
      stack.pushIntArgument(number);
      stack.setText("t");
      stack.pushArgument();
   }
   S32 argc = 0;
   const char** argv = nullptr;
   stack.getArguments("fn", &argc, &argv, false, false);
   ASSERT_EQ(argc, 11);
   const S64* pushed = stack.getArgumentNumbers();
   for (U32 i = 0; i < 5; i++)
   {
      EXPECT_EQ(pushed[i * 2], numbers[i]);
      EXPECT_EQ(pushed[i * 2 + 1], StringStack::TextArgument);
   }
   stack.getArguments("fn", &argc, &argv, true);
   const char* expected[] = { "-2147483648", "t", "7", "t", "2147483647", "t", "-12", "t", "123456789", "t" };
   for (U32 i = 0; i < 10; i++)
      EXPECT_STREQ(argv[i + 1], expected[i]) << i;
}

// The arguments of the innermost frame are counted from that frame's own start at any depth, past
// the growth of the frame records too, and those pushed outside any frame from the bottom.
TEST(InterpreterStringStack, ArgumentsOfNestedFramesAndOutsideAny)
{
   StringStack stack;
   stack.pushIntArgument(5);
   stack.setText("loose");
   stack.pushArgument();
   constexpr U32 Depth = 2500; // past the frame records made at first
   for (U32 depth = 1; depth <= Depth; depth++)
   {
      stack.pushFrame();
      for (U32 i = 0; i < depth % 4; i++)
         stack.pushIntArgument(S32(depth * 10 + i));
   }
   for (U32 depth = Depth; depth >= 1; depth--)
   {
      U32 count = 0;
      const S64* numbers = stack.getArgumentNumbers(count);
      ASSERT_EQ(count, depth % 4) << depth;
      for (U32 i = 0; i < count; i++)
         ASSERT_EQ(numbers[i], S64(depth * 10 + i)) << depth;
      stack.popFrame();
   }
   U32 count = 0;
   const S64* numbers = stack.getArgumentNumbers(count);
   ASSERT_EQ(count, 2u);
   EXPECT_EQ(numbers[0], 5);
   EXPECT_EQ(numbers[1], StringStack::TextArgument);
   EXPECT_STREQ(stack.getArgumentText(1), "loose");
}

TEST(InterpreterStringStack, JoinCompareAndCut)
{
   StringStack stack;
   // "a" SPC "b": advance with a blank, then rewind gives the joined text.
   stack.setText("a");
   stack.advanceChar(' ');
   stack.setText("b");
   stack.rewind();
   EXPECT_STREQ(stack.getText(), "a b");
   EXPECT_EQ(stack.getTextLength(), 3u);

   // Comparison ignores case and empties the top.
   stack.setText("Abc");
   stack.advanceChar(0);
   stack.setText("aBC");
   EXPECT_TRUE(stack.compare());
   EXPECT_STREQ(stack.getText(), "");

   // rewindTerminate keeps only the earlier text.
   stack.setText("value");
   stack.advance();
   stack.setText("index");
   stack.rewindTerminate();
   EXPECT_STREQ(stack.getText(), "value");
   EXPECT_EQ(stack.getTextLength(), 5u);
}

TEST(InterpreterStringStack, ArgumentsSurviveGrowth)
{
   // A native function may run script that grows the buffer while it still holds its argv.
   StringStack stack;
   stack.pushFrame();
   stack.setText("first argument");
   stack.pushArgument();
   S32 argc = 0;
   const char** argv = nullptr;
   stack.getArguments("fn", &argc, &argv, false);
   const char* held = argv[1];

   std::string big(100000, 'x');
   stack.setText(big.c_str());
   EXPECT_EQ(stack.getTextLength(), big.size());
   EXPECT_STREQ(held, "first argument");

   // Large return buffers come from the argument buffer and do not move the top text.
   char* result = stack.getReturnBuffer(4096);
   std::memset(result, 'r', 4095);
   result[4095] = 0;
   EXPECT_EQ(stack.getTextLength(), big.size());
   stack.popFrame();
   stack.setText(result);
   EXPECT_EQ(stack.getTextLength(), 4095u);
}

TEST(InterpreterStringStack, TextsBuiltPieceByPieceOutgrowFewBuffers)
{
   // Outgrown buffers stay allocated until the outermost activation leaves. A script that builds
   // a long text (%s = %s @ %piece in a loop) must not leave one retired copy per small step:
   // that is memory quadratic in the text's length (a 4 MB text took gigabytes).
   StringStack stack;
   const std::string piece(1024, 'p');
   std::string text;
   while (text.size() < (1u << 20))
   {
      text += piece;
      stack.setText(text.c_str(), U32(text.size()));
   }
   EXPECT_EQ(stack.getTextLength(), text.size());
   EXPECT_LE(stack.getRetiredBufferCount(), 12u);

   // The same for native argument texts built up within one call.
   stack.releaseRetiredBuffers();
   for (U32 i = 0; i < (1u << 14); i++)
      std::memset(stack.getArgBuffer(64), 'a', 64);
   EXPECT_LE(stack.getRetiredBufferCount(), 12u);
}
} // namespace
