#pragma once
// FindMatch: wildcard matching of names and a bounded collector of matching names.
//
// Expressions use '*' (a run of characters) and '?' (any one character). A '*' searches the name
// for the literal character that follows it, so "*?" only matches names that hold a '?', and a
// lone '*' never matches an empty name.

#include "platform/types.h"

#include "core/tVector.h"

class FindMatch
{
public:
   /// Keeps an upper-cased copy of the expression and room for maxMatches names.
   FindMatch(const char* expression, U32 maxMatches);
   ~FindMatch();

   FindMatch(const FindMatch&) = delete;
   FindMatch& operator=(const FindMatch&) = delete;

   void setExpression(const char* expression);

   /// Offers a name: false once maxMatches names are held, or when the name does not match.
   /// A matching name's pointer (not a copy) is appended to matchList.
   bool findMatch(const char* name, bool caseSensitive = false);

   bool isFull() const { return matchList.size() >= maxMatches; }
   U32 numMatches() const { return U32(matchList.size()); }

   /// The wildcard test. A lone '*' does not match an empty name.
   static bool isMatch(const char* expression, const char* name, bool caseSensitive = false);
   /// True when any of the tab-separated expressions matches.
   static bool isMatchAny(const char* expressions, const char* name, bool caseSensitive = false);

   char* expression = nullptr;
   U32 maxMatches = 0;
   Vector<char*> matchList;
};
