#include "core/stringTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
   TEST(StringTable, CaseInsensitiveAndCaseSensitiveInterning)
   {
      _StringTable table;
      const char* foo = table.insert("Foo");
      EXPECT_STREQ(foo, "Foo");
      EXPECT_EQ(table.insert("FOO"), foo);
      EXPECT_EQ(table.lookup("fOo"), foo);

      const char* upper = table.insert("FOO", true);
      EXPECT_NE(upper, foo);
      EXPECT_STREQ(upper, "FOO");
      EXPECT_EQ(table.insert("FOO", true), upper);
      EXPECT_EQ(table.lookup("FOO", true), upper);
      EXPECT_EQ(table.lookup("Foo", true), foo);
      EXPECT_EQ(table.lookup("foo", true), nullptr);
      // A case-insensitive search meets the entry that stands first in the chain.
      EXPECT_EQ(table.lookup("foo"), foo);
      EXPECT_EQ(table.getItemCount(), 2u);

      // The copy is the table's own, not the caller's buffer.
      char buffer[] = "temporary";
      const char* kept = table.insert(buffer);
      buffer[0] = 'X';
      EXPECT_STREQ(kept, "temporary");
      EXPECT_EQ(table.lookup("Xemporary"), nullptr);
   }

   TEST(StringTable, GrowsAtTheStatedLoadAndKeepsEveryPointer)
   {
      _StringTable table;
      EXPECT_EQ(table.getBucketCount(), 29u);
      std::vector<const char*> pointers;
      std::vector<std::string> names;
      for (int i = 0; i < 2000; ++i)
      {
         names.push_back("Name_" + std::to_string(i));
         pointers.push_back(table.insert(names.back().c_str()));
         if (i == 57)
         {
            EXPECT_EQ(table.getBucketCount(), 29u) << "58 items fit 29 buckets";
         }
         if (i == 58)
         {
            EXPECT_EQ(table.getBucketCount(), 115u) << "the 59th item grows the table";
         }
      }
      EXPECT_EQ(table.getBucketCount(), 1835u); // 29 -> 115 -> 459 -> 1835
      for (size_t i = 0; i < names.size(); ++i)
      {
         EXPECT_STREQ(pointers[i], names[i].c_str());
         EXPECT_EQ(table.lookup(names[i].c_str()), pointers[i]);
         EXPECT_EQ(table.insert(names[i].c_str()), pointers[i]);
      }
   }

   TEST(StringTable, OrderOfCaseVariantsSurvivesGrowth)
   {
      // Both variants share a chain; after every rehash the first-inserted one must still be met
      // first, or names would change spelling when the table grows.
      _StringTable table;
      const char* lower = table.insert("variant", true);
      const char* upper = table.insert("VARIANT", true);
      for (int i = 0; i < 500; ++i)
         table.insert(("filler" + std::to_string(i)).c_str());
      EXPECT_EQ(table.lookup("Variant"), lower);
      EXPECT_EQ(table.lookup("VARIANT", true), upper);
   }

   TEST(StringTable, LengthLimitedForms)
   {
      _StringTable table;
      const char* abc = table.insert("abc");
      EXPECT_EQ(table.insertN("abcdef", 3), abc);
      EXPECT_EQ(table.lookupN("abcdef", 3), abc);
      EXPECT_EQ(table.lookupN("abcdef", 2), nullptr);
      table.insert("abcd");
      EXPECT_EQ(table.lookupN("abcdef", 3), abc); // never the longer entry
      // A string shorter than the limit ends at its terminator.
      EXPECT_EQ(table.insertN("abc", 10), abc);
      EXPECT_EQ(_StringTable::hashStringN("abcdef", 3), _StringTable::hashString("abc"));
   }

   TEST(StringTable, HashFoldsAsciiCaseAndReadsBytesUnsigned)
   {
      EXPECT_EQ(_StringTable::hashString("MixedCase"), _StringTable::hashString("mixedcase"));
      EXPECT_EQ(_StringTable::hashString(""), 0u);
      // 'a' is 97; 97 * 97 = 9409, whose low byte is 0xC1.
      EXPECT_EQ(_StringTable::hashString("a"), 0xC1u);
      EXPECT_EQ(_StringTable::hashString("aa"), (0xC1u << 1) ^ 0xC1u);
      // Byte 0xE9 taken unsigned: 233 * 233 = 54289, low byte 0x11.
      EXPECT_EQ(_StringTable::hashString("\xE9"), 0x11u);

      _StringTable table;
      const char* accented = table.insert("caf\xC3\xA9");
      EXPECT_EQ(table.lookup("CAF\xC3\xA9"), accented);
      EXPECT_EQ(table.lookup("CAF\xC3\x89"), nullptr); // only ASCII letters fold
   }

   TEST(StringTable, EveryLengthFindsItsCaseVariantsAndOnlyThem)
   {
      // The bucket hash reads a name eight bytes at a time (a short one a few bytes at once) with case
      // folded by setting bit 0x20 of each byte; names of every length must meet their case
      // variants, and texts that fold alike but differ ("@" and "`", "[" and "{", a longer or a
      // shorter name) must stay apart.
      _StringTable table;
      for (U32 length = 1; length <= 40; ++length)
      {
         std::string lower, upper;
         for (U32 i = 0; i < length; ++i)
         {
            lower += char('a' + i % 26);
            upper += char('A' + i % 26);
         }
         const char* interned = table.insert(lower.c_str());
         EXPECT_EQ(table.insert(upper.c_str()), interned) << length;
         EXPECT_EQ(table.lookupN((upper + "tail").c_str(), length), interned) << length;
         EXPECT_EQ(table.lookup((lower + "z").c_str()), nullptr) << length;
         // The name one shorter was interned the step before: a text of its own.
         if (length > 1)
            EXPECT_STREQ(table.lookup(lower.substr(0, length - 1).c_str()), lower.substr(0, length - 1).c_str());
         // '@' and '`' fold alike in the hash; the comparison still tells them apart.
         std::string at = lower, grave = lower;
         at[length - 1] = '@';
         grave[length - 1] = '`';
         const char* atInterned = table.insert(at.c_str());
         EXPECT_EQ(table.lookup(grave.c_str()), nullptr) << length;
         EXPECT_NE(table.insert(grave.c_str()), atInterned) << length;
      }
      const char* at = table.insert("x@y");
      const char* grave = table.insert("x`y");
      EXPECT_NE(at, grave);
      EXPECT_EQ(table.lookup("X@Y"), at);
      EXPECT_EQ(table.lookup("X`Y"), grave);
      const char* bracket = table.insert("cell[1]");
      EXPECT_NE(table.insert("cell{1}"), bracket);
      EXPECT_EQ(table.lookup("CELL[1]"), bracket);
   }

   TEST(StringTable, NumberedNamesSpreadOverTheBuckets)
   {
      // Games number the objects they spawn; names that differ only in their digits must not
      // pile up in a few chains, or every new name walks longer ones.
      const char* patterns[] = {"obj%d", "Spawned_0_%d", "%d", "enemy%dTrigger"};
      for (const char* pattern : patterns)
      {
         _StringTable table;
         char name[64];
         for (int i = 1; i <= 200000; ++i)
         {
            std::snprintf(name, sizeof(name), pattern, i);
            table.insert(name);
         }
         EXPECT_EQ(table.getItemCount(), 200000u) << pattern;
         // About 1.7 names per bucket: a spread hash keeps every chain short.
         EXPECT_LE(table.getLongestChain(), 16u) << pattern;
         std::snprintf(name, sizeof(name), pattern, 123456);
         EXPECT_STREQ(table.lookup(name), name) << pattern;
      }
   }

   TEST(StringTable, LongStringsLargerThanAPoolBlock)
   {
      _StringTable table;
      const std::string huge(40000, 'q');
      const char* interned = table.insert(huge.c_str());
      EXPECT_EQ(std::string(interned), huge);
      EXPECT_EQ(table.lookup(huge.c_str()), interned);
      const char* small = table.insert("small");
      EXPECT_EQ(table.lookup("SMALL"), small);
   }

   TEST(StringTable, NextPrimeSteps)
   {
      struct Case
      {
         U32 value, expected;
      } cases[] = {
         {0, 53}, {52, 53}, {53, 97}, {96, 97}, {1000, 1543}, {4294967290u, 4294967291u},
         {4294967291u, 4294967291u}, {4294967295u, 4294967291u},
      };
      for (const Case& c : cases)
         EXPECT_EQ(TagDictionary::getNextPrime(c.value), c.expected) << c.value;
   }

   TEST(StringTable, GlobalTableLifecycle)
   {
      const bool existed = StringTable != nullptr;
      _StringTable::create();
      ASSERT_NE(StringTable, nullptr);
      _StringTable* first = StringTable;
      _StringTable::create(); // a second create keeps the table
      EXPECT_EQ(StringTable, first);
      if (!existed)
      {
         _StringTable::destroy();
         EXPECT_EQ(StringTable, nullptr);
      }
   }

   TEST(StringTable, CachedNameIsInternedAgainInANewTable)
   {
      // A console torn down and started again has a new table: a name kept from the old one would
      // point into freed memory and never equal the new table's copy.
      _StringTable* outer = StringTable;
      StringTable = nullptr;
      CachedInternedName name("$cachedTestName");
      _StringTable::create();
      const InternedString first = name.get();
      EXPECT_STREQ(first, "$cachedTestName");
      EXPECT_EQ(first, StringTable->insert("$CACHEDtestNAME"));
      EXPECT_EQ(name.get(), first);
      _StringTable::destroy();

      _StringTable::create();
      StringTable->insert("padding so the copy lands elsewhere");
      const InternedString second = name.get();
      EXPECT_EQ(second, StringTable->lookup("$cachedTestName"));
      EXPECT_STREQ(second, "$cachedTestName");
      _StringTable::destroy();
      StringTable = outer;
   }
}
