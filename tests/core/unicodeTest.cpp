/*
 * Pins down how text moves between UTF-8 and UTF-16, first one character at a time, then whole
 * strings, then through the editable WideStringBuffer. The expected values limit characters to
 * U+FFFF: bad input and anything above that limit become U+FFFD, while the reported count says how
 * far to advance. Converters given a buffer are checked for truncation and termination, and those
 * that allocate hand back arrays which the tests free with delete[]. Fixture data and seeded
 * random text then check whole strings in both directions.
 */
#include "core/frameAllocator.h"
#include "core/unicode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
   // Copies up to the first zero unit, so the text passed in must be terminated; a missing
   // terminator would read past the buffer.
   std::u16string toU16(const UTF16* text) { return std::u16string(text); }

   TEST(Unicode, DecodesOneUTF8Character)
   {
      struct Case
      {
         const char* bytes;
         UTF32 expected;
         // Input bytes consumed, not output size. It is where decoding resumes: the encoded
         // surrogate skips all 3 bytes, while an overlong form skips 1, leaving its continuation
         // bytes to be rejected one by one.
         U32 count;
      } cases[] = {
         {"A", 'A', 1},
         {"\xC3\xA9", 0xE9, 2},
         {"\xE2\x82\xAC", 0x20AC, 3},
         {"\xEF\xBF\xBF", 0xFFFF, 3},
         {"\xC3" "A", 0xFFFD, 1},         // a cut sequence; the 'A' is read next
         {"\xE2\x82", 0xFFFD, 1},         // cut by the terminator
         {"\x80", 0xFFFD, 1},             // a continuation byte cannot lead
         {"\xFE", 0xFFFD, 1},
         {"\xED\xA0\x80", 0xFFFD, 3},     // an encoded surrogate
         {"\xF0\x9F\x98\x80", 0xFFFD, 4}, // beyond the plane
         {"\xF8\x88\x80\x80\x80", 0xFFFD, 5},
         // Overlong forms are malformed, so nothing can spell '.', '/' or NUL the long way.
         {"\xC0\xAE", 0xFFFD, 1},
         {"\xC1\xBF", 0xFFFD, 1},
         {"\xC0\x80", 0xFFFD, 1},
         {"\xE0\x80\xAF", 0xFFFD, 1},
         {"\xE0\x9F\xBF", 0xFFFD, 1},
         {"\xF0\x80\x80\xAE", 0xFFFD, 1},
         {"\xF0\x8F\xBF\xBF", 0xFFFD, 1},
         {"\xF8\x80\x80\x80\xAE", 0xFFFD, 1},
         {"\xFC\x80\x80\x80\x80\xAF", 0xFFFD, 1},
         {"\xE0\xA0\x80", 0x800, 3}, // the smallest three-byte form is fine
      };
      for (const Case& c : cases)
      {
         U32 count = 0;
         EXPECT_EQ(U32(oneUTF8toUTF32(c.bytes, &count)), U32(c.expected)) << testing::PrintToString(c.bytes);
         EXPECT_EQ(count, c.count) << testing::PrintToString(c.bytes);
      }

      // The overlong dot never turns into a path component.
      UTF16 units[8];
      // Each C0 is rejected with a count of 1, then each AE is rejected as a lone continuation
      // byte, so four bytes give four replacements before the slash.
      convertUTF8toUTF16("\xC0\xAE\xC0\xAE/", units, 8);
      EXPECT_EQ(toU16(units), u"\uFFFD\uFFFD\uFFFD\uFFFD/");
   }

   TEST(Unicode, DecodesOneUTF16CharacterAndEncodesUTF8)
   {
      // A well-formed pair, U+1F600. It is consumed as two units but still decodes to U+FFFD,
      // whereas an unpaired half consumes one unit so that the 'a' after it survives.
      const UTF16 pair[] = {0xD83D, 0xDE00, 0};
      const UTF16 lowAlone[] = {0xDC00, 'a', 0};
      const UTF16 highAlone[] = {0xD800, 'a', 0};
      U32 count = 0;
      EXPECT_EQ(U32(oneUTF16toUTF32(pair, &count)), 0xFFFDu);
      EXPECT_EQ(count, 2u);
      EXPECT_EQ(U32(oneUTF16toUTF32(lowAlone, &count)), 0xFFFDu);
      EXPECT_EQ(count, 1u);
      EXPECT_EQ(U32(oneUTF16toUTF32(highAlone, &count)), 0xFFFDu);
      EXPECT_EQ(count, 1u);

      struct Case
      {
         UTF32 codePoint;
         const char* expected;
      } cases[] = {
         {'z', "z"}, {0x7FF, "\xDF\xBF"}, {0x800, "\xE0\xA0\x80"}, {0xFFFF, "\xEF\xBF\xBF"},
         {0xD800, "\xEF\xBF\xBD"}, {0x1F600, "\xEF\xBF\xBD"},
      };
      for (const Case& c : cases)
      {
         UTF8 out[4] = {};
         const U32 written = oneUTF32toUTF8(c.codePoint, out);
         // The string is built from the returned length, so the check does not depend on the
         // encoder writing a terminator.
         EXPECT_EQ(std::string(out, written), c.expected) << std::hex << U32(c.codePoint);
      }
   }

   TEST(Unicode, StringConvertersRespectTheirLimits)
   {
      UTF16 units[8];
      // The limit counts units including the terminator: 3 leaves room for "ab" and the closing
      // zero, and the return value leaves the zero out.
      EXPECT_EQ(convertUTF8toUTF16("abc", units, 3), 2u);
      EXPECT_EQ(toU16(units), u"ab");
      EXPECT_EQ(convertUTF8toUTF16("abc", units, 0), 0u);
      EXPECT_EQ(convertUTF8toUTF16("", units, 8), 0u);
      EXPECT_EQ(units[0], 0);

      const UTF16 euro[] = {0x20AC, 0};
      UTF8 bytes[8];
      EXPECT_EQ(convertUTF16toUTF8(euro, bytes, 4), 3u);
      EXPECT_STREQ(bytes, "\xE2\x82\xAC");
      // Never half a character: "a" plus the euro sign needs 5 bytes with the terminator.
      const UTF16 aEuro[] = {'a', 0x20AC, 0};
      EXPECT_EQ(convertUTF16toUTF8(aEuro, bytes, 4), 1u);
      EXPECT_STREQ(bytes, "a");
      EXPECT_EQ(convertUTF16toUTF8(aEuro, bytes, 1), 0u);
      EXPECT_STREQ(bytes, "");

      // Without a buffer argument the converter allocates the result, and the caller must release
      // it with delete[].
      UTF16* wide = convertUTF8toUTF16("h\xC3\xA9llo");
      EXPECT_EQ(toU16(wide), u"h\u00E9llo");
      UTF8* narrow = convertUTF16toUTF8(wide);
      EXPECT_STREQ(narrow, "h\xC3\xA9llo");
      delete[] wide;
      delete[] narrow;

      const UTF16 three[] = {'x', 'y', 'z', 0};
      EXPECT_EQ(Str::length(three), 3u);
   }

   TEST(Unicode, TextLargerThanTheScratchBufferStillConverts)
   {
      // The frame allocator is shared by the whole process, so this test creates and destroys it
      // only when no one else has set it up.
      const bool hadBuffer = FrameAllocator::getBuffer() != nullptr;
      if (!hadBuffer)
         FrameAllocator::init(4096);
      const U32 mark = FrameAllocator::getWaterMark();
      // 5000 euro signs plus "end" make 15003 bytes of UTF-8 or 5003 UTF-16 units (10006 bytes),
      // both larger than the 4096 bytes requested above.
      std::string big;
      for (int i = 0; i < 5000; ++i)
         big += "\xE2\x82\xAC"; // the euro sign, three bytes
      big += "end";
      UTF16* wide = convertUTF8toUTF16(big.c_str());
      EXPECT_EQ(Str::length(wide), 5003u);
      UTF8* back = convertUTF16toUTF8(wide);
      EXPECT_EQ(std::string(back), big);
      WideStringBuffer buffer(big.c_str());
      EXPECT_EQ(buffer.length(), 5003u);
      delete[] wide;
      delete[] back;
      EXPECT_EQ(FrameAllocator::getWaterMark(), mark); // every scratch use given back
      if (!hadBuffer)
         FrameAllocator::destroy();
   }

   TEST(Unicode, SkipCharactersLandsOnALeadByte)
   {
      // Characters start at bytes 0, 2, 3 and 6, and the terminator is at 7, which is where a
      // count past the end stops.
      const char* text = "\xC3\xA9" "a\xE2\x82\xAC" "b";
      EXPECT_EQ(skipUTF8Chars(text, 0), text);
      EXPECT_EQ(skipUTF8Chars(text, 1), text + 2);
      EXPECT_EQ(skipUTF8Chars(text, 2), text + 3);
      EXPECT_EQ(skipUTF8Chars(text, 3), text + 6);
      EXPECT_EQ(skipUTF8Chars(text, 99), text + 7);
      const char* empty = "";
      EXPECT_EQ(skipUTF8Chars(empty, 3), empty);
   }

   // Two digits make one byte, so "C3A9" gives C3 and A9. An odd last digit is dropped, and
   // std::stoi throws if a pair does not start with a hex digit.
   std::vector<U8> fromHex(const std::string& hex)
   {
      std::vector<U8> bytes;
      for (size_t i = 0; i + 1 < hex.size(); i += 2)
         bytes.push_back(U8(std::stoi(hex.substr(i, 2), nullptr, 16)));
      return bytes;
   }

   TEST(Unicode, AgreesWithPythonCodecsOnRandomText)
   {
      std::ifstream in(std::string(ZEMORA_TEST_SOURCE_DIR) + "/core/data/unicodeCases.txt");
      ASSERT_TRUE(in) << "fixture missing";
      std::string utf8Hex, utf16Hex;
      int checked = 0;
      // Each case is two whitespace-separated hex words, UTF-8 then UTF-16, so a case with empty
      // text cannot be expressed here.
      while (in >> utf8Hex >> utf16Hex)
      {
         std::vector<U8> utf8 = fromHex(utf8Hex);
         utf8.push_back(0);
         const std::vector<U8> le = fromHex(utf16Hex);
         std::u16string utf16;
         // The low byte comes first: AC 20 becomes 0x20AC.
         for (size_t i = 0; i + 1 < le.size(); i += 2)
            utf16.push_back(char16_t(le[i] | (le[i + 1] << 8)));

         UTF16* wide = convertUTF8toUTF16(reinterpret_cast<const char*>(utf8.data()));
         EXPECT_EQ(toU16(wide), utf16) << utf8Hex;
         UTF8* narrow = convertUTF16toUTF8(utf16.c_str());
         EXPECT_STREQ(narrow, reinterpret_cast<const char*>(utf8.data())) << utf8Hex;
         delete[] wide;
         delete[] narrow;
         ++checked;
      }
      // Keeps an empty or cut-short fixture from passing without having tested much.
      EXPECT_GE(checked, 300);
   }

   TEST(Unicode, RandomValidTextRoundTrips)
   {
      std::mt19937 random(7);
      // Starts at 1 because a zero unit would end the text early.
      std::uniform_int_distribution<U32> codePoints(1, 0xFFFF);
      for (int round = 0; round < 200; ++round)
      {
         std::u16string text;
         for (int i = 0, n = int(random() % 64); i < n; ++i)
         {
            U32 c = codePoints(random);
            // Surrogates cannot stand alone in valid text, so they are moved just below their
            // range: 0xD800 becomes 0xD000 and 0xDFFF becomes 0xD7FF.
            if (c >= 0xD800 && c <= 0xDFFF)
               c -= 0x800;
            text.push_back(char16_t(c));
         }
         WideStringBuffer buffer(text.c_str());
         const std::string utf8 = buffer.utf8();
         WideStringBuffer back(utf8.c_str());
         ASSERT_EQ(toU16(back.utf16()), text) << "round " << round;
      }
   }

   TEST(WideStringBuffer, EditsKeepTheTerminatorAndTheUTF8Copy)
   {
      WideStringBuffer text;
      EXPECT_EQ(text.length(), 0u);
      EXPECT_EQ(text.utf16()[0], 0);
      EXPECT_STREQ(text.utf8(), "");

      text.append("ab");
      text.insert(1, "X");
      EXPECT_STREQ(text.utf8(), "aXb");
      // A position past the end is treated as the end, so this insert appends.
      text.insert(99, u"\u00E9");
      EXPECT_STREQ(text.utf8(), "aXb\xC3\xA9");
      EXPECT_EQ(text.length(), 4u);
      EXPECT_EQ(text.at(3), 0xE9);

      text.erase(1, 1);
      EXPECT_STREQ(text.utf8(), "ab\xC3\xA9");
      // A range past the end is cut to the text; the terminator stays.
      text.erase(1, 100);
      EXPECT_STREQ(text.utf8(), "a");
      EXPECT_EQ(text.length(), 1u);
      text.erase(5, 1);
      EXPECT_STREQ(text.utf8(), "a");

      // Source and destination are the same object, so the append must not be upset by its own
      // growth or by overwriting the old terminator.
      text.append(text); // appending itself
      EXPECT_STREQ(text.utf8(), "aa");
      text.set("");
      EXPECT_EQ(text.length(), 0u);
      text.set(static_cast<const UTF8*>(nullptr));
      EXPECT_EQ(text.length(), 0u);

      WideStringBuffer copy("copy");
      WideStringBuffer other(copy);
      other.append("!");
      EXPECT_STREQ(copy.utf8(), "copy");
      EXPECT_STREQ(other.utf8(), "copy!");
   }

   TEST(WideStringBuffer, CopiesAndSlices)
   {
      WideStringBuffer text("hello");
      // The ones are markers: out[0] still being 1 shows that a zero limit wrote nothing.
      UTF16 out[4] = {1, 1, 1, 1};
      text.copyToUTF16(out, 0); // nothing, not even a terminator before the buffer
      EXPECT_EQ(out[0], 1);
      text.copyToUTF16(out, 4);
      EXPECT_EQ(toU16(out), u"hel");
      UTF16 whole[8];
      text.copyToUTF16(whole, 8);
      EXPECT_EQ(toU16(whole), u"hello");

      UTF8 narrow[4];
      text.copyToUTF8(narrow, sizeof(narrow));
      EXPECT_STREQ(narrow, "h");

      // The arguments are a start and a length, not an end: (1, 3) takes "ell". A length that runs
      // too far is cut, and a start equal to the text length gives an empty slice.
      EXPECT_STREQ(text.slice(1, 3).utf8(), "ell");
      EXPECT_STREQ(text.slice(3, 99).utf8(), "lo");
      EXPECT_EQ(text.slice(5, 1).length(), 0u);
      EXPECT_EQ(text.slice(0, 0).length(), 0u);
      UTF8* part = text.newUTF8Substring(1, 2);
      EXPECT_STREQ(part, "el");
      delete[] part;
   }
}
