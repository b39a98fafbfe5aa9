// Registration, names and paths, namespace chains, and what deletion tells others.

#include "console/consoleInternal.h"
#include "sim/checkedObjectPtr.h"
#include "sim/scriptObject.h"
#include "sim/simLock.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
/// Records the deletions it hears of.
class Watcher : public SimObject
{
public:
   void onWatchedObjectDeleted(SimObject* object) override { heard.push_back(object->getId()); }
   std::vector<SimObjectId> heard;
};

/// Counts how often it runs.
class CountingEvent : public SimEvent
{
public:
   explicit CountingEvent(S32* counter) : mCounter(counter) {}
   void process(SimObject*) override { (*mCounter)++; }

private:
   S32* mCounter;
};
} // namespace

class SimObjectTest : public ::testing::Test
{
protected:
   void SetUp() override { startSimForTests(); }
};

TEST_F(SimObjectTest, RegistrationGivesFreshIdsAndFilesNames)
{
   SimObject* object = new SimObject;
   EXPECT_EQ(object->getId(), 0u);
   EXPECT_EQ(object->getFlags(), 0xC0u);
   ASSERT_TRUE(object->registerObjectWithName("RegistrationProbe"));
   const SimObjectId id = object->getId();
   EXPECT_GE(id, 1106u);
   EXPECT_EQ(Sim::findObject("RegistrationProbe"), object);
   EXPECT_EQ(Sim::findObject("registrationprobe"), object);
   EXPECT_EQ(Sim::findObject(object->getIdString()), object);
   object->deleteObject();
   EXPECT_EQ(Sim::findObjectById(id), nullptr);
   EXPECT_EQ(Sim::findObject("RegistrationProbe"), nullptr);

   SimObject* next = new SimObject;
   ASSERT_TRUE(next->registerObject());
   EXPECT_GT(next->getId(), id); // ids are never given twice
   next->deleteObject();
}

namespace
{
/// An object whose onAdd refuses it, deletes it, or adds it; counts its destructions.
class RegistrationProbe : public SimObject
{
public:
   enum Behaviour
   {
      Accept,
      Refuse,
      DeleteItself,
   };
   explicit RegistrationProbe(Behaviour behaviour) : mBehaviour(behaviour) {}
   ~RegistrationProbe() override { ++destroyed; }
   bool onAdd() override
   {
      if (!SimObject::onAdd())
         return false;
      if (mBehaviour == DeleteItself)
      {
         deleteObject(); // as a script in an "onAdd" callback would
         return true;
      }
      return mBehaviour != Refuse;
   }
   static S32 destroyed;

private:
   Behaviour mBehaviour;
};
S32 RegistrationProbe::destroyed = 0;
} // namespace

TEST_F(SimObjectTest, RegistrationTellsARefusalFromADeletionInOnAdd)
{
   struct Case
   {
      RegistrationProbe::Behaviour behaviour;
      SimObject::Registration registration;
      bool registered; ///< Sim::registerOrDelete's answer
   };
   const Case cases[] = {{RegistrationProbe::Accept, SimObject::Registration::Added, true},
                         {RegistrationProbe::Refuse, SimObject::Registration::Refused, false},
                         {RegistrationProbe::DeleteItself, SimObject::Registration::Deleted, false}};
   for (const Case& c : cases)
   {
      SCOPED_TRACE(int(c.behaviour));
      RegistrationProbe::destroyed = 0;
      RegistrationProbe* probe = new RegistrationProbe(c.behaviour);
      const SimObject::Registration registration = probe->tryRegisterObject();
      EXPECT_EQ(registration, c.registration);
      if (registration == SimObject::Registration::Deleted)
         EXPECT_EQ(RegistrationProbe::destroyed, 1);
      else
      {
         // Refused leaves the object alive, unregistered and the caller's.
         EXPECT_EQ(RegistrationProbe::destroyed, 0);
         EXPECT_EQ(probe->isProperlyAdded(), registration == SimObject::Registration::Added);
         if (registration == SimObject::Registration::Added)
            probe->deleteObject();
         else
            delete probe;
      }

      // registerOrDelete leaves nothing behind on either failure.
      RegistrationProbe::destroyed = 0;
      RegistrationProbe* again = new RegistrationProbe(c.behaviour);
      EXPECT_EQ(Sim::registerOrDelete(again), c.registered);
      EXPECT_EQ(RegistrationProbe::destroyed, c.registered ? 0 : 1);
      if (c.registered)
         again->deleteObject();
   }
}

