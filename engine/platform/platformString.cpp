/*
 * Turns a character set number into its name by a bounds-checked table lookup.
 */
#include "platform/platformString.h"

#include "platform/platformAssert.h"

const char* getCharSetName(U32 charset)
{
   // The position is the number, so 2 gives "shiftjis"; a name inserted earlier would shift all
   // those after it.
   static const char* const names[] = { "ansi",   "symbol",      "shiftjis", "hangeul",    "hangul",
                                        "gb2312", "chinesebig5", "oem",      "johab",      "hebrew",
                                        "arabic", "greek",       "turkish",  "vietnamese", "thai",
                                        "easteurope", "russian", "mac",      "baltic" };
   if (charset < sizeof(names) / sizeof(names[0]))
      return names[charset];
   AssertISV(false, "getCharSetName - unknown charset! Update table in platformString!");
   return "";
}
