#include "script/stringStack.h"

#include "core/stringFunctions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr U32 InitialBufferSize = 8192;
constexpr U32 InitialArgBufferSize = 2048;
constexpr U32 GrowthSlack = 2048;
constexpr U32 InitialStackEntries = 1024;

void* checkedRealloc(void* p, size_t size)
{
   void* result = std::realloc(p, size);
   if (!result)
      std::abort(); // out of memory: nothing sensible can continue
   return result;
}

// Outgrown buffers are kept until the outermost activation leaves, so growth must be geometric:
// a script that builds a long text piece by piece would otherwise keep one retired copy per small
// step, memory quadratic in the text's length.
U32 grownSize(U32 current, U32 needed)
{
   U64 size = std::max<U64>(U64(needed) + GrowthSlack, U64(current) * 2);
   return U32(std::min<U64>(size, U32_MAX));
}
} // namespace

StringStack::StringStack()
{
   mBufferSize = InitialBufferSize;
   mBuffer = static_cast<char*>(checkedRealloc(nullptr, mBufferSize));
   mBuffer[0] = 0;
   mStart = 0;
   mLen = 0;

   mStartCapacity = InitialStackEntries;
   mStartStack = static_cast<U32*>(checkedRealloc(nullptr, mStartCapacity * sizeof(U32)));
   mArgNumbers = static_cast<S64*>(checkedRealloc(nullptr, mStartCapacity * sizeof(S64)));
   mStartDepth = 0;

   mFrameCapacity = InitialStackEntries;
   mFrames = static_cast<U32*>(checkedRealloc(nullptr, mFrameCapacity * sizeof(U32)));
   mFrameCount = 0;

   mArgBufferSize = InitialArgBufferSize;
   mArgBuffer = static_cast<char*>(checkedRealloc(nullptr, mArgBufferSize));
   mFunctionOffset = 0;

   mRetired = nullptr;
   mRetiredCount = 0;
   mRetiredCapacity = 0;
   for (auto& a : mArgv)
      a = "";
}

StringStack::~StringStack()
{
   releaseRetiredBuffers();
   std::free(mRetired);
   std::free(mBuffer);
   std::free(mStartStack);
   std::free(mArgNumbers);
   std::free(mFrames);
   std::free(mArgBuffer);
}

void StringStack::growBuffer(U32 size)
{
   // The old buffer is retired, not freed: argv vectors and results that point into it stay
   // readable until the interpreter's outermost activation leaves.
   U32 newSize = grownSize(mBufferSize, size);
   char* grown = static_cast<char*>(checkedRealloc(nullptr, newSize));
   std::memcpy(grown, mBuffer, mBufferSize);
   retire(mBuffer);
   mBuffer = grown;
   mBufferSize = newSize;
}

void StringStack::retire(void* buffer)
{
   if (mRetiredCount == mRetiredCapacity)
   {
      mRetiredCapacity = mRetiredCapacity ? mRetiredCapacity * 2 : 8;
      mRetired = static_cast<void**>(checkedRealloc(mRetired, mRetiredCapacity * sizeof(void*)));
   }
   mRetired[mRetiredCount++] = buffer;
}

void StringStack::releaseRetiredBuffers()
{
   for (U32 i = 0; i < mRetiredCount; i++)
      std::free(mRetired[i]);
   mRetiredCount = 0;
}

void StringStack::growStartStack()
{
   mStartCapacity *= 2;
   mStartStack = static_cast<U32*>(checkedRealloc(mStartStack, mStartCapacity * sizeof(U32)));
   mArgNumbers = static_cast<S64*>(checkedRealloc(mArgNumbers, mStartCapacity * sizeof(S64)));
}

void StringStack::setText(const char* text)
{
   if (!text)
   {
      mBuffer[mStart] = 0;
      mLen = 0;
      return;
   }
   setText(text, static_cast<U32>(std::strlen(text)));
}

void StringStack::setText(const char* text, U32 len)
{
   // A text inside the buffer survives growth because the old buffer is retired, not freed.
   ensureSize(mStart + len + 1);
   std::memmove(mBuffer + mStart, text, len);
   mBuffer[mStart + len] = 0;
   mLen = len;
}

void StringStack::setInt(S32 value)
{
   ensureSize(mStart + 32);
   mLen = formatS32(mBuffer + mStart, value);
}

void StringStack::setFloat(F64 value)
{
   ensureSize(mStart + 32);
   mLen = formatF64(mBuffer + mStart, value);
}

bool StringStack::compare()
{
   U32 right = mStart;
   mStart = mStartStack[--mStartDepth];
   bool equal = Str::equalNoCase(mBuffer + mStart, mBuffer + right);
   mLen = 0;
   mBuffer[mStart] = 0;
   return equal;
}

bool StringStack::compareKeptWith(const char* right)
{
   mStart = mStartStack[--mStartDepth];
   bool equal = Str::equalNoCase(mBuffer + mStart, right);
   mLen = 0;
   mBuffer[mStart] = 0;
   return equal;
}

void StringStack::growFrames()
{
   mFrameCapacity *= 2;
   mFrames = static_cast<U32*>(checkedRealloc(mFrames, mFrameCapacity * sizeof(U32)));
}

void StringStack::writeArgumentTexts()
{
   const U32 first = innermostArgumentStart();
   for (U32 i = first; i < mStartDepth; i++)
   {
      char* text = mBuffer + mStartStack[i];
      // The argument's room holds the longest "%d" and its end.
      if (mArgNumbers[i] != TextArgument && text[0] == UnwrittenArgument)
         formatS32(text, S32(mArgNumbers[i]));
   }
}

char* StringStack::getReturnBuffer(U32 size)
{
   if (size > ReturnBufferSpace)
      return getArgBuffer(size);
   ensureSize(mStart + size);
   return mBuffer + mStart;
}

char* StringStack::getArgBuffer(U32 size)
{
   U32 needed = mFunctionOffset + size;
   if (needed > mArgBufferSize)
   {
      // As with the text buffer, texts already handed out stay readable after growth.
      U32 newSize = grownSize(mArgBufferSize, needed);
      char* grown = static_cast<char*>(checkedRealloc(nullptr, newSize));
      std::memcpy(grown, mArgBuffer, mFunctionOffset);
      retire(mArgBuffer);
      mArgBuffer = grown;
      mArgBufferSize = newSize;
   }
   char* result = mArgBuffer + mFunctionOffset;
   mFunctionOffset += size;
   return result;
}

void StringStack::restore(const Mark& m)
{
   mStart = m.start;
   mStartDepth = m.startDepth;
   mFrameCount = m.frameCount;
   mLen = 0;
   mBuffer[mStart] = 0;
}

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
