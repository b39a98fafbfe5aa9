#pragma once
// The index arithmetic every walk over a tile layer shares: a content coordinate measured in tiles
// split into the tile that holds it and how far into that tile it lies, and an unbounded tile
// index folded back into the grid for layers that repeat.

#include "math/mPoint2.h"
#include "platform/types.h"

struct z2dTileSplit
{
   S64 index = 0;
   /// In 0..1; the offset of the first tile edge before the point is fraction x tile size.
   F64 fraction = 0.0;
};

/// Beyond this many tiles from the origin a float pan carries no fraction and an index no longer
/// fits the walks' arithmetic: such values are refused rather than wrapped.
constexpr F64 z2dTileIndexLimit = 4503599627370496.0; // 2^52

/// v >= 0: floor and the rest. v < 0: fraction = v - trunc(v) + 1 and index = trunc(v - fraction
/// + 0.5) - 1, which equals floor for a non-whole v and gives index v - 1 with a whole tile of
/// fraction for a whole negative v (both describe the same first edge). False for a value that is
/// not finite or lies beyond z2dTileIndexLimit.
bool z2dSplitTileCoordinate(F64 v, z2dTileSplit& split);

/// i itself when 0 <= i < count, else the true remainder in 0..count-1 (also for negative i).
S64 z2dWrapTileIndex(S64 i, S64 count);

/// One axis of a walk over the cells that reach a span, in steps of stride cells (1 unless the
/// tiles are smaller than what can show, below). count steps from the unwrapped index first, the
/// first one's leading edge at start (before the span's start by the split's fraction of a tile);
/// of them, the steps from inFirst on (inCount of them) reach cells that lie in the grid or, with
/// wrap, anywhere. The counts are bounded by MaxWalkCells, so no view, however far out it is
/// zoomed, makes a frame walk more than that many steps per axis.
struct z2dTileAxisWalk
{
   static constexpr S64 MaxWalkCells = 4096;
   S64 first = 0;
   S64 count = 0;
   F64 start = 0.0;
   S64 inFirst = 0;
   S64 inCount = 0;
   S64 stride = 1;
   /// The cells (offsets from first) that lie in the grid or, with wrap, anywhere.
   S64 inCellFirst = 0, inCellEnd = 0;

   /// The cell (offset from first) that stands for step: its first cell, kept within the grid.
   S64 cellOf(S64 step) const
   {
      const S64 cell = step * stride;
      return cell < inCellFirst ? inCellFirst : cell >= inCellEnd ? inCellEnd - 1 : cell;
   }
};

/// contentStart is the content coordinate (pan included) of spanStart; the number of cells is
/// ceil((span + offset) / tile) with extraLength added to the span, less one when wholeLess is
/// set and the offset is zero. False when the pan or span cannot be split. shownLength is the
/// smallest length that can show (a pixel of the view, 0 for no such bound): tiles smaller than
/// it are walked in steps of as many whole tiles as fit in it, one cell standing for each step, so
/// a frame's work follows the pixels of the view rather than the number of tiles in it.
bool z2dPlanTileAxisWalk(F64 spanStart, F64 spanLength, F64 contentStart, F64 tileSize, S64 tileCount, bool wrap,
                         F64 extraLength, bool wholeLess, z2dTileAxisWalk& walk, F64 shownLength = 0.0);

/// Whether a tile quad (A, B, C, D) of a layer turned by rotation degrees meets a box: one corner
/// inside it (edges included), one edge crossing it, or the box's corners inside the tile (the box
/// lying within the tile), tested in the layer's own frame.
bool z2dTileQuadReachesBox(const Point2F quad[4], const Point2F& boxMin, const Point2F& boxMax, F32 rotation);
