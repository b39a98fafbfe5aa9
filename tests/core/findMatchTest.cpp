/*
 * Pins down the wildcard matcher in its three uses: one expression against one name, a
 * tab-separated list of expressions, and a finder object that collects matching names up to a
 * limit. A table fixes the meaning of '*' and '?' and of case, and a separate test guards against
 * run time exploding on nested stars.
 */
#include "core/findMatch.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
   struct MatchCase
   {
      const char* expression;
      const char* name;
      bool caseSensitive;
      bool expected;
   };

   TEST(FindMatch, WildcardTable)
   {
      // Two rows are easy to break: "*" does not match an empty name, though the empty expression
      // does, and "ab" satisfies "a*b" because a star between characters may stand for nothing.
      const MatchCase cases[] = {
         {"*.cs", "main.cs", false, true},
         {"*.cs", "main.cs.dso", false, false},
         {"*.cs", "a.cs.cs", false, true}, // '*' must retry past its first hit
         {"a?c", "abc", false, true},
         {"a?c", "ac", false, false},
         {"*", "", false, false},
         {"", "", false, true},
         {"", "a", false, false},
         {"*", "anything", false, true},
         {"ab*", "AB", false, true},
         {"ab*", "AB", true, false},
         {"ab*", "abXYZ", false, true},
         {"a*b", "ab", false, true},
         {"a*b*c", "aXbYbZc", false, true},
         {"a*b*c", "aXbYbZ", false, false},
         {"GAME/*.PNG", "game/art/tree.png", false, true},
         {"Game/*.png", "game/art/tree.png", true, false},
         {"*?", "what", false, false},  // '*' looks for a literal '?'
         {"*?", "what?", false, true},
         {"main.cs", "main.cs", true, true},
         {"main.cs", "main.c", false, false},
      };
      for (const MatchCase& c : cases)
         EXPECT_EQ(FindMatch::isMatch(c.expression, c.name, c.caseSensitive), c.expected)
            << "'" << c.expression << "' vs '" << c.name << "' caseSensitive=" << c.caseSensitive;
   }

   // Expressions come from scripts and names from disk: stars nested a dozen deep against a long
   // name must still give an answer at once instead of trying every way to split the name.
   TEST(FindMatch, NestedStarsOnLongNamesStayFast)
   {
      const std::string expression = "*A*A*A*A*A*A*A*A*A*A*A*A*A*A*B";
      const std::string run(400, 'a');
      EXPECT_FALSE(FindMatch::isMatch(expression.c_str(), run.c_str(), false));
      // One final 'b' turns the same long search into a match, so a matcher that merely gives up
      // early would fail here.
      EXPECT_TRUE(FindMatch::isMatch(expression.c_str(), (run + "b").c_str(), false));

      FindMatch finder(expression.c_str(), 4);
      EXPECT_FALSE(finder.findMatch(run.c_str()));
   }

   TEST(FindMatch, AnyOfTabSeparatedExpressions)
   {
      EXPECT_TRUE(FindMatch::isMatchAny("*.png\t*.jpg", "a.JPG", false));
      EXPECT_TRUE(FindMatch::isMatchAny("*.png\t*.jpg", "a.png", false));
      EXPECT_FALSE(FindMatch::isMatchAny("*.png\t*.jpg", "a.gif", false));
      // The empty piece after the tab does not match an empty name, although isMatch accepts an
      // empty expression for one.
      EXPECT_FALSE(FindMatch::isMatchAny("*.png\t", "", false));
   }

   TEST(FindMatch, CollectsCallerPointersUpToTheLimit)
   {
      const char* names[] = {"a.cs", "b.gui", "c.cs", "d.cs"};
      FindMatch finder("*.CS", 2);
      EXPECT_TRUE(finder.findMatch(names[0]));
      EXPECT_FALSE(finder.findMatch(names[1]));
      EXPECT_TRUE(finder.findMatch(names[2]));
      EXPECT_FALSE(finder.findMatch(names[3])) << "a full list refuses further matches";
      ASSERT_EQ(finder.numMatches(), 2u);
      // Pointers are compared, not text: the list holds the caller's own pointers, so the names
      // must outlive the finder's use of them.
      EXPECT_EQ(finder.matchList[0], names[0]);
      EXPECT_EQ(finder.matchList[1], names[2]);

      finder.setExpression("*.gui");
      // The expression is stored in upper case.
      EXPECT_STREQ(finder.expression, "*.GUI");
   }
}
