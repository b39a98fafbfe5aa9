#include "platform/memoryManager.h"

#include "host/memory.h"
#include "host/messageBox.h"
#include "platform/platformAssert.h"
#include "platform/profiler.h"

#include <algorithm>
#include <functional>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

struct MemoryPage
{
   U32 totalBytes; ///< taken from the heap: block space plus this header
   MemoryPage* next;
   MemoryBlockHeader* firstBlock; ///< null for pages of the node pool
   U8* data;
};
static_assert(sizeof(MemoryPage) == MemoryManager::PageHeaderSize);

/// Sixteen bytes: the neighbours in address order are found by distance (the next block starts
/// where the payload ends) rather than by two pointers, and a free block names its size node by
/// number rather than by a third pointer, so that a small block carries a header no larger than
/// one granule.
struct MemoryBlockHeader
{
   /// Bytes back to the previous block's header (0: first block of its page); the lowest bit
   /// (LastInPage) marks the page's last block. Header distances are multiples of 16.
   U32 prevLink;
   U32 size;          ///< payload bytes, a multiple of 16
   U32 flags;
   U32 sizeNodeIndex; ///< while free: number + 1 of the tree node whose list holds this block

   static constexpr U32 LastInPage = 1;

   U8* payload() { return reinterpret_cast<U8*>(this) + MemoryManager::BlockHeaderSize; }
   bool isLastInPage() const { return (prevLink & LastInPage) != 0; }
   MemoryBlockHeader* next()
   {
      return isLastInPage() ? nullptr : reinterpret_cast<MemoryBlockHeader*>(payload() + size);
   }
   MemoryBlockHeader* prev()
   {
      const U32 distance = prevLink & ~LastInPage;
      return distance ? reinterpret_cast<MemoryBlockHeader*>(reinterpret_cast<U8*>(this) - distance) : nullptr;
   }
   void setPrev(MemoryBlockHeader* block)
   {
      const U32 distance = block ? U32(reinterpret_cast<U8*>(this) - reinterpret_cast<U8*>(block)) : 0;
      prevLink = distance | (prevLink & LastInPage);
   }
   void setLastInPage(bool last) { prevLink = (prevLink & ~LastInPage) | (last ? LastInPage : 0); }
   static MemoryBlockHeader* of(const void* payload)
   {
      return reinterpret_cast<MemoryBlockHeader*>(const_cast<U8*>(static_cast<const U8*>(payload)) -
                                                  MemoryManager::BlockHeaderSize);
   }
};
static_assert(sizeof(MemoryBlockHeader) == MemoryManager::BlockHeaderSize);

/// While a block is free, the first 16 bytes of its payload link it into its size's list.
struct FreeLinks
{
   MemoryBlockHeader* nextFree;
   MemoryBlockHeader* prevFree;
};
static_assert(sizeof(FreeLinks) <= MemoryManager::Granule);

struct FreeSizeNode
{
   U32 size;
   U32 index;            ///< number in the node pools, as the free blocks' headers name it
   FreeSizeNode* parent; ///< also the link of the pool's free list
   FreeSizeNode* left;
   FreeSizeNode* right;
   U32 colour;           ///< Red or Black
   MemoryBlockHeader* first; ///< oldest free block of this size
   MemoryBlockHeader* last;
};

namespace
{
   constexpr U32 Red = 0;
   constexpr U32 Black = 1;

   enum Side
   {
      Left = 0,
      Right = 1,
   };
   /// The left or right child link, so that mirrored tree cases share one body.
   inline FreeSizeNode*& child(FreeSizeNode* node, int side) { return side == Right ? node->right : node->left; }

   /// Visits every node below root with its depth (the root at 1), without recursion: the walk
   /// follows parent links back up.
   template <typename Visit>
   void walkTree(FreeSizeNode* root, FreeSizeNode* nil, Visit&& visit)
   {
      FreeSizeNode* node = root;
      FreeSizeNode* from = nil;
      U32 depth = 1;
      while (node != nil)
      {
         FreeSizeNode* next;
         if (from == node->parent)
         {
            visit(node, depth);
            next = node->left != nil ? node->left : (node->right != nil ? node->right : node->parent);
         }
         else if (from == node->left)
            next = node->right != nil ? node->right : node->parent;
         else
            next = node->parent;
         depth = next == node->parent ? depth - 1 : depth + 1;
         from = node;
         node = next;
      }
   }