TEST_F(SimObjectTest, FindsObjectsByPath)
{
   SimGroup* outer = new SimGroup;
   ASSERT_TRUE(outer->registerObjectWithName("PathOuter"));
   SimGroup* inner = new SimGroup;
   ASSERT_TRUE(inner->registerObject());
   inner->assignName("PathInner");
   outer->addObject(inner);
   SimObject* leaf = new SimObject;
   ASSERT_TRUE(leaf->registerObjectWithName("PathLeaf"));
   inner->addObject(leaf);
   Sim::getRootGroup()->addObject(outer);

   const std::string byId = std::to_string(outer->getId()) + "/PathInner/PathLeaf";
   const struct
   {
      std::string path;
      SimObject* expected;
   } cases[] = {
      {"RootGroup", Sim::getRootGroup()},
      {"/DataBlockGroup", Sim::getDataBlockGroup()},
      {"/PathOuter/PathInner/PathLeaf", leaf},
      {"PathOuter/PathInner", inner},
      {byId, leaf},
      {"PathOuter/NotThere", nullptr},
      {"0", nullptr},
      {"4000000000", nullptr},
      {"NeverInternedNameXYZ/child", nullptr},
   };
   for (const auto& c : cases)
      EXPECT_EQ(Sim::findObject(c.path.c_str()), c.expected) << c.path;

   const U32 interned = StringTable->getItemCount();
   EXPECT_EQ(Sim::findObject("AnotherNeverSeenName"), nullptr);
   EXPECT_EQ(StringTable->getItemCount(), interned); // looking up never grows the string table

   outer->deleteObject();
   EXPECT_EQ(Sim::findObject("PathLeaf"), nullptr);
}

TEST_F(SimObjectTest, NamingAfterTheClassWarnsButNames)
{
   ConsoleCapture capture;
   ScriptObject* object = new ScriptObject;
   ASSERT_TRUE(object->registerObject());
   object->assignName("scriptobject");
   ASSERT_NE(object->getName(), nullptr);
   EXPECT_EQ(Str::compareNoCase(object->getName(), "scriptobject"), 0);
   bool warned = false;
   for (const std::string& line : capture.texts())
      warned |= line.rfind("SimObject::assignName - Assigning name '", 0) == 0 &&
                line.find("This can cause namespace linking issues.") != std::string::npos;
   EXPECT_TRUE(warned);
   // The object namespace is the class namespace itself: the chain must not loop.
   object->linkNamespace();
   EXPECT_FALSE(object->isMethod("noSuchMethodAnywhere"));
   object->deleteObject();
}

TEST_F(SimObjectTest, NameDictionaryGrowsPastItsBuckets)
{
   const U32 before = Sim::getNameDictionaryBucketCount();
   std::vector<SimObject*> objects;
   for (int i = 0; i < 40; i++)
   {
      SimObject* object = new SimObject;
      object->registerObjectWithName(("GrowthProbe" + std::to_string(i)).c_str());
      objects.push_back(object);
   }
   EXPECT_GT(Sim::getNameDictionaryBucketCount(), before);
   for (int i = 0; i < 40; i++)
      EXPECT_EQ(Sim::findObject(("GrowthProbe" + std::to_string(i)).c_str()), objects[size_t(i)]);
   for (SimObject* object : objects)
      object->deleteObject();
}

TEST_F(SimObjectTest, ClassChainLinksAndAFailedLinkIsCleared)
{
   runScript("function ChainHero::speak(%this) { return \"hero\"; }"
             "function ChainActor::walk(%this) { return \"actor\"; }"
             "function ChainActor::speak(%this) { return \"actor speaks\"; }");

   ScriptObject* hero = new ScriptObject;
   hero->setClassNamespace("ChainHero");
   hero->setSuperClassNamespace("ChainActor");
   ASSERT_TRUE(hero->registerObjectWithName("ChainPlayer"));
   EXPECT_EQ(runScript("return ChainPlayer.speak();"), "hero");
   EXPECT_EQ(runScript("return ChainPlayer.walk();"), "actor");

   // ChainHero now has ChainActor as parent: linking it under another superclass fails.
   ConsoleCapture capture;
   ScriptObject* other = new ScriptObject;
   other->setClassNamespace("ChainHero");
   other->setSuperClassNamespace("ChainOther");
   runScript("function ChainOther::speak(%this) { return \"other\"; }");
   ASSERT_TRUE(other->registerObject());
   EXPECT_STREQ(other->getSuperClassNamespace(), "ChainOther");
   EXPECT_STREQ(other->getClassNamespace(), "");
   bool sawError = false;
   for (const std::string& line : capture.texts())
      sawError |= line.find("cannot change namespace parent linkage") != std::string::npos;
   EXPECT_TRUE(sawError);
   EXPECT_EQ(runScript("return " + std::string(other->getIdString()) + ".speak();"), "other");

   // Deleting the first object releases its links: ChainHero can now take another superclass.
   other->deleteObject();
   hero->deleteObject();
   ScriptObject* again = new ScriptObject;
   again->setClassNamespace("ChainHero");
   again->setSuperClassNamespace("ChainOther");
   ASSERT_TRUE(again->registerObject());
   EXPECT_STREQ(again->getClassNamespace(), "ChainHero");
   const std::string call = "return " + std::string(again->getIdString());
   EXPECT_EQ(runScript(call + ".speak();"), "hero");
   EXPECT_EQ(runScript(call + ".walk();"), "");
   again->deleteObject();
}

