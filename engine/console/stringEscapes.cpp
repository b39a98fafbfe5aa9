/*
 * Turns quotes, backslashes and control bytes into the escapes of script literals, and back again.
 * The writer fills a second, larger buffer, while the reader decodes in place, which works because
 * no escape decodes to more bytes than it takes up. Both directions share one table of colour
 * bytes, so changing an entry there changes how texts written earlier read back.
 */
#include "console/stringEscapes.h"

#include "platform/types.h"

namespace
{
   // Colour codes 0-9 are these bytes (the gaps keep tab, line feed and carriage return free).
   constexpr U8 kColourBytes[10] = {1, 2, 3, 4, 5, 6, 7, 11, 12, 14};

   // Gives -1 for a character that is no hex digit, the terminating zero included, so
   // unescapeString can stop at a cut-off escape.
   S32 hexValue(char c)
   {
      if (c >= '0' && c <= '9')
         return c - '0';
      if (c >= 'a' && c <= 'f')
         return c - 'a' + 10;
      if (c >= 'A' && c <= 'F')
         return c - 'A' + 10;
      return -1;
   }
}

void Con::escapeString(char* destination, const char* source)
{
   static const char hex[] = "0123456789ABCDEF";
   char* out = destination;
   for (const U8* s = reinterpret_cast<const U8*>(source); *s; s++)
   {
      U8 c = *s;
      switch (c)
      {
         case '"': *out++ = '\\'; *out++ = '"'; continue;
         case '\\': *out++ = '\\'; *out++ = '\\'; continue;
         case '\'': *out++ = '\\'; *out++ = '\''; continue;
         case 13: *out++ = '\\'; *out++ = 'r'; continue;
         case 10: *out++ = '\\'; *out++ = 'n'; continue;
         case 9: *out++ = '\\'; *out++ = 't'; continue;
         case 15: *out++ = '\\'; *out++ = 'c'; *out++ = 'r'; continue;
         default: break;
      }
      bool coloured = false;
      for (U32 i = 0; i < 10; i++)
      {
         if (kColourBytes[i] == c)
         {
            *out++ = '\\';
            *out++ = 'c';
            *out++ = static_cast<char>('0' + i);
            coloured = true;
            break;
         }
      }
      if (coloured)
         continue;
      // Control bytes without a shorter form end up here: byte 16 becomes \x10, from high nibble 1
      // and low nibble 0. Bytes from 32 up that the switch did not catch are copied unchanged.
      if (c < 32)
      {
         *out++ = '\\';
         *out++ = 'x';
         *out++ = hex[c >> 4];
         *out++ = hex[c & 15];
         continue;
      }
      *out++ = static_cast<char>(c);
   }
   *out = 0;
}

bool Con::unescapeString(char* text)
{
   char* out = text;
   const char* in = text;
   while (*in)
   {
      if (*in != '\\')
      {
         *out++ = *in++;
         continue;
      }
      char code = in[1];
      switch (code)
      {
         case 0:
            // A trailing backslash stands for itself.
            *out++ = '\\';
            in++;
            continue;
         case 'x':
         {
            S32 high = hexValue(in[2]);
            // The second digit is read only after a valid first one; otherwise a text ending in \x
            // would be read past its terminator.
            S32 low = high < 0 ? -1 : hexValue(in[3]);
            if (high < 0 || low < 0)
               return false;
            *out++ = static_cast<char>(high * 16 + low);
            in += 4;
            continue;
         }
         case 'c':
         {
            char which = in[2];
            U8 value;
            if (which == 'r')
               value = 15;
            else if (which == 'p')
               value = 16;
            else if (which == 'o')
               value = 17;
            else if (which >= '0' && which <= '9')
               value = kColourBytes[which - '0'];
            else
               return false;
            in += 3;
            // Two bytes go out for three taken in, so the write position stays behind the read
            // position. \c0Hi at the start becomes the bytes 2, 1, H, i, while a later \c0 gives
            // just the byte 1.
            if (value == 1 && out == text)
            {
               // A text never begins with the tagged-string marker.
               *out++ = 2;
               *out++ = 1;
               continue;
            }
            *out++ = static_cast<char>(value);
            continue;
         }
         case 'n': *out++ = '\n'; in += 2; continue;
         case 'r': *out++ = '\r'; in += 2; continue;
         case 't': *out++ = '\t'; in += 2; continue;
         // The character after the backslash stands for itself, which is how the quotes and
         // backslashes written by escapeString come back.
         default: *out++ = code; in += 2; continue;
      }
   }
   *out = 0;
   return true;
}