   // A block's flags are the one header field that two threads touch at once: the per-thread
   // caches mark the array form on blocks they hand out without the lock, while the manager, under
   // the lock, reads the flags of a neighbour to decide on merging. Relaxed atomic accesses cost a
   // plain load or store and keep both sides well defined.
   inline U32 flagsOf(const MemoryBlockHeader* block)
   {
      return std::atomic_ref<U32>(const_cast<MemoryBlockHeader*>(block)->flags).load(std::memory_order_relaxed);
   }
   inline void setFlags(MemoryBlockHeader* block, U32 flags)
   {
      std::atomic_ref<U32>(block->flags).store(flags, std::memory_order_relaxed);
   }

   inline FreeLinks* links(MemoryBlockHeader* block) { return reinterpret_cast<FreeLinks*>(block->payload()); }
   inline U32 roundUp(std::size_t size) { return U32((size + 15) & ~std::size_t(15)); }

   // The global instance is constant-initialised and never destroyed, so allocations made during
   // static construction or destruction of any other object still work.
   union GlobalManager
   {
      MemoryManager manager;
      constexpr GlobalManager() : manager() {}
      ~GlobalManager() {}
   };
   constinit GlobalManager sGlobal;
}

static_assert(sizeof(FreeSizeNode) <= 56, "the sentinel's storage in MemoryManager must hold a node");

MemoryManager& MemoryManager::global()
{
   return sGlobal.manager;
}

MemoryManager::~MemoryManager()
{
   MemoryPage* page = mPages;
   while (page)
   {
      MemoryPage* next = page->next;
      std::free(page);
      page = next;
   }
   mPages = nullptr;
   std::free(mNodePools);
   mNodePools = nullptr;
}

FreeSizeNode* MemoryManager::sizeNodeOf(const MemoryBlockHeader* block) const
{
   const U32 number = block->sizeNodeIndex;
   if (!number)
      return nullptr;
   return &mNodePools[(number - 1) / NodesPerPoolPage][(number - 1) % NodesPerPoolPage];
}

void MemoryManager::setSizeNode(MemoryBlockHeader* block, FreeSizeNode* node)
{
   block->sizeNodeIndex = node ? node->index + 1 : 0;
}

FreeSizeNode* MemoryManager::sentinel()
{
   return reinterpret_cast<FreeSizeNode*>(mSentinelStorage);
}

// ------------------------------------------------------------------------------------------------
// Allocation, free, realloc

void* MemoryManager::alloc(std::size_t size, bool isArray)
{
   if (size == 0)
      return nullptr;
   if (size > MaxRequest)
      outOfMemory();
   const U32 rounded = roundUp(size);

   mMutex.lock(true);
   ProfilerSites::start(&allocProfilerRoot());
   MemoryBlockHeader* block = takeBlock(rounded, isArray);
   if (++mAllocCount == mBreakAlloc && mBreakAlloc != 0xFFFFFFFFu)
   {
      // A chosen allocation number to stop at while debugging.
      Platform::debugBreak();
   }
   PROFILE_END();
   mMutex.unlock();
   return block->payload();
}

void MemoryManager::allocBatch(U32 size, bool isArray, void** blocks, U32 count)
{
   const U32 rounded = roundUp(size);
   const U32 flags = isArray ? FlagArray : FlagAllocated;
   const U64 stride = U64(rounded) + BlockHeaderSize;
   mMutex.lock(true);
   U32 taken = 0;
   while (taken < count)
   {
      // The smallest free block that holds one payload, as for a single request. When it holds
      // the rest of the batch too, the rest is cut from it front to back with one change of the
      // size tree, rather than a search and a change per block; holes too small for that are
      // still filled one block at a time, as before.
      MemoryBlockHeader* block = findBestFit(rounded);
      const U32 left = count - taken;
      const U64 run = U64(left) * stride - BlockHeaderSize;
      if (left == 1 || (block && block->size < run) || run > MaxRequest)
      {
         blocks[taken++] = takeFound(block, rounded, isArray)->payload();
         continue;
      }
      if (block)
         removeFree(block);
      else
         block = newPage(U32(run));
      for (U32 i = 1; i < left; i++)
      {
         MemoryBlockHeader* rest = carveRest(block, rounded);
         setFlags(block, flags);
         blocks[taken++] = block->payload();
         block = rest;
      }
      split(block, rounded);
      setFlags(block, flags);
      blocks[taken++] = block->payload();
   }
   mMutex.unlock();
}

