#pragma once
// Batches of textured quads that share one texture, flushed by the scene renderer after each
// layer. No kind queues quads yet, so a batch stays empty and its flush returns at once; the
// registry keeps the place where the renderer calls them, for the kind that will fill one.
// The sprites' own quads need no batch of their own: z2dDrawTexturedQuad hands them to the
// drawing library's batcher, which draws runs of them and keeps the layers' order.

#include "math/mPoint2.h"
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

struct z2dBlendState;
struct z2dFrameArea;

/// Draws one textured quad of a scene object the way its kinds show a frame: the area's (left,
/// top) at corner 0, (right, top) at corner 1, (right, bottom) at corner 2 and (left, bottom) at
/// corner 3, the texture modulated under the object's blend state (its colour while blending,
/// opaque white without). The quad goes into the drawing library's queue, so the sprites of a
/// layer that share a texture and a blend are one draw; with the no-batching switch it is drawn
/// at once. Texturing is off afterwards; the blending and colour stay the object's.
void z2dDrawTexturedQuad(const z2dBlendState& blend, U32 textureName, const Point2F corners[4],
                         const z2dFrameArea& area);
