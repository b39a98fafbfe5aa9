#pragma once
// Cutting a convex polygon to the square -1..+1, which is how one polygon laid over a whole tile
// layer becomes the collision polygon of each tile it covers (each tile spans -1..+1 in its own
// coordinates).

#include "math/mPoint2.h"
#include "platform/types.h"

#include <vector>

/// The part of the convex polygon inside the square, as a convex outline without repeated or
/// straight corners; empty when the polygon does not reach into the square (touching it along an
/// edge or at a point is not reaching in).
std::vector<Point2F> z2dClipPolygonToSquare(const Point2F* points, U32 count);
