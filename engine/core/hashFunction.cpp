/*
 * Folds a byte buffer into 32 bits: three words of state take in 12 bytes a round with a mix after
 * each, then the last 0 to 11 bytes and the length go through one final mix, whose c is the
 * result.
 */
#include "core/hashFunction.h"

namespace
{
   inline void mixHashState(U32& a, U32& b, U32& c)
   {
      a -= b; a -= c; a ^= (c >> 13);
      b -= c; b -= a; b ^= (a << 8);
      c -= a; c -= b; c ^= (b >> 13);
      a -= b; a -= c; a ^= (c >> 12);
      b -= c; b -= a; b ^= (a << 16);
      c -= a; c -= b; c ^= (b >> 5);
      a -= b; a -= c; a ^= (c >> 3);
      b -= c; b -= a; b ^= (a << 10);
      c -= a; c -= b; c ^= (b >> 15);
   }

   // Built low byte first from single bytes, so the value is the same on any byte order and k
   // needs no alignment.
   inline U32 little32(const U8* k)
   {
      return U32(k[0]) + (U32(k[1]) << 8) + (U32(k[2]) << 16) + (U32(k[3]) << 24);
   }
}

U32 hashBytes(const void* data, U32 length, U32 initialValue)
{
   const U8* k = static_cast<const U8*>(data);
   U32 a = 0x9e3779b9u;
   U32 b = 0x9e3779b9u;
   U32 c = initialValue;
   U32 remaining = length;

   while (remaining >= 12)
   {
      a += little32(k);
      b += little32(k + 4);
      c += little32(k + 8);
      mixHashState(a, b, c);
      k += 12;
      remaining -= 12;
   }

   // The low byte of c carries the length; the tail bytes fill the rest.
   c += length;
   // Each case falls into those below it: with 5 bytes left, k[4] goes into b, then k[3] down to
   // k[0] fill a.
   switch (remaining)
   {
   case 11: c += U32(k[10]) << 24; [[fallthrough]];
   case 10: c += U32(k[9]) << 16; [[fallthrough]];
   case 9: c += U32(k[8]) << 8; [[fallthrough]];
   case 8: b += U32(k[7]) << 24; [[fallthrough]];
   case 7: b += U32(k[6]) << 16; [[fallthrough]];
   case 6: b += U32(k[5]) << 8; [[fallthrough]];
   case 5: b += k[4]; [[fallthrough]];
   case 4: a += U32(k[3]) << 24; [[fallthrough]];
   case 3: a += U32(k[2]) << 16; [[fallthrough]];
   case 2: a += U32(k[1]) << 8; [[fallthrough]];
   case 1: a += k[0]; break;
   default: break;
   }
   mixHashState(a, b, c);
   return c;
}
