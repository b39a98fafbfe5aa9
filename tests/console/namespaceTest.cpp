// Namespaces: lookup through parents and the lookup table, class links, packages and word
// completion.

#include "console/console.h"
#include "console/consoleInternal.h"
#include "core/stringTable.h"
#include "support/consoleTestSupport.h"
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{
   InternedString name(const char* text) { return StringTable->insert(text); }

   // Native commands that answer a fixed text, so a call shows which definition ran.
   const char* answerBase(SimObject*, S32, const char**) { return "base"; }
   const char* answerA(SimObject*, S32, const char**) { return "A"; }
   const char* answerB(SimObject*, S32, const char**) { return "B"; }

   std::string callIn(Namespace* ns, const char* function)
   {
      Namespace::Entry* e = ns->lookup(name(function));
      if (!e)
         return "<missing>";
      const char* argv[] = { function };
      return e->execute(1, argv, &Interpreter::running().frames);
   }

   void deactivateAllPackages()
   {
      if (Namespace::getActivePackageCount())
         Namespace::deactivatePackage(Namespace::getActivePackage(0));
   }
}

class NamespaceTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite() { startConsoleForTests(); }
   void TearDown() override { deactivateAllPackages(); }
};

TEST_F(NamespaceTest, LookupFollowsParentsAndTheTableFollowsChanges)
{
   Namespace* base = Con::findNamespace("NsTestBase");
   Namespace* child = Con::findNamespace("NsTestChild");
   base->defineCommand(name("nsTestInherited"), &answerBase, "", 0, 0);

   // Built before the link, the child's table knows nothing of the parent...
   EXPECT_EQ(callIn(child, "nsTestInherited"), "<missing>");
   // ...and the link rebuilds it.
   ASSERT_TRUE(child->classLinkTo(base));
   EXPECT_EQ(callIn(child, "nsTestInherited"), "base");

   // The child's own definition hides the parent's; re-defining replaces the entry in place.
   child->defineCommand(name("nsTestInherited"), &answerA, "", 0, 0);
   Namespace::Entry* first = child->lookup(name("nsTestInherited"));
   child->defineCommand(name("nsTestInherited"), &answerB, "", 0, 0);
   EXPECT_EQ(child->lookup(name("nsTestInherited")), first);
   EXPECT_EQ(callIn(child, "nsTestInherited"), "B");
   EXPECT_EQ(callIn(base, "nsTestInherited"), "base");

   // A namespace without own entries shares its parent's table and sees later additions too.
   Namespace* empty = Con::findNamespace("NsTestEmptyChild");
   ASSERT_TRUE(empty->classLinkTo(child));
   EXPECT_EQ(callIn(empty, "nsTestInherited"), "B");
   base->defineCommand(name("nsTestLate"), &answerBase, "", 0, 0);
   EXPECT_EQ(callIn(empty, "nsTestLate"), "base");
}

TEST_F(NamespaceTest, LargeChainsAreFoundWhole)
{
   // Enough functions that the lookup table is larger than one allocator block.
   Namespace* big = Con::findNamespace("NsTestBig");
   Namespace* bigChild = Con::findNamespace("NsTestBigChild");
   ASSERT_TRUE(bigChild->classLinkTo(big));
   char text[64];
   for (int i = 0; i < 3000; i++)
   {
      std::snprintf(text, sizeof(text), "nsBigFn%d", i);
      (i % 2 ? big : bigChild)->defineCommand(name(text), i % 3 ? &answerA : &answerB, "", 0, 0);
   }
   for (int i = 0; i < 3000; i++)
   {
      std::snprintf(text, sizeof(text), "nsBigFn%d", i);
      ASSERT_EQ(callIn(bigChild, text), i % 3 ? "A" : "B") << text;
   }
   EXPECT_EQ(callIn(bigChild, "nsBigFnMissing"), "<missing>");
}

