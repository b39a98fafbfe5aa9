#include "persistence/xmlLimits.h"

#include <cctype>
#include <cstring>

namespace XmlLimits
{
namespace
{
   // Each step below follows the library's own reading closely: a scan that took a different
   // turn than the parser could miss an element the parser opens, or count a closing tag the
   // parser does not see, and then let a deeper document through. A step that reaches a place
   // where the parser gives up answers null, which ends the scan.

   bool isWhite(char c)
   {
      return std::isspace(static_cast<unsigned char>(c)) != 0;
   }

   bool isNameStart(char c)
   {
      const unsigned char byte = static_cast<unsigned char>(c);
      return byte >= 127 || std::isalpha(byte) || c == '_';
   }

   bool isNameChar(char c)
   {
      const unsigned char byte = static_cast<unsigned char>(c);
      return byte >= 127 || std::isalnum(byte) || c == '_' || c == '-' || c == '.' || c == ':';
   }

   bool startsWith(const char* p, const char* prefix)
   {
      return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
   }

   bool startsWithNoCase(const char* p, const char* prefix)
   {
      for (; *prefix; p++, prefix++)
         if (!*p || std::tolower(static_cast<unsigned char>(*p)) != *prefix)
            return false;
      return true;
   }

   /// Blanks, and the byte-order marks the library reads as blanks too.
   const char* skipWhite(const char* p)
   {
      while (*p)
      {
         const auto* u = reinterpret_cast<const unsigned char*>(p);
         if (u[0] == 0xEF && ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF))))
            p += 3;
         else if (isWhite(*p))
            p++;
         else
            break;
      }
      return p;
   }

   /// Past a character reference at p ('&'). A numeric one ends at the next ';' whatever lies
   /// between, as long as the digits just before that ';' are right: the parser then steps over
   /// everything up to it, markup included.
   const char* skipEntity(const char* p)
   {
      if (p[1] != '#' || !p[2])
         return p + 1;
      const bool hex = p[2] == 'x';
      if (hex && !p[3])
         return nullptr;
      const char* semicolon = std::strchr(p + (hex ? 3 : 2), ';');
      if (!semicolon)
         return nullptr;
      for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); q--)
         if (hex ? !std::isxdigit(static_cast<unsigned char>(*q)) : !std::isdigit(static_cast<unsigned char>(*q)))
            return nullptr;
      return semicolon + 1;
   }

   /// Text up to the next '<' (where the parser's text node ends); null at the end of the text.
   const char* skipText(const char* p)
   {
      while (p && *p && *p != '<')
         p = *p == '&' ? skipEntity(p) : p + 1;
      return p && *p ? p : nullptr;
   }

   /// Past a quoted attribute value whose quote is at p.
   const char* skipQuoted(const char* p)
   {
      const char quote = *p++;
      while (p && *p && *p != quote)
         p = *p == '&' ? skipEntity(p) : p + 1;
      return p && *p ? p + 1 : nullptr;
   }

   const char* skipName(const char* p)
   {
      if (!isNameStart(*p))
         return nullptr;
      while (isNameChar(*p))
         p++;
      return p;
   }

   /// One attribute, "name = value", the value quoted or not.
   const char* skipAttribute(const char* p)
   {
      p = skipName(skipWhite(p));
      if (!p)
         return nullptr;
      p = skipWhite(p);
      if (*p != '=')
         return nullptr;
      p = skipWhite(p + 1);
      if (!*p)
         return nullptr;
      if (*p == '"' || *p == '\'')
         return skipQuoted(p);
      for (; *p && !isWhite(*p) && *p != '/' && *p != '>'; p++)
         if (*p == '"' || *p == '\'')
            return nullptr;
      return p;
   }

   /// Past the next '>' (comments' cousins the parser keeps unread); null when there is none.
   const char* skipPast(const char* p, const char* end)
   {
      const char* found = std::strstr(p, end);
      return found ? found + std::strlen(end) : nullptr;
   }

   /// An "<?xml ...>" declaration: its three known attributes are read as attributes (so a '>'
   /// in their quotes does not end it), anything else a word at a time.
   const char* skipDeclaration(const char* p)
   {
      p += 5;
      while (p && *p)
      {
         if (*p == '>')
            return p + 1;
         p = skipWhite(p);
         if (startsWithNoCase(p, "version") || startsWithNoCase(p, "encoding") || startsWithNoCase(p, "standalone"))
            p = skipAttribute(p);
         else
            while (*p && *p != '>' && !isWhite(*p))
               p++;
      }
      return nullptr;
   }
}

Verdict scan(const char* text)
{
   U32 depth = 0;
   const char* p = text;
   while (p && *p)
   {
      p = skipWhite(p);
      if (!*p)
         break;
      if (*p != '<')
      {
         p = skipText(p);
         continue;
      }
      if (startsWithNoCase(p, "<?xml"))
         p = skipDeclaration(p);
      else if (startsWith(p, "<!--"))
         p = skipPast(p + 4, "-->");
      else if (startsWith(p, "<![CDATA["))
         p = skipPast(p + 9, "]]>");
      else if (p[1] == '/')
      {
         // The parser closes the open element here (or gives up on a wrong name); outside any
         // element it reads the tag as unknown markup.
         if (depth > 0)
            depth--;
         p = skipPast(p, ">");
      }
      else if (p[1] != '!' && isNameStart(p[1]))
      {
         // An empty element costs the parser no recursion, but it lies as deep as one with
         // content would: scripts cannot build either beyond the limit.
         if (depth + 1 > MaxDepth)
            return Verdict::TooDeep;
         p = skipName(skipWhite(p + 1));
         U32 attributes = 0;
         while (p)
         {
            p = skipWhite(p);
            if (*p == '>')
            {
               depth++;
               p++;
               break;
            }
            if (*p == '/')
            {
               p = p[1] == '>' ? p + 2 : nullptr;
               break;
            }
            if (!*p)
               return Verdict::Fine;
            if (++attributes > MaxAttributes)
               return Verdict::TooManyAttributes;
            p = skipAttribute(p);
         }
      }
      else
         p = skipPast(p, ">");
   }
   return Verdict::Fine;
}
}
