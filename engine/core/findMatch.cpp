#include "core/findMatch.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
   inline char upperAscii(char c)
   {
      return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
   }

   inline bool sameChar(char a, char b, bool caseSensitive)
   {
      return caseSensitive ? a == b : upperAscii(a) == upperAscii(b);
   }

   char* upperCopy(const char* text)
   {
      const size_t length = text ? std::strlen(text) : 0;
      char* copy = static_cast<char*>(std::malloc(length + 1));
      for (size_t i = 0; i < length; ++i)
         copy[i] = upperAscii(text[i]);
      copy[length] = 0;
      return copy;
   }

   bool onlyStars(const char* e)
   {
      while (*e == '*')
         ++e;
      return *e == 0;
   }

   bool matchFrom(const char* e, const char* s, const char* nameStart, bool caseSensitive)
   {
      for (;;)
      {
         const char c = *e;
         if (c == 0)
            return *s == 0;
         if (*s == 0)
         {
            // A trailing '*' takes the empty rest of a name that is not itself empty ("ab*"
            // matches "ab"); a lone '*' still refuses the empty name.
            return c == '*' && s != nameStart && onlyStars(e);
         }
         if (c == '*')
         {
            // '*' looks for the literal character that follows it and tries the rest of the
            // expression from every place where that character occurs.
            const char wanted = e[1];
            if (wanted == 0)
               return true;
            for (const char* p = s; *p; ++p)
               if (sameChar(*p, wanted, caseSensitive) && matchFrom(e + 1, p, nameStart, caseSensitive))
                  return true;
            return false;
         }
         if (c != '?' && !sameChar(c, *s, caseSensitive))
            return false;
         ++e;
         ++s;
      }
   }
}

FindMatch::FindMatch(const char* expressionText, U32 maxMatchCount)
   : expression(upperCopy(expressionText)), maxMatches(maxMatchCount)
{
   matchList.reserve(maxMatchCount);
}

FindMatch::~FindMatch()
{
   std::free(expression);
}

void FindMatch::setExpression(const char* expressionText)
{
   std::free(expression);
   expression = upperCopy(expressionText);
}

bool FindMatch::findMatch(const char* name, bool caseSensitive)
{
   if (isFull() || !name)
      return false;

   // The expression is held upper-cased, so the name is compared upper-cased too.
   char scratch[512];
   size_t i = 0;
   for (; name[i] && i < sizeof(scratch) - 1; ++i)
      scratch[i] = upperAscii(name[i]);
   scratch[i] = 0;

   if (!isMatch(expression, scratch, caseSensitive))
      return false;
   matchList.push_back(const_cast<char*>(name));
   return true;
}

bool FindMatch::isMatch(const char* expressionText, const char* name, bool caseSensitive)
{
   if (!expressionText || !name)
      return false;
   return matchFrom(expressionText, name, name, caseSensitive);
}

bool FindMatch::isMatchAny(const char* expressions, const char* name, bool caseSensitive)
{
   if (!expressions)
      return false;
   const char* start = expressions;
   std::string one;
   for (;;)
   {
      const char* tab = std::strchr(start, '\t');
      one.assign(start, tab ? size_t(tab - start) : std::strlen(start));
      // Empty pieces (two tabs in a row, a trailing tab) are no expressions.
      if (!one.empty() && isMatch(one.c_str(), name, caseSensitive))
         return true;
      if (!tab)
         return false;
      start = tab + 1;
   }
}
