#include "core/stringFunctions.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace
{
   inline U8 foldCase(U8 c) { return (c >= 'A' && c <= 'Z') ? U8(c + ('a' - 'A')) : c; }

   // The unit functions build their result in a local buffer first, because callers often pass
   // the previous result back in as the string to work on.
   char gUnitBuffer[Str::UnitBufferSize];

   /// Appends up to length bytes at *used, never past the last byte before the terminator.
   void appendClipped(char* buffer, U32& used, const char* text, U64 length)
   {
      const U32 room = Str::UnitBufferSize - 1 - used;
      if (length > room)
         length = room;
      std::memcpy(buffer + used, text, length);
      used += U32(length);
   }

   const char* publishUnitResult(const char* text, U64 length)
   {
      if (length > Str::UnitBufferSize - 1)
         length = Str::UnitBufferSize - 1;
      std::memmove(gUnitBuffer, text, length);
      gUnitBuffer[length] = 0;
      return gUnitBuffer;
   }

   // Value of a number too large or too small for a double: infinity when it has a non-negative
   // exponent or a non-zero integer part, zero otherwise.
   double outOfRangeValue(const char* start, const char* end, bool hex)
   {
      const char exponentMark = hex ? 'p' : 'e';
      for (const char* p = start; p < end; ++p)
      {
         if (foldCase(U8(*p)) == U8(exponentMark))
            return (p + 1 < end && p[1] == '-') ? 0.0 : std::numeric_limits<double>::infinity();
      }
      for (const char* p = start; p < end && *p != '.'; ++p)
         if (*p != '0')
            return std::numeric_limits<double>::infinity();
      return 0.0;
   }
}

