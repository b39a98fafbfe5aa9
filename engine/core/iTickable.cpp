#include "core/iTickable.h"

#include "core/tVector.h"

namespace
{
   struct TickState
   {
      /// Tickables in construction order. A destroyed one leaves a null slot while a pass is
      /// running (removed when the pass ends), so the pass's indices stay valid.
      Vector<ITickable*> list;
      U32 passDepth = 0; ///< nesting of running passes
      bool hasHoles = false;
      U32 lastTick = 0;  ///< the last tick boundary processed (a multiple of 32)
      U32 lastTime = 0;  ///< the clock after the last call
      U32 lastDelta = 0; ///< ms from lastTime to the next boundary
   };

   TickState& state()
   {
      // Never destroyed: tickables may outlive static destruction order.
      static TickState* sState = new TickState;
      return *sState;
   }

   void removeHoles(TickState& s)
   {
      U32 kept = 0;
      for (U32 i = 0; i < s.list.size(); i++)
         if (s.list[i])
            s.list[kept++] = s.list[i];
      s.list.setSize(kept);
      s.hasHoles = false;
   }

   /// Calls f on each tickable present when the pass began, in order, skipping those destroyed
   /// meanwhile; tickables created during the pass wait for the next one.
   template <typename F>
   void forEach(TickState& s, F&& f)
   {
      const U32 count = s.list.size();
      s.passDepth++;
      for (U32 i = 0; i < count; i++)
         if (ITickable* t = s.list[i])
            f(t);
      if (--s.passDepth == 0 && s.hasHoles)
         removeHoles(s);
   }
}

ITickable::ITickable()
{
   state().list.push_back(this);
}

ITickable::~ITickable()
{
   TickState& s = state();
   for (U32 i = 0; i < s.list.size(); i++)
   {
      if (s.list[i] == this)
      {
         if (s.passDepth)
         {
            s.list[i] = nullptr;
            s.hasHoles = true;
         }
         else
            s.list.erase(i);
         return;
      }
   }
}

bool ITickable::advanceTickables(U32 elapsedMs)
{
   TickState& s = state();
   const U32 target = s.lastTime + elapsedMs;
   // Rounded up to the next boundary; wraps with the clock (2^32 is a multiple of 32).
   const U32 targetTick = target + (TickMs - target % TickMs) % TickMs;
   const bool ticked = s.lastTick != targetTick;

   while (s.lastTick != targetTick)
   {
      forEach(s, [](ITickable* t) {
         if (t->isProcessingTicks())
            t->processTick();
      });
      s.lastTick += TickMs;
   }

   s.lastDelta = (TickMs - target % TickMs) % TickMs;
   const F32 delta = F32(s.lastDelta) / F32(TickMs);
   forEach(s, [delta](ITickable* t) {
      if (t->isProcessingTicks())
         t->interpolateTick(delta);
   });

   const F32 seconds = F32(elapsedMs) / 1000.0f;
   forEach(s, [seconds](ITickable* t) { t->advanceTime(seconds); });

   s.lastTime = target;
   return ticked;
}
