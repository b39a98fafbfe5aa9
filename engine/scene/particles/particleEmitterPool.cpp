// The emitter's particle pool: nodes come in blocks of sixteen from a chunker-backed pool and are
// recycled through a free list for the emitter's whole life, so a warm emitter allocates nothing
// as particles come and go. The live particles form a doubly linked list, oldest to newest.

#include "scene/particles/particleEffect.h"
#include "scene/particles/particleEmitter.h"

z2dParticleEmitter::~z2dParticleEmitter()
{
   mOldest = mNewest = mFreeList = nullptr;
   mActiveCount = 0;
   for (z2dParticleBlock* block : mBlocks)
      mBlockPool.free(block);
   mBlocks.clear();
}

void z2dParticleEmitter::playEmitter(bool resetParticles)
{
   mEmissionAccumulator = 0.0f;
   if (resetParticles)
      clearParticles();
   mEmissionPaused = false;
}

void z2dParticleEmitter::stopEmitter()
{
   mEmissionPaused = true;
   if (mSingleParticle)
      clearParticles();
}

void z2dParticleEmitter::clearParticles()
{
   while (mNewest)
      freeParticle(mNewest);
}

z2dParticleNode* z2dParticleEmitter::createParticle()
{
   if (!mParentEffect || mActiveCount >= MaxLiveParticles)
      return nullptr;
   if (!mFreeList)
   {
      z2dParticleBlock* block = mBlockPool.alloc();
      mBlocks.push_back(block);
      // Chained in array order, so the first node of a fresh block is taken first.
      for (U32 i = z2dParticleBlock::Size; i-- > 0;)
      {
         block->nodes[i].next = mFreeList;
         mFreeList = &block->nodes[i];
      }
   }
   z2dParticleNode* node = mFreeList;
   mFreeList = node->next;
   node->next = nullptr;
   node->prev = mNewest;
   if (mNewest)
      mNewest->next = node;
   else
      mOldest = node;
   mNewest = node;
   ++mActiveCount;
   configureParticle(*node);
   return node;
}

void z2dParticleEmitter::freeParticle(z2dParticleNode* node)
{
   if (!node)
      return;
   if (node->prev)
      node->prev->next = node->next;
   else
      mOldest = node->next;
   if (node->next)
      node->next->prev = node->prev;
   else
      mNewest = node->prev;
   node->prev = nullptr;
   node->next = mFreeList;
   mFreeList = node;
   --mActiveCount;
}