TEST_F(SimObjectTest, DeletionCancelsEventsAndTellsWatchers)
{
   SimObject* target = new SimObject;
   ASSERT_TRUE(target->registerObject());
   Watcher* watcher = new Watcher;
   ASSERT_TRUE(watcher->registerObject());
   watcher->watchForDeletion(target);
   SimObjectPtr pointer = target;
   WatchedObjectPtr<SimObject> second(target);

   S32 runs = 0;
   const U32 eventId = Sim::postEvent(target, new CountingEvent(&runs), Sim::getCurrentTime() + 100);
   ASSERT_NE(eventId, 0u);
   EXPECT_TRUE(Sim::isEventPending(eventId));

   const SimObjectId id = target->getId();
   target->deleteObject();
   EXPECT_FALSE(Sim::isEventPending(eventId));
   EXPECT_EQ(pointer.get(), nullptr);
   EXPECT_EQ(second.get(), nullptr);
   ASSERT_EQ(watcher->heard.size(), 1u);
   EXPECT_EQ(watcher->heard[0], id);
   Sim::advanceTime(200);
   EXPECT_EQ(runs, 0);

   // A watch that was stopped is silent; deleting the watcher first leaves nothing behind.
   SimObject* quiet = new SimObject;
   ASSERT_TRUE(quiet->registerObject());
   watcher->watchForDeletion(quiet);
   watcher->stopWatchingDeletion(quiet);
   quiet->deleteObject();
   EXPECT_EQ(watcher->heard.size(), 1u);

   SimObject* outlived = new SimObject;
   ASSERT_TRUE(outlived->registerObject());
   watcher->watchForDeletion(outlived);
   watcher->deleteObject();
   outlived->deleteObject(); // must not call back into the deleted watcher
}

TEST_F(SimObjectTest, WatchedPointerReassignsAndReleases)
{
   SimObject* first = new SimObject;
   SimObject* second = new SimObject;
   ASSERT_TRUE(first->registerObject());
   ASSERT_TRUE(second->registerObject());
   {
      SimObjectPtr pointer = first;
      pointer = second;
      first->deleteObject(); // no longer watched through this pointer
      EXPECT_EQ(pointer.get(), second);
   } // the pointer releases its registration
   second->deleteObject();
}

TEST_F(SimObjectTest, ThousandsOfPointersToOneObjectLetGoInAnyOrder)
{
   // A datablock is held by every sprite drawn from it. Each pointer ends its own registration:
   // one found by searching the object's list would walk past the registrations made after it,
   // steps growing with the square of the holders when the oldest let go first. Some pointers are
   // kept to the end, where the deletion clears them and tells the watcher once.
   constexpr U32 Holders = 100000;
   struct Case
   {
      const char* order;
      U32 (*nth)(U32 step); ///< the holder released at that step
   };
   const Case cases[] = {
      {"oldest first", [](U32 step) { return step; }},
      {"newest first", [](U32 step) { return Holders - 1 - step; }},
      {"even ones, then odd ones", [](U32 step) { return step < Holders / 2 ? step * 2 : (step - Holders / 2) * 2 + 1; }},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.order);
      SimObject* target = new SimObject;
      ASSERT_TRUE(target->registerObject());
      Watcher* watcher = new Watcher;
      ASSERT_TRUE(watcher->registerObject());
      watcher->watchForDeletion(target);
      std::vector<SimObjectPtr> holders(Holders);
      for (SimObjectPtr& holder : holders)
         holder = target;

      const U64 before = SimObject::notifySearchSteps();
      for (U32 step = 0; step < Holders; step++)
      {
         const U32 index = c.nth(step);
         if (index % 7 != 0)
            holders[index] = nullptr;
      }
      EXPECT_LE(SimObject::notifySearchSteps() - before, U64(Holders));

      U32 held = 0;
      for (U32 index = 0; index < Holders; index++)
      {
         const bool kept = index % 7 == 0;
         held += holders[index].get() == target;
         if ((holders[index].get() == target) != kept)
            ADD_FAILURE() << "holder " << index << (kept ? " lost its object" : " still holds it");
      }
      EXPECT_EQ(held, (Holders + 6) / 7);
      const SimObjectId id = target->getId();
      target->deleteObject();
      for (const SimObjectPtr& holder : holders)
         if (!holder.isNull())
         {
            ADD_FAILURE() << "a holder outlived the deletion";
            break;
         }
      EXPECT_EQ(watcher->heard, std::vector<SimObjectId>{id});
      watcher->deleteObject();
   }
}

