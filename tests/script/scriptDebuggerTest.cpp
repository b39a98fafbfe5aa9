// What the interpreter reports to a debugger (script/scriptDebugger.h): script calls only while
// one is attached, entered and left in pairs; breakpoints and code blocks to the registered one
// whether attached or not; nothing to a debugger that is gone.

#include "console/console.h"
#include "core/stringTable.h"
#include "script/codeBlock.h"
#include "script/scriptDebugger.h"
#include "support/consoleTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class RecordingDebugger : public ScriptDebugger
{
public:
   std::vector<std::string> log;

   void executionStopped(CodeBlock* code, U32 lineNumber) override
   {
      log.push_back("stop " + std::to_string(lineNumber));
   }
   void pushStackFrame() override { log.push_back("push"); }
   void popStackFrame() override { log.push_back("pop"); }
   void addAllBreakpoints(CodeBlock* code) override { log.push_back(std::string("load ") + (code->name ? code->name : "")); }
   void clearCodeBlockPointers(CodeBlock* code) override { log.push_back(std::string("free ") + (code->name ? code->name : "")); }
   void attach(bool attached) { setAttached(attached); }

   /// The entries that start with prefix, in order.
   std::vector<std::string> only(const std::string& prefix) const
   {
      std::vector<std::string> kept;
      for (const std::string& entry : log)
         if (entry.compare(0, prefix.size(), prefix) == 0)
            kept.push_back(entry);
      return kept;
   }
};

class ScriptDebuggerTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite() { startConsoleForTests(); }

   static std::string run(const std::string& script, const char* file = "scriptDebuggerTest.cs")
   {
      return Con::evaluate(script.c_str(), false, file);
   }
};

TEST_F(ScriptDebuggerTest, CallsAreReportedOnlyWhileAttachedAndInPairs)
{
   RecordingDebugger debugger;
   run("function dbgTestInner() { return 1; } function dbgTestOuter() { return dbgTestInner() + 1; }");

   debugger.log.clear();
   EXPECT_EQ(run("return dbgTestOuter();"), "2");
   EXPECT_TRUE(debugger.only("p").empty()) << "a registered debugger that is not attached hears of no call";

   debugger.attach(true);
   EXPECT_EQ(ScriptDebugger::attached(), &debugger);
   debugger.log.clear();
   EXPECT_EQ(run("return dbgTestOuter();"), "2");
   const std::vector<std::string> calls = debugger.only("p");
   // The evaluated text's own activation, then the two functions, each left before its caller.
   EXPECT_EQ(calls, (std::vector<std::string>{"push", "push", "push", "pop", "pop", "pop"}));

   debugger.attach(false);
   debugger.log.clear();
   run("dbgTestOuter();");
   EXPECT_TRUE(debugger.only("p").empty());
}

TEST_F(ScriptDebuggerTest, BreakpointsAndCodeBlocksReachTheRegisteredDebugger)
{
   RecordingDebugger debugger;
   run("function dbgTestBreaks()\n{\n   %a = 1;\n   %b = %a + 1;\n   return %b;\n}", "dbgTestBreaks.cs");
   EXPECT_EQ(debugger.only("load"), (std::vector<std::string>{"load dbgTestBreaks.cs"}));

   CodeBlock* block = CodeBlock::find(StringTable->insert("dbgTestBreaks.cs", true));
   ASSERT_NE(block, nullptr);
   ASSERT_TRUE(block->setBreakAtLine(4));
   debugger.log.clear();
   EXPECT_EQ(run("return dbgTestBreaks();"), "2");
   EXPECT_EQ(debugger.only("stop"), (std::vector<std::string>{"stop 4"}));
   block->clearBreakAtLine(4);

   // A new file of the same name replaces the block: the debugger forgets the old one.
   debugger.log.clear();
   run("function dbgTestBreaks() { return 3; }", "dbgTestBreaks.cs");
   EXPECT_EQ(debugger.only("free"), (std::vector<std::string>{"free dbgTestBreaks.cs"}));
}

TEST_F(ScriptDebuggerTest, TheLastDebuggerMadeIsTheOneReportedToUntilItGoes)
{
   EXPECT_EQ(ScriptDebugger::registered(), nullptr);
   {
      RecordingDebugger first;
      first.attach(true);
      {
         RecordingDebugger second;
         EXPECT_EQ(ScriptDebugger::registered(), &second);
         EXPECT_EQ(ScriptDebugger::attached(), nullptr) << "the attached debugger is always the registered one";
         first.attach(true);
         EXPECT_EQ(ScriptDebugger::attached(), nullptr);
      }
      EXPECT_EQ(ScriptDebugger::registered(), nullptr);
   }
   EXPECT_EQ(ScriptDebugger::attached(), nullptr);
   // Without a debugger the interpreter runs as ever.
   EXPECT_EQ(run("function dbgTestAlone() { return 7; } return dbgTestAlone();"), "7");
}
}