MemoryBlockHeader* MemoryManager::takeBlock(U32 rounded, bool isArray)
{
   return takeFound(findBestFit(rounded), rounded, isArray);
}

MemoryBlockHeader* MemoryManager::takeFound(MemoryBlockHeader* block, U32 rounded, bool isArray)
{
   if (block && !splitInPlace(block, rounded))
   {
      removeFree(block);
      split(block, rounded);
   }
   else if (!block)
   {
      block = newPage(rounded);
      split(block, rounded);
   }
   setFlags(block, isArray ? FlagArray : FlagAllocated);
   return block;
}

void MemoryManager::free(void* ptr)
{
   if (!ptr)
      return;
   mMutex.lock(true);
   ProfilerSites::start(&freeProfilerRoot());
   releaseBlock(MemoryBlockHeader::of(ptr));
   PROFILE_END();
   mMutex.unlock();
}

void MemoryManager::freeBatch(void* const* blocks, U32 count)
{
   // Blocks given back together were mostly taken together, cut one after another from one free
   // block (allocBatch): in address order, neighbours join into one block first, so that a run
   // costs one merge and one change of the size tree rather than one per block.
   constexpr U32 Chunk = 512;
   MemoryBlockHeader* sorted[Chunk];
   mMutex.lock(true);
   for (U32 start = 0; start < count; start += Chunk)
   {
      const U32 n = count - start < Chunk ? count - start : Chunk;
      for (U32 i = 0; i < n; i++)
         sorted[i] = MemoryBlockHeader::of(blocks[start + i]);
      std::sort(sorted, sorted + n, std::less<MemoryBlockHeader*>());
      for (U32 i = 0; i < n;)
      {
         MemoryBlockHeader* run = sorted[i++];
         while (i < n && run->next() == sorted[i])
         {
            absorbNext(run);
            i++;
         }
         releaseBlock(run);
      }
   }
   mMutex.unlock();
}

ProfilerRoot& MemoryManager::allocProfilerRoot()
{
   static ProfilerRoot root("MemoryAlloc");
   return root;
}

ProfilerRoot& MemoryManager::freeProfilerRoot()
{
   static ProfilerRoot root("MemoryFree");
   return root;
}

void MemoryManager::setAllocatedFlags(void* ptr, bool isArray)
{
   MemoryBlockHeader* block = MemoryBlockHeader::of(ptr);
   const U32 wanted = isArray ? FlagArray : FlagAllocated;
   if (flagsOf(block) != wanted)
      setFlags(block, wanted);
}

void MemoryManager::releaseBlock(MemoryBlockHeader* block)
{
   setFlags(block, FlagFree);
   if (mergeInPlace(block))
      return;
   if (MemoryBlockHeader* next = block->next(); next && flagsOf(next) == FlagFree)
   {
      removeFree(next);
      absorbNext(block);
   }
   if (MemoryBlockHeader* prev = block->prev(); prev && flagsOf(prev) == FlagFree)
   {
      removeFree(prev);
      absorbNext(prev);
      block = prev;
   }
   insertFree(block);
}

void* MemoryManager::realloc(void* ptr, std::size_t size)
{
   if (size == 0)
   {
      free(ptr);
      return nullptr;
   }
   if (!ptr)
      return alloc(size, false);
   if (size > MaxRequest)
      outOfMemory();
   const U32 rounded = roundUp(size);

   mMutex.lock(true);
   MemoryBlockHeader* block = MemoryBlockHeader::of(ptr);
   if (rounded == block->size)
   {
      mMutex.unlock();
      return ptr;
   }
   PROFILE_START(MemoryRealloc);
   MemoryBlockHeader* next = block->next();
   if (next && !(flagsOf(next) & FlagAllocated) && U64(block->size) + next->size + BlockHeaderSize >= rounded)
   {
      // Grow (or shrink) into the free neighbour, then give back what is left over.
      removeFree(next);
      absorbNext(block);
      split(block, rounded);
      PROFILE_END();
      mMutex.unlock();
      return ptr;
   }
   if (rounded < block->size)
   {
      split(block, rounded);
      PROFILE_END();
      mMutex.unlock();
      return ptr;
   }
   // Move: the mutex is recursive, so the nested alloc and free take it again.
   void* moved = alloc(size, false);
   std::memcpy(moved, ptr, block->size);
   free(ptr);
   setFlags(MemoryBlockHeader::of(moved), flagsOf(MemoryBlockHeader::of(moved)) | FlagMovedByRealloc);
   PROFILE_END();
   mMutex.unlock();
   return moved;
}

