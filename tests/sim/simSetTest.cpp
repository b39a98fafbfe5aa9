// Sets and groups (order, membership, ownership) and both persistent forms of objects.

#include "sim/scriptObject.h"
#include "core/fileStream.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "support/simTestSupport.h"
#include "support/tempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/// The last letter of each member's name, in set order.
std::string memberNames(SimSet* set)
{
   std::string names;
   for (SimObject* object : *set)
      names += object->getName() ? object->getName()[std::strlen(object->getName()) - 1] : '?';
   return names;
}

SimObject* namedObject(const char* name)
{
   SimObject* object = new SimObject;
   object->registerObjectWithName(name);
   return object;
}

void writeFile(const std::string& path, const std::string& text)
{
   std::ofstream out(path, std::ios::binary);
   out << text;
}

/// Records the order of unregistration.
class OrderProbe : public SimObject
{
public:
   explicit OrderProbe(std::vector<SimObjectId>* log) : mLog(log) {}
   void onRemove() override
   {
      mLog->push_back(getId());
      SimObject::onRemove();
   }

private:
   std::vector<SimObjectId>* mLog;
};
} // namespace

class SimSetTest : public ::testing::Test
{
protected:
   // Saving goes through the resource manager's write rules, which other tests in this program
   // narrow to their own folders: write into a folder of our own and allow exactly that one.
   void SetUp() override
   {
      startSimForTests();
      ResourceManager::setWritePaths(dir.path().c_str());
   }
   void TearDown() override { ResourceManager::setWritePaths(""); }

   TempDirectory dir;
};

TEST_F(SimSetTest, ReorderTable)
{
   SimSet* set = new SimSet;
   ASSERT_TRUE(set->registerObjectWithName("ReorderSet"));
   SimObject* a = namedObject("ReorderItem_a");
   SimObject* b = namedObject("ReorderItem_b");
   SimObject* c = namedObject("ReorderItem_c");
   set->addObject(a);
   set->addObject(b);
   set->addObject(c);

   struct Step
   {
      const char* script;
      const char* expected;
   };
   const Step steps[] = {
      {"ReorderSet.reorderChild(ReorderItem_c, ReorderItem_a);", "cab"},
      {"ReorderSet.pushToBack(ReorderItem_a);", "cba"},
      {"ReorderSet.bringToFront(ReorderItem_b);", "bca"},
      {"ReorderSet.reorderChild(ReorderItem_b, ReorderItem_b);", "bca"},
      {"ReorderSet.reorderChild(ReorderItem_b, RootGroup);", "bca"}, // target not a member
      {"ReorderSet.add(ReorderItem_a, ReorderItem_b);", "bca"}, // members are not added twice
      {"ReorderSet.remove(ReorderItem_c);", "ba"},
   };
   for (const Step& step : steps)
   {
      runScript(step.script);
      EXPECT_EQ(memberNames(set), step.expected) << step.script;
   }
   EXPECT_EQ(runScript("return ReorderSet.getObject(-1) SPC ReorderSet.getObject(2) SPC ReorderSet.getCount();"),
             "-1 -1 2");

   // A deleted member leaves the set; an object that left is no longer watched.
   b->deleteObject();
   EXPECT_EQ(memberNames(set), "a");
   c->deleteObject();
   EXPECT_EQ(memberNames(set), "a");
   set->deleteObject();
   EXPECT_EQ(Sim::findObject("ReorderItem_a"), a); // sets do not own their members
   a->deleteObject();
}

TEST_F(SimSetTest, GroupsOwnTheirMembers)
{
   SimGroup* first = new SimGroup;
   ASSERT_TRUE(first->registerObjectWithName("OwnerA"));
   SimGroup* second = new SimGroup;
   ASSERT_TRUE(second->registerObjectWithName("OwnerB"));
   SimObject* member = namedObject("OwnedThing");
   first->addObject(member);
   second->addObject(member);
   EXPECT_TRUE(first->empty());
   EXPECT_EQ(member->getGroup(), second);
   EXPECT_EQ(Sim::findObject("OwnerB/OwnedThing"), member);
   EXPECT_EQ(Sim::findObject("OwnerA/OwnedThing"), nullptr);

   // Writing parentGroup moves the object; naming a plain set does nothing.
   runScript("OwnedThing.parentGroup = OwnerA;");
   EXPECT_EQ(member->getGroup(), first);
   runScript("OwnedThing.parentGroup = ActiveActionMapSet;");
   EXPECT_EQ(member->getGroup(), first);

   // pushObject moves an object of another group here and to the end; popObject ungroups it.
   SimObject* other = namedObject("OtherThing");
   second->addObject(other);
   first->pushObject(other);
   EXPECT_EQ(other->getGroup(), first);
   EXPECT_TRUE(second->empty());
   EXPECT_EQ(first->at(0), member);
   EXPECT_EQ(first->at(1), other);
   first->popObject();
   EXPECT_EQ(other->getGroup(), nullptr);
   EXPECT_EQ(Sim::findObject("OwnerA/OtherThing"), nullptr);
   other->deleteObject();

   // A group cannot own itself or an enclosing group.
   ConsoleCapture capture;
   first->addObject(first);
   second->addObject(first);
   first->addObject(second);
   EXPECT_EQ(second->getGroup(), nullptr);
   EXPECT_EQ(first->getGroup(), second);

   second->deleteObject();
   EXPECT_EQ(Sim::findObject("OwnedThing"), nullptr);
   EXPECT_EQ(Sim::findObject("OwnerA"), nullptr);
}

