// The order of a set's and a group's members through adds, removals at every place, moves and
// deletions during walks. Sets keep their members in emptied-slot form with a hash past a
// handful of members, so every case runs small (found by walking) and large (found by hash,
// with emptied slots left at the front by filler members that were taken out first).

#include "sim/simMemberList.h"
#include "sim/simSet.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{
enum class Kind
{
   Set,
   Group
};

struct Shape
{
   Kind kind;
   int fillers; ///< members added before the lettered ones and removed again before the case
   const char* label;
};

std::string letterOf(SimObject* object)
{
   const char* name = object->getName();
   return name ? std::string(1, name[std::strlen(name) - 1]) : "?";
}

/// The members' letters read both ways a caller can: by position, and by walking. Both must agree.
std::string orderOf(SimSet* set)
{
   std::string walked;
   for (SimObject* object : *set)
      walked += letterOf(object);
   std::string indexed;
   for (U32 i = 0; i < set->size(); i++)
      indexed += letterOf(set->at(i));
   EXPECT_EQ(walked, indexed);
   return indexed;
}

/// Takes a member out the way game code does: deleting it (a set drops a deleted member, a group
/// deletes its own).
void deleteMember(SimObject* member)
{
   member->deleteObject();
}

std::vector<SimObject*> membersOf(SimSet* set)
{
   return std::vector<SimObject*>(set->begin(), set->end());
}
} // namespace

class MembershipOrderTest : public ::testing::TestWithParam<Shape>
{
protected:
   void SetUp() override { startSimForTests(); }
};

TEST_P(MembershipOrderTest, OrderThroughAddsRemovalsAndMoves)
{
   const Shape shape = GetParam();
   runScript(std::string("new ") + (shape.kind == Kind::Set ? "SimSet" : "SimGroup") + "(Order) { };");
   SimSet* set = static_cast<SimSet*>(Sim::findObject("Order"));
   ASSERT_NE(set, nullptr);
   std::vector<SimObject*> fillers;
   for (int i = 0; i < shape.fillers; i++)
   {
      SimObject* filler = new SimObject;
      ASSERT_TRUE(filler->registerObject());
      set->addObject(filler);
      fillers.push_back(filler);
   }
   runScript("for (%i = 0; %i < 6; %i++) { %o = new ScriptObject(\"Order_\" @ getSubStr(\"abcdef\", %i, 1)); "
             "Order.add(%o); }");
   for (SimObject* filler : fillers)
      filler->deleteObject();
   ASSERT_EQ(orderOf(set), "abcdef");

   struct Step
   {
      const char* script;
      const char* expected;
   };
   const Step steps[] = {
      {"Order_a.delete();", "bcdef"},                          // front
      {"Order_f.delete();", "bcde"},                           // back
      {"Order_c.delete();", "bde"},                            // middle
      {"Order.add(new ScriptObject(Order_g));", "bdeg"},       // appended after the gaps
      {"Order.bringToFront(Order_e);", "ebdg"},                // into the emptied front
      {"Order.bringToFront(Order_g);", "gebd"},
      {"Order.pushToBack(Order_g);", "ebdg"},
      {"Order.reorderChild(Order_g, Order_b);", "egbd"},
      {"Order.reorderChild(Order_e, Order_d);", "gbed"},
      {"Order.reorderChild(Order_d, Order_d);", "gbed"},
      {"Order.bringToFront(Order_g);", "gbed"},                // already first
      {"Order.pushToBack(Order_d);", "gbed"},                  // already last
      {"Order.remove(Order_b);", "ged"},
      {"Order.add(Order_b, Order_g);", "gedb"},                // a member is not added twice
      {"Order.add(new ScriptObject(Order_h), new ScriptObject(Order_i));", "gedbhi"},
      {"Order.remove(Order_g); Order.remove(Order_i);", "edbh"},
      {"Order.reorderChild(Order_h, Order_e);", "hedb"},
      // The usual script walk deleting as it goes: positions read after each deletion.
      {"for (%i = 0; %i < Order.getCount(); %i++) if (Order.getObject(%i).getName() !$= \"Order_d\") "
       "{ Order.getObject(%i).delete(); %i--; }",
       "d"},
   };
   for (const Step& step : steps)
   {
      runScript(step.script);
      EXPECT_EQ(orderOf(set), step.expected) << step.script;
      EXPECT_EQ(runScript("return Order.getCount();"), std::to_string(std::strlen(step.expected))) << step.script;
   }
   EXPECT_EQ(runScript("return Order.isMember(Order_d) SPC Order.isMember(Order_g) SPC Order.getObject(1);"), "1 0 -1");
   runScript("Order.delete(); for (%i = 0; %i < 9; %i++) { %name = \"Order_\" @ getSubStr(\"abcdefghi\", %i, 1); "
             "if (isObject(%name)) %name.delete(); }");
}

