/*
 * Formats console text through printf-style arguments and reads floats back; the formatted result
 * lives in a console return buffer, not in caller-owned memory.
 */
#include "math/mathText.h"


#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace MathText
{
   char* format(const char* format, ...)
   {
      constexpr U32 kSize = 256;
      char* buffer = Con::allocReturnBuffer(kSize);
      va_list arguments;
      va_start(arguments, format);
      std::vsnprintf(buffer, kSize, format, arguments);
      va_end(arguments);
      return buffer;
   }

   F32 toFloat(const char* text) { return F32(std::atof(text)); }
}
