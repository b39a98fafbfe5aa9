#pragma once
// BlockPool: fixed-size elements carved from a DataChunker and recycled through a free list, for
// records made and dropped by the thousand each tick (contacts, bins). A freed element goes on
// the free list; when the last element in use is freed, every block goes back at once, so a pool
// that empties between bursts does not keep its peak memory.

#include "core/dataChunker.h"
#include "platform/types.h"

#include <new>
#include <utility>

template <class T>
class BlockPool
{
public:
   /// elementsPerBlock elements share one chunker block.
   explicit BlockPool(S32 elementsPerBlock = 256)
      : mChunker(S32(sizeof(Slot)) * (elementsPerBlock > 0 ? elementsPerBlock : 1))
   {
   }
   BlockPool(const BlockPool&) = delete;
   BlockPool& operator=(const BlockPool&) = delete;

   /// A new element built from the arguments: the head of the free list, else fresh storage.
   template <class... Args>
   T* alloc(Args&&... args)
   {
      Slot* slot = mFreeList;
      if (slot)
         mFreeList = slot->next;
      else
         slot = static_cast<Slot*>(mChunker.alloc(S32(sizeof(Slot))));
      ++mInUse;
      return new (slot->storage) T(std::forward<Args>(args)...);
   }

   /// Destroys the element and puts it on the free list; the last one in use releases every block.
   void free(T* element)
   {
      if (!element)
         return;
      element->~T();
      Slot* slot = reinterpret_cast<Slot*>(element);
      slot->next = mFreeList;
      mFreeList = slot;
      if (--mInUse == 0)
      {
         mChunker.releaseAll();
         mFreeList = nullptr;
      }
   }

   /// Elements allocated and not yet freed.
   U32 getInUse() const { return mInUse; }

private:
   union Slot
   {
      Slot* next;
      alignas(T) unsigned char storage[sizeof(T)];
   };
   static_assert(alignof(Slot) <= DataChunker::Alignment, "the chunker aligns to 8 bytes only");

   DataChunker mChunker;
   Slot* mFreeList = nullptr;
   U32 mInUse = 0;
};