TEST_P(MembershipOrderTest, MembersRemovedDuringAWalk)
{
   const Shape shape = GetParam();
   SimSet* set = shape.kind == Kind::Set ? new SimSet : new SimGroup;
   ASSERT_TRUE(set->registerObject());
   std::vector<SimObject*> members;
   for (int i = 0; i < 8 + shape.fillers; i++)
   {
      SimObject* member = new SimObject;
      ASSERT_TRUE(member->registerObject());
      set->addObject(member);
      members.push_back(member);
   }
   // Walking visits each member once, and never one that was removed ahead of the walk, whether
   // the removal takes the member being visited, one already visited or one still ahead.
   std::vector<SimObject*> visited;
   for (SimObject* member : *set)
   {
      visited.push_back(member);
      if (member == members[2])
      {
         set->removeObject(members[2]);
         set->removeObject(members[0]);
         members[5]->deleteObject();
      }
   }
   std::vector<SimObject*> expected = members;
   expected.erase(expected.begin() + 5);
   EXPECT_EQ(visited, expected);
   EXPECT_EQ(set->size(), U32(members.size() - 3));
   EXPECT_EQ(set->first(), members[1]);
   EXPECT_EQ(set->at(2), members[4]);
   EXPECT_FALSE(set->isMember(members[0]));
   EXPECT_TRUE(set->isMember(members[1]));

   // Taken out of the set (or group), so nobody else deletes them.
   members[0]->deleteObject();
   members[2]->deleteObject();
   set->deleteObject();
}

/// A walk reads every position while members go from under it: before the member being visited,
/// the member itself and ahead of it. Reads by position must answer the plain list of the
/// members left, and the walk must go on over exactly the members still there.
TEST_P(MembershipOrderTest, ReadsByPositionDuringAWalk)
{
   const Shape shape = GetParam();
   SimSet* set = shape.kind == Kind::Set ? new SimSet : new SimGroup;
   ASSERT_TRUE(set->registerObject());
   std::vector<SimObject*> model;
   for (int i = 0; i < 12 + shape.fillers; i++)
   {
      SimObject* member = new SimObject;
      ASSERT_TRUE(member->registerObject());
      set->addObject(member);
      model.push_back(member);
   }
   // Gaps in the middle, left unpacked: nothing read a position since.
   for (size_t i = model.size() - 2; i >= 1 && i < model.size(); i -= 3)
   {
      deleteMember(model[i]);
      model.erase(model.begin() + ptrdiff_t(i));
   }
   const std::vector<SimObject*> before = model;
   const size_t pivot = model.size() / 2;
   SimObject* const pivotMember = model[pivot];
   SimObject* const aheadMember = model[pivot + 2];
   SimObject* const lastMember = model.back();
   const std::vector<SimObject*> taken = {model[pivot - 1], pivotMember, aheadMember, lastMember};

   std::vector<SimObject*> visited;
   for (SimObject* member : *set)
   {
      visited.push_back(member);
      if (member != pivotMember)
         continue;
      for (SimObject* gone : taken)
      {
         deleteMember(gone);
         model.erase(std::find(model.begin(), model.end(), gone));
         // Read every position after each removal, as a script loop over getObject would.
         ASSERT_EQ(set->size(), U32(model.size()));
         for (U32 i = 0; i < set->size(); i++)
            ASSERT_EQ(set->at(i), model[i]) << "position " << i;
         // And backwards, from the far end.
         for (U32 i = set->size(); i-- > 0;)
            ASSERT_EQ(set->at(i), model[i]) << "position " << i;
      }
      // A nested walk sees the same members.
      EXPECT_EQ(membersOf(set), model);
   }
   std::vector<SimObject*> expected = before;
   expected.erase(std::find(expected.begin(), expected.end(), aheadMember));
   expected.erase(std::find(expected.begin(), expected.end(), lastMember));
   EXPECT_EQ(visited, expected);
   EXPECT_EQ(membersOf(set), model);
   for (U32 i = 0; i < set->size(); i++)
      EXPECT_EQ(set->at(i), model[i]) << "position " << i;
   if (shape.kind == Kind::Set)
      for (SimObject* member : model)
         member->deleteObject();
   set->deleteObject();
}

