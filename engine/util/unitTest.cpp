#include "util/unitTest.h"

#include "console/console.h"

#include <cstring>

namespace UnitTesting
{
   namespace
   {
      // Registrations happen during static construction, in no particular order across files:
      // the head is a plain pointer that is zero before any constructor runs.
      TestRegistry* gFirstRegistry = nullptr;
   }

   bool UnitTest::test(bool condition, const char* message)
   {
      mSubTestCount++;
      if (!condition)
         fail(message);
      return condition;
   }

   void UnitTest::fail(const char* message)
   {
      Con::print("** Failed: %s", message ? message : "");
      mFailureCount++;
   }

   TestRegistry::TestRegistry(const char* name) : mName(name), mNext(gFirstRegistry)
   {
      gFirstRegistry = this;
   }

   TestRegistry* TestRegistry::getFirst()
   {
      return gFirstRegistry;
   }

   TestRegistry* TestRegistry::find(const char* name)
   {
      for (TestRegistry* registry = gFirstRegistry; registry; registry = registry->mNext)
         if (name && std::strcmp(registry->mName, name) == 0)
            return registry;
      return nullptr;
   }
}
