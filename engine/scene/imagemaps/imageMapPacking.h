#pragma once
// Packing an image map's frames onto texture pages: every page is as large as a search over
// candidate sizes finds best, frames are placed by a free-area tree that splits the page into
// exact-fit leaves, and what one page cannot hold spills onto the next. The packer knows nothing
// of bitmaps or textures, so the search can be run (and tested) on any frame set and limit.

#include "platform/types.h"

#include <vector>

/// The smallest power of two not below value (1 for 0), at most 2^31: the texture side hardware
/// that wants power-of-two textures gives an image or page of that many texels.
inline U32 z2dNextPow2(U32 value)
{
   U32 result = 1;
   while (result < value && result < 0x80000000u)
      result <<= 1;
   return result;
}

/// A frame acquired from the source bitmap: the input of the packing.
struct cFrameIn
{
   S32 frameIndex = 0;
   S32 srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
   S32 paddedX = 0, paddedY = 0;
   /// The source size, plus two texels each way when the frame is filter-padded.
   S32 paddedWidth = 0, paddedHeight = 0;
};

/// A placed frame: where it sits on which page and the texture coordinates to draw it with.
struct cFrameOut
{
   S32 frameIndex = 0;
   S32 page = 0;
   S32 srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
   /// The frame's own texels on the page; any padding ring lies around this rectangle.
   S32 pageX = 0, pageY = 0, pageWidth = 0, pageHeight = 0;
   F32 areaLeft = 0, areaTop = 0, areaRight = 0, areaBottom = 0, areaWidth = 0, areaHeight = 0;
};

/// The size and content of one page as the packing chose it.
struct z2dPackedPage
{
   S32 pageIndex = 0;
   S32 frameCount = 0;
   U32 width = 0, height = 0;
};

struct z2dPackingResult
{
   /// Record i is frame i.
   std::vector<cFrameOut> frames;
   std::vector<z2dPackedPage> pages;
   U32 unusedTexels = 0;
   U32 totalTexels = 0;
   /// Page-size steps taken over all pages.
   U32 iterations = 0;
};

/// The narrowest page of that height the frames (sorted tallest first) could need: the lowest
/// frame alone when the two lowest stack within the height, else the widths summed for as long as
/// neighbouring frames cannot stack.
U32 getMinimumPageWidth(const std::vector<cFrameIn>& framesTallestFirst, U32 height);

/// Packs every frame (whose padded sides are all at most maxTextureSize, as validation ensures)
/// onto pages no side of which exceeds maxTextureSize. The frame list is consumed. The texture
/// area of a frame is measured against the power-of-two texture its page becomes.
void packImageMapFrames(std::vector<cFrameIn>& frames, U32 maxTextureSize, bool preferPerf, bool filterPad,
                        z2dPackingResult& result);