TEST_F(NamespaceTest, ClassLinkageCannotChangeAndUnlinkNeedsTheSameParent)
{
   Namespace* a = Con::findNamespace("NsTestLinkA");
   Namespace* b = Con::findNamespace("NsTestLinkB");
   Namespace* c = Con::findNamespace("NsTestLinkC");
   ASSERT_TRUE(Con::linkNamespace("NsTestLinkA", "NsTestLinkC"));
   // Linking twice to the same parent is fine (and counted).
   EXPECT_TRUE(c->classLinkTo(a));

   ConsoleCapture capture;
   EXPECT_FALSE(c->classLinkTo(b));
   EXPECT_FALSE(c->unlinkClass(b));
   ASSERT_EQ(capture.lines().size(), 2u);
   EXPECT_EQ(capture.lines()[0].text,
             "Error: cannot change namespace parent linkage of NsTestLinkC from NsTestLinkA to NsTestLinkB.");
   EXPECT_EQ(capture.lines()[1].text, "Namespace::unlinkClass - cannot unlink namespace parent linkage for "
                                      "NsTestLinkC for NsTestLinkA to NsTestLinkB.");

   // The link goes only when every link made is undone.
   EXPECT_TRUE(c->unlinkClass(a));
   EXPECT_EQ(c->parent, a);
   EXPECT_TRUE(Con::unlinkNamespace("NsTestLinkA", "NsTestLinkC"));
   EXPECT_EQ(c->parent, nullptr);
   EXPECT_TRUE(c->classLinkTo(b));
}

// A link that would make a namespace its own ancestor is refused: the parent chain must stay a
// line, or every lookup through it walks forever.
TEST_F(NamespaceTest, ALinkThatWouldMakeALoopIsRefused)
{
   Namespace* root = Con::findNamespace("NsTestLoopRoot");
   Namespace* middle = Con::findNamespace("NsTestLoopMiddle");
   Namespace* leaf = Con::findNamespace("NsTestLoopLeaf");
   ASSERT_TRUE(middle->classLinkTo(root));
   ASSERT_TRUE(leaf->classLinkTo(middle));

   ConsoleCapture capture;
   EXPECT_FALSE(root->classLinkTo(leaf));
   EXPECT_FALSE(root->classLinkTo(middle));
   EXPECT_FALSE(leaf->classLinkTo(leaf));
   ASSERT_EQ(capture.lines().size(), 3u);
   EXPECT_EQ(capture.lines()[0].text,
             "Error: cannot link namespace NsTestLoopRoot under NsTestLoopLeaf: it is already one of its parents.");
   EXPECT_EQ(root->parent, nullptr);
   EXPECT_EQ(leaf->lookup(StringTable->insert("nsTestLoopMissing")), nullptr);

   EXPECT_TRUE(leaf->unlinkClass(middle));
   EXPECT_TRUE(middle->unlinkClass(root));
}

// Every object of a class links the class namespace again; a link or unlink that leaves the
// parent as it was must keep the lookup tables, or every object made or deleted costs the next
// global call a rebuild of the global table.
TEST_F(NamespaceTest, OnlyLinksThatChangeTheParentEmptyTheLookupTables)
{
   Namespace* parent = Con::findNamespace("NsTestKeepParent");
   Namespace* child = Con::findNamespace("NsTestKeepChild");
   const U64 before = Namespace::getCacheSequence();
   ASSERT_TRUE(child->classLinkTo(parent));
   const U64 linked = Namespace::getCacheSequence();
   EXPECT_NE(linked, before) << "the first link changes lookups";

   for (int i = 0; i < 3; i++)
      ASSERT_TRUE(child->classLinkTo(parent));
   for (int i = 0; i < 3; i++)
      ASSERT_TRUE(child->unlinkClass(parent));
   EXPECT_EQ(Namespace::getCacheSequence(), linked) << "repeated links and unlinks change nothing";
   EXPECT_EQ(child->parent, parent);

   ASSERT_TRUE(child->unlinkClass(parent));
   EXPECT_EQ(child->parent, nullptr);
   EXPECT_NE(Namespace::getCacheSequence(), linked) << "the last unlink changes lookups";
}

