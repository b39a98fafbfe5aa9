// The dynamic-field dictionary against a plain model of 19 buckets (each newest first): whatever
// the mix of writes and removals, and whether the entries are in the flat array or chained, the
// fields hold the same values and are visited in the same order.
#include "console/consoleInternal.h"
#include "core/stringTable.h"
#include "sim/simObject.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <list>
#include <random>
#include <string>
#include <vector>

namespace
{
   struct Model
   {
      struct Field
      {
         const char* name;
         std::string value;
      };
      std::list<Field> buckets[DynamicFieldDictionary::HashTableSize];

      std::list<Field>& bucketOf(const char* name)
      {
         return buckets[hashInternedPointer(name) % DynamicFieldDictionary::HashTableSize];
      }
      void set(const char* name, const std::string& value)
      {
         auto& b = bucketOf(name);
         for (auto it = b.begin(); it != b.end(); ++it)
            if (it->name == name)
            {
               if (value.empty())
                  b.erase(it);
               else
                  it->value = value;
               return;
            }
         if (!value.empty())
            b.push_front({name, value});
      }
      std::vector<std::string> visit() const
      {
         std::vector<std::string> out;
         for (const auto& b : buckets)
            for (const Field& f : b)
               out.push_back(std::string(f.name) + "=" + f.value);
         return out;
      }
   };

   /// Names are interned in the console's string table.
   class DynamicFieldDictionaryTest : public testing::Test
   {
   protected:
      void SetUp() override { startConsoleForTests(); }
   };

   std::vector<std::string> visit(const DynamicFieldDictionary& d)
   {
      std::vector<std::string> out;
      for (DynamicFieldIterator it(&d); it; ++it)
         out.push_back(std::string(it->name) + "=" + it->value());
      return out;
   }
}

TEST_F(DynamicFieldDictionaryTest, MatchesTheBucketModelThroughWritesAndRemovals)
{
   // Few names keep the entries flat; many chain them; both shrink again through removals.
   for (const U32 names : {3u, 8u, 9u, 40u})
   {
      std::vector<const char*> interned;
      for (U32 i = 0; i < names; i++)
         interned.push_back(StringTable->insert(("field" + std::to_string(i)).c_str()));
      DynamicFieldDictionary dictionary;
      Model model;
      std::mt19937 rng(names);
      for (int step = 0; step < 3000; step++)
      {
         const char* name = interned[rng() % names];
         std::string value;
         switch (rng() % 5)
         {
         case 0: value = ""; break;                                        // removes
         case 1: value = std::to_string(S32(rng())); break;                // an integer
         case 2: value = "short"; break;                                   // inline text
         case 3: value = std::string(10 + rng() % 40, char('a' + step % 26)); break; // on the heap
         case 4:
            dictionary.setFieldInteger(name, S32(rng() % 1000) - 500);
            model.set(name, dictionary.getFieldValue(name));
            continue;
         }
         dictionary.setFieldValue(name, value.c_str());
         model.set(name, value);
         ASSERT_EQ(visit(dictionary), model.visit()) << names << " names, step " << step;
      }
      U32 count = 0;
      for (const auto& b : model.buckets)
         count += U32(b.size());
      EXPECT_EQ(dictionary.getFieldCount(), count);
   }
}

TEST_F(DynamicFieldDictionaryTest, IntegersAndShortTextsReadBackFromInsideTheEntry)
{
   const char* name = StringTable->insert("n");
   struct Case
   {
      const char* stored;
      bool integer;
   } cases[] = {
      {"-123456789", true}, {"987654321", true}, {"0", true}, {"-2147483648", false}, {"thirteen char", false},
      {"fourteen chars", false}, {"a value well past the inline room of an entry", false}, {"12abc", false},
   };
   DynamicFieldDictionary dictionary;
   for (const Case& c : cases)
   {
      dictionary.setFieldValue(name, c.stored);
      const DynamicFieldDictionary::Entry* entry = dictionary.findEntry(name);
      ASSERT_NE(entry, nullptr);
      EXPECT_STREQ(dictionary.getFieldValue(name), c.stored);
      EXPECT_EQ(entry->holdsInteger, c.integer) << c.stored;
   }
   // An integer stored after a long text reuses the long text's buffer.
   dictionary.setFieldInteger(name, -2147483647 - 1);
   EXPECT_STREQ(dictionary.getFieldValue(name), "-2147483648");
   EXPECT_EQ(dictionary.getFieldCount(), 1u);
}

TEST_F(DynamicFieldDictionaryTest, MovingEntriesCountsAsARemoval)
{
   // Remembered entries are trusted while the removal count stays: a growth that moves the
   // array must change it.
   DynamicFieldDictionary dictionary;
   for (U32 i = 0; i < 20; i++)
   {
      const U64 before = DynamicFieldDictionary::getEntryRemovals();
      const DynamicFieldDictionary::Entry* first = i ? dictionary.findEntry(StringTable->insert("f0")) : nullptr;
      dictionary.setFieldValue(StringTable->insert(("f" + std::to_string(i)).c_str()), "x");
      if (first && dictionary.findEntry(StringTable->insert("f0")) != first)
         EXPECT_NE(DynamicFieldDictionary::getEntryRemovals(), before) << "after field " << i;
   }
}
