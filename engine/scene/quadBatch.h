#pragma once
// The registered quad batches: a kind may register one (the static sprites do), and the registry
// lists them. No batch holds quads and the renderer flushes none: every scene quad goes into the
// drawing library's queue (z2dDrawTexturedQuad below and dgl/dglScene.h), which draws runs of them
// across layers and keeps the layers' order.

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
};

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