TEST_F(NamespaceTest, PackagesOverrideAndRestoreInStackOrder)
{
   // A class method and a global function, each overridden by two packages.
   Namespace* cls = Con::findNamespace("PkgTestClass");
   Namespace* sub = Con::findNamespace("PkgTestSub");
   ASSERT_TRUE(sub->classLinkTo(cls));
   cls->defineCommand(name("pkgTestMethod"), &answerBase, "", 0, 0);
   Namespace::global()->defineCommand(name("pkgTestGlobal"), &answerBase, "", 0, 0);

   InternedString pkgA = name("PkgTestA");
   InternedString pkgB = name("PkgTestB");
   Namespace::findOrCreate(name("PkgTestClass"), pkgA)->defineCommand(name("pkgTestMethod"), &answerA, "", 0, 0);
   Namespace::findOrCreate(nullptr, pkgA)->defineCommand(name("pkgTestGlobal"), &answerA, "", 0, 0);
   Namespace::findOrCreate(name("PkgTestClass"), pkgB)->defineCommand(name("pkgTestMethod"), &answerB, "", 0, 0);
   EXPECT_TRUE(Namespace::isPackage(pkgA));
   EXPECT_FALSE(Namespace::isPackage(name("PkgTestNever")));

   struct Step
   {
      const char* action;  // "+A" activates, "-A" deactivates
      const char* method;  // what sub.pkgTestMethod() runs afterwards
      const char* global;
      U32 active;
   };
   const Step steps[] = {
      { "+A", "A", "A", 1 },
      { "+A", "A", "A", 1 },  // already active: nothing changes
      { "-A", "base", "base", 0 },
      { "-A", "base", "base", 0 },  // not active: nothing
      { "+A", "A", "A", 1 },
      { "+B", "B", "A", 2 },
      { "-B", "A", "A", 1 },
      { "+B", "B", "A", 2 },
      { "-A", "base", "base", 0 },  // the first of two takes the second with it
   };
   for (const Step& s : steps)
   {
      SCOPED_TRACE(s.action);
      InternedString pkg = s.action[1] == 'A' ? pkgA : pkgB;
      if (s.action[0] == '+')
         Namespace::activatePackage(pkg);
      else
         Namespace::deactivatePackage(pkg);
      EXPECT_EQ(callIn(sub, "pkgTestMethod"), s.method);
      EXPECT_EQ(callIn(Namespace::global(), "pkgTestGlobal"), s.global);
      EXPECT_EQ(Namespace::getActivePackageCount(), s.active);
   }

   // The overridden definition stays reachable right above the base, as the package's parent.
   Namespace::activatePackage(pkgA);
   Namespace::Entry* overriding = cls->lookup(name("pkgTestMethod"));
   ASSERT_NE(overriding, nullptr);
   EXPECT_EQ(overriding->packageName, pkgA);
   EXPECT_EQ(callIn(cls->parent, "pkgTestMethod"), "base");
}

TEST_F(NamespaceTest, SuspendedPackagesComeBackInOrder)
{
   Namespace::global()->defineCommand(name("pkgTestSuspend"), &answerBase, "", 0, 0);
   InternedString pkgA = name("PkgSuspendA");
   InternedString pkgB = name("PkgSuspendB");
   Namespace::findOrCreate(nullptr, pkgA)->defineCommand(name("pkgTestSuspend"), &answerA, "", 0, 0);
   Namespace::findOrCreate(nullptr, pkgB)->defineCommand(name("pkgTestSuspend"), &answerB, "", 0, 0);
   Namespace::activatePackage(pkgA);
   Namespace::activatePackage(pkgB);

   Namespace::suspendPackages();
   EXPECT_EQ(Namespace::getActivePackageCount(), 0u);
   EXPECT_EQ(callIn(Namespace::global(), "pkgTestSuspend"), "base");
   Namespace::resumePackages();
   ASSERT_EQ(Namespace::getActivePackageCount(), 2u);
   EXPECT_EQ(Namespace::getActivePackage(0), pkgA);
   EXPECT_EQ(Namespace::getActivePackage(1), pkgB);
   EXPECT_EQ(callIn(Namespace::global(), "pkgTestSuspend"), "B");
}

TEST_F(NamespaceTest, ThePackageLimitIsReportedEvenForAnActivePackage)
{
   char text[64];
   for (int i = 0; i < Con::MaxActivePackages; i++)
   {
      std::snprintf(text, sizeof(text), "PkgLimit%d", i);
      Namespace::activatePackage(name(text));
   }
   ASSERT_EQ(Namespace::getActivePackageCount(), U32(Con::MaxActivePackages));

   ConsoleCapture capture;
   Namespace::activatePackage(name("PkgLimitOneTooMany"));
   Namespace::activatePackage(name("PkgLimit0"));
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                 "ActivatePackage(PkgLimitOneTooMany) failed - Max package limit reached: 512",
                                 "ActivatePackage(PkgLimit0) failed - Max package limit reached: 512",
                              }));
   Namespace::deactivatePackage(name("PkgLimit0"));
   EXPECT_EQ(Namespace::getActivePackageCount(), 0u);
}