MemoryBlockHeader* MemoryManager::findBestFit(U32 size)
{
   if (!mRoot)
      return nullptr;
   FreeSizeNode* nil = sentinel();
   FreeSizeNode* best = nullptr;
   FreeSizeNode* node = mRoot;
   while (node != nil)
   {
      if (node->size == size)
         return node->first;
      if (node->size < size)
         node = node->right;
      else
      {
         best = node;
         node = node->left;
      }
   }
   return best ? best->first : nullptr;
}

MemoryBlockHeader* MemoryManager::newPage(U32 size)
{
   U32 space = size + BlockHeaderSize; // cannot wrap: size <= MaxRequest
   if (space < MinPageSize)
      space = MinPageSize;
   const std::size_t total = std::size_t(space) + PageHeaderSize;
   void* raw = std::malloc(total);
   if (!raw)
      outOfMemory();
   // Blocks are carved from a page front to back, so its memory is touched a little at a time.
   Host::adviseLargePages(raw, total);
   MemoryPage* page = static_cast<MemoryPage*>(raw);
   page->totalBytes = U32(total);
   page->data = static_cast<U8*>(raw) + PageHeaderSize;
   page->next = mPages;
   mPages = page;

   MemoryBlockHeader* block = reinterpret_cast<MemoryBlockHeader*>(page->data);
   block->prevLink = MemoryBlockHeader::LastInPage;
   block->sizeNodeIndex = 0;
   block->size = space - BlockHeaderSize;
   setFlags(block, FlagFree);
   page->firstBlock = block;
   return block;
}

void MemoryManager::split(MemoryBlockHeader* block, U32 size)
{
   // A remainder too small to hold a header and one granule stays with the block.
   if (block->size < U64(size) + BlockHeaderSize + Granule)
      return;
   insertFree(carveRest(block, size));
}

MemoryBlockHeader* MemoryManager::carveRest(MemoryBlockHeader* block, U32 size)
{
   MemoryBlockHeader* rest = reinterpret_cast<MemoryBlockHeader*>(block->payload() + size);
   rest->size = block->size - size - BlockHeaderSize;
   setFlags(rest, FlagFree);
   rest->sizeNodeIndex = 0;
   rest->prevLink = 0;
   rest->setPrev(block);
   rest->setLastInPage(block->isLastInPage());
   block->setLastInPage(false);
   block->size = size;
   if (MemoryBlockHeader* after = rest->next())
      after->setPrev(rest);
   return rest;
}

// The common cases of alloc and free change the size of a free block that is alone in its size
// node. When the new size still falls between the node's neighbours in the tree, the node is
// simply re-keyed: the tree's shape and colours stay valid, and removing and re-inserting it
// (with their rebalancing) is skipped.
bool MemoryManager::canRekey(FreeSizeNode* node, U32 newSize)
{
   // The in-order neighbour on the side the size moves to: the nearest node of the subtree on
   // that side, else the first ancestor entered from the other side.
   FreeSizeNode* nil = sentinel();
   const int up = newSize > node->size ? Right : Left;
   FreeSizeNode* neighbour;
   if (child(node, up) != nil)
   {
      neighbour = child(node, up);
      while (child(neighbour, !up) != nil)
         neighbour = child(neighbour, !up);
   }
   else
   {
      FreeSizeNode* from = node;
      neighbour = node->parent;
      while (neighbour != nil && from == child(neighbour, up))
      {
         from = neighbour;
         neighbour = neighbour->parent;
      }
   }
   return neighbour == nil || (up == Right ? neighbour->size > newSize : neighbour->size < newSize);
}