/// A script's loop over getCount/getObject that deletes as it goes, run from inside a native walk
/// over the same set (a callback of the walk): the script sees the plain list, and the walk goes
/// on over the members left, each once.
TEST_P(MembershipOrderTest, ScriptIndexLoopInsideANativeWalk)
{
   const Shape shape = GetParam();
   const int count = 12 + shape.fillers;
   runScript(std::string("new ") + (shape.kind == Kind::Set ? "SimSet" : "SimGroup") +
             "(WalkSet) { }; for (%i = 0; %i < " + std::to_string(count) +
             "; %i++) WalkSet.add(new ScriptObject() { doomed = (%i % 4 == 1); });");
   SimSet* set = static_cast<SimSet*>(Sim::findObject("WalkSet"));
   ASSERT_NE(set, nullptr);
   std::vector<SimObject*> model = membersOf(set);
   ASSERT_EQ(model.size(), size_t(count));
   std::vector<bool> doomed;
   for (int i = 0; i < count; i++)
      doomed.push_back(i % 4 == 1);
   // Gaps the walk starts with: every fifth member deleted, nothing packed since.
   for (int i = count - 1; i >= 0; i--)
      if (i % 5 == 3)
      {
         model[size_t(i)]->deleteObject();
         model.erase(model.begin() + i);
         doomed.erase(doomed.begin() + i);
      }
   const std::vector<SimObject*> before = model;
   const size_t pivot = model.size() / 3;
   SimObject* const pivotMember = model[pivot];

   std::vector<SimObject*> visited;
   std::string seen;
   for (SimObject* member : *set)
   {
      visited.push_back(member);
      if (member != pivotMember)
         continue;
      seen = runScript("%seen = \"\"; for (%i = 0; %i < WalkSet.getCount(); %i++) { %o = WalkSet.getObject(%i); "
                       "if (%o.doomed) { %o.delete(); %i--; } else %seen = %seen SPC %o.getId(); } return %seen;");
   }
   std::string expectedSeen;
   std::vector<SimObject*> expectedVisited;
   std::vector<SimObject*> left;
   for (size_t i = 0; i < before.size(); i++)
   {
      if (!doomed[i])
      {
         expectedSeen += " " + std::to_string(before[i]->getId());
         left.push_back(before[i]);
      }
      // Up to the pivot every member is visited; after it only those the script left.
      if (i <= pivot || !doomed[i])
         expectedVisited.push_back(before[i]);
   }
   EXPECT_EQ(seen, expectedSeen);
   EXPECT_EQ(visited, expectedVisited);
   EXPECT_EQ(membersOf(set), left);
   EXPECT_EQ(runScript("return WalkSet.getCount() SPC WalkSet.getObject(0).getId();"),
             std::to_string(left.size()) + " " + std::to_string(left.front()->getId()));
   runScript(shape.kind == Kind::Set ? "while (WalkSet.getCount()) WalkSet.getObject(0).delete(); WalkSet.delete();"
                                     : "WalkSet.delete();");
}

