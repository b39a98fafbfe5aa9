#include "core/crc.h"
#include "core/hashFunction.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
   TEST(Crc32, RawRegisterOfAbc)
   {
      // The engine keeps the register uninverted: "abc" from all ones is the complement of the
      // familiar CRC-32 0x352441C2.
      EXPECT_EQ(crc32Update("abc", 3, 0xFFFFFFFFu), 0xCADBBE3Du);
      EXPECT_EQ(crc32Update("", 0, 0x12345678u), 0x12345678u);
   }

   TEST(Crc32, AgreesWithZlibOnRandomDataAtEveryAlignmentAndSplit)
   {
      std::mt19937 random(7);
      std::vector<unsigned char> data(70001);
      for (auto& byte : data)
         byte = static_cast<unsigned char>(random());

      for (U32 offset : {0u, 1u, 3u, 7u})
         for (U32 length : {0u, 1u, 7u, 8u, 9u, 4095u, 65536u})
         {
            const U32 zlibCrc = U32(crc32(0, data.data() + offset, length));
            EXPECT_EQ(~crc32Update(data.data() + offset, length, 0xFFFFFFFFu), zlibCrc)
               << "offset " << offset << " length " << length;
         }

      // Continuing the register over pieces gives the same value as one pass.
      U32 pieces = 0xFFFFFFFFu;
      pieces = crc32Update(data.data(), 13, pieces);
      pieces = crc32Update(data.data() + 13, 40000, pieces);
      pieces = crc32Update(data.data() + 40013, U32(data.size()) - 40013, pieces);
      EXPECT_EQ(~pieces, U32(crc32(0, data.data(), U32(data.size()))));
   }

   TEST(HashBytes, DependsOnEveryByteLengthAndSeed)
   {
      // Every tail length (0-11 past whole 12-byte blocks) must take part in the hash: flipping
      // any single byte changes it.
      const char text[] = "the quick brown fox jumps over";
      for (U32 length = 1; length < sizeof(text); ++length)
      {
         char copy[sizeof(text)];
         std::memcpy(copy, text, sizeof(text));
         const U32 base = hashBytes(copy, length, 0);
         for (U32 i = 0; i < length; ++i)
         {
            copy[i] ^= 0x20;
            EXPECT_NE(hashBytes(copy, length, 0), base) << "length " << length << " byte " << i;
            copy[i] ^= 0x20;
         }
         EXPECT_NE(hashBytes(copy, length, 1), base);
      }
      EXPECT_NE(hashBytes("ab\0", 3, 0), hashBytes("ab", 2, 0));
   }
}
