// Static registration of native functions and methods, and calling them by name.

#include "console/console.h"
#include "console/consoleInternal.h"
#include "sim/simObject.h"
#include "core/stringTable.h"
#include "support/consoleTestSupport.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
   // Raised only in the body of regTestBounds, which lets the test tell a refused call from one
   // that ran.
   S32 gBoundsCalls = 0;
}

// The bounds count the function's own name, so 2 to 3 means one or two arguments after it.
CONSOLE_FUNCTION(regTestBounds, const char*, 2, 3, "(a, [b]) Counts its calls.")
{
   gBoundsCalls++;
   return "ran";
}

CONSOLE_FUNCTION(regTestUnbounded, S32, 0, 0, "(...) Answers its argument count.")
{
   // The name is counted too: a bare call answers 1, and one with four arguments answers 5.
   return argc;
}

CONSOLE_FUNCTION(regTestInt, S32, 1, 1, "()") { return -42; }
CONSOLE_FUNCTION(regTestFloat, F32, 1, 1, "()") { return 2.5f; }
CONSOLE_FUNCTION(regTestBool, bool, 1, 1, "()") { return true; }
CONSOLE_FUNCTION(regTestVoid, void, 1, 1, "()") {}
CONSOLE_FUNCTION(regTestNull, const char*, 1, 1, "()") { return nullptr; }

// Two records for one script name: the first constructed must stay registered.
namespace
{
   const char* firstDuplicate(SimObject*, S32, const char**) { return "first"; }
   const char* secondDuplicate(SimObject*, S32, const char**) { return "second"; }
   // Objects in one source file are constructed in the order they are defined, so this record
   // comes first. Swapping the two definitions would change the answer the test expects.
   ConsoleRegistration gFirstDuplicate(nullptr, "regTestDuplicate", &firstDuplicate, "", 1, 1);
   ConsoleRegistration gSecondDuplicate(nullptr, "regTestDuplicate", &secondDuplicate, "", 1, 1);
}

CONSOLE_FUNCTION_GROUP_BEGIN(RegTestGroup, "Functions of the registration test.");
CONSOLE_FUNCTION(regTestInGroup, void, 1, 1, "()") {}
// The closing marker is given no usage text here. The test below expects it to carry the text of
// the opening one.
CONSOLE_FUNCTION_GROUP_END(RegTestGroup);

class RegTestObject : public SimObject
{
public:
   S32 value = 7;
};

CONSOLE_METHOD(RegTestObject, getValue, S32, 2, 2, "() The object's value.")
{
   // Adding argc shows that the count arrives as well as the object: 7 + 2 gives 9.
   return object->value + argc;
}

class ConsoleRegistrationTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite() { startConsoleForTests(); }

   // The answer is copied into a string, so a later call cannot change the text a test is
   // comparing.
   static std::string call(std::vector<const char*> argv)
   {
      return Con::executeFunction(S32(argv.size()), argv.data());
   }
};

TEST_F(ConsoleRegistrationTest, ArgumentCountsOutsideTheBoundsPrintUsageAndAnswerEmpty)
{
   struct Case
   {
      std::vector<const char*> argv;
      bool runs;
   };
   const Case cases[] = {
      { { "regTestBounds" }, false },
      { { "regTestBounds", "a" }, true },
      { { "regTestBounds", "a", "b" }, true },
      { { "regTestBounds", "a", "b", "c" }, false },
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.argv.size());
      ConsoleCapture capture;
      // Only the difference is checked, so the cases do not depend on how often the function ran
      // before.
      S32 callsBefore = gBoundsCalls;
      std::string result = call(c.argv);
      if (c.runs)
      {
         EXPECT_EQ(result, "ran");
         EXPECT_EQ(gBoundsCalls, callsBefore + 1);
         EXPECT_TRUE(capture.lines().empty());
      }
      else
      {
         EXPECT_EQ(result, "");
         EXPECT_EQ(gBoundsCalls, callsBefore);
         ASSERT_EQ(capture.lines().size(), 2u);
         // The function belongs to no class, and "(null)" is printed where a class name would
         // stand. The usage text follows as a separate print, hence two captured lines.
         EXPECT_EQ(capture.lines()[0].text, "(null)::regTestBounds - wrong number of arguments.");
         EXPECT_EQ(capture.lines()[1].text, "usage: (a, [b]) Counts its calls.");
         EXPECT_EQ(capture.lines()[0].level, U32(ConsoleLogEntry::Warning));
         EXPECT_EQ(capture.lines()[1].level, U32(ConsoleLogEntry::Warning));
      }
   }
   // Bounds of 0 are not checked.
   EXPECT_EQ(call({ "regTestUnbounded" }), "1");
   EXPECT_EQ(call({ "regTestUnbounded", "a", "b", "c", "d" }), "5");
}

