#pragma once
// Batches of textured quads that share one texture, flushed by the scene renderer after each
// layer. No kind queues quads yet, so a batch stays empty and its flush returns at once; the
// registry keeps the place where the renderer calls them, for the kind that will fill one.

#include "platform/types.h"

class z2dQuadBatch
{
public:
   /// Registers the batch in the global list; the destructor takes it out.
   z2dQuadBatch();
   ~z2dQuadBatch();
   z2dQuadBatch(const z2dQuadBatch&) = delete;
   z2dQuadBatch& operator=(const z2dQuadBatch&) = delete;

   S32 getQuadCount() const { return mQuadCount; }
   /// Draws the pending quads; nothing happens while none are pending.
   void flush(bool clear);

private:
   S32 mQuadCount = 0;
};

/// Flushes every registered batch in registration order.
void flushQuadBatches(bool clear);