TEST_F(SimObjectTest, CheckedPointerFollowsDeletionsWithoutWatching)
{
   // The interpreter's current object: a filed object is checked by its id once any object has
   // left the dictionary, an object never filed is watched; copies follow the same object.
   SimObject* kept = new SimObject;
   SimObject* doomed = new SimObject;
   SimObject* unfiled = new SimObject;
   ASSERT_TRUE(kept->registerObject());
   ASSERT_TRUE(doomed->registerObject());
   CheckedObjectPtr toKept, toDoomed, toUnfiled, cleared, direct;
   toKept = kept;
   toDoomed = doomed;
   toUnfiled = unfiled;
   cleared = kept;
   cleared.clear();
   direct.setFiled(kept);
   const CheckedObjectPtr doomedCopy(toDoomed);
   CheckedObjectPtr unfiledCopy;
   unfiledCopy = toUnfiled;
   EXPECT_EQ(toDoomed.get(), doomed);
   EXPECT_EQ(unfiledCopy.get(), unfiled);

   doomed->deleteObject();
   EXPECT_EQ(toKept.get(), kept); // found again by its id
   EXPECT_EQ(direct.get(), kept);
   EXPECT_EQ(toDoomed.get(), nullptr);
   EXPECT_EQ(doomedCopy.get(), nullptr);
   EXPECT_EQ(cleared.get(), nullptr);
   EXPECT_EQ(toUnfiled.get(), unfiled);

   unfiled->deleteObject();
   EXPECT_EQ(toUnfiled.get(), nullptr);
   EXPECT_EQ(unfiledCopy.get(), nullptr);

   // A filed object held where a watched one was lets the watch go.
   SimObject* another = new SimObject;
   unfiledCopy = another;
   unfiledCopy = kept;
   another->deleteObject();
   EXPECT_EQ(unfiledCopy.get(), kept);

   kept->deleteObject();
   for (const CheckedObjectPtr* pointer : { &toKept, &direct, &unfiledCopy })
      EXPECT_EQ(pointer->get(), nullptr);
}

TEST_F(SimObjectTest, DatablocksTakeTheirOwnIdRange)
{
   runScript("deleteDataBlocks();");
   SimDataBlock* first = new SimDataBlock;
   ASSERT_TRUE(first->assignId());
   ASSERT_TRUE(first->registerObject());
   SimDataBlock* second = new SimDataBlock;
   ASSERT_TRUE(second->assignId());
   ASSERT_TRUE(second->registerObject());
   EXPECT_EQ(first->getId(), 3u);
   EXPECT_EQ(second->getId(), 4u);
   EXPECT_TRUE(Sim::getDataBlockGroup()->isMember(first));
   EXPECT_TRUE(Sim::getDataBlockGroup()->isMember(second));

   // The range holds 1,024 datablocks; one more is refused instead of taking a message id.
   std::vector<SimDataBlock*> blocks;
   for (U32 id = 5; id <= SimDataBlock::LastDataBlockId; id++)
   {
      SimDataBlock* block = new SimDataBlock;
      ASSERT_TRUE(block->assignId());
      ASSERT_TRUE(block->registerObject());
   }
   ConsoleCapture capture;
   SimDataBlock* extra = new SimDataBlock;
   EXPECT_FALSE(extra->assignId());
   EXPECT_FALSE(extra->registerObject());
   EXPECT_EQ(Sim::findObjectById(extra->getId()), nullptr);
   delete extra;
   runScript("deleteDataBlocks();");
   EXPECT_TRUE(Sim::getDataBlockGroup()->empty());
}