TEST_F(SimSetTest, DeletingAGroupUnregistersMembersByDescendingId)
{
   std::vector<SimObjectId> log;
   SimGroup* group = new SimGroup;
   ASSERT_TRUE(group->registerObject());
   const SimObjectId base = Sim::getNextObjectId() + 100;
   for (SimObjectId id : {base + 100, base, base + 50})
   {
      OrderProbe* probe = new OrderProbe(&log);
      ASSERT_TRUE(probe->registerObjectWithId(id));
      group->addObject(probe);
   }
   group->deleteObject();
   EXPECT_EQ(log, (std::vector<SimObjectId>{base + 100, base + 50, base}));
   EXPECT_EQ(Sim::findObjectById(base), nullptr);
}

TEST_F(SimSetTest, SavedTextRecreatesAGroup)
{
   runScript("new ScriptGroup(SaveGroup) {"
             "   new ScriptObject(SaveHero) { class = \"SaveHeroClass\"; internalName = \"lead\"; score = 5; };"
             "   new SimSet(SaveSet) { };"
             "};");
   SimObject* group = Sim::findObject("SaveGroup");
   ASSERT_NE(group, nullptr);
   const std::string path = dir / "save.cs";
   writeFile(path, "// kept above\r\n//--- OBJECT WRITE BEGIN ---\r\nold block\r\n//--- OBJECT WRITE END ---\r\n"
                   "// kept below\r\n");
   ASSERT_TRUE(group->save(path.c_str()));
   const std::string expected = "// kept above\r\n"
                                "//--- OBJECT WRITE BEGIN ---\r\n"
                                "new ScriptGroup(SaveGroup) {\r\n"
                                "   canSaveDynamicFields = \"1\";\r\n"
                                "\r\n"
                                "   new ScriptObject(SaveHero) {\r\n"
                                "      canSaveDynamicFields = \"1\";\r\n"
                                "      internalName = \"lead\";\r\n"
                                "      class = \"SaveHeroClass\";\r\n"
                                "         score = \"5\";\r\n"
                                "   };\r\n"
                                "   new SimSet(SaveSet) {\r\n"
                                "      canSaveDynamicFields = \"1\";\r\n"
                                "   };\r\n"
                                "};\r\n"
                                "//--- OBJECT WRITE END ---\r\n"
                                "// kept below\r\n";
   EXPECT_EQ(TempDirectory::readFile(path), expected);

   group->deleteObject();
   ASSERT_EQ(Sim::findObject("SaveHero"), nullptr);
   runScript(TempDirectory::readFile(path));
   SimObject* hero = Sim::findObject("SaveGroup/SaveHero");
   ASSERT_NE(hero, nullptr);
   EXPECT_STREQ(hero->getFieldValue(StringTable->insert("score")), "5");
   EXPECT_STREQ(hero->getInternalName(), "lead");
   EXPECT_STREQ(hero->getClassNamespace(), "SaveHeroClass");
   Sim::findObject("SaveGroup")->deleteObject();
   std::remove(path.c_str());
}

