// A script may delete the component a callback is raised on, or its parent, from the callbacks of
// the component tree ("onComponentAdd", "onComponentRemove") and of the behaviour list
// ("onBehaviorAdd", "onBehaviorRemove"). Each case does it once; the sanitizer build holds the
// engine to touching nothing freed (nor a freed component's lock), the script that did it runs on
// to its last line, and a new tree built afterwards still works.

#include "component/simComponent.h"
#include "core/frameAllocator.h"
#include "support/callbackDeletionSupport.h"
#include "support/consoleTestSupport.h"
#include "support/gameTreeSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
class ComponentCallbackDeletionTest : public GameTreeTest
{
protected:
   void SetUp() override
   {
      GameTreeTest::SetUp();
      if (!FrameAllocator::getBuffer())
         FrameAllocator::init();
   }
   void TearDown() override
   {
      std::string script;
      for (const char* name : {"CbParent", "CbChild", "CbChild2", "CbOwner", "CbTpl", "CbTpl5", "CbTpl6", "CbTpl7", "CbTpl8", "CbAfter"})
         script += std::string("if (isObject(") + name + ")) " + name + ".delete();";
      runScript(script);
      GameTreeTest::TearDown();
   }
};

/// A row: the script that builds and raises (ending in "$reached = 1;"), the names that must be
/// gone and those that must remain, and what $result must hold when given. Each row names its own
/// script classes, since a callback one row defines outlasts it.
struct Case
{
   const char* what;
   const char* script;
   const char* gone;
   const char* alive;
   const char* result;
};

void PrintTo(const Case& c, std::ostream* out)
{
   *out << c.what;
}

#define CB_TREE(n)                                                                                                     \
   "new SimComponent(CbParent) { class = CbParentLog" n "; }; new SimComponent(CbChild) { class = CbChildLog" n "; };" \
   "new SimComponent(CbChild2);"
// An instance's methods are its template's: each row has a template of its own.
#define CB_OWNER(n)                                                                                                    \
   "new BehaviorTemplate(CbTpl" n "); new BehaviorTemplate(CbTpl);"                                                    \
   "new BehaviorComponent(CbOwner); $inst = CbTpl" n ".createInstance(); $inst2 = CbTpl.createInstance();"

const Case kCases[] = {
   // Deleted self: the child the callback is raised on.
   {"onComponentAdd deleting the child",
    CB_TREE("1") "function CbChildLog1::onComponentAdd(%this, %parent) { %this.delete(); }"
                 "CbParent.addComponents(CbChild, CbChild2); $result = CbParent.getComponentCount(); $reached = 1;",
    "CbChild", "CbParent CbChild2", "1"},
   {"onComponentRemove deleting the child",
    CB_TREE("2") "function CbChildLog2::onComponentRemove(%this, %parent) { %this.delete(); }"
                 "CbParent.addComponents(CbChild, CbChild2); CbParent.removeComponents(CbChild, CbChild2);"
                 "$result = CbParent.getComponentCount(); $reached = 1;",
    "CbChild", "CbParent CbChild2", "0"},
   // Deleted parent: the component whose list is being changed.
   {"onComponentAdd deleting the parent",
    CB_TREE("3") "function CbChildLog3::onComponentAdd(%this, %parent) { %parent.delete(); }"
                 "CbParent.addComponents(CbChild, CbChild2); $reached = 1;",
    "CbParent", "CbChild CbChild2", nullptr},
   {"onComponentRemove deleting the parent",
    CB_TREE("4") "function CbChildLog4::onComponentRemove(%this, %parent) { %parent.delete(); }"
                 "CbParent.addComponents(CbChild, CbChild2); CbParent.removeComponents(CbChild, CbChild2); $reached = 1;",
    "CbParent CbChild CbChild2", "", nullptr},
   {"onBehaviorAdd deleting the owner",
    CB_OWNER("5") "function CbTpl5::onBehaviorAdd(%this) { CbOwner.delete(); }"
                  "CbOwner.addBehavior($inst); $reached = 1;",
    "CbOwner", "", nullptr},
   {"onBehaviorRemove deleting the owner in removeBehavior",
    CB_OWNER("6") "function CbTpl6::onBehaviorRemove(%this) { CbOwner.delete(); }"
                  "CbOwner.addBehavior($inst); CbOwner.addBehavior($inst2); CbOwner.removeBehavior($inst);"
                  "$result = isObject($inst) @ isObject($inst2); $reached = 1;",
    "CbOwner", "", "00"},
   {"onBehaviorRemove deleting the owner in clearBehaviors",
    CB_OWNER("7") "function CbTpl7::onBehaviorRemove(%this) { CbOwner.delete(); }"
                  "CbOwner.addBehavior($inst); CbOwner.addBehavior($inst2); CbOwner.clearBehaviors();"
                  "$result = isObject($inst) @ isObject($inst2); $reached = 1;",
    "CbOwner", "", "00"},
   {"onBehaviorRemove deleting the owner on its second turn",
    CB_OWNER("8") "function CbTpl8::onBehaviorRemove(%this) { CbOwner.delete(); }"
                  "CbOwner.addBehavior($inst2); CbOwner.addBehavior($inst); CbOwner.clearBehaviors();"
                  "$result = isObject($inst) @ isObject($inst2); $reached = 1;",
    "CbOwner", "", "00"},
};
#undef CB_TREE
#undef CB_OWNER

class ComponentCallbackDeletionTable : public ComponentCallbackDeletionTest, public ::testing::WithParamInterface<Case>
{
};
} // namespace

TEST_P(ComponentCallbackDeletionTable, NothingTouchesWhatTheCallbackDeleted)
{
   const Case& c = GetParam();
   runScript("$reached = 0; $result = \"\";");
   runScript(c.script);
   EXPECT_EQ(runScript("return $reached;"), "1") << "the script stopped before its last line";
   expectGoneAliveAndResult(c.gone, c.alive, c.result);
   // The game goes on: a tree built now takes its children (no lock of a freed component is held).
   EXPECT_EQ(runScript("new SimComponent(CbAfter); CbAfter.addComponents(new SimComponent(), new SimComponent());"
                       "return CbAfter.getComponentCount();"),
             "2");
}

INSTANTIATE_TEST_SUITE_P(Component, ComponentCallbackDeletionTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return caseNameOf(info.param.what); });

TEST_F(ComponentCallbackDeletionTest, ComponentsNativeCodeBuildsBeforeRegisteringRaiseNothing)
{
   // Native code may fill a tree before registering it: an unregistered child has no script side,
   // so adding and removing it raises no callback (which would be refused for object 0).
   ConsoleCapture capture;
   SimComponent parent, child;
   EXPECT_TRUE(parent.addComponent(&child));
   EXPECT_TRUE(parent.removeComponent(&child));
   for (const std::string& line : capture.texts())
      EXPECT_EQ(line.find("has no namespace"), std::string::npos) << line;
}
