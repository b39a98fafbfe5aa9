/*
 * Advances a raw CRC-32 register over memory or a whole stream, using tables built at compile
 * time. crc32Stream hands 4,096-byte pieces to crc32Update, which takes eight bytes per step and
 * finishes the tail through table 0. The register left by one piece starts the next, so where the
 * data is split does not change the result.
 */
#include "core/crc.h"

#include "core/stream.h"

#include <array>

namespace
{
   // Eight tables let the bulk loop consume eight bytes per step (slicing-by-8); table 0 is the
   // ordinary byte table.
   using CrcTables = std::array<std::array<U32, 256>, 8>;

   constexpr CrcTables makeTables()
   {
      CrcTables tables{};
      for (U32 i = 0; i < 256; ++i)
      {
         U32 value = i;
         for (int bitIndex = 0; bitIndex < 8; ++bitIndex)
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : (value >> 1);
         tables[0][i] = value;
      }
      // Entry i of table t is the effect of byte i followed by t zero bytes, made by running the
      // entry of table t - 1 over one more zero byte.
      for (U32 i = 0; i < 256; ++i)
         for (int t = 1; t < 8; ++t)
            tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
      return tables;
   }

   constexpr CrcTables kTables = makeTables();

   inline U32 loadLittle32(const U8* p)
   {
      return U32(p[0]) | (U32(p[1]) << 8) | (U32(p[2]) << 16) | (U32(p[3]) << 24);
   }
}

const U32* crc32Table()
{
   return kTables[0].data();
}

U32 crc32Update(const void* data, U32 length, U32 crc)
{
   const U8* bytes = static_cast<const U8*>(data);
   while (length >= 8)
   {
      const U32 low = loadLittle32(bytes) ^ crc;
      const U32 high = loadLittle32(bytes + 4);
      // The first of the eight bytes has seven behind it and so uses table 7, the last uses table
      // 0. The old register is 32 bits wide and therefore mixes into the first four bytes only.
      crc = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
            kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^
            kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
      bytes += 8;
      length -= 8;
   }
   while (length--)
      crc = kTables[0][(crc ^ *bytes++) & 0xFF] ^ (crc >> 8);
   return crc;
}

U32 crc32Stream(Stream& stream, U32 crc)
{
   U8 buffer[4096];
   stream.setPosition(0);
   U32 remaining = stream.getStreamSize();
   while (remaining > 0)
   {
      const U32 piece = remaining < sizeof(buffer) ? remaining : U32(sizeof(buffer));
      if (!stream.readFully(piece, buffer))
         break;
      crc = crc32Update(buffer, piece, crc);
      remaining -= piece;
   }
   stream.setPosition(0);
   return crc;
}