// The watch records come from one pool shared by every thread: watched pointers assigned on several
// threads at once must neither lose records nor hand one record to two watchers.
TEST(SimObjectWatchPool, PointersWatchedOnSeveralThreadsAtOnceStaySound)
{
   constexpr int Threads = 4;
   constexpr int Rounds = 20000;
   std::vector<SimObject*> targets;
   for (int i = 0; i < Threads; i++)
      targets.push_back(new SimObject);
   std::vector<std::thread> workers;
   for (int i = 0; i < Threads; i++)
      workers.emplace_back([target = targets[i]] {
         for (int round = 0; round < Rounds; round++)
         {
            SimObjectPtr first = target;
            SimObjectPtr second = target;
            first = nullptr;
         }
      });
   for (std::thread& worker : workers)
      worker.join();

   // Each object's list is whole: one more watcher is cleared when it goes.
   for (SimObject* target : targets)
   {
      SimObjectPtr last = target;
      delete target;
      EXPECT_TRUE(last.isNull());
   }
}

TEST(SimObjectIdDictionary, FindsEveryObjectThroughCollisionsAndRemovals)
{
   // Ids that share low bits, and ids at the table's end whose followers wrap to its start, sit
   // in runs of neighbouring slots; a removal inside a run must leave every other member of it
   // found, whatever order they were filed and removed in, and through the table's growth.
   struct Case
   {
      const char* what;
      std::vector<SimObjectId> ids;
      std::vector<U32> removalOrder; ///< indexes into ids
   };
   const SimObjectId size = SimObjectIdDictionary::TableSize;
   std::vector<SimObjectId> many;
   for (SimObjectId i = 0; i < 5000; i++)
      many.push_back(7 + i * 3); // past seven eighths of the first table: it grows
   std::vector<U32> everyOther;
   for (U32 i = 0; i < many.size(); i += 2)
      everyOther.push_back(i);
   const Case cases[] = {
      {"same low bits", {5, 5 + size, 5 + 2 * size, 6, 5 + 3 * size}, {0, 2}},
      {"run wrapping past the end", {size - 2, size - 1, 2 * size - 1, 3 * size - 2, 0, 1}, {1, 0}},
      {"the run's last first", {size - 1, 2 * size - 1, 3 * size - 1, 4 * size - 1}, {3, 0}},
      {"growing, then every other", many, everyOther},
   };
   for (const Case& c : cases)
   {
      SimObjectIdDictionary dictionary;
      std::vector<SimObject*> objects;
      for (SimObjectId id : c.ids)
      {
         objects.push_back(new SimObject);
         objects.back()->setId(id);
         dictionary.insert(objects.back());
      }
      std::vector<bool> removed(objects.size(), false);
      for (U32 index : c.removalOrder)
      {
         dictionary.remove(objects[index]);
         removed[index] = true;
         if (objects.size() < 100 || index == c.removalOrder.back())
            for (size_t i = 0; i < objects.size(); i++)
               ASSERT_EQ(dictionary.find(c.ids[i]), removed[i] ? nullptr : objects[i]) << c.what << ": id " << c.ids[i];
      }
      EXPECT_EQ(dictionary.find(123456789), nullptr) << c.what;
      for (SimObject* object : objects)
         delete object;
   }
}

// The dictionaries' and sets' locks: threads that take them at once, the recursive one nested,
// must each have it alone, and a thread that found it taken must get it once it is given back.
TEST(SimLocks, OneHolderAtATimeAndWaitersGetTheirTurn)
{
   constexpr int Threads = 4;
   constexpr int Rounds = 20000;
   SimLock plain;
   SimRecursiveLock recursive;
   long plainTotal = 0;
   long recursiveTotal = 0;
   int recursiveHolders = 0;
   bool overlapped = false;
   std::vector<std::thread> workers;
   for (int t = 0; t < Threads; t++)
      workers.emplace_back([&] {
         for (int i = 0; i < Rounds; i++)
         {
            {
               std::lock_guard<SimLock> hold(plain);
               plainTotal++;
            }
            std::lock_guard<SimRecursiveLock> outer(recursive);
            if (++recursiveHolders != 1)
               overlapped = true;
            {
               // Taken again by its holder, as a set's callback reaching the set takes it.
               std::lock_guard<SimRecursiveLock> inner(recursive);
               recursiveTotal++;
            }
            // Still held after the inner hold ended.
            recursiveTotal++;
            recursiveHolders--;
         }
      });
   for (std::thread& worker : workers)
      worker.join();
   EXPECT_EQ(plainTotal, long(Threads) * Rounds);
   EXPECT_EQ(recursiveTotal, 2L * Threads * Rounds);
   EXPECT_FALSE(overlapped);
}
