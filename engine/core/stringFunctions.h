#pragma once
// Byte-string helpers. The engine calls these instead of the C library so that every string
// operation behaves the same on every host: case folding and character classes look at ASCII
// only, numbers are read and written in the "C" notation whatever the process locale says.
//
// The unit functions (getToken and friends) treat a string as a list of units split at any byte
// of a separator set. Their results live in one shared 1,024-byte buffer that the next call of
// any unit function overwrites, so callers copy a result before asking for another.

#include "platform/types.h"

#include <cstdarg>

namespace Str
{
   /// Size of the shared result buffer of the unit functions, terminator included.
   constexpr U32 UnitBufferSize = 1024;
   /// Most conversions `scan` accepts in one format.
   constexpr U32 MaxScanConversions = 20;

   char* cat(char* destination, const char* source);
   /// Appends at most n bytes of source, then always a terminator.
   char* catN(char* destination, const char* source, U32 n);
   /// Writes the listed strings (ending with a null pointer) one after the other into destination,
   /// at most size - 1 bytes in all, and always terminates (size >= 1).
   char* catList(char* destination, U32 size, ...);
   char* copy(char* destination, const char* source);
   /// Copies at most n bytes and pads with zeros; adds no terminator when source has n bytes or more.
   char* copyN(char* destination, const char* source, U32 n);
   U32 length(const char* string);

   /// Bytes compare unsigned.
   S32 compare(const char* a, const char* b);
   S32 compareN(const char* a, const char* b, U32 n);
   S32 compareNoCase(const char* a, const char* b);
   S32 compareNNoCase(const char* a, const char* b, U32 n);
   /// Whether two texts are equal but for ASCII case (the script's `$=` and switch$ rule).
   inline bool equalNoCase(const char* a, const char* b)
   {
      // Bytes that match exactly need no folding; scripts mostly compare texts written alike.
      for (;; ++a, ++b)
      {
         U8 ca = U8(*a);
         U8 cb = U8(*b);
         if (ca != cb)
         {
            if (ca >= 'A' && ca <= 'Z')
               ca = U8(ca + ('a' - 'A'));
            if (cb >= 'A' && cb <= 'Z')
               cb = U8(cb + ('a' - 'A'));
            if (ca != cb)
               return false;
         }
         if (ca == 0)
            return true;
      }
   }
   S32 compareWide(const UTF16* a, const UTF16* b);

   /// In place; returns string.
   char* toUpper(char* string);
   char* toLower(char* string);

   char* findChar(char* string, int character);
   const char* findChar(const char* string, int character);
   char* findLastChar(char* string, int character);
   const char* findLastChar(const char* string, int character);
   char* find(char* string, const char* substring);
   const char* find(const char* string, const char* substring);
   /// Length of the leading run of string that holds no byte of set.
   U32 spanExcluding(const char* string, const char* set);
   /// Splits string in place at the delimiters, keeping one hidden position between calls (pass
   /// null to continue). Main thread only.
   char* tokenize(char* string, const char* delimiters);

   /// Decimal integer after optional blanks and sign; stops at the first other byte. Out-of-range
   /// values saturate at the S32 limits.
   S32 toInt(const char* string);
   /// Number after optional blanks: decimal, exponent, "0x" hexadecimal, "inf" and "nan" forms.
   /// Text that is no number gives 0.
   F32 toFloat(const char* string);
   /// True for "true" in any case, or for any text whose number is not 0.
   bool toBool(const char* string);

   bool isAlnum(int character);
   bool isAlpha(int character);
   bool isSpace(int character);
   bool isDigit(int character);

   /// printf-style into buffer, at most size bytes with the terminator; a longer result is cut
   /// and still terminated. Returns the bytes stored without the terminator.
   U32 format(char* buffer, U32 size, const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 3, 4)))
#endif
      ;
   U32 vformat(char* buffer, U32 size, const char* format, va_list arguments);

   /// sscanf with at most MaxScanConversions conversions. Every '%' not followed by '%' counts as
   /// one; a format with none or with too many scans nothing and returns 0. Otherwise returns the
   /// number of fields assigned.
   S32 scan(const char* text, const char* format, ...);

   /// printf to the process's standard output.
   S32 printToStdout(const char* format, ...);

   /// A copy from operator new (length + 1 bytes); free it with operator delete.
   char* dup(const char* string, const char* sourceFile = nullptr, U32 line = 0);

   // Where the unit functions find things. Indexes are 64-bit so that every index a caller can
   // pass, even one read from a negative number, names a unit that simply does not exist rather
   // than wrapping. Both the functions below (which cut to the shared buffer) and the script's
   // word, field and record functions (which return results of any length) build on these.

   /// A run of bytes inside a string.
   struct TextSpan
   {
      const char* start;
      U64 length;
   };

   /// How a string is rebuilt by a unit edit: `head`, then `padding` copies of the first separator,
   /// then the inserted text (nothing for a removal), then `tail`.
   struct UnitEdit
   {
      TextSpan head;
      U64 padding;
      TextSpan tail;
   };

   /// The start of unit index, or null when the string ends before it.
   const char* findUnit(const char* string, U64 index, const char* separators);
   /// Unit at index; an empty span when it is empty or does not exist.
   TextSpan unitSpan(const char* string, U64 index, const char* separators);
   /// Units startIndex through endIndex with the separators between them; a separator after the end
   /// unit belongs to the span only when it is the string's last byte.
   TextSpan unitsSpan(const char* string, U64 startIndex, U64 endIndex, const char* separators);
   /// The edit that replaces the unit at index, creating missing units with the first separator.
   UnitEdit replaceUnitEdit(const char* string, U64 index, const char* separators);
   /// The edit that drops the unit at index with one separator; false when there is no such unit.
   bool removeUnitEdit(const char* string, U64 index, const char* separators, UnitEdit& edit);

   /// Unit at index, or "" when it is empty or does not exist.
   const char* getToken(const char* string, U32 index, const char* separators);
   /// Units startIndex through endIndex with the separators between them.
   const char* getTokens(const char* string, U32 startIndex, U32 endIndex, const char* separators);
   U32 getTokenCount(const char* string, const char* separators);
   /// The string with the unit at index replaced, creating missing units with the first separator.
   const char* setToken(const char* string, U32 index, const char* replacement, const char* separators);
   /// The string without the unit at index; the very string given when that unit does not exist.
   const char* removeToken(const char* string, U32 index, const char* separators);
}

/// qsort.
void quickSort(void* base, U32 count, U32 elementSize, int (*compare)(const void*, const void*));