TEST_F(ConsoleRegistrationTest, ResultsOfEveryCallbackKindReachScriptAsText)
{
   struct Case
   {
      const char* function;
      const char* expected;
   };
   // true arrives as "1". A void function and a null result both arrive as empty text, so script
   // cannot tell them apart.
   const Case cases[] = {
      { "regTestInt", "-42" },  { "regTestFloat", "2.5" }, { "regTestBool", "1" },
      { "regTestVoid", "" },    { "regTestNull", "" },
   };
   for (const Case& c : cases)
      EXPECT_EQ(call({ c.function }), c.expected) << c.function;
}

TEST_F(ConsoleRegistrationTest, NamesAreFoundWithoutCaseAndUnknownOnesWarn)
{
   EXPECT_EQ(call({ "REGTESTINT" }), "-42");
   EXPECT_TRUE(Con::isFunction("regtestbounds"));
   EXPECT_FALSE(Con::isFunction("regTestNeverDefinedAnywhere"));

   ConsoleCapture capture;
   EXPECT_EQ(call({ "regTestMissing", "x" }), "");
   ASSERT_EQ(capture.lines().size(), 1u);
   EXPECT_EQ(capture.lines()[0].text, "regTestMissing: Unknown command.");
   EXPECT_EQ(capture.lines()[0].level, U32(ConsoleLogEntry::Warning));
}

TEST_F(ConsoleRegistrationTest, TheFirstConstructedOfTwoSameNamedRecordsWins)
{
   EXPECT_EQ(call({ "regTestDuplicate" }), "first");
}

TEST_F(ConsoleRegistrationTest, GroupMarkersCarryTheOpeningUsageAtBothEnds)
{
   Vector<Namespace::Entry*> entries;
   Namespace::global()->collectEntries(entries);
   std::vector<const char*> groupUsages;
   // The type is tested first, so markerName is read only from entries that are group markers.
   for (Namespace::Entry* e : entries)
      if (e->type == Namespace::Entry::GroupMarker && std::string(e->callback.markerName) == "RegTestGroup")
         groupUsages.push_back(e->usage);
   // One marker comes from the opening macro and one from the closing macro. The function
   // registered between them is an entry of another type and is not counted.
   ASSERT_EQ(groupUsages.size(), 2u);
   EXPECT_STREQ(groupUsages[0], "Functions of the registration test.");
   EXPECT_STREQ(groupUsages[1], "Functions of the registration test.");
}

TEST_F(ConsoleRegistrationTest, MethodsReceiveTheirObjectAndRefuseOtherClasses)
{
   Namespace* ns = Con::findNamespace("RegTestObject");
   // The lookup is given the string table's pointer for the name, not the literal itself.
   Namespace::Entry* entry = ns->lookup(StringTable->insert("getValue"));
   ASSERT_NE(entry, nullptr);

   RegTestObject probe;
   const char* argv[] = { "getValue", "123" };
   // The receiver is taken from the frame stack, not from the arguments. "123" only fills the
   // object's place, so that the count of 2 meets the method's bounds.
   Interpreter::running().frames.currentObject = &probe;
   EXPECT_STREQ(entry->execute(2, argv, &Interpreter::running().frames), "9");

   // A receiver of another class (or none) never reaches the body.
   SimObject other;
   ConsoleCapture capture;
   Interpreter::running().frames.currentObject = &other;
   // A refused call to an S32 method answers "0", not empty text, and prints one error. The two
   // refusals here make the two captured lines.
   EXPECT_STREQ(entry->execute(2, argv, &Interpreter::running().frames), "0");
   // This also leaves the interpreter without a pointer to probe or other, which are gone when the
   // test returns.
   Interpreter::running().frames.currentObject = nullptr;
   EXPECT_STREQ(entry->execute(2, argv, &Interpreter::running().frames), "0");
   EXPECT_EQ(capture.lines().size(), 2u);
   EXPECT_EQ(capture.lines()[0].level, U32(ConsoleLogEntry::Error));
}

TEST_F(ConsoleRegistrationTest, ExecuteOnAnObjectWithoutNamespaceWarns)
{
   SimObject loose;
   ConsoleCapture capture;
   // executeArgs gets past the count check with 1, while execute with 1 stops there, so the two
   // count differently. The object was never registered, and the message shows 0 for it.
   EXPECT_STREQ(Con::executeArgs(&loose, 1, "getValue"), "");
   ASSERT_EQ(capture.lines().size(), 1u);
   EXPECT_EQ(capture.lines()[0].text, "Con::execute - 0 has no namespace: getValue");
   // Fewer than two arguments: nothing to call, nothing printed.
   const char* argv[] = { "getValue" };
   EXPECT_STREQ(Con::execute(&loose, 1, argv), "");
   // Still the one line from the first call, which shows that the second printed nothing.
   EXPECT_EQ(capture.lines().size(), 1u);
}
