#include "console/numberText.h"

#include "core/stringFunctions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

//------------------------------------------------------------------------------------------------
// Number conversions. Scripts convert between texts and numbers on almost every instruction, so
// the common shapes (plain decimal integers, short decimals) take a fast path and only the rest
// goes through the C library.

S32 textToS32(const char* text)
{
   const char* p = text;
   while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
      p++;
   bool negative = false;
   if (*p == '-' || *p == '+')
      negative = *p++ == '-';
   U64 value = 0;
   int digits = 0;
   while (*p >= '0' && *p <= '9' && digits < 18)
   {
      value = value * 10 + static_cast<U64>(*p++ - '0');
      digits++;
   }
   if (digits == 18 && *p >= '0' && *p <= '9')
   {
      // Long enough to saturate: atoi's value is strtol's (clamped to the long range) cut to 32 bits.
      long l = std::strtol(text, nullptr, 10);
      return static_cast<S32>(static_cast<U64>(l));
   }
   U64 result = negative ? (0 - value) : value;
   return static_cast<S32>(static_cast<U32>(result));
}

F64 textToF64(const char* text)
{
   // Fast path: [-]digits[.digits] followed by the end or a non-number character that strtod would
   // also stop at. Anything with exponents, hex, inf/nan or leading blanks uses strtod.
   const char* p = text;
   const char* begin = p;
   if (*p == '-')
      p++;
   const char* digitsStart = p;
   while (*p >= '0' && *p <= '9')
      p++;
   bool haveDigits = p != digitsStart;
   if (*p == '.')
   {
      p++;
      const char* fraction = p;
      while (*p >= '0' && *p <= '9')
         p++;
      haveDigits = haveDigits || p != fraction;
   }
   char c = *p;
   bool clean = haveDigits && c != 'e' && c != 'E' && c != 'x' && c != 'X' && (p - begin) < 40;
   if (clean && !(c == 'n' || c == 'N' || c == 'i' || c == 'I'))
   {
      // Up to 15 significant digits and 22 decimals, both the digits as an integer and the power
      // of ten are exact doubles, so one division rounds exactly as a full conversion would.
      const char* q = digitsStart;
      U64 mantissa = 0;
      int count = 0;
      int decimals = 0;
      for (; q != p && count <= 15; q++)
      {
         if (*q == '.')
         {
            decimals = int(p - q - 1);
            continue;
         }
         mantissa = mantissa * 10 + U64(*q - '0');
         count++;
      }
      if (q == p && count <= 15 && decimals <= 22)
      {
         static constexpr double powersOfTen[] = { 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
         const double v = decimals ? double(mantissa) / powersOfTen[decimals] : double(mantissa);
         return *begin == '-' ? -v : v;
      }
      double v = 0;
      auto r = std::from_chars(begin, p, v);
      if (r.ec == std::errc())
         return v;
   }
   if (p == begin && !(c == ' ' || (c >= '\t' && c <= '\r') || c == '+' || c == 'i' || c == 'I' || c == 'n' ||
                       c == 'N'))
   {
      // Text that cannot begin a number (a word, say): 0, without the C library's scan.
      return 0.0;
   }
   if (!haveDigits && (c == 0))
   {
      // Empty text or a lone sign: 0, the common case of an unset variable.
      if (p == begin || (p == begin + 1 && *begin == '-'))
         return 0.0;
   }
   return std::strtod(text, nullptr);
}

bool readShortInteger(const char* text, U32 length, S32& value)
{
   const bool negative = text[0] == '-';
   const U32 digits = length - (negative ? 1 : 0);
   if (digits == 0 || digits > 9)
      return false;
   S32 magnitude = 0;
   for (const char* p = text + (negative ? 1 : 0); *p; p++)
   {
      if (*p < '0' || *p > '9')
         return false;
      magnitude = magnitude * 10 + (*p - '0');
   }
   if (negative && magnitude == 0)
      return false;
   value = negative ? -magnitude : magnitude;
   return true;
}

U32 formatS32(char* buf, S32 value)
{
   // Two digits per step: every argument and every number read as text goes through here. Small
   // numbers (indexes, counters) are written straight.
   static constexpr char digitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                        "8081828384858687888990919293949596979899";
   char* out = buf;
   if (value < 0)
      *out++ = '-';
   U32 magnitude = value < 0 ? 0u - static_cast<U32>(value) : static_cast<U32>(value);
   if (magnitude < 10)
   {
      out[0] = static_cast<char>('0' + magnitude);
      out[1] = 0;
      return U32(out - buf) + 1;
   }
   if (magnitude < 100)
   {
      std::memcpy(out, digitPairs + magnitude * 2, 2);
      out[2] = 0;
      return U32(out - buf) + 2;
   }
   // Longer numbers are written backwards straight into place once their length is known:
   // building them aside and copying the block made the copy wait on the small stores before it.
   const U32 digits = magnitude < 10000 ? (magnitude < 1000 ? 3 : 4)
                      : magnitude < 1000000 ? (magnitude < 100000 ? 5 : 6)
                      : magnitude < 100000000 ? (magnitude < 10000000 ? 7 : 8)
                      : magnitude < 1000000000 ? 9 : 10;
   char* first = out + digits;
   *first = 0;
   while (magnitude >= 100)
   {
      const U32 pair = magnitude % 100;
      magnitude /= 100;
      first -= 2;
      std::memcpy(first, digitPairs + pair * 2, 2);
   }
   if (magnitude >= 10)
      std::memcpy(first - 2, digitPairs + magnitude * 2, 2);
   else
      first[-1] = static_cast<char>('0' + magnitude);
   return U32(out - buf) + digits;
}

U32 formatF64(char* buf, F64 value)
{
   // "%g" prints an integral value below a million exactly like "%d"; -0 keeps its sign.
   if (value > -1e6 && value < 1e6)
   {
      S32 i = static_cast<S32>(value);
      if (static_cast<F64>(i) == value && !(i == 0 && std::signbit(value)))
         return formatS32(buf, i);
   }
   int len = std::snprintf(buf, 32, "%g", value);
   return len < 0 ? 0 : static_cast<U32>(len < 32 ? len : 31);
}