void MemoryManager::rekey(FreeSizeNode* node, U32 newSize, MemoryBlockHeader* block)
{
   node->size = newSize;
   node->first = node->last = block;
   setSizeNode(block, node);
   links(block)->nextFree = nullptr;
   links(block)->prevFree = nullptr;
}

bool MemoryManager::splitInPlace(MemoryBlockHeader* block, U32 size)
{
   FreeSizeNode* node = sizeNodeOf(block);
   if (node->first != node->last || block->size < U64(size) + BlockHeaderSize + Granule)
      return false;
   const U32 restSize = block->size - size - BlockHeaderSize;
   if (!canRekey(node, restSize))
      return false;
   block->sizeNodeIndex = 0;
   rekey(node, restSize, carveRest(block, size));
   return true;
}

bool MemoryManager::mergeInPlace(MemoryBlockHeader* block)
{
   MemoryBlockHeader* next = block->next();
   MemoryBlockHeader* prev = block->prev();
   const bool nextFree = next && flagsOf(next) == FlagFree;
   const bool prevFree = prev && flagsOf(prev) == FlagFree;
   if (nextFree == prevFree)
      return false; // no neighbour to merge with, or both: the general path
   MemoryBlockHeader* neighbour = nextFree ? next : prev;
   FreeSizeNode* node = sizeNodeOf(neighbour);
   if (node->first != node->last)
      return false;
   const U32 merged = neighbour->size + block->size + BlockHeaderSize;
   if (!canRekey(node, merged))
      return false;
   if (nextFree)
   {
      next->sizeNodeIndex = 0;
      absorbNext(block);
      rekey(node, merged, block);
   }
   else
   {
      absorbNext(prev);
      rekey(node, merged, prev);
   }
   return true;
}

void MemoryManager::absorbNext(MemoryBlockHeader* block)
{
   MemoryBlockHeader* next = block->next();
   block->size += next->size + BlockHeaderSize;
   block->setLastInPage(next->isLastInPage());
   if (MemoryBlockHeader* after = block->next())
      after->setPrev(block);
}

// ------------------------------------------------------------------------------------------------
// The tree of free sizes

FreeSizeNode* MemoryManager::takeNode()
{
   if (!mNodeFreeList)
   {
      // Pool pages hold nodes only; they never come back, like block pages.
      const std::size_t bytes = std::size_t(NodesPerPoolPage) * sizeof(FreeSizeNode);
      void* raw = std::malloc(bytes + PageHeaderSize);
      if (!raw)
         outOfMemory();
      MemoryPage* page = static_cast<MemoryPage*>(raw);
      page->totalBytes = U32(bytes + PageHeaderSize);
      page->data = static_cast<U8*>(raw) + PageHeaderSize;
      page->firstBlock = nullptr;
      page->next = mPages;
      mPages = page;
      FreeSizeNode* nodes = reinterpret_cast<FreeSizeNode*>(page->data);
      // Free blocks name their node by number: the pool pages are listed in order of making.
      auto** pools = static_cast<FreeSizeNode**>(std::realloc(mNodePools, sizeof(FreeSizeNode*) * (mNodePoolCount + 1)));
      if (!pools)
         outOfMemory();
      mNodePools = pools;
      mNodePools[mNodePoolCount] = nodes;
      for (U32 i = 0; i < NodesPerPoolPage; i++)
      {
         nodes[i].index = mNodePoolCount * NodesPerPoolPage + i;
         nodes[i].parent = i + 1 < NodesPerPoolPage ? &nodes[i + 1] : nullptr;
      }
      mNodePoolCount++;
      mNodeFreeList = nodes;
   }
   FreeSizeNode* node = mNodeFreeList;
   mNodeFreeList = node->parent;
   return node;
}

void MemoryManager::releaseNode(FreeSizeNode* node)
{
   node->parent = mNodeFreeList;
   mNodeFreeList = node;
}

