// A deleted object leaves at once and is freed later: whatever deletes it (a script, a callback
// nested in others, a destructor of another object), it is out of every dictionary, set and group
// straight away, its memory stays while a pass (or the outermost console entry) still runs, and
// everything retired is destroyed when that ends, destructors that delete more included.

#include "console/console.h"
#include "sim/scriptObject.h"
#include "sim/simEvent.h"
#include "sim/simManager.h"
#include "sim/simSet.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace
{
/// Counts its destructions, and deletes the object it names when destroyed (a destructor that
/// deletes, as an owner of parts does).
class ReclamationProbe : public SimObject
{
   typedef SimObject Parent;

public:
   ~ReclamationProbe() override
   {
      ++smDestroyed;
      if (SimObject* victim = mVictim)
         victim->deleteObject();
   }
   DECLARE_CONOBJECT(ReclamationProbe);
   SimObjectPtr mVictim;
   static inline int smDestroyed = 0;
};
IMPLEMENT_CONOBJECT(ReclamationProbe);

/// An event that must never reach its object.
class NeverDelivered : public SimEvent
{
public:
   void process(SimObject*) override { ADD_FAILURE() << "an event reached a deleted object"; }
};

ReclamationProbe* newProbe(const char* name)
{
   ReclamationProbe* probe = new ReclamationProbe;
   probe->registerObjectWithName(name);
   return probe;
}

class ObjectReclamationTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      startSimForTests();
      ReclamationProbe::smDestroyed = 0;
   }
   void TearDown() override
   {
      runScript("for (%i = 1; %i <= 3; %i++) if (isObject(\"RcProbe\" @ %i)) (\"RcProbe\" @ %i).delete();"
                "if (isObject(RcSet)) RcSet.delete(); if (isObject(RcGroup)) RcGroup.delete();");
      EXPECT_EQ(Sim::ReclamationScope::pendingCount(), 0u);
   }
};

/// A row: what it shows, the script the pass runs (RcProbe1..3 exist, RcProbe1 in RcSet and
/// RcGroup), whether the pass is a main-loop pass (a scope held around the script) or a run with
/// no loop, and how many probes must be destroyed before the pass ends and after it.
struct Case
{
   const char* what;
   const char* script;
   bool inPass;
   int destroyedDuringPass;
   int destroyedAfterPass;
};

void PrintTo(const Case& c, std::ostream* out)
{
   *out << c.what;
}

class ReclamationRows : public ObjectReclamationTest, public ::testing::WithParamInterface<Case>
{
};

TEST_P(ReclamationRows, LeavesAtOnceAndIsFreedWhenThePassEnds)
{
   const Case& c = GetParam();
   runScript("new SimSet(RcSet); new SimGroup(RcGroup);"
             "function RcNest::inner(%this, %victim) { %victim.delete(); $innerSaw = isObject(%victim); }"
             "function RcNest::outer(%this, %victim) { %this.inner(%victim); $outerSaw = isObject(%victim); }");
   ReclamationProbe* probe1 = newProbe("RcProbe1");
   newProbe("RcProbe2");
   newProbe("RcProbe3");
   runScript("RcSet.add(RcProbe1); RcGroup.add(RcProbe1);");
   const SimObjectId id1 = probe1->getId();
   const SimObjectId nextBefore = Sim::getNextObjectId();
   {
      std::optional<Sim::ReclamationScope> pass;
      if (c.inPass)
         pass.emplace();
      runScript(c.script);
      // Gone for every look-up at once, whether or not its memory is back yet.
      EXPECT_EQ(runScript("return isObject(RcProbe1);"), "0");
      EXPECT_EQ(Sim::findObject(id1), nullptr);
      EXPECT_EQ(runScript("return RcSet.getCount() SPC RcGroup.getCount();"), "0 0");
      EXPECT_EQ(ReclamationProbe::smDestroyed, c.destroyedDuringPass);
      if (c.inPass)
      {
         // Native code that held it finds a removed object, which refuses to be used again.
         EXPECT_TRUE(probe1->isRetired());
         EXPECT_TRUE(probe1->isDeleted());
         SimSet* set = dynamic_cast<SimSet*>(scriptObject("RcSet"));
         ASSERT_NE(set, nullptr);
         set->addObject(probe1);
         EXPECT_EQ(set->size(), 0u);
         EXPECT_FALSE(probe1->registerObject());
         EXPECT_EQ(Sim::postEvent(probe1, new NeverDelivered, Sim::getCurrentTime() + 10), 0u);
      }
   }
   EXPECT_EQ(ReclamationProbe::smDestroyed, c.destroyedAfterPass);
   EXPECT_EQ(Sim::ReclamationScope::pendingCount(), 0u);
   // The id is never handed out again.
   const SimObjectId made = SimObjectId(std::stoul(runScript("%o = new ScriptObject(); %id = %o.getId(); %o.delete(); return %id;")));
   EXPECT_GT(made, id1);
   EXPECT_GE(made, nextBefore);
}