TEST_F(SimSetTest, BinaryStreamRoundTripsASetWithMembers)
{
   runScript("new SimSet(StreamSet) { extra = \"yes\"; };"
             "new ScriptObject(StreamMember) { internalName = \"streamedMemberTag\"; level = 3; };"
             "StreamSet.add(StreamMember);");
   SimObject* set = Sim::findObject("StreamSet");
   ASSERT_NE(set, nullptr);
   const std::string path = dir / "object.bin";
   ASSERT_EQ(runScript("return saveObject(StreamSet, \"" + path + "\");"), "1");
   runScript("StreamSet.delete(); StreamMember.delete();");

   const std::string id = runScript("return loadObject(\"" + path + "\");");
   ASSERT_NE(id, "0");
   SimSet* loaded = dynamic_cast<SimSet*>(Sim::findObject(id.c_str()));
   ASSERT_NE(loaded, nullptr);
   EXPECT_STREQ(loaded->getName(), "StreamSet");
   EXPECT_STREQ(loaded->getFieldValue(StringTable->insert("extra")), "yes");
   ASSERT_EQ(loaded->size(), 1u);
   SimObject* member = loaded->at(0);
   EXPECT_STREQ(member->getClassName(), "ScriptObject");
   EXPECT_STREQ(member->getInternalName(), "streamedMemberTag");
   EXPECT_STREQ(member->getFieldValue(StringTable->insert("level")), "3");
   member->deleteObject();
   loaded->deleteObject();
   std::remove(path.c_str());
}

TEST_F(SimSetTest, SaveObjectKeepsToTheWritePaths)
{
   // The fixture allows writing only inside its own folder: a script must not reach past it.
   TempDirectory elsewhere;
   runScript("new ScriptObject(FencedObject) { };");
   const std::string outside = elsewhere / "escaped.bin";
   EXPECT_EQ(runScript("return saveObject(FencedObject, \"" + outside + "\");"), "0");
   EXPECT_FALSE(std::filesystem::exists(outside));

   const std::string inside = dir / "kept.bin";
   EXPECT_EQ(runScript("return saveObject(FencedObject, \"" + inside + "\");"), "1");
   EXPECT_TRUE(std::filesystem::exists(inside));
   runScript("FencedObject.delete();");
}

TEST_F(SimSetTest, AMemberWhoseOnRemoveDeletesItsGroupIsNotFreedTwice)
{
   // The member is being deleted when its "onRemove" deletes the group that owns it: the group
   // lets it go, its own deletion ends it, and the group's other members go with the group.
   runScript("function LeavingMember::onRemove(%this) { OwningGroup.delete(); }"
             "new SimGroup(OwningGroup) { new ScriptObject(Leaving) { class = LeavingMember; };"
             "  new ScriptObject(Staying); };"
             "Leaving.delete();");
   EXPECT_EQ(runScript("return isObject(OwningGroup) @ isObject(Leaving) @ isObject(Staying);"), "000");
   EXPECT_EQ(runScript("new SimGroup(AfterGroup) { new ScriptObject(AfterMember); }; AfterGroup.delete();"
                       "return isObject(AfterMember);"),
             "0");
}

TEST_F(SimSetTest, SavingStopsWhenBuildFilterListDeletesWhatIsWritten)
{
   // "buildFilterList" is script, raised on every object the binary form writes: it may delete
   // the object, a member still to come, or the set. The save fails then (the count it wrote no
   // longer holds), and the next save works.
   struct Case
   {
      const char* what;
      const char* handler;
      const char* gone;
   };
   const Case cases[] = {
      {"the set deletes itself", "function FilterSet::buildFilterList(%this) { %this.delete(); }", "FilterSet"},
      {"a member deletes the next one", "function FilterMemberLog2::buildFilterList(%this) { FilterLast.delete(); }", "FilterLast"},
      {"a member deletes the set", "function FilterMemberLog3::buildFilterList(%this) { FilterSet.delete(); }", "FilterSet"},
   };
   const std::string path = dir / "filtered.bin";
   int n = 0;
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      const std::string log = std::to_string(++n);
      // A set answers to its name's namespace: each row sets the set's handler again.
      runScript("function FilterSet::buildFilterList(%this) {} new SimSet(FilterSet);"
                "new ScriptObject(FilterFirst) { class = FilterMemberLog" + log + "; }; new ScriptObject(FilterLast);"
                "FilterSet.add(FilterFirst); FilterSet.add(FilterLast);" + c.handler);
      EXPECT_EQ(runScript("return saveObject(FilterSet, \"" + path + "\");"), "0");
      EXPECT_EQ(runScript(std::string("return isObject(") + c.gone + ");"), "0");
      runScript("if (isObject(FilterSet)) FilterSet.delete();"
                "if (isObject(FilterFirst)) FilterFirst.delete(); if (isObject(FilterLast)) FilterLast.delete();");
      EXPECT_EQ(runScript("new ScriptObject(FilterAfter); %saved = saveObject(FilterAfter, \"" + path + "\");"
                          "FilterAfter.delete(); return %saved;"),
                "1");
   }
   std::remove(path.c_str());
}

