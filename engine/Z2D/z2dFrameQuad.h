#pragma once
// The one textured quad a sprite draws: a frame's texture area over the object's four world clip
// points. The clip points already carry the size, rotation and flips, so a flipped sprite shows
// its frame mirrored without touching the texture coordinates.

#include "Z2D/z2dImageMapDatablock.h"
#include "math/mPoint2.h"

struct TextureObject;

/// Binds texture (modulated by the current colour) and draws area over corners 0 to 3; texturing
/// is left enabled, the caller switches it off after its blending.
void drawFrameQuad(const Point2F corners[4], const TextureObject* texture, const z2dFrameArea& area);