const Case kCases[] = {
   {"deleted by a script in a pass", "RcProbe1.delete();", true, 0, 1},
   {"deleted by a script with no loop: freed when the script returns", "RcProbe1.delete();", false, 1, 1},
   {"deleted from a callback nested in another", "$innerSaw = 1; $outerSaw = 1; %n = new ScriptObject() { class = RcNest; };"
                                                 "%n.outer(RcProbe1); %n.delete();",
    true, 0, 1},
   {"nested callbacks with no loop", "%n = new ScriptObject() { class = RcNest; }; %n.outer(RcProbe1); %n.delete();", false, 1,
    1},
   {"deleted twice in one pass", "%p = RcProbe1; %p.delete(); RcProbe1.delete();", true, 0, 1},
};
INSTANTIATE_TEST_SUITE_P(Rows, ReclamationRows, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(ObjectReclamationTest, DestructorsThatDeleteAreDrainedInTheSamePass)
{
   // A chain: destroying the first deletes the second, which deletes the third.
   ReclamationProbe* first = newProbe("RcProbe1");
   ReclamationProbe* second = newProbe("RcProbe2");
   ReclamationProbe* third = newProbe("RcProbe3");
   first->mVictim = second;
   second->mVictim = third;
   {
      const Sim::ReclamationScope pass;
      first->deleteObject();
      EXPECT_EQ(ReclamationProbe::smDestroyed, 0);
      EXPECT_EQ(Sim::ReclamationScope::pendingCount(), 1u);
      EXPECT_EQ(runScript("return isObject(RcProbe2) SPC isObject(RcProbe3);"), "1 1");
   }
   EXPECT_EQ(ReclamationProbe::smDestroyed, 3);
   EXPECT_EQ(Sim::ReclamationScope::pendingCount(), 0u);
   EXPECT_EQ(runScript("return isObject(RcProbe2) SPC isObject(RcProbe3);"), "0 0");
}

TEST_F(ObjectReclamationTest, ADeleteWithNoScopeOpenDestroysAtOnce)
{
   ReclamationProbe* probe = newProbe("RcProbe1");
   EXPECT_FALSE(Sim::ReclamationScope::isOpen());
   probe->deleteObject();
   EXPECT_EQ(ReclamationProbe::smDestroyed, 1);
}

TEST_F(ObjectReclamationTest, ABurstOfDeletionsIsFreedWithinThePass)
{
   constexpr int Count = 20000;
   {
      const Sim::ReclamationScope pass;
      runScript("for (%i = 0; %i < " + std::to_string(Count) + "; %i++) (new ScriptObject()).delete();");
      EXPECT_EQ(Sim::ReclamationScope::pendingCount(), U32(Count));
   }
   EXPECT_EQ(Sim::ReclamationScope::pendingCount(), 0u);
   // With no loop the burst goes when the script returns.
   runScript("for (%i = 0; %i < " + std::to_string(Count) + "; %i++) (new ScriptObject()).delete();");
   EXPECT_EQ(Sim::ReclamationScope::pendingCount(), 0u);
}

// Deleting a group whose members' "onRemove" delete themselves, a partner, or the group: each
// member is removed once and the group's walk goes on over removed members, never freed ones.
TEST_F(ObjectReclamationTest, MembersThatDeleteThemselvesOrPartnersWhileTheirGroupGoes)
{
   runScript("function RcMember::onRemove(%this) { $removed = $removed SPC %this.tag;"
             "  if (%this.deleteSelf) %this.delete();"
             "  if (isObject(%this.partner)) %this.partner.delete();"
             "  if (%this.deleteGroup && isObject(RcGroup)) RcGroup.delete(); }"
             "$removed = \"\";"
             "new SimGroup(RcGroup) {"
             "  new ScriptObject(RcA) { class = RcMember; tag = a; deleteSelf = 1; };"
             "  new ScriptObject(RcB) { class = RcMember; tag = b; partner = RcC; };"
             "  new ScriptObject(RcC) { class = RcMember; tag = c; partner = RcB; deleteGroup = 1; };"
             "  new ScriptObject(RcD) { class = RcMember; tag = d; deleteSelf = 1; partner = RcA; };"
             "};"
             "RcGroup.delete(); $after = 1;");
   EXPECT_EQ(runScript("return $after;"), "1");
   // Each member's onRemove ran exactly once: the walk goes from the last id, and d's partner a
   // went with d, as c's partner b went with c.
   EXPECT_EQ(runScript("return $removed;"), " d a c b");
   for (const char* name : {"RcGroup", "RcA", "RcB", "RcC", "RcD"})
      EXPECT_EQ(runScript(std::string("return isObject(") + name + ");"), "0") << name;
   EXPECT_EQ(Sim::ReclamationScope::pendingCount(), 0u);
}

// Native code holding a set and a member across a script that deleted both finds them removed:
// callbacks on them do nothing and the set takes no members.
TEST_F(ObjectReclamationTest, ARetiredObjectRefusesCallbacksAndMembers)
{
   runScript("$calls = 0;"
             "function RcSibling::ping(%this) { $calls++; }"
             "new SimSet(RcSet);"
             "new ScriptObject(RcS1) { class = RcSibling; };"
             "new ScriptObject(RcS2) { class = RcSibling; };");
   {
      const Sim::ReclamationScope pass;
      SimSet* set = dynamic_cast<SimSet*>(scriptObject("RcSet"));
      SimObject* sibling = scriptObject("RcS2");
      ASSERT_TRUE(set && sibling);
      runScript("RcSet.add(RcS1); RcSet.delete(); RcS2.delete();");
      EXPECT_TRUE(set->isRetired());
      EXPECT_TRUE(sibling->isRetired());
      Con::executeArgs(sibling, 1, "ping");
      EXPECT_EQ(runScript("return $calls;"), "0");
      // A removed set keeps the list it had, and takes no one new.
      const U32 before = set->size();
      runScript("new ScriptObject(RcS3);");
      set->addObject(scriptObject("RcS3"));
      set->pushObject(scriptObject("RcS3"));
      EXPECT_EQ(set->size(), before);
   }
   runScript("RcS1.delete(); RcS3.delete();");
}
} // namespace