TEST_F(SimSetTest, DamagedObjectStreamsAreRefused)
{
   auto stream = [](const std::string& bytes) {
      return std::vector<U8>(bytes.begin(), bytes.end());
   };
   auto s32 = [](S32 value) {
      std::string bytes(4, '\0');
      for (int i = 0; i < 4; i++)
         bytes[size_t(i)] = char((U32(value) >> (8 * i)) & 0xFF);
      return bytes;
   };
   auto str = [](const std::string& text) { return std::string(1, char(text.size())) + text; };

   const struct
   {
      const char* what;
      std::vector<U8> bytes;
   } cases[] = {
      {"negative field count", stream(str("SimObject") + str("") + s32(-1))},
      {"field count beyond the data", stream(str("SimObject") + str("") + s32(1000000))},
      {"truncated pair", stream(str("SimObject") + str("") + s32(1) + str("name"))},
      {"missing count", stream(str("SimObject") + str("Nm"))},
      {"negative member count", stream(str("SimSet") + str("") + s32(0) + s32(-1))},
      {"member count beyond the data", stream(str("SimSet") + str("") + s32(0) + s32(0x7FFFFFFF))},
      {"unknown class", stream(str("NoSuchClassAtAll") + str(""))},
      {"empty", {}},
   };
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.what);
      ConsoleCapture capture;
      MemStream memory(U32(c.bytes.size()), const_cast<U8*>(c.bytes.data()), true, false);
      EXPECT_EQ(Sim::restoreObjectStream(&memory), nullptr);
      EXPECT_FALSE(capture.lines().empty());
   }
}

