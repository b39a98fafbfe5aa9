#pragma once
// The engine's built-in self-tests: each test class registers itself under a slash-separated name
// through a static TestRegistration record, so a runner can list the records, create each test,
// run it and read its counts. A test counts its checks with `test`, which reports a failed check
// on the console ("** Failed: <message>"). The runner (`runMatching`, the script function
// `unitTest_runTests`) runs the tests whose names begin with a prefix and prints a summary.

#include "platform/types.h"

namespace UnitTesting
{
   class UnitTest
   {
   public:
      UnitTest() = default;
      virtual ~UnitTest() = default;
      UnitTest(const UnitTest&) = delete;
      UnitTest& operator=(const UnitTest&) = delete;

      virtual void run() = 0;

      /// Counts one check; a false condition is a failure with the message. Answers the condition.
      bool test(bool condition, const char* message);
      /// Reports and counts a failure.
      void fail(const char* message);

      S32 getSubTestCount() const { return mSubTestCount; }
      S32 getFailureCount() const { return mFailureCount; }
      S32 getWarningCount() const { return mWarningCount; }

   protected:
      S32 mSubTestCount = 0;
      S32 mFailureCount = 0;
      S32 mWarningCount = 0;
   };

   /// One registered test: made before start-up, linked at the head of the list of all tests.
   class TestRegistry
   {
   public:
      explicit TestRegistry(const char* name);
      virtual ~TestRegistry() = default;
      TestRegistry(const TestRegistry&) = delete;
      TestRegistry& operator=(const TestRegistry&) = delete;

      /// A new test object of the registered class; the caller deletes it.
      virtual UnitTest* createTest() = 0;

      const char* getName() const { return mName; }
      TestRegistry* getNext() const { return mNext; }
      /// The newest registration.
      static TestRegistry* getFirst();
      /// The registration of that exact name, or null.
      static TestRegistry* find(const char* name);

   private:
      const char* mName;
      TestRegistry* mNext;
   };

   template <class T>
   class TestRegistration : public TestRegistry
   {
   public:
      explicit TestRegistration(const char* name) : TestRegistry(name) {}
      UnitTest* createTest() override { return new T; }
   };

   /// The counts of one run, summed over its tests.
   struct TestRun
   {
      S32 testsRun = 0;
      S32 subTests = 0;
      S32 failures = 0;
      S32 warnings = 0;
   };

   /// Runs, in list order, every registered test whose name begins with the prefix (letter case
   /// ignored; every test when the prefix is empty or null), each with the main script directory
   /// as the current directory, and prints a summary; the current directory is restored after the
   /// run. True when no failure was counted. The tally receives the run's counts when given.
   bool runMatching(const char* prefix, TestRun* tally = nullptr);
}