void MemoryManager::insertFree(MemoryBlockHeader* block)
{
   FreeSizeNode* nil = sentinel();
   if (!mRoot)
   {
      nil->colour = Black;
      nil->left = nil->right = nil->parent = nil;
      mRoot = nil;
   }
   FreeLinks* l = links(block);
   l->nextFree = nullptr;

   FreeSizeNode* parent = nil;
   FreeSizeNode* node = mRoot;
   while (node != nil)
   {
      if (block->size == node->size)
      {
         // Appended at the end: blocks of one size are handed out oldest first.
         l->prevFree = node->last;
         links(node->last)->nextFree = block;
         node->last = block;
         setSizeNode(block, node);
         return;
      }
      parent = node;
      node = block->size < node->size ? node->left : node->right;
   }

   FreeSizeNode* z = takeNode();
   z->size = block->size;
   z->first = z->last = block;
   z->left = z->right = nil;
   z->parent = parent;
   z->colour = Red;
   l->prevFree = nullptr;
   setSizeNode(block, z);
   if (parent == nil)
      mRoot = z;
   else if (z->size < parent->size)
      parent->left = z;
   else
      parent->right = z;
   insertFixup(z);
}

void MemoryManager::removeFree(MemoryBlockHeader* block)
{
   FreeSizeNode* node = sizeNodeOf(block);
   FreeLinks* l = links(block);
   if (l->prevFree)
      links(l->prevFree)->nextFree = l->nextFree;
   else
      node->first = l->nextFree;
   if (l->nextFree)
      links(l->nextFree)->prevFree = l->prevFree;
   else
      node->last = l->prevFree;
   block->sizeNodeIndex = 0;
   if (node->first)
      return;
   deleteNode(node);
   releaseNode(node);
}

void MemoryManager::rotate(FreeSizeNode* x, int dir)
{
   // The child opposite dir rises into x's place; x becomes its dir child.
   FreeSizeNode* nil = sentinel();
   FreeSizeNode* y = child(x, !dir);
   child(x, !dir) = child(y, dir);
   if (child(y, dir) != nil)
      child(y, dir)->parent = x;
   y->parent = x->parent;
   if (x->parent == nil)
      mRoot = y;
   else if (x == x->parent->left)
      x->parent->left = y;
   else
      x->parent->right = y;
   child(y, dir) = x;
   x->parent = y;
}

void MemoryManager::insertFixup(FreeSizeNode* z)
{
   while (z->parent->colour == Red)
   {
      FreeSizeNode* grand = z->parent->parent;
      const int side = z->parent == grand->left ? Left : Right;
      FreeSizeNode* uncle = child(grand, !side);
      if (uncle->colour == Red)
      {
         z->parent->colour = Black;
         uncle->colour = Black;
         grand->colour = Red;
         z = grand;
      }
      else
      {
         if (z == child(z->parent, !side))
         {
            z = z->parent;
            rotate(z, side);
         }
         z->parent->colour = Black;
         z->parent->parent->colour = Red;
         rotate(z->parent->parent, !side);
      }
   }
   mRoot->colour = Black;
}

void MemoryManager::transplant(FreeSizeNode* u, FreeSizeNode* v)
{
   if (u->parent == sentinel())
      mRoot = v;
   else if (u == u->parent->left)
      u->parent->left = v;
   else
      u->parent->right = v;
   v->parent = u->parent; // may write the sentinel's parent; the fix-up relies on it
}

void MemoryManager::deleteNode(FreeSizeNode* z)
{
   // Nodes are relinked, never copied: free blocks point at their node.
   FreeSizeNode* nil = sentinel();
   nil->colour = Black;
   FreeSizeNode* y = z;
   U32 removedColour = y->colour;
   FreeSizeNode* x;
   if (z->left == nil)
   {
      x = z->right;
      transplant(z, z->right);
   }
   else if (z->right == nil)
   {
      x = z->left;
      transplant(z, z->left);
   }
   else
   {
      y = z->right;
      while (y->left != nil)
         y = y->left;
      removedColour = y->colour;
      x = y->right;
      if (y->parent == z)
         x->parent = y;
      else
      {
         transplant(y, y->right);
         y->right = z->right;
         y->right->parent = y;
      }
      transplant(z, y);
      y->left = z->left;
      y->left->parent = y;
      y->colour = z->colour;
   }
   if (removedColour == Black)
      deleteFixup(x);
}

