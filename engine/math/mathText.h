#pragma once
// Text helpers shared by the math console types and the script math functions.

#include "console/console.h"
#include "platform/types.h"

namespace MathText
{
   /// Formats into a 256-byte console return buffer (cut to fit).
   char* format(const char* format, ...) CONSOLE_PRINTF_FORMAT(1, 2);
   /// The C library's text-to-float conversion (non-numbers give 0).
   F32 toFloat(const char* text);
}
