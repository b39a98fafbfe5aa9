/*
 * Exercises the Stream interface through memory-backed streams, checking return value, status and
 * position together, because a short transfer reports false yet may still have moved bytes. Typed
 * values, strings, lines and colours are written and read back over small arrays whose sizes force
 * the end of the data at a chosen byte. The later tests cover copying between streams, a window
 * onto part of another stream, and two power-of-two helpers.
 */
#include "core/color.h"
#include "core/memStream.h"
#include "core/resizeStream.h"
#include "core/stringTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
   // Reads until the status leaves Ok and puts each piece in brackets, so empty lines stay visible
   // in the result. The size includes the terminator: 4 gives pieces of at most three characters.
   std::string readAllLines(Stream& stream, U32 size)
   {
      std::string joined;
      std::string line(size, '\0');
      while (stream.getStatus() == Stream::Ok)
      {
         stream.readLine(reinterpret_cast<U8*>(line.data()), size);
         joined += "[" + std::string(line.c_str()) + "]";
      }
      return joined;
   }

   TEST(MemStream, PositionsAndShortTransfers)
   {
      U8 bytes[4] = {1, 2, 3, 4};
      MemStream stream(sizeof(bytes), bytes);
      EXPECT_TRUE(stream.hasCapability(Stream::StreamPosition));
      // The position just past the last byte is valid and reports EOS; one further is refused. A
      // later valid setPosition clears the error again.
      EXPECT_TRUE(stream.setPosition(4));
      EXPECT_EQ(stream.getStatus(), Stream::EOS);
      EXPECT_FALSE(stream.setPosition(5));
      EXPECT_EQ(stream.getStatus(), Stream::UnknownError);

      ASSERT_TRUE(stream.setPosition(1));
      U8 out[4] = {};
      EXPECT_FALSE(stream.readBytes(4, out)); // only three remain
      EXPECT_EQ(stream.getStatus(), Stream::EOS);
      EXPECT_EQ(out[0], 2);
      EXPECT_EQ(out[2], 4);

      ASSERT_TRUE(stream.setPosition(2));
      const U8 in[3] = {9, 9, 9};
      EXPECT_FALSE(stream.writeBytes(3, in)); // two fit
      EXPECT_EQ(bytes[3], 9);
      EXPECT_EQ(stream.getStatus(), Stream::EOS);

      // The two flags allow reading and forbid writing. A forbidden write reports IllegalCall,
      // which sets it apart from one that merely ran out of room.
      MemStream readOnly(sizeof(bytes), bytes, true, false);
      EXPECT_FALSE(readOnly.writeBytes(1, in));
      EXPECT_EQ(readOnly.getStatus(), Stream::IllegalCall);
      EXPECT_FALSE(readOnly.hasCapability(Stream::StreamWrite));
   }

   TEST(Stream, TypedValuesAreLittleEndianAndFailWholeOnShortData)
   {
      U8 bytes[16] = {};
      MemStream stream(sizeof(bytes), bytes);
      ASSERT_TRUE(stream.write(U32(0x11223344)));
      ASSERT_TRUE(stream.write(S16(-2)));
      ASSERT_TRUE(stream.write(1.5f));
      ASSERT_TRUE(stream.writeBool(true));
      // In order: the U32 low byte first, -2 as 0xFFFE, 1.5f as 0x3FC00000, and one byte for the
      // bool, 11 bytes in all.
      const U8 expected[] = {0x44, 0x33, 0x22, 0x11, 0xFE, 0xFF, 0x00, 0x00, 0xC0, 0x3F, 0x01};
      EXPECT_EQ(std::memcmp(bytes, expected, sizeof(expected)), 0);

      stream.setPosition(0);
      U32 u = 0;
      S16 s = 0;
      F32 f = 0;
      bool b = false;
      EXPECT_TRUE(stream.read(&u) && stream.read(&s) && stream.read(&f) && stream.read(&b));
      EXPECT_EQ(u, 0x11223344u);
      EXPECT_EQ(s, -2);
      EXPECT_EQ(f, 1.5f);
      EXPECT_TRUE(b);

      // Two bytes left: a U32 read fails and leaves the value zeroed, not half-filled.
      stream.setPosition(14);
      // Starts non-zero so that the zeroing by the failed read can be seen.
      u = 0xFFFFFFFF;
      EXPECT_FALSE(stream.read(&u));
      EXPECT_EQ(u, 0u);
   }

   TEST(Stream, StringsCarryTheirLengthAndLimits)
   {
      U8 bytes[700] = {};
      MemStream stream(sizeof(bytes), bytes);
      const std::string long300(300, 'L');
      stream.writeString(long300.c_str(), 255);
      EXPECT_EQ(bytes[0], 255);
      // One length byte plus the 255 characters that were kept of the 300.
      EXPECT_EQ(stream.getPosition(), 256u);
      stream.writeString(nullptr);
      stream.writeString("abc", 2);
      stream.writeLongString(4, "abcdefg");
      stream.writeLongString(100, "tail");

      stream.setPosition(0);
      // Holds the longest string a one-byte length can announce, 255 characters, plus the
      // terminator.
      char text[256];
      stream.readString(text);
      EXPECT_EQ(std::string(text), std::string(255, 'L'));
      stream.readString(text);
      EXPECT_STREQ(text, "");
      stream.readString(text);
      EXPECT_STREQ(text, "ab");
      char longText[16];
      EXPECT_TRUE(stream.readLongString(15, longText));
      EXPECT_STREQ(longText, "abcd");
      // A stored length above the limit is refused with IOError.
      EXPECT_FALSE(stream.readLongString(3, longText));
      EXPECT_EQ(stream.getStatus(), Stream::IOError);
      EXPECT_STREQ(longText, "");

      // A string cut short by the end of the data reads as "".
      U8 cut[4] = {10, 'a', 'b', 'c'};
      MemStream shortStream(sizeof(cut), cut);
      shortStream.readString(text);
      EXPECT_STREQ(text, "");

      // readSTString hands out pointers interned in the global table, so one must exist first.
      // Interning ignores case, which is why "FOO" yields the very pointer of "Foo".
      if (!StringTable)
         _StringTable::create();
      U8 named[8] = {3, 'F', 'o', 'o', 3, 'F', 'O', 'O'};
      MemStream names(sizeof(named), named);
      InternedString first = names.readSTString();
      EXPECT_EQ(names.readSTString(), first);
   }

   // A full buffer does not end the line by itself: a line break that follows directly is still
   // consumed, so "abc\ndef" with size 4 gives no empty piece in between. A final newline leaves
   // the status Ok, so one more read follows and returns an empty line.
   TEST(Stream, ReadLineDropsCarriageReturnsAndKeepsWhatDidNotFit)
   {
      struct Case
      {
         const char* text;
         U32 size;
         const char* expected;
      } cases[] = {
         {"one\r\ntwo\nthree", 64, "[one][two][three]"},
         {"a\r\rb\n\n", 64, "[ab][][]"},
         {"abcdef\n", 4, "[abc][def][]"}, // the 'd' stays for the next call
         {"abc\ndef", 4, "[abc][def]"},
         {"abc\r\nx", 4, "[abc][x]"},
         {"", 8, "[]"},
      };
      for (const Case& c : cases)
      {
         std::string bytes(c.text);
         MemStream stream(U32(bytes.size()), bytes.data(), true, false);
         EXPECT_EQ(readAllLines(stream, c.size), c.expected) << testing::PrintToString(c.text);
      }

      char out[8];
      MemStream lines(0, nullptr);
      lines.writeLine("x"); // nothing fits; no crash
      U8 storage[16] = {};
      MemStream writer(sizeof(storage), storage);
      writer.writeLine("hi");
      EXPECT_EQ(std::string(reinterpret_cast<char*>(storage), 4), "hi\r\n");
      writer.setPosition(0);
      writer.readLine(out, sizeof(out));
      EXPECT_STREQ(out, "hi");
   }

   TEST(Stream, ColoursNeedAllFourBytes)
   {
      U8 bytes[6] = {};
      MemStream stream(sizeof(bytes), bytes);
      EXPECT_TRUE(stream.writeColorI(ColorI(1, 2, 3, 4)));
      EXPECT_FALSE(stream.writeColorF(ColorF(1.0f, 0.5f, 0.0f, 1.0f))); // only two bytes fit
      stream.setPosition(0);
      ColorI color;
      EXPECT_TRUE(stream.readColorI(&color));
      EXPECT_EQ(color, ColorI(1, 2, 3, 4));
      // Only bytes 4 and 5 are left, so the read fails and clears all four channels, alpha
      // included.
      EXPECT_FALSE(stream.readColorI(&color));
      EXPECT_EQ(color, ColorI(0, 0, 0, 0));

      // Channels are clamped to 0..1 and rounded: 0.5 * 255 = 127.5 becomes 128, and 2.0 becomes
      // 255.
      EXPECT_EQ(ColorF(1.0f, 0.5f, 0.0f, 2.0f).toColorI(), ColorI(255, 128, 0, 255));
      EXPECT_EQ(ColorF(-1.0f, 0.0f, 0.0f, 0.0f).toColorI(), ColorI(0, 0, 0, 0));
      EXPECT_FLOAT_EQ(ColorI(255, 51, 0, 0).toColorF().green, 0.2f);
   }

   TEST(Stream, CopyFromMovesTheRestOfTheOtherStream)
   {
      std::string source(3000, '\0');
      for (size_t i = 0; i < source.size(); ++i)
         source[i] = char(i * 7);
      MemStream from(U32(source.size()), source.data(), true, false);
      from.setPosition(100);
      std::string target(4000, '\0');
      MemStream to(U32(target.size()), target.data());
      // Copying starts at the source's current position, so 3000 - 100 = 2900 bytes arrive.
      EXPECT_TRUE(to.copyFrom(&from));
      EXPECT_EQ(to.getPosition(), 2900u);
      EXPECT_EQ(target.substr(0, 2900), source.substr(100));

      std::string small(10, '\0');
      MemStream tooSmall(U32(small.size()), small.data());
      from.setPosition(0);
      EXPECT_FALSE(tooSmall.copyFrom(&from));
   }

   TEST(ResizeFilterStream, ReadsAWindowAndRestoresTheInnerPosition)
   {
      std::string data;
      for (int i = 0; i < 32; ++i)
         data.push_back(char('A' + i % 26));
      MemStream inner(U32(data.size()), data.data(), true, false);
      // A position the window never sets itself, so the check after the read proves that it was
      // restored.
      inner.setPosition(7);

      ResizeFilterStream window;
      EXPECT_TRUE(window.attachStream(&inner));
      EXPECT_EQ(window.getStreamSize(), 32u);
      EXPECT_EQ(window.getStatus(), Stream::EOS);
      EXPECT_FALSE(window.setStreamOffset(32, 0)); // start not inside
      EXPECT_FALSE(window.setStreamOffset(4, 29)); // runs past the end
      // Read as a signed number this length would be -16 and the range would seem to end inside
      // the stream; it has to count as unsigned.
      EXPECT_FALSE(window.setStreamOffset(4, 0xFFFFFFF0u));
      ASSERT_TRUE(window.setStreamOffset(4, 10));
      EXPECT_EQ(window.getStatus(), Stream::Ok);

      char out[20] = {};
      // The window shortens the request to its ten bytes and still returns true, so callers cannot
      // take true to mean that all 20 arrived.
      EXPECT_TRUE(window.readBytes(20, out)); // the inner read's result, ten bytes delivered
      EXPECT_EQ(std::string(out), data.substr(4, 10));
      EXPECT_EQ(inner.getPosition(), 7u);
      EXPECT_EQ(window.getPosition(), 10u);
      EXPECT_FALSE(window.readBytes(1, out));
      EXPECT_EQ(window.getStatus(), Stream::EOS);

      // A typed read that straddles the window's end fails whole.
      ASSERT_TRUE(window.setPosition(8));
      U32 value = 1;
      EXPECT_FALSE(window.read(&value));
      EXPECT_EQ(value, 0u);

      // Unlike MemStream, moving to the window's end returns false, although the position does
      // become 10.
      EXPECT_FALSE(window.setPosition(10));
      EXPECT_EQ(window.getPosition(), 10u);
      window.detachStream();
      EXPECT_EQ(window.getStatus(), Stream::Closed);
      EXPECT_FALSE(window.readBytes(1, out));
      EXPECT_FALSE(window.writeBytes(1, out));
   }

   // An exact power maps to itself and other values round up, 5 to 8. Above 0x80000000 the next
   // power would not fit 32 bits, so the result stays there. Zero has no logarithm and gives -1.
   TEST(StreamBits, PowersAndLogarithms)
   {
      struct Case
      {
         U32 value, power;
         S32 log;
      } cases[] = {
         {0, 0x80000000u, -1}, {1, 1, 0}, {3, 4, 1}, {4, 4, 2}, {5, 8, 2}, {0x80000000u, 0x80000000u, 31},
         {0xFFFFFFFFu, 0x80000000u, 31},
      };
      for (const Case& c : cases)
      {
         EXPECT_EQ(nextPowerOfTwo(c.value), c.power) << c.value;
         EXPECT_EQ(floorLog2(c.value), c.log) << c.value;
      }
   }
}
