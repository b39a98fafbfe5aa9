#include "core/findMatch.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

   /// One wildcard test. Every '*' tries the rest of the expression from each later place in the
   /// name, so nested stars ("*a*a*a*b" against a long run of 'a') would try the same pairs of
   /// expression and name places over and over, exponentially often: the pairs that failed are
   /// remembered, which bounds the work by the product of the two lengths.
   class Matcher
   {
   public:
      Matcher(const char* expression, const char* name, bool caseSensitive)
         : mExpression(expression), mName(name), mCaseSensitive(caseSensitive)
      {
      }

      bool matches() { return matchFrom(mExpression, mName); }

   private:
      bool matchFrom(const char* e, const char* s)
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
               return c == '*' && s != mName && onlyStars(e);
            }
            if (c == '*')
            {
               // '*' looks for the literal character that follows it and tries the rest of the
               // expression from every place where that character occurs.
               const char wanted = e[1];
               if (wanted == 0)
                  return true;
               // Only a star reached through another star can meet a pair twice, so the first
               // star of an expression ("*.cs") remembers nothing and allocates nothing.
               const bool nested = mDepth > 0;
               ++mDepth;
               bool found = false;
               for (const char* p = s; *p && !found; ++p)
                  if (sameChar(*p, wanted, mCaseSensitive) && !(nested && knownToFail(e + 1, p)))
                  {
                     found = matchFrom(e + 1, p);
                     if (!found && nested)
                        rememberFailure(e + 1, p);
                  }
               --mDepth;
               return found;
            }
            if (c != '?' && !sameChar(c, *s, mCaseSensitive))
               return false;
            ++e;
            ++s;
         }
      }

      size_t slot(const char* e, const char* s) const
      {
         return size_t(e - mExpression) * mNameLength + size_t(s - mName);
      }

      bool knownToFail(const char* e, const char* s) const
      {
         return !mFailed.empty() && mFailed[slot(e, s)];
      }

      void rememberFailure(const char* e, const char* s)
      {
         if (mFailed.empty())
         {
            // Made on the first failure only: most tests never get here.
            mNameLength = std::strlen(mName) + 1;
            mFailed.assign((std::strlen(mExpression) + 1) * mNameLength, false);
         }
         mFailed[slot(e, s)] = true;
      }

      const char* mExpression;
      const char* mName;
      bool mCaseSensitive;
      size_t mNameLength = 0;
      U32 mDepth = 0;
      std::vector<bool> mFailed;
   };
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
   return Matcher(expressionText, name, caseSensitive).matches();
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
