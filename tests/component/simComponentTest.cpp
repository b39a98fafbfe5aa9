// Components: the child list, routing a method through the children (in Con::execute and in the
// interpreter), interfaces and their look-up, deletion, saving, scripts that change the tree
// during a routed call, and the sample component that caches its owner's property.

#include "component/dynamicConsoleMethodComponent.h"
#include "component/simpleComponent.h"
#include "console/console.h"
#include "core/frameAllocator.h"
#include "sim/simManager.h"
#include "support/gameTreeSupport.h"
#include "util/unitTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
   class SimComponentTest : public GameTreeTest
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
         for (const std::string& name : mMade)
            runScript("if (isObject(" + name + ")) " + name + ".delete();");
         mMade.clear();
         GameTreeTest::TearDown();
      }
      /// Makes named objects of a class, deleted again after the test.
      void make(const std::string& className, std::initializer_list<const char*> names)
      {
         for (const char* name : names)
         {
            runScript("new " + className + "(" + name + ");");
            mMade.push_back(name);
         }
      }
      std::vector<std::string> mMade;
   };

   TEST_F(SimComponentTest, ChildListKeepsOneEntryPerChild)
   {
      SimComponent parent, child, stranger;
      EXPECT_TRUE(parent.addComponent(&child));
      EXPECT_TRUE(parent.addComponent(&child)) << "a second add answers true";
      EXPECT_EQ(parent.getComponentCount(), 1u);
      EXPECT_EQ(child.getOwner(), &parent);
      EXPECT_FALSE(parent.removeComponent(&stranger));
      EXPECT_TRUE(parent.removeComponent(&child));
      EXPECT_EQ(parent.getComponentCount(), 0u);
      EXPECT_EQ(child.getOwner(), nullptr);
   }

   TEST_F(SimComponentTest, ScriptMethodsReportBadArguments)
   {
      make("SimComponent", {"ListParent", "ListChild"});
      make("ScriptObject", {"NotAComponent"});
      ConsoleCapture capture;
      EXPECT_EQ(runScript("return ListParent.addComponents(ListChild, NotAComponent);"), "1");
      EXPECT_TRUE(capture.contains("SimComponent::addComponents - Invalid Component Object \"NotAComponent\""));
      EXPECT_EQ(runScript("return ListParent.getComponentCount();"), "1");
      EXPECT_EQ(runScript("return ListParent.getComponent(0) == ListChild.getId();"), "1");
      EXPECT_EQ(runScript("return ListParent.getComponent(-1);"), "0");
      EXPECT_TRUE(capture.contains("SimComponent::getComponent - Invalid index -1"));
      EXPECT_EQ(runScript("return ListParent.getComponent(1);"), "0");
      EXPECT_EQ(runScript("ListChild.setEnabled(false); return ListChild.isEnabled() @ ListChild.Enabled;"), "00");
      EXPECT_EQ(runScript("return ListParent.removeComponents(ListChild, NotAComponent);"), "1");
      EXPECT_TRUE(capture.contains("SimComponent::removeComponents - Invalid Component Object \"NotAComponent\""));
      EXPECT_EQ(runScript("return ListParent.getComponentCount();"), "0");
   }

   TEST_F(SimComponentTest, AComponentNeverEntersItsOwnTree)
   {
      struct Case
      {
         const char* tree; // made before the refused call
         const char* refused;
         const char* children; // in the three lists together, afterwards
      };
      const Case cases[] = {
         {"", "LoopP.addComponents(LoopP);", "0"},
         {"LoopP.addComponents(LoopQ);", "LoopQ.addComponents(LoopP);", "1"},
         {"LoopP.addComponents(LoopQ); LoopQ.addComponents(LoopR);", "LoopR.addComponents(LoopP);", "2"},
      };
      for (const Case& c : cases)
      {
         SCOPED_TRACE(c.refused);
         make("SimComponent", {"LoopP", "LoopQ", "LoopR"});
         runScript(c.tree);
         ConsoleCapture capture;
         runScript(c.refused);
         const auto texts = capture.texts();
         EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                 [](const std::string& t) { return t.rfind("SimComponent::addComponent - LoopP (", 0) == 0; }),
                   1);
         EXPECT_EQ(runScript("return LoopP.getComponentCount() + LoopQ.getComponentCount() + LoopR.getComponentCount();"),
                   c.children);
         // Deleting the top deletes its tree, once.
         runScript("LoopP.delete();");
         EXPECT_EQ(runScript("return isObject(LoopQ);"), std::string(c.tree).empty() ? "1" : "0");
         runScript("if (isObject(LoopQ)) LoopQ.delete(); if (isObject(LoopR)) LoopR.delete();");
      }
      // A component may still sit in two trees side by side.
      make("SimComponent", {"TwoA", "TwoB", "Shared"});
      EXPECT_EQ(runScript("TwoA.addComponents(Shared); TwoB.addComponents(Shared);"
                          "return TwoA.getComponentCount() @ TwoB.getComponentCount();"),
                "11");
   }

   /// The routing tree: RouteTop holds RouteA, RouteB and the disabled RouteC (in that order),
   /// and RouteB holds RouteD.
   class RoutingTest : public SimComponentTest
   {
   protected:
      void SetUp() override
      {
         SimComponentTest::SetUp();
         make("DynamicConsoleMethodComponent", {"RouteTop", "RouteA", "RouteB", "RouteC", "RouteD"});
         runScript("RouteC.setEnabled(false); RouteB.addComponents(RouteD);"
                   "RouteTop.addComponents(RouteA, RouteB, RouteC); $order = \"\";");
      }
      /// Defines method on each named object's namespace, noting the object's name when it runs.
      void define(const std::string& method, std::initializer_list<const char*> names)
      {
         for (const char* name : names)
            runScript(std::string("function ") + name + "::" + method + "(%this, %x) { $order = $order @ \"" + name +
                      "\" @ %x @ \" \"; return \"" + name + "\"; }");
      }
   };

   TEST_F(RoutingTest, CallsRunOnEnabledChildrenLastFirstThenTheObject)
   {
      struct Case
      {
         const char* method;
         std::initializer_list<const char*> definedOn;
         bool fromScript;
         const char* order;
         const char* result;
         bool unknownCommand;
      };
      const Case cases[] = {
         // Con::execute: the children from last to first (a child's own children before it), the
         // disabled one skipped, then the object itself.
         {"routeAll", {"RouteTop", "RouteA", "RouteB", "RouteC", "RouteD"}, false, "RouteD7 RouteB7 RouteA7 RouteTop7 ", "RouteTop", false},
         // A script call of a method the object has runs the object alone.
         {"routeOwn", {"RouteTop", "RouteA"}, true, "RouteTop7 ", "RouteTop", false},
         // A script call of a method only children have runs them, and is no unknown command.
         {"routeChild", {"RouteA", "RouteD"}, true, "RouteD7 RouteA7 ", "", false},
         {"routeNowhere", {}, true, "", "", true},
         // Con::execute of a method only children have: the children run, the answer is empty.
         {"routeChildNative", {"RouteB"}, false, "RouteB7 ", "", false},
      };
      for (const Case& c : cases)
      {
         SCOPED_TRACE(c.method);
         define(c.method, c.definedOn);
         runScript("$order = \"\";");
         ConsoleCapture capture;
         std::string result;
         if (c.fromScript)
            result = runScript(std::string("return RouteTop.") + c.method + "(7);");
         else
         {
            const char* argv[] = {c.method, "", "7"};
            result = Con::execute(scriptObject("RouteTop"), 3, argv);
         }
         EXPECT_EQ(Con::getVariable("$order"), std::string(c.order));
         EXPECT_EQ(result, c.result);
         bool unknown = false;
         for (const std::string& line : capture.texts())
            unknown |= line.find("Unknown command") != std::string::npos;
         EXPECT_EQ(unknown, c.unknownCommand);
      }
   }

   TEST_F(RoutingTest, ScriptCallMethodRunsChildrenThenTheObject)
   {
      define("viaCallMethod", {"RouteTop", "RouteA", "RouteB"});
      runScript("RouteTop.callMethod(viaCallMethod, 5);");
      EXPECT_EQ(Con::getVariable("$order"), std::string("RouteB5 RouteA5 RouteTop5 "));
   }

   TEST_F(RoutingTest, ChildrenChangedDuringTheWalkAreNeitherSkippedNorRepeated)
   {
      // RouteB (visited first) removes RouteA and deletes RouteD; RouteA must not run any more.
      runScript("function RouteB::mutate(%this) { $order = $order @ \"B \"; RouteTop.removeComponents(RouteA); }"
                "function RouteD::mutate(%this) { $order = $order @ \"D \"; }"
                "function RouteA::mutate(%this) { $order = $order @ \"A \"; }"
                "function RouteTop::mutate(%this) { $order = $order @ \"Top \"; RouteD.delete(); }");
      const char* argv[] = {"mutate", ""};
      Con::execute(scriptObject("RouteTop"), 2, argv);
      EXPECT_EQ(Con::getVariable("$order"), std::string("D B Top "));
      EXPECT_EQ(runScript("return RouteTop.getComponentCount() SPC RouteB.getComponentCount();"), "2 0");

      // A child that deletes the whole tree ends the walk without touching it again.
      runScript("$order = \"\"; function RouteB::suicide(%this) { $order = $order @ \"B \"; RouteTop.delete(); }"
                "function RouteA::suicide(%this) { $order = $order @ \"A \"; }"
                "function RouteTop::suicide(%this) { $order = $order @ \"Top \"; }");
      const char* second[] = {"suicide", ""};
      Con::execute(scriptObject("RouteTop"), 2, second);
      EXPECT_EQ(Con::getVariable("$order"), std::string("B "));
      EXPECT_EQ(runScript("return isObject(RouteTop) @ isObject(RouteB);"), "00");
   }

   TEST_F(RoutingTest, RoutedCallsLeaveTheFrameAllocatorAsTheyFoundIt)
   {
      define("frame", {"RouteA", "RouteTop"});
      const U32 before = FrameAllocator::getWaterMark();
      const char* argv[] = {"frame", "", "1"};
      Con::execute(scriptObject("RouteTop"), 3, argv);
      EXPECT_EQ(FrameAllocator::getWaterMark(), before);
   }

   TEST_F(SimComponentTest, InterfacesAreFoundByPatternAndOwner)
   {
      SimComponent* top = new SimComponent;
      SimpleComponent* first = new SimpleComponent;
      SimpleComponent* second = new SimpleComponent;
      top->addComponent(first);
      top->addComponent(second);
      ASSERT_TRUE(top->registerObject());
      ComponentInterfaceCache::InterfaceList list;
      EXPECT_TRUE(top->getInterfaces(&list, "ex*"));
      EXPECT_EQ(list.size(), 2u);
      EXPECT_TRUE(top->getInterfaces(nullptr, "EXAMPLE", "isForty?wo"));
      EXPECT_FALSE(top->getInterfaces(nullptr, "other*"));
      list.clear();
      EXPECT_TRUE(top->getInterfaces(&list, nullptr, nullptr, first, true));
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list[0], second->getInterface()) << "notOwner gives the others' interfaces";
      EXPECT_EQ(second->getInterface()->getOwner(), second);
      // The same type and name from the same owner cannot be published twice.
      EXPECT_FALSE(top->registerCachedInterface("example", "isfortytwo", first, first->getInterface()));

      // Deleting the top deletes its registered children, and their interfaces read invalid.
      SimObjectPtr watchFirst(first);
      top->deleteObject();
      EXPECT_TRUE(watchFirst.isNull());
   }

   TEST_F(SimComponentTest, DependencyThatCannotResolveFailsTheRegistration)
   {
      SimComponent* top = new SimComponent;
      MoreAdvancedComponent* dependent = new MoreAdvancedComponent;
      top->addComponent(dependent);
      SimObjectPtr watchDependent(dependent);
      EXPECT_FALSE(top->registerObject()) << "no simple interface anywhere in the tree";
      // The failed registration removed the top, which owns and destroyed its children.
      EXPECT_TRUE(watchDependent.isNull());
      EXPECT_EQ(top->getComponentCount(), 0u);
      delete top;
   }

   TEST_F(SimComponentTest, SavedComponentWritesItsChildrenInsideItsBlock)
   {
      runScript("new SimComponent(SaveTop) { Enabled = false; };"
                "SaveTop.addComponents(new SimComponent(SaveChild));");
      const std::string path = dir / "saved.cs";
      ASSERT_TRUE(scriptObject("SaveTop")->save(path.c_str()));
      const std::string saved = TempDirectory::readFile(path);
      const size_t top = saved.find("new SimComponent(SaveTop) {");
      const size_t note = saved.find("// Note: This is a list of behaviors, not arbitrary SimObjects as in a SimGroup or SimSet.\r\n");
      const size_t child = saved.find("new SimComponent(SaveChild) {");
      ASSERT_NE(top, std::string::npos) << saved;
      ASSERT_NE(note, std::string::npos) << saved;
      ASSERT_NE(child, std::string::npos) << saved;
      EXPECT_LT(top, note);
      EXPECT_LT(note, child);
      EXPECT_EQ(saved.find("owner"), std::string::npos);
      EXPECT_NE(saved.find("Enabled = \"0\";"), std::string::npos);
      EXPECT_LT(child, saved.rfind("};")) << "the child's block closes before the parent's";
      runScript("SaveTop.delete();");
   }

   // The registered self-tests of the component system run with the others through the runner
   // (tests/util/selfTestGameTest.cpp).

   TEST_F(SimComponentTest, CachedInterfaceExampleKeepsTheFirstU32PropertyItsOwnerKnows)
   {
      const S32 before = CachedInterfaceExampleComponent::getInstanceCount();
      make("CachedInterfaceExampleComponent", {"CachedA", "CachedB"});
      EXPECT_EQ(CachedInterfaceExampleComponent::getInstanceCount(), before + 2);
      runScript("new SimComponent(CachedTop, CachedA, CachedB);");
      mMade.push_back("CachedTop");

      auto* a = dynamic_cast<CachedInterfaceExampleComponent*>(Sim::findObject("CachedA"));
      auto* b = dynamic_cast<CachedInterfaceExampleComponent*>(Sim::findObject("CachedB"));
      auto* top = dynamic_cast<SimComponent*>(Sim::findObject("CachedTop"));
      ASSERT_TRUE(a && b && top);
      // Each value carries the marker bit and the count of instances made before it.
      EXPECT_EQ(a->getProperty()->get(), U32(before) | 0x1000000u);
      EXPECT_EQ(b->getProperty()->get(), U32(before + 1) | 0x1000000u);

      // Both published into the top's cache under "aU32", and both found the first of them.
      ComponentInterfaceCache::InterfaceList found;
      EXPECT_TRUE(top->getInterfaces(&found, nullptr, "aU32"));
      ASSERT_EQ(found.size(), 2u);
      EXPECT_EQ(found[0], a->getProperty());
      EXPECT_EQ(found[1], b->getProperty());
      EXPECT_EQ(a->getCachedProperty(), a->getProperty());
      EXPECT_EQ(b->getCachedProperty(), a->getProperty());
      // Read and written through the cached interface.
      b->getCachedProperty()->set(42);
      EXPECT_EQ(a->getProperty()->get(), 42u);

      // Alone, a component's owner knows no property: nothing to cache.
      CachedInterfaceExampleComponent lone;
      SimComponent emptyOwner;
      EXPECT_FALSE(lone.setOwner(&emptyOwner));
      EXPECT_EQ(lone.getCachedProperty(), nullptr);

      runScript("CachedTop.delete();");
      EXPECT_EQ(runScript("return isObject(CachedA) || isObject(CachedB);"), "0");
      EXPECT_EQ(CachedInterfaceExampleComponent::getInstanceCount(), before + 1) << "only the one on the stack is left";
   }

   TEST(UnitTestBase, FailedChecksAreCountedAndReported)
   {
      startSimForTests();
      struct Sample : UnitTesting::UnitTest
      {
         void run() override
         {
            test(true, "fine");
            test(false, "broken thing");
         }
      } sample;
      ConsoleCapture capture;
      sample.run();
      EXPECT_EQ(sample.getSubTestCount(), 2);
      EXPECT_EQ(sample.getFailureCount(), 1);
      EXPECT_TRUE(capture.contains("** Failed: broken thing"));
   }
}