TEST_F(NamespaceTest, PackageScriptFunctions)
{
   Namespace::global()->defineCommand(name("pkgTestScripted"), &answerBase, "", 0, 0);
   Namespace::findOrCreate(nullptr, name("PkgScripted"))->defineCommand(name("pkgTestScripted"), &answerA, "", 0, 0);

   auto call = [](std::vector<const char*> argv) { return std::string(Con::executeFunction(S32(argv.size()), argv.data())); };
   EXPECT_EQ(call({ "isPackage", "pkgscripted" }), "1");
   EXPECT_EQ(call({ "isPackage", "PkgNoSuchThing" }), "0");
   call({ "activatePackage", "PkgScripted" });
   EXPECT_EQ(call({ "pkgTestScripted" }), "A");
   call({ "deactivatePackage", "PkgScripted" });
   EXPECT_EQ(call({ "pkgTestScripted" }), "base");
}

TEST_F(NamespaceTest, WordCompletionCyclesThroughMatchesWithoutCase)
{
   Namespace* ns = Con::findNamespace("NsTabTest");
   for (const char* fn : { "tabBeta", "TabAlpha", "tabGamma", "tubOther" })
      ns->defineCommand(name(fn), &answerBase, "", 0, 0);

   struct Case
   {
      const char* prev;
      bool forward;
      const char* expected;  // null: no further candidate
   };
   const Case cases[] = {
      { "tab", true, "TabAlpha" },      { "TabAlpha", true, "tabBeta" }, { "tabBeta", true, "tabGamma" },
      { "tabGamma", true, nullptr },    { "tab", false, "tabGamma" },    { "tabGamma", false, "tabBeta" },
      { "tabBeta", false, "TabAlpha" }, { "TabAlpha", false, nullptr },  { "tx", true, nullptr },
   };
   for (const Case& c : cases)
   {
      const char* got = ns->tabComplete(c.prev, 3 > S32(std::strlen(c.prev)) ? S32(std::strlen(c.prev)) : 3, c.forward);
      if (c.expected)
         EXPECT_STREQ(got, c.expected) << c.prev << (c.forward ? " forward" : " backward");
      else
         EXPECT_EQ(got, nullptr) << c.prev << (c.forward ? " forward" : " backward");
   }
}

// Every named object adds a namespace that stays, so finding or making one must not slow down as
// their number grows: a game that names its spawned objects makes hundreds of thousands.
TEST_F(NamespaceTest, MakingANamespaceDoesNotSlowDownAsTheyAccumulate)
{
   U32 serial = 0;
   auto fresh = [&serial] {
      char text[32];
      std::snprintf(text, sizeof(text), "AccumulatedNs%u", serial++);
      return name(text);
   };
   // Processor time of this thread, the fastest of a few batches: a busy machine must not decide.
   auto threadSeconds = [] {
      timespec now;
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
      return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
   };
   auto batchSeconds = [&] {
      double best = 1e9;
      for (int round = 0; round < 5; round++)
      {
         const double start = threadSeconds();
         for (int i = 0; i < 1000; i++)
            Namespace::findOrCreate(fresh(), nullptr);
         best = std::min(best, threadSeconds() - start);
      }
      return best;
   };
   const double early = batchSeconds();
   for (int i = 0; i < 50000; i++)
      Namespace::findOrCreate(fresh(), nullptr);
   const double late = batchSeconds();
   EXPECT_LT(late, early * 10) << "early " << early << " s, late " << late << " s per 1,000";

   // Names made earlier are still found as the same namespaces.
   Namespace* seventh = Namespace::findOrCreate(name("AccumulatedNs7"), nullptr);
   EXPECT_EQ(Namespace::findOrCreate(name("accumulatedns7"), nullptr), seventh) << "names ignore case";
   EXPECT_NE(Namespace::findOrCreate(name("AccumulatedNs7"), name("AccumulatedPackage")), seventh);
}
