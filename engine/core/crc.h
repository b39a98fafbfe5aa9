#pragma once
// CRC-32 (the reflected polynomial 0xEDB88320) as the engine's checksums use it: resource and
// chunk checksums, zip entries and the traditional zip cipher.
//
// The functions work on the raw register: callers pass the start value (0xFFFFFFFF for every
// engine checksum) and get the register back without a final inversion. The zip format stores
// the inverted register, so zip code complements the end value itself.

#include "platform/types.h"

class Stream;

/// The 256-entry byte table of the reflected CRC-32.
const U32* crc32Table();

/// Runs the CRC register over one byte.
inline U32 crc32UpdateByte(U32 crc, U8 byte)
{
   return crc32Table()[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

/// Continues the register over `length` bytes of `data` and returns it.
U32 crc32Update(const void* data, U32 length, U32 crc);

/// Runs the register over the whole stream from position 0 (in 4 KB pieces) and rewinds the
/// stream to 0 again.
U32 crc32Stream(Stream& stream, U32 crc);