void MemoryManager::deleteFixup(FreeSizeNode* x)
{
   while (x != mRoot && x->colour == Black)
   {
      const int side = x == x->parent->left ? Left : Right;
      FreeSizeNode* w = child(x->parent, !side);
      if (w->colour == Red)
      {
         w->colour = Black;
         x->parent->colour = Red;
         rotate(x->parent, side);
         w = child(x->parent, !side);
      }
      if (child(w, side)->colour == Black && child(w, !side)->colour == Black)
      {
         w->colour = Red;
         x = x->parent;
      }
      else
      {
         if (child(w, !side)->colour == Black)
         {
            child(w, side)->colour = Black;
            w->colour = Red;
            rotate(w, !side);
            w = child(x->parent, !side);
         }
         w->colour = x->parent->colour;
         x->parent->colour = Black;
         child(w, !side)->colour = Black;
         rotate(x->parent, side);
         x = mRoot;
      }
   }
   x->colour = Black;
}

// ------------------------------------------------------------------------------------------------
// Inspection

U32 MemoryManager::payloadSize(const void* ptr)
{
   return MemoryBlockHeader::of(ptr)->size;
}

U32 MemoryManager::blockFlags(const void* ptr)
{
   return flagsOf(MemoryBlockHeader::of(ptr));
}

MemoryManager::Stats MemoryManager::stats()
{
   Stats s;
   mMutex.lock(true);
   for (MemoryPage* page = mPages; page; page = page->next)
   {
      if (!page->firstBlock)
         continue;
      s.pages++;
      s.pageBytes += page->totalBytes - PageHeaderSize;
      for (MemoryBlockHeader* b = page->firstBlock; b; b = b->next())
      {
         if (flagsOf(b) == FlagFree)
         {
            s.freeBlocks++;
            s.freeBytes += b->size;
         }
         else
            s.usedBlocks++;
      }
   }
   if (mRoot)
      walkTree(mRoot, sentinel(), [&s](FreeSizeNode*, U32) { s.sizeNodes++; });
   mMutex.unlock();
   return s;
}

U32 MemoryManager::checkSubtree(FreeSizeNode* node, U32 lower, U32 upper, const char** error, U32* freeBlocks)
{
   FreeSizeNode* nil = sentinel();
   if (node == nil || *error)
      return 1;
   if (node->size < lower || node->size > upper)
      *error = "tree order broken";
   else if (node->colour == Red && (node->left->colour == Red || node->right->colour == Red))
      *error = "red node with a red child";
   else if ((node->left != nil && node->left->parent != node) || (node->right != nil && node->right->parent != node))
      *error = "child's parent link broken";
   else if (!node->first || !node->last)
      *error = "size node with an empty list";
   if (*error)
      return 0;
   MemoryBlockHeader* prev = nullptr;
   for (MemoryBlockHeader* b = node->first; b; b = links(b)->nextFree)
   {
      if (b->size != node->size || b->flags != FlagFree || sizeNodeOf(b) != node || links(b)->prevFree != prev)
      {
         *error = "free list entry does not match its size node";
         return 0;
      }
      prev = b;
      ++*freeBlocks;
   }
   if (prev != node->last)
   {
      *error = "size node's last block is wrong";
      return 0;
   }
   const U32 leftHeight = checkSubtree(node->left, lower, node->size - 1, error, freeBlocks);
   const U32 rightHeight = checkSubtree(node->right, node->size + 1, upper, error, freeBlocks);
   if (*error)
      return 0;
   if (leftHeight != rightHeight)
   {
      *error = "black heights differ";
      return 0;
   }
   return leftHeight + (node->colour == Black ? 1 : 0);
}

