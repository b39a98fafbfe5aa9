/*
 * Each batch enters one shared list when constructed and leaves it when destroyed, and
 * flushQuadBatches walks that list.
 */
#include "Z2D/z2dQuadBatch.h"

#include <algorithm>
#include <vector>

namespace
{
   std::vector<z2dQuadBatch*>& batches()
   {
      // Built on first use, so a batch that is itself a static object can register during
      // start-up.
      static std::vector<z2dQuadBatch*> list;
      return list;
   }
}

z2dQuadBatch::z2dQuadBatch()
{
   batches().push_back(this);
}

z2dQuadBatch::~z2dQuadBatch()
{
   std::vector<z2dQuadBatch*>& list = batches();
   list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void z2dQuadBatch::flush(bool clear)
{
   // Nothing queues quads yet: a batch is always empty.
   if (mQuadCount == 0)
      return;
   if (clear)
      mQuadCount = 0;
}

void flushQuadBatches(bool clear)
{
   for (z2dQuadBatch* batch : batches())
      batch->flush(clear);
}
