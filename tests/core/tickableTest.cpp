#include "core/iTickable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
   std::vector<std::string> sCalls;

   class Recorder : public ITickable
   {
   public:
      explicit Recorder(std::string name) : mName(std::move(name)) {}
      void interpolateTick(F32 delta) override { sCalls.push_back(mName + " i" + std::to_string(int(delta * 32 + 0.5f))); }
      void processTick() override { sCalls.push_back(mName + " t"); }
      void advanceTime(F32 seconds) override { sCalls.push_back(mName + " a" + std::to_string(int(seconds * 1000 + 0.5f))); }

   protected:
      std::string mName;
   };

   using Calls = std::vector<std::string>;
}

TEST(Tickable, SequenceOfOneCall)
{
   // Probe where the clock stands with one tickable, then bring it to a boundary.
   Recorder probe("p");
   sCalls.clear();
   ITickable::advanceTickables(0);
   int deltaBefore = -1;
   for (const std::string& c : sCalls)
      if (c.rfind("p i", 0) == 0)
         deltaBefore = std::stoi(c.substr(3));
   ASSERT_GE(deltaBefore, 0);
   ITickable::advanceTickables(U32(deltaBefore)); // now exactly on a boundary
   sCalls.clear();

   struct Step
   {
      U32 elapsed;
      Calls expected;
   };
   // From a boundary: 10 ms crosses the next boundary once and leaves 22/32 before the one
   // after; 22 more reach it exactly (no tick, delta 0); 40 more cross two boundaries and leave
   // 24/32; 0 ms changes nothing but still reports the time.
   const Step steps[] = {
      {10, {"p t", "p i22", "p a10"}},
      {22, {"p i0", "p a22"}},
      {40, {"p t", "p t", "p i24", "p a40"}},
      {0, {"p i24", "p a0"}},
   };
   for (const Step& s : steps)
   {
      sCalls.clear();
      const bool ticked = ITickable::advanceTickables(s.elapsed);
      EXPECT_EQ(sCalls, s.expected) << "elapsed " << s.elapsed;
      EXPECT_EQ(ticked, s.expected.front() == "p t");
   }
}

TEST(Tickable, OrderProcessingFlagAndDestruction)
{
   Recorder a("a");
   Recorder* b = new Recorder("b");
   Recorder c("c");
   c.setProcessTicks(false);
   sCalls.clear();
   ITickable::advanceTickables(32);
   // Whatever the clock's phase, 32 ms cross exactly one boundary.
   EXPECT_EQ(Calls(sCalls.begin(), sCalls.begin() + 2), (Calls{"a t", "b t"}));
   EXPECT_EQ(sCalls.size(), 2u + 2u + 3u) << "c gets only advanceTime";
   EXPECT_EQ(sCalls.back(), "c a32");

   delete b;
   sCalls.clear();
   ITickable::advanceTickables(32);
   EXPECT_EQ(sCalls, (Calls{"a t", "a i" + sCalls[1].substr(3), "a a32", "c a32"}));
}

namespace
{
   /// Deletes its victim or creates a newcomer from inside processTick.
   class Meddler : public Recorder
   {
   public:
      Meddler(std::string name, Recorder** victim, Recorder** newcomer)
         : Recorder(std::move(name)), mVictim(victim), mNewcomer(newcomer)
      {
      }
      void processTick() override
      {
         Recorder::processTick();
         if (mVictim && *mVictim)
         {
            delete *mVictim;
            *mVictim = nullptr;
         }
         if (mNewcomer && !*mNewcomer)
            *mNewcomer = new Recorder("new");
      }

   private:
      Recorder** mVictim;
      Recorder** mNewcomer;
   };
}

TEST(Tickable, DeletingAndCreatingDuringATickPass)
{
   struct Case
   {
      const char* name;
      bool victimBefore; // the victim was made before the meddler (already ticked this pass)
   };
   for (const Case& c : {Case{"victim later in the list", false}, Case{"victim earlier in the list", true}})
   {
      SCOPED_TRACE(c.name);
      Recorder* victim = c.victimBefore ? new Recorder("v") : nullptr;
      Recorder* newcomer = nullptr;
      Meddler m("m", &victim, &newcomer);
      if (!c.victimBefore)
         victim = new Recorder("v");
      Recorder last("z");

      sCalls.clear();
      ITickable::advanceTickables(32); // one boundary whatever the phase
      EXPECT_EQ(victim, nullptr);
      ASSERT_NE(newcomer, nullptr);
      Calls ticks;
      for (const std::string& s : sCalls)
         if (s.size() > 2 && s.substr(s.size() - 2) == " t")
            ticks.push_back(s);
      const Calls expected = c.victimBefore ? Calls{"v t", "m t", "z t"} : Calls{"m t", "z t"};
      EXPECT_EQ(ticks, expected) << "a deleted tickable is never touched; a new one waits";

      sCalls.clear();
      ITickable::advanceTickables(32);
      ticks.clear();
      for (const std::string& s : sCalls)
         if (s.size() > 2 && s.substr(s.size() - 2) == " t")
            ticks.push_back(s);
      EXPECT_EQ(ticks, (Calls{"m t", "z t", "new t"}));
      delete newcomer;
   }
}
