/*
 * Decodes the first character of a UTF-8 text and asks the UTF-16 overloads about it, with U+FFFD
 * standing in above 0xFFFF.
 */
#include "platform/platformFont.h"

#include "core/unicode.h"

bool PlatformFont::isValidChar(const UTF8* text) const
{
   const UTF32 character = oneUTF8toUTF32(text);
   return isValidChar(character > 0xFFFF ? UTF16(0xFFFD) : UTF16(character));
}

const PlatformFont::CharInfo& PlatformFont::getCharInfo(const UTF8* text) const
{
   const UTF32 character = oneUTF8toUTF32(text);
   return getCharInfo(character > 0xFFFF ? UTF16(0xFFFD) : UTF16(character));
}