TEST_F(SimSetTest, RefusedSetStreamLeavesNoMembersBehind)
{
   // A set whose first member reads well (directly, or inside a nested set) and whose second is
   // damaged.
   auto s32 = [](S32 value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
   auto str = [](const std::string& text) { return std::string(1, char(text.size())) + text; };
   const std::string probe = str("ScriptObject") + str("StrandedMemberProbe") + s32(0);
   const std::string nestedProbe = str("SimSet") + str("") + s32(0) + s32(1) + probe;
   const struct
   {
      const char* setClass;
      std::string goodMember;
   } cases[] = {
      {"SimSet", probe},
      {"SimGroup", probe},
      {"SimSet", nestedProbe},
      {"SimGroup", nestedProbe},
   };
   for (const auto& c : cases)
   {
      SCOPED_TRACE(std::string(c.setClass) + (c.goodMember == probe ? "" : " nested"));
      const std::string text = str(c.setClass) + str("") + s32(0) + s32(2) + c.goodMember +
                               str("NoSuchClassAtAll") + str("");
      std::vector<U8> bytes(text.begin(), text.end());
      ConsoleCapture capture;
      MemStream memory(U32(bytes.size()), bytes.data(), true, false);
      EXPECT_EQ(Sim::restoreObjectStream(&memory), nullptr);
      EXPECT_EQ(Sim::findObject("StrandedMemberProbe"), nullptr);
   }
}

TEST_F(SimSetTest, SetsThatHoldThemselvesAreWalkedOnce)
{
   // Plain sets may hold themselves, directly or through each other; writing and searching must
   // still end.
   runScript("new SimSet(LoopOuter) { }; new SimSet(LoopInner) { };"
             "LoopOuter.add(LoopOuter, LoopInner); LoopInner.add(LoopOuter);");
   SimObject* outer = Sim::findObject("LoopOuter");
   ASSERT_NE(outer, nullptr);

   ConsoleCapture capture;
   const std::string text = dir / "loop.cs";
   ASSERT_TRUE(outer->save(text.c_str()));
   const std::string saved = TempDirectory::readFile(text);
   auto occurrences = [&saved](const std::string& what) {
      size_t count = 0;
      for (size_t at = saved.find(what); at != std::string::npos; at = saved.find(what, at + 1))
         count++;
      return count;
   };
   EXPECT_EQ(occurrences("new SimSet(LoopOuter)"), 1u);
   EXPECT_EQ(occurrences("new SimSet(LoopInner)"), 1u);

   // The binary form has no way to name an object twice: the save is refused.
   const std::string binary = dir / "loop.bin";
   EXPECT_EQ(runScript("return saveObject(LoopOuter, \"" + binary + "\");"), "0");
   EXPECT_TRUE(capture.contains("SimSet::writeObject - (" + std::to_string(outer->getId()) +
                                ") holds itself and cannot be written"));

   // Searching and walking the members' members end too.
   EXPECT_EQ(runScript("return LoopOuter.findObjectByInternalName(nothingInTheLoop, true);"), "0");
   std::string walked;
   for (SimSetIterator it(static_cast<SimSet*>(outer)); it; ++it)
      walked += std::string(it->getName()) + " ";
   EXPECT_EQ(walked, "LoopOuter LoopInner LoopOuter ");
   runScript("LoopOuter.delete(); LoopInner.delete();");
}

TEST_F(SimSetTest, InternalNamesAndArrowLookups)
{
   runScript("new SimGroup(ArrowRoot) {"
             "   new ScriptObject() { internalName = \"first\"; };"
             "   new SimGroup() { internalName = \"box\";"
             "      new ScriptObject() { internalName = \"deep\"; };"
             "   };"
             "};");
   EXPECT_NE(runScript("return ArrowRoot->first;"), "0");
   EXPECT_EQ(runScript("return ArrowRoot->deep;"), "0");
   const std::string deep = runScript("return ArrowRoot-->deep;");
   ASSERT_NE(deep, "0");
   EXPECT_STREQ(Sim::findObject(deep.c_str())->getInternalName(), "deep");
   EXPECT_EQ(runScript("return ArrowRoot.findObjectByInternalName(deep, true);"), deep);
   EXPECT_EQ(runScript("return ArrowRoot.findObjectByInternalName(deep);"), "0");
   runScript("ArrowRoot.delete();");
}

namespace
{
/// A member that keeps a watched pointer to the set it joined, as scene objects keep their scene.
class SetHolder : public SimObject
{
public:
   WatchedObjectPtr<SimObject> set;
};
}

TEST_F(SimSetTest, WatchesOfThousandsOfMembersEndInLinearSteps)
{
   // Each member's pointer to the set sits among the set's watches of its members in the set's
   // notify list. A watch or a pointer that ended by searching that list would take steps growing
   // with the square of the members; each member's end of the watch is short and a pointer ends
   // its own registration, so the steps stay a few per member, whatever the order the members
   // leave in.
   constexpr U32 Members = 3000;
   struct Case
   {
      const char* how;
      void (*end)(SimSet* set, std::vector<SetHolder*>& members);
   };
   const Case cases[] = {
      {"deleting the set", [](SimSet* set, std::vector<SetHolder*>&) { set->deleteObject(); }},
      {"removing the oldest first",
       [](SimSet* set, std::vector<SetHolder*>& members) {
          for (SetHolder* member : members)
             set->removeObject(member);
          set->deleteObject();
       }},
      {"deleting the members oldest first",
       [](SimSet* set, std::vector<SetHolder*>& members) {
          for (SetHolder*& member : members)
          {
             member->deleteObject();
             member = nullptr;
          }
          set->deleteObject();
       }},
      {"clearing the set", [](SimSet* set, std::vector<SetHolder*>&) {
          set->clear();
          set->deleteObject();
       }},
   };
   for (const Case& c : cases)
   {
      SimSet* set = new SimSet;
      ASSERT_TRUE(set->registerObject());
      std::vector<SetHolder*> members;
      for (U32 i = 0; i < Members; i++)
      {
         SetHolder* member = new SetHolder;
         ASSERT_TRUE(member->registerObject());
         set->addObject(member);
         member->set = set;
         members.push_back(member);
      }
      const U64 before = SimObject::notifySearchSteps();
      c.end(set, members);
      EXPECT_LE(SimObject::notifySearchSteps() - before, U64(Members) * 16) << c.how;
      for (SetHolder* member : members)
         if (member)
         {
            // Every member outlived the set and heard of its end; none is watched any more.
            EXPECT_EQ(member->set.get(), nullptr) << c.how;
            member->deleteObject();
         }
   }
}

TEST_F(SimSetTest, AnObjectMayWatchItselfAndBeWatchedTwice)
{
   // Both nodes of a watch may sit in one list, and one pair may be made twice: each end or
   // deletion leaves no node behind that names a gone object.
   SimSet* set = new SimSet;
   ASSERT_TRUE(set->registerObject());
   set->watchForDeletion(set);
   set->stopWatchingDeletion(set);
   set->watchForDeletion(set);
   SimObject* twice = new SimObject;
   ASSERT_TRUE(twice->registerObject());
   set->watchForDeletion(twice);
   set->watchForDeletion(twice);
   set->stopWatchingDeletion(twice);
   twice->deleteObject(); // the second watch tells the set
   SimObject* outlived = new SimObject;
   ASSERT_TRUE(outlived->registerObject());
   outlived->watchForDeletion(set);
   set->deleteObject(); // its own watch and the one of outlived end with it
   outlived->deleteObject();
}
