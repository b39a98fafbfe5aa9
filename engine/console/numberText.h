#pragma once
// Numbers as script texts: every value a script holds is a text, so the interpreter, the console's
// variables and the bindings that read numeric arguments convert with these, which keep the C
// library's meaning and take a fast path for the common shapes.

#include "platform/types.h"

/// Fast text to number conversions with the C library's meaning (atoi with a 32-bit result,
/// atof), used wherever the interpreter turns a text into a number.
S32 textToS32(const char* text);
F64 textToF64(const char* text);
/// Reads a text of the most common numeric shape, [-]digits with at most 9 digits, in one pass.
/// Answers false for anything else (and for "-0", whose float value keeps its sign), so a text it
/// reads gives that integer under both conversions above and is the integer's "%d" up to leading
/// zeros.
bool readShortInteger(const char* text, U32 length, S32& value);
/// Whether a text beginning with c can read as anything but 0 under the conversions above: a
/// digit, a sign, a point, a blank, or the first letter of "inf" or "nan". Any other text is 0
/// under both, which spares scanning it.
inline bool canBeginNumber(char c)
{
   struct Table
   {
      bool entries[256] = {};
      constexpr Table()
      {
         for (int d = '0'; d <= '9'; d++)
            entries[d] = true;
         const char* others = "-+. \t\n\v\f\riInN";
         for (const char* p = others; *p; p++)
            entries[static_cast<unsigned char>(*p)] = true;
      }
   };
   static constexpr Table table;
   return table.entries[static_cast<unsigned char>(c)];
}
/// "%d" and "%g" formatting into buf (12 bytes hold any "%d", 32 any "%g"); returns the length written.
U32 formatS32(char* buf, S32 value);
U32 formatF64(char* buf, F64 value);
