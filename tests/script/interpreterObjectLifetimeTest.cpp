// Objects deleted while the interpreter still works with them: a method that deletes its own
// object, a callback that deletes the caller's object, an object deleted while it is being created,
// and `new` blocks nested in a field value. The interpreter must notice the object is gone (its
// field reads give "", writes and calls do nothing) and never touch freed memory; the sanitizer
// build catches any dangling use.

#include "console/consoleInternal.h"
#include "sim/simBase.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class InterpreterObjectLifetimeTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite()
   {
      startSimForTests();
      runScript(
         // Deletes its own object, then keeps using %this: field write and read, a script method,
         // and a native method reached by its class name (which takes the current object).
         "function InterpDoomed::finish(%this) {"
         "   %this.delete();"
         "   %this.note = \"late\";"
         "   %late = %this.note;"
         "   %this.finish();"
         "   return isObject(%this) SPC \"[\" @ %late @ \"][\" @ SimObject::getId(%this) @ \"]\";"
         "}"
         // The same through a plain function that deletes it.
         "function interpDeleteObject(%object) { %object.delete(); }"
         "function InterpDoomed::viaHelper(%this) {"
         "   interpDeleteObject(%this);"
         "   return \"[\" @ SimObject::getId(%this) @ \"]\";"
         "}"
         // The same through a callback: the object made here deletes its maker in onAdd.
         "function InterpDoomed::makeKiller(%this) {"
         "   $interpVictim = %this;"
         "   new ScriptObject() { class = InterpKiller; };"
         "   return \"[\" @ SimObject::getId(%this) @ \"]\";"
         "}"
         "function InterpKiller::onAdd(%this) { $interpVictim.delete(); }"
         "function InterpSelfRemover::onAdd(%this) { %this.delete(); }"
         "function InterpHostRemover::onAdd(%this) { $interpHost.delete(); }");
   }

   static bool printed(const ConsoleCapture& capture, const std::string& text)
   {
      for (const std::string& line : capture.texts())
         if (line.find(text) != std::string::npos)
            return true;
      return false;
   }
};

TEST_F(InterpreterObjectLifetimeTest, MethodWhoseObjectIsDeletedKeepsRunningWithoutIt)
{
   struct Case
   {
      const char* method;
      const char* expected;
   };
   const Case cases[] = {
      { "finish", "0 [][0]" },
      { "viaHelper", "[0]" },
      { "makeKiller", "[0]" },
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.method);
      ConsoleCapture capture;
      const std::string id = runScript("return new ScriptObject() { class = InterpDoomed; };");
      ASSERT_NE(scriptObject(id), nullptr);
      EXPECT_EQ(runScript("return " + id + "." + c.method + "();"), c.expected);
      EXPECT_EQ(scriptObject(id), nullptr);
      // The native method finds no object of its class instead of the freed one.
      EXPECT_TRUE(printed(capture, "SimObject::getId - called without an object of that class"));
   }
}

TEST_F(InterpreterObjectLifetimeTest, ObjectDeletedWhileBeingCreated)
{
   struct Case
   {
      const char* name;
      const char* script;
      const char* expected;
   };
   const Case cases[] = {
      // onAdd deletes the new object: the creation yields no object.
      { "deleted by its own onAdd", "return new ScriptObject(InterpGoneAtOnce) { class = InterpSelfRemover; };", "0" },
      // A redeclared datablock deleted by one of its own field values: later fields and the
      // registration are skipped.
      { "datablock deleted by a field value",
        "datablock SimDataBlock(InterpDbGone) { note = 1; };"
        "datablock SimDataBlock(InterpDbGone) { a = InterpDbGone.delete(); note = 2; };"
        "return isObject(InterpDbGone);",
        "0" },
      // A datablock deleted by an object created in one of its field values.
      { "datablock deleted by a nested new",
        "datablock SimDataBlock(InterpDbHost) { note = 1; };"
        "$interpHost = InterpDbHost.getId();"
        "datablock SimDataBlock(InterpDbHost) { a = new ScriptObject() { class = InterpHostRemover; }; note = 2; };"
        "return isObject(InterpDbHost);",
        "0" },
      // The outer group deleted by the onAdd of an object nested in it: the nested objects are
      // still made and placed outside the vanished group, whose id the outer block yields.
      { "group deleted by a nested object",
        "%g = new SimGroup(InterpGoneGroup) { new ScriptObject(InterpOrphan) { class = InterpGroupRemover; }; "
        "new ScriptObject(InterpOrphanSibling); };"
        "return isObject(%g) SPC isObject(InterpOrphan) SPC isObject(InterpOrphanSibling) SPC "
        "(InterpOrphan.getGroup() != %g && InterpOrphanSibling.getGroup() != %g);",
        "0 1 1 1" },
   };
   runScript("function InterpGroupRemover::onAdd(%this) { InterpGoneGroup.delete(); }");
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(runScript(c.script), c.expected);
   }
   EXPECT_EQ(scriptObject("InterpGoneAtOnce"), nullptr);
   EXPECT_EQ(scriptObject("InterpDbGone"), nullptr);
   EXPECT_EQ(scriptObject("InterpDbHost"), nullptr);
}

TEST_F(InterpreterObjectLifetimeTest, NewInsideAFieldValueLeavesTheOuterObjectIntact)
{
   // The inner object is complete before the outer one takes its remaining fields, registers and
   // answers its own id.
   const std::string id = runScript(
      "return new ScriptObject(InterpHostObj) { child = new ScriptObject(InterpGuestObj) { tag = \"guest\"; }; "
      "tag = \"host\"; };");
   SimObject* host = scriptObject("InterpHostObj");
   ASSERT_NE(host, nullptr);
   EXPECT_EQ(id, std::to_string(host->getId()));
   EXPECT_EQ(runScript("return InterpHostObj.tag SPC InterpGuestObj.tag SPC (InterpHostObj.child == InterpGuestObj.getId());"),
             "host guest 1");

   // A failing inner creation leaves the outer one's failure exit alone: the outer object is
   // still made.
   ConsoleCapture capture;
   EXPECT_NE(runScript("return new ScriptObject(InterpHostTwo) { child = new InterpNoSuchClass(); tag = 2; };"), "0");
   EXPECT_EQ(runScript("return InterpHostTwo.tag SPC InterpHostTwo.child;"), "2 0");
   EXPECT_TRUE(printed(capture, "Unable to instantiate non-conobject class InterpNoSuchClass."));
}
} // namespace
