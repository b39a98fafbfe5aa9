/*
 * Checks a map from names to pointers where hashes alone cannot decide. Names with equal hashes
 * must stay separate, a repeated name must hide the older entry until it is removed, and clearing
 * must delete the values on request. The colliding names are searched for at run time with the
 * hash function itself.
 */
#include "core/hashFunction.h"
#include "core/nameHashMap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

namespace
{
   // Two different names whose hashes are equal: with hashes alone they would be one entry.
   std::pair<std::string, std::string> findHashCollision()
   {
      // A 32-bit hash must repeat sooner or later, and with well spread values a repeat is likely
      // within some hundred thousand names, so the endless loop ends quickly.
      std::unordered_map<U32, std::string> seen;
      char name[32];
      for (U32 i = 0;; ++i)
      {
         std::snprintf(name, sizeof(name), "n%u", i);
         const U32 hash = hashBytes(name, U32(std::strlen(name)), 0);
         auto [it, inserted] = seen.emplace(hash, name);
         // A failed emplace leaves the earlier name in place, so it->second and name are two
         // different strings with one hash.
         if (!inserted)
            return {it->second, name};
      }
   }

   TEST(NameHashMap, NamesWithTheSameHashStayApart)
   {
      const auto [first, second] = findHashCollision();
      ASSERT_EQ(hashBytes(first.data(), U32(first.size()), 0), hashBytes(second.data(), U32(second.size()), 0));

      int a = 1, b = 2;
      NameHashMap<int> map(64);
      map.setCaseSensitive(true);
      map.insert(&a, first.c_str());
      map.insert(&b, second.c_str());
      EXPECT_EQ(map.find(first.c_str()), &a);
      EXPECT_EQ(map.find(second.c_str()), &b);
      // Removal has to compare the names as well, or it could take out the other entry with this
      // hash.
      EXPECT_EQ(map.remove(first.c_str()), &a);
      EXPECT_EQ(map.find(first.c_str()), nullptr);
      EXPECT_EQ(map.find(second.c_str()), &b);
   }

   TEST(NameHashMap, NewestEntryWinsAndRemovalUncoversTheOlder)
   {
      int older = 1, newer = 2;
      NameHashMap<int> map(64);
      map.insert(&older, "Queue");
      map.insert(&newer, "QUEUE");
      EXPECT_EQ(map.find("queue"), &newer) << "a case-insensitive map lowers its keys";
      EXPECT_EQ(map.remove("Queue"), &newer);
      EXPECT_EQ(map.find("queue"), &older);
      EXPECT_EQ(map.remove("queue"), &older);
      EXPECT_EQ(map.remove("queue"), nullptr);

      NameHashMap<int> exact(64);
      exact.setCaseSensitive(true);
      exact.insert(&older, "Queue");
      EXPECT_EQ(exact.find("queue"), nullptr);
   }

   TEST(NameHashMap, ClearDeletesOwnedValuesAndLeavesNoBuckets)
   {
      struct Counted
      {
         // Points to a counter outside the object, so deletions can still be counted once the
         // objects are gone.
         int* deaths;
         ~Counted() { ++*deaths; }
      };
      int deaths = 0;
      NameHashMap<Counted> map(64);
      for (int i = 0; i < 100; ++i)
         map.insert(new Counted{&deaths}, std::to_string(i).c_str());
      EXPECT_EQ(map.size(), 100u);
      map.clear(true);
      EXPECT_EQ(deaths, 100);
      EXPECT_EQ(map.getBucketCount(), 0u);
      // Lookup has to cope with a map that has no buckets left.
      EXPECT_EQ(map.find("1"), nullptr);
   }
}