INSTANTIATE_TEST_SUITE_P(Shapes, MembershipOrderTest,
                         ::testing::Values(Shape{Kind::Set, 0, "SmallSet"}, Shape{Kind::Group, 0, "SmallGroup"},
                                           Shape{Kind::Set, 40, "LargeSet"}, Shape{Kind::Group, 40, "LargeGroup"}),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.label); });

TEST(MembershipOrder, DeletionCallbacksThatDeleteOtherMembers)
{
   startSimForTests();
   // Each member's onRemove deletes the member after it: the group's own walk must step over the
   // ones taken from under it and still unregister and free every member once.
   runScript("function ChainLink::onRemove(%this) { if (isObject(%this.next)) %this.next.delete(); "
             "$chainRemoved++; }"
             "$chainRemoved = 0; new SimGroup(ChainGroup) { };"
             "for (%i = 0; %i < 30; %i++) { %o = new ScriptObject() { class = ChainLink; }; ChainGroup.add(%o); "
             "if (%i) %last.next = %o; %last = %o; }");
   runScript("ChainGroup.delete();");
   EXPECT_EQ(runScript("return $chainRemoved;"), "30");
}

TEST(MembershipOrder, TwentyThousandMembersAgainstAPlainList)
{
   startSimForTests();
   // Random removals, moves to either end and moves before another member, on a set and on a
   // group, each checked against a plain vector: reads by position after each step, and the whole
   // order now and then.
   constexpr int Members = 20000;
   for (const bool grouped : {false, true})
   {
      SimSet* set = grouped ? new SimGroup : new SimSet;
      ASSERT_TRUE(set->registerObject());
      std::vector<SimObject*> model;
      for (int i = 0; i < Members; i++)
      {
         SimObject* member = new SimObject;
         ASSERT_TRUE(member->registerObject());
         set->addObject(member);
         model.push_back(member);
      }
      std::mt19937 random(55 + grouped);
      int step = 0;
      while (!model.empty())
      {
         const size_t pick = random() % model.size();
         SimObject* member = model[pick];
         switch (random() % 64)
         {
         case 0:
            set->reorderObject(member, model.front());
            model.erase(model.begin() + ptrdiff_t(pick));
            model.insert(model.begin(), member);
            break;
         case 1:
            set->reorderObject(member, nullptr);
            model.erase(model.begin() + ptrdiff_t(pick));
            model.push_back(member);
            break;
         case 2:
         {
            SimObject* target = model[random() % model.size()];
            set->reorderObject(member, target);
            if (target != member)
            {
               model.erase(model.begin() + ptrdiff_t(pick));
               model.insert(std::find(model.begin(), model.end(), target), member);
            }
            break;
         }
         default:
            if (grouped)
               member->deleteObject();
            else
            {
               set->removeObject(member);
               member->deleteObject();
            }
            model.erase(model.begin() + ptrdiff_t(pick));
         }
         ASSERT_EQ(set->size(), U32(model.size()));
         if (!model.empty())
         {
            ASSERT_EQ(set->last(), model.back());
            ASSERT_EQ(set->first(), model.front());
         }
         // A read by position packs the members again, so reading after every step would hide
         // the removals' own bookkeeping: read now and then.
         if (!model.empty() && step % 61 == 0)
         {
            const size_t probe = random() % model.size();
            ASSERT_EQ(set->at(U32(probe)), model[probe]) << "step " << step;
         }
         if (++step % 997 == 0)
         {
            std::vector<SimObject*> walked(set->begin(), set->end());
            ASSERT_EQ(walked, model) << "step " << step;
            for (SimObject* member : model)
               ASSERT_TRUE(set->isMember(member));
         }
      }
      EXPECT_TRUE(set->empty());
      EXPECT_EQ(set->begin(), set->end());
      set->deleteObject();
   }
}
