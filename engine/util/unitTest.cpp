/*
 * Keeps the registered tests in a linked list and runs those whose names match a prefix. Each
 * TestRegistry links itself in from its constructor; a run walks the list, creates each matching
 * test, lets it count its checks through test and fail, sums the counts and deletes it. The script
 * function hands its argument on as the prefix.
 */
#include "util/unitTest.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "platform/platformFile.h"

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

   // A direct call adds a failure without adding a sub-test, so a test can report more failures
   // than sub-tests.
   void UnitTest::fail(const char* message)
   {
      Con::print("** Failed: %s", message ? message : "");
      mFailureCount++;
   }

   // Each record goes in front of the previous head, so the list runs from the newest registration
   // to the oldest.
   TestRegistry::TestRegistry(const char* name) : mName(name), mNext(gFirstRegistry)
   {
      gFirstRegistry = this;
   }

   TestRegistry* TestRegistry::getFirst()
   {
      return gFirstRegistry;
   }

   // Letter case counts here, unlike in runMatching; a null name matches nothing.
   TestRegistry* TestRegistry::find(const char* name)
   {
      for (TestRegistry* registry = gFirstRegistry; registry; registry = registry->mNext)
         if (name && std::strcmp(registry->mName, name) == 0)
            return registry;
      return nullptr;
   }

   namespace
   {
      const char* plural(S32 count)
      {
         return count == 1 ? "" : "s";
      }
   }

   bool runMatching(const char* prefix, TestRun* tally)
   {
      if (!prefix)
         prefix = "";
      // Interned, so the text stays valid while the tests change directories.
      const char* startDirectory = Platform::getCurrentDirectory();
      if (*prefix)
         Con::print("-- Running %s tests", prefix);
      else
         Con::print("-- Running all unit tests");

      const U32 prefixLength = U32(std::strlen(prefix));
      TestRun run;
      for (TestRegistry* registry = TestRegistry::getFirst(); registry; registry = registry->getNext())
      {
         // Only the prefix's length is compared: "types/" picks "Types/Vector", and so does
         // "TYPES".
         if (prefixLength && Str::compareNNoCase(registry->getName(), prefix, prefixLength) != 0)
            continue;
         // Tests find their data files relative to the game's folder.
         Platform::setCurrentDirectory(Platform::getMainScriptDir());
         Con::print("-- Testing: %s", registry->getName());
         UnitTest* test = registry->createTest();
         test->run();
         // The counts live in the test object, so they are read before it is deleted.
         run.subTests += test->getSubTestCount();
         run.failures += test->getFailureCount();
         run.warnings += test->getWarningCount();
         run.testsRun++;
         delete test;
      }

      Con::print("-- %d test%s run (with %d sub-test%s)", run.testsRun, plural(run.testsRun), run.subTests,
                 plural(run.subTests));
      if (run.testsRun > 0)
      {
         // Warnings are printed only when nothing failed; the tally still receives both counts.
         if (run.failures > 0)
            Con::print("** %d reported failure%s", run.failures, plural(run.failures));
         else if (run.warnings > 0)
            Con::print("** %d reported warning%s", run.warnings, plural(run.warnings));
         else
            Con::print("-- No reported failures");
      }
      if (startDirectory)
         Platform::setCurrentDirectory(startDirectory);
      if (tally)
         *tally = run;
      // A prefix that matches no test also gives true; testsRun in the tally tells the two cases
      // apart.
      return run.failures == 0;
   }
}

CONSOLE_FUNCTION(unitTest_runTests, bool, 1, 2,
                 "([searchString]) Runs the registered unit tests whose names begin with the search string "
                 "(all of them without one); true when none failed.")
{
   return UnitTesting::runMatching(argc > 1 ? argv[1] : "");
}
