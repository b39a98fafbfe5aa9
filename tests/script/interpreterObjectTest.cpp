// The interpreter's object instructions: creating objects and datablocks, their placement in
// groups, field access (with vector components) and method calls.

#include "console/consoleInternal.h"
#include "sim/simBase.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Runs small scripts through runScript and checks them from two sides: the text the script
// returns, and the C++ object that scriptObject finds by name. The simulation is started once for
// the whole suite and no test deletes what it makes, so objects, script functions and globals
// carry over from test to test. Each test therefore uses object names of its own, and the one that
// sets $instantGroup empties it again in the same script. Refusals and failures are checked
// through the console lines a ConsoleCapture collects.
class InterpreterObjectTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite() { startSimForTests(); }

   // Matches a part of a single captured line, so text split over two lines is not found.
   static bool printed(const ConsoleCapture& capture, const std::string& text)
   {
      for (const std::string& line : capture.texts())
         if (line.find(text) != std::string::npos)
            return true;
      return false;
   }
};

TEST_F(InterpreterObjectTest, NewObjectTakesFieldsAndAnswersItsId)
{
   const std::string id = runScript("return new ScriptObject(InterpObjA) { greeting = \"hello\"; count = 3; };");
   SimObject* object = scriptObject("InterpObjA");
   ASSERT_NE(object, nullptr);
   EXPECT_EQ(id, std::to_string(object->getId()));
   // The sum is taken before SPC joins: 3 + 1 gives 4, then "hello 4".
   EXPECT_EQ(runScript("return InterpObjA.greeting SPC InterpObjA.count + 1;"), "hello 4");

   // Field writes through the object, with an index, and of one vector component.
   EXPECT_EQ(runScript("InterpObjA.slot[2] = \"two\"; return InterpObjA.slot2;"), "two");
   // Writing y replaces only the middle word, so "1 2 3" becomes "1 9 3"; the last 3 is the z
   // component read back alone.
   EXPECT_EQ(runScript("InterpObjA.pos = \"1 2 3\"; InterpObjA.pos.y = 9; return InterpObjA.pos SPC InterpObjA.pos.z;"),
             "1 9 3 3");
   // The local holds the object's name, not its id, and still reaches the field: 3 + 2 gives 5.
   EXPECT_EQ(runScript("%o = InterpObjA; %o.count += 2; return %o.count;"), "5");
}

TEST_F(InterpreterObjectTest, ObjectsArePlacedInTheirGroups)
{
   runScript("new SimGroup(InterpOuter) { new ScriptObject(InterpInner); };");
   SimObject* inner = scriptObject("InterpInner");
   ASSERT_NE(inner, nullptr);
   ASSERT_NE(inner->getGroup(), nullptr);
   EXPECT_STREQ(inner->getGroup()->getName(), "InterpOuter");

   // A top-level object goes into the group $instantGroup names.
   runScript("new SimGroup(InterpInstant); $instantGroup = InterpInstant; new ScriptObject(InterpPlaced);"
             "$instantGroup = \"\";");
   SimObject* placed = scriptObject("InterpPlaced");
   ASSERT_NE(placed, nullptr);
   ASSERT_NE(placed->getGroup(), nullptr);
   EXPECT_STREQ(placed->getGroup()->getName(), "InterpInstant");

   // Members found by internal name with ->.
   runScript("new SimGroup(InterpKids) { new ScriptObject() { internalName = \"kid\"; }; };");
   SimObject* kid = scriptObject("InterpKids->kid");
   ASSERT_NE(kid, nullptr);
   EXPECT_STREQ(kid->getInternalName(), "kid");
   // A name no member has answers "0", not an empty text.
   EXPECT_EQ(runScript("return InterpKids->nobody;"), "0");
}

TEST_F(InterpreterObjectTest, DatablockRedeclaration)
{
   ConsoleCapture capture;
   runScript("datablock SimDataBlock(InterpDb) { note = 1; };");
   SimObject* first = scriptObject("InterpDb");
   ASSERT_NE(first, nullptr) << ::testing::PrintToString(capture.texts());
   EXPECT_EQ(first->getGroup(), Sim::getDataBlockGroup());

   // The same class again reuses the datablock; another class is refused.
   runScript("datablock SimDataBlock(InterpDb) { note = 1; };");
   EXPECT_EQ(scriptObject("InterpDb"), first);
   // Must come before the refused declaration below, because the capture keeps every line since
   // the start of the test.
   EXPECT_FALSE(printed(capture, "Cannot re-declare"));
   runScript("datablock ScriptObject(InterpDb) { note = 2; };");
   EXPECT_TRUE(printed(capture, "Cannot re-declare data block InterpDb with a different class."));
   // The refusal leaves the first datablock registered under its name.
   EXPECT_EQ(scriptObject("InterpDb"), first);
}

TEST_F(InterpreterObjectTest, MethodCalls)
{
   ConsoleCapture capture;
   runScript("new ScriptObject(InterpCaller);"
             "function ScriptObject::interpGreet(%this, %name) { return \"hi \" @ %name @ \" from \" @ %this.getName(); }");
   EXPECT_EQ(runScript("return InterpCaller.interpGreet(\"you\");"), "hi you from InterpCaller");

   EXPECT_EQ(runScript("return InterpCaller.interpNoSuchMethod(1);"), "");
   EXPECT_TRUE(printed(capture, "Unknown command interpNoSuchMethod."));
   // The text stops at the parenthesis, so the check does not depend on what is printed inside it.
   EXPECT_TRUE(printed(capture, "  Object InterpCaller("));
   EXPECT_TRUE(printed(capture, "ScriptObject -> SimObject"));

   capture.clear();
   EXPECT_EQ(runScript("return InterpNobody.interpGreet(1);"), "");
   EXPECT_TRUE(printed(capture, "Unable to find object: 'InterpNobody' attempting to call function 'interpGreet'"));
}

TEST_F(InterpreterObjectTest, CreationFailuresSkipTheObject)
{
   ConsoleCapture capture;
   // The failed creation still yields a value, "0", and the field block after it is passed over.
   EXPECT_EQ(runScript("return new InterpNoSuchClass(InterpNever) { a = 1; };"), "0");
   EXPECT_TRUE(printed(capture, "Unable to instantiate non-conobject class InterpNoSuchClass."));
   EXPECT_EQ(scriptObject("InterpNever"), nullptr);
}
} // namespace