const char* MemoryManager::validate()
{
   const char* error = nullptr;
   mMutex.lock(true);
   U32 freeInPages = 0;
   for (MemoryPage* page = mPages; page && !error; page = page->next)
   {
      if (!page->firstBlock)
         continue;
      U8* expected = page->data;
      MemoryBlockHeader* prev = nullptr;
      for (MemoryBlockHeader* b = page->firstBlock; b; b = b->next())
      {
         if (reinterpret_cast<U8*>(b) != expected)
            error = "blocks do not tile their page";
         else if (b->prev() != prev)
            error = "back link broken";
         else if (b->size % Granule != 0 || b->size == 0)
            error = "payload size not a positive multiple of 16";
         else if (flagsOf(b) == FlagFree && prev && flagsOf(prev) == FlagFree)
            error = "two neighbouring free blocks were not merged";
         else if (flagsOf(b) == FlagFree && (!sizeNodeOf(b) || sizeNodeOf(b)->size != b->size))
            error = "free block not in the tree";
         if (error)
            break;
         if (flagsOf(b) == FlagFree)
            freeInPages++;
         expected = b->payload() + b->size;
         prev = b;
         // The last block's mark is all that ends the walk: it must sit where the page ends.
         if (b->isLastInPage() != (expected == page->data + (page->totalBytes - PageHeaderSize)))
         {
            error = "last-block mark misplaced";
            break;
         }
      }
      if (!error && expected != page->data + (page->totalBytes - PageHeaderSize))
         error = "blocks do not end at the page's end";
   }
   if (!error && mRoot)
   {
      U32 freeInTree = 0;
      if (mRoot != sentinel() && mRoot->colour != Black)
         error = "root is red";
      else
         checkSubtree(mRoot, 0, 0xFFFFFFFFu, &error, &freeInTree);
      if (!error && freeInTree != freeInPages)
         error = "free blocks in the tree and in the pages differ";
   }
   else if (!error && freeInPages)
      error = "free blocks without a tree";
   mMutex.unlock();
   return error;
}

void MemoryManager::dumpFreeStatistics(void (*printLine)(const char* line))
{
   // Size classes: class i holds free sizes up to 16 << i; a last class takes everything larger
   // and is not printed.
   constexpr int Classes = 20;
   struct SizeClass
   {
      U32 bound;
      U32 blocks = 0;
      U32 depthSum = 0;
      U32 maxDepth = 0;
      U32 minDepth = 1000;
   } classes[Classes + 1];
   for (int i = 0; i < Classes; i++)
      classes[i].bound = 16u << i;
   classes[Classes].bound = 0xFFFFFFFFu;

   mMutex.lock(true);
   if (mRoot)
   {
      walkTree(mRoot, sentinel(), [&classes](FreeSizeNode* node, U32 depth) {
         U32 count = 0;
         for (MemoryBlockHeader* b = node->first; b; b = links(b)->nextFree)
            count++;
         int c = 0;
         while (classes[c].bound < node->size)
            c++;
         classes[c].blocks += count;
         classes[c].depthSum += depth * count;
         classes[c].maxDepth = std::max(classes[c].maxDepth, depth);
         classes[c].minDepth = std::min(classes[c].minDepth, depth);
      });
   }
   mMutex.unlock();

   char line[256];
   U32 totalBlocks = 0, totalDepth = 0, maxDepth = 0, minDepth = 1000;
   for (int i = 0; i < Classes; i++)
   {
      const SizeClass& c = classes[i];
      if (!c.blocks)
         continue;
      std::snprintf(line, sizeof line, "Size: %d - Free blocks: %d  Max Depth: %d  Min Depth: %d  Average Depth: %g",
                    int(c.bound), int(c.blocks), int(c.maxDepth), int(c.minDepth), double(c.depthSum) / c.blocks);
      printLine(line);
      totalBlocks += c.blocks;
      totalDepth += c.depthSum;
      if (c.maxDepth > maxDepth)
         maxDepth = c.maxDepth;
      if (c.minDepth < minDepth)
         minDepth = c.minDepth;
   }
   // With no free block in the printed classes the average is reported as 0 rather than NaN.
   std::snprintf(line, sizeof line, "Total free blocks: %d  Max Depth: %d  Min Depth: %d  Average Depth: %g",
                 int(totalBlocks), int(maxDepth), int(minDepth), totalBlocks ? double(totalDepth) / totalBlocks : 0.0);
   printLine(line);
}

void MemoryManager::outOfMemory()
{
   // Give everything back first so that reporting has memory to work with.
   MemoryPage* page = mPages;
   mPages = nullptr;
   while (page)
   {
      MemoryPage* next = page->next;
      std::free(page);
      page = next;
   }
   static bool sReporting = false;
   if (!sReporting)
   {
      sReporting = true;
      Host::showMessageBox("Zemora Memory Error", "Error allocating memory. Shutting down.\n",
                           Host::MessageBoxButtons::Ok, false);
   }
   // No static destructors: they would touch memory that has just been given back.
   std::fflush(nullptr);
   std::_Exit(-1);
}