namespace Str
{
char* cat(char* destination, const char* source) { return std::strcat(destination, source); }

char* catN(char* destination, const char* source, U32 n) { return std::strncat(destination, source, n); }

char* catList(char* destination, U32 size, ...)
{
   if (size == 0)
      return destination;
   va_list arguments;
   va_start(arguments, size);
   U32 used = 0;
   while (const char* piece = va_arg(arguments, const char*))
   {
      while (*piece && used < size - 1)
         destination[used++] = *piece++;
   }
   va_end(arguments);
   destination[used] = 0;
   return destination;
}

char* copy(char* destination, const char* source) { return std::strcpy(destination, source); }

char* copyN(char* destination, const char* source, U32 n) { return std::strncpy(destination, source, n); }

U32 length(const char* string) { return U32(std::strlen(string)); }

S32 compare(const char* a, const char* b) { return std::strcmp(a, b); }

S32 compareN(const char* a, const char* b, U32 n) { return std::strncmp(a, b, n); }

S32 compareNoCase(const char* a, const char* b) { return compareNNoCase(a, b, U32_MAX); }

S32 compareNNoCase(const char* a, const char* b, U32 n)
{
   const U8* x = reinterpret_cast<const U8*>(a);
   const U8* y = reinterpret_cast<const U8*>(b);
   for (; n; --n, ++x, ++y)
   {
      const U8 cx = foldCase(*x), cy = foldCase(*y);
      if (cx != cy || cx == 0)
         return S32(cx) - S32(cy);
   }
   return 0;
}

S32 compareWide(const UTF16* a, const UTF16* b)
{
   for (;; ++a, ++b)
   {
      if (*a != *b)
         return *a < *b ? -1 : 1;
      if (*a == 0)
         return 0;
   }
}

char* toUpper(char* string)
{
   for (char* p = string; *p; ++p)
      if (*p >= 'a' && *p <= 'z')
         *p = char(*p - ('a' - 'A'));
   return string;
}

char* toLower(char* string)
{
   for (char* p = string; *p; ++p)
      if (*p >= 'A' && *p <= 'Z')
         *p = char(*p + ('a' - 'A'));
   return string;
}

char* findChar(char* string, int character) { return std::strchr(string, character); }
const char* findChar(const char* string, int character) { return std::strchr(string, character); }
char* findLastChar(char* string, int character) { return std::strrchr(string, character); }
const char* findLastChar(const char* string, int character) { return std::strrchr(string, character); }
char* find(char* string, const char* substring) { return std::strstr(string, substring); }
const char* find(const char* string, const char* substring) { return std::strstr(string, substring); }

U32 spanExcluding(const char* string, const char* set)
{
   // Separator sets are one to three bytes long; a direct scan beats building strcspn's table.
   if (set[0] && !set[1])
   {
      const char* end = std::strchr(string, set[0]);
      return end ? U32(end - string) : U32(std::strlen(string));
   }
   return U32(std::strcspn(string, set));
}

char* tokenize(char* string, const char* delimiters) { return std::strtok(string, delimiters); }

bool isAlnum(int character) { return isAlpha(character) || isDigit(character); }

bool isAlpha(int character)
{
   const U8 c = U8(character);
   return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSpace(int character)
{
   const U8 c = U8(character);
   return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(int character)
{
   const U8 c = U8(character);
   return c >= '0' && c <= '9';
}

S32 toInt(const char* string)
{
   while (isSpace(*string))
      ++string;
   bool negative = false;
   if (*string == '+' || *string == '-')
      negative = *string++ == '-';
   S64 value = 0;
   for (; isDigit(*string); ++string)
   {
      value = value * 10 + (*string - '0');
      if (value > S64(S32_MAX) + 1)
         break;
   }
   if (negative)
      value = -value;
   if (value > S32_MAX)
      return S32_MAX;
   if (value < S32_MIN)
      return S32_MIN;
   return S32(value);
}

F32 toFloat(const char* string)
{
   while (isSpace(*string))
      ++string;
   bool negative = false;
   if (*string == '+' || *string == '-')
      negative = *string++ == '-';

   bool hex = false;
   if (string[0] == '0' && (string[1] == 'x' || string[1] == 'X'))
   {
      const char next = string[2];
      const bool hexDigit = isDigit(next) || (foldCase(U8(next)) >= 'a' && foldCase(U8(next)) <= 'f');
      if (hexDigit || (next == '.' && isDigit(string[3])))
      {
         hex = true;
         string += 2;
      }
   }

   // from_chars reads "inf" and "nan" as well; a second sign is no number.
   if (*string == '-' || *string == '+')
      return 0.0f;
   const char* end = string + std::strlen(string);
   double value = 0.0;
   const auto result =
      std::from_chars(string, end, value, hex ? std::chars_format::hex : std::chars_format::general);
   if (result.ec == std::errc::invalid_argument)
   {
      // "0x" with nothing hexadecimal after it reads as the number 0.
      return 0.0f;
   }
   if (result.ec == std::errc::result_out_of_range)
      value = outOfRangeValue(string, result.ptr, hex);
   return F32(negative ? -value : value);
}

bool toBool(const char* string)
{
   if (compareNoCase(string, "true") == 0)
      return true;
   return toFloat(string) != 0.0f;
}

U32 vformat(char* buffer, U32 size, const char* format, va_list arguments)
{
   if (size == 0)
      return 0;
   const int written = std::vsnprintf(buffer, size, format, arguments);
   if (written < 0)
   {
      buffer[0] = 0;
      return 0;
   }
   return U32(written) < size ? U32(written) : size - 1;
}

U32 format(char* buffer, U32 size, const char* format, ...)
{
   va_list arguments;
   va_start(arguments, format);
   const U32 stored = vformat(buffer, size, format, arguments);
   va_end(arguments);
   return stored;
}

S32 scan(const char* text, const char* format, ...)
{
   // The limit counts every '%' not followed by '%', a count that never falls below the real
   // number of conversions. How many pointers the caller passed is the number of conversions that
   // store something: "%%" stores nothing and neither does an assignment-suppressed "%*".
   U32 counted = 0;
   U32 storing = 0;
   for (const char* p = format; *p; ++p)
   {
      if (*p != '%')
         continue;
      if (p[1] != '%')
         ++counted;
   }
   for (const char* p = format; *p; ++p)
   {
      if (*p != '%')
         continue;
      if (p[1] == '%')
      {
         ++p;
         continue;
      }
      if (p[1] != '*' && p[1] != 0)
         ++storing;
   }
   if (counted == 0 || counted > MaxScanConversions)
      return 0;

   void* pointers[MaxScanConversions] = {};
   va_list arguments;
   va_start(arguments, format);
   for (U32 i = 0; i < storing && i < MaxScanConversions; ++i)
      pointers[i] = va_arg(arguments, void*);
   va_end(arguments);

   const int assigned = std::sscanf(text, format, pointers[0], pointers[1], pointers[2], pointers[3],
      pointers[4], pointers[5], pointers[6], pointers[7], pointers[8], pointers[9], pointers[10],
      pointers[11], pointers[12], pointers[13], pointers[14], pointers[15], pointers[16], pointers[17],
      pointers[18], pointers[19]);
   return assigned < 0 ? 0 : assigned;
}

S32 printToStdout(const char* format, ...)
{
   va_list arguments;
   va_start(arguments, format);
   const int written = std::vprintf(format, arguments);
   va_end(arguments);
   return written;
}

char* dup(const char* string, const char* sourceFile, U32 line)
{
   const std::size_t size = std::strlen(string) + 1;
   char* copy = static_cast<char*>(::operator new(size));
   std::memcpy(copy, string, size);
   return copy;
}

const char* findUnit(const char* string, U64 index, const char* separators)
{
   for (; index; --index)
   {
      string += spanExcluding(string, separators);
      if (*string == 0)
         return nullptr;
      ++string;
   }
   return string;
}

TextSpan unitSpan(const char* string, U64 index, const char* separators)
{
   const char* unit = findUnit(string, index, separators);
   if (!unit)
      return {"", 0};
   return {unit, spanExcluding(unit, separators)};
}

TextSpan unitsSpan(const char* string, U64 startIndex, U64 endIndex, const char* separators)
{
   if (startIndex > endIndex)
      return {"", 0};
   const char* start = findUnit(string, startIndex, separators);
   if (!start)
      return {"", 0};

   // The loop ends at the terminator long before a huge count runs out, so the count never wraps:
   // the range 0 .. U64_MAX is the only one whose size does not fit, and it simply means "to the end".
   U64 units = endIndex - startIndex;
   const char* p = start;
   for (;;)
   {
      p += spanExcluding(p, separators);
      if (*p == 0)
         return {start, U64(p - start)};
      if (units-- == 0)
         break;
      ++p;
   }
   // p is at the separator after the end unit; it belongs to the span only as the last byte.
   return {start, U64(p - start) + (p[1] == 0 ? 1 : 0)};
}

UnitEdit replaceUnitEdit(const char* string, U64 index, const char* separators)
{
   const char* p = string;
   U64 padding = 0;
   for (; index; --index)
   {
      const U32 span = spanExcluding(p, separators);
      if (p[span] == 0)
      {
         // The string ends before the unit: the missing units are made with the first separator.
         p += span;
         padding = index;
         break;
      }
      p += span + 1;
   }
   const char* tail = p + spanExcluding(p, separators);
   return {{string, U64(p - string)}, padding, {tail, length(tail)}};
}

bool removeUnitEdit(const char* string, U64 index, const char* separators, UnitEdit& edit)
{
   const char* unit = findUnit(string, index, separators);
   if (!unit)
      return false;
   U64 before = U64(unit - string);
   const U32 span = spanExcluding(unit, separators);
   if (unit[span] != 0)
   {
      const char* rest = unit + span + 1;
      edit = {{string, before}, 0, {rest, length(rest)}};
   }
   else
   {
      // The last unit: the separator in front of it goes with it.
      if (before > 0)
         --before;
      edit = {{string, before}, 0, {"", 0}};
   }
   return true;
}

const char* getToken(const char* string, U32 index, const char* separators)
{
   const TextSpan unit = unitSpan(string, index, separators);
   return publishUnitResult(unit.start, unit.length);
}

const char* getTokens(const char* string, U32 startIndex, U32 endIndex, const char* separators)
{
   const TextSpan units = unitsSpan(string, startIndex, endIndex, separators);
   return publishUnitResult(units.start, units.length);
}

U32 getTokenCount(const char* string, const char* separators)
{
   if (*string == 0)
      return 0;
   U32 count = 0;
   const char* p = string;
   for (;; ++p)
   {
      p += spanExcluding(p, separators);
      if (*p == 0)
         break;
      ++count;
   }
   // p is at the terminator; the last byte before it decides whether a final unit remains.
   const char last = p[-1];
   if (!findChar(separators, last))
      ++count;
   return count;
}

const char* setToken(const char* string, U32 index, const char* replacement, const char* separators)
{
   const UnitEdit edit = replaceUnitEdit(string, index, separators);
   char result[UnitBufferSize];
   U32 used = 0;
   appendClipped(result, used, edit.head.start, edit.head.length);
   // Stop once the buffer is full: an index from a script can be in the billions.
   for (U64 i = 0; i < edit.padding && used < UnitBufferSize - 1; ++i)
      appendClipped(result, used, separators, 1);
   appendClipped(result, used, replacement, length(replacement));
   appendClipped(result, used, edit.tail.start, edit.tail.length);
   return publishUnitResult(result, used);
}

const char* removeToken(const char* string, U32 index, const char* separators)
{
   UnitEdit edit;
   if (!removeUnitEdit(string, index, separators, edit))
      return string;
   char result[UnitBufferSize];
   U32 used = 0;
   appendClipped(result, used, edit.head.start, edit.head.length);
   appendClipped(result, used, edit.tail.start, edit.tail.length);
   return publishUnitResult(result, used);
}
}

void quickSort(void* base, U32 count, U32 elementSize, int (*compare)(const void*, const void*))
{
   std::qsort(base, count, elementSize, compare);
}
