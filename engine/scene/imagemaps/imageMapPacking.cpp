#include "scene/imagemaps/imageMapPacking.h"

#include <algorithm>

namespace
{
   /// One rectangle of a page's free-area tree. A leaf without children is free or holds exactly
   /// one frame; a split node holds nothing itself.
   struct cFreeAreaNode
   {
      bool used = false;
      U32 x = 0, y = 0, width = 0, height = 0;
      S32 firstChild = -1, secondChild = -1;
      S32 parent = -1;
      /// The widest and the tallest free leaf below (or of) this node that can still take a
      /// frame; 0 when none can. A subtree whose figures are below a frame's holds no leaf for it.
      U32 roomWidth = 0, roomHeight = 0;
   };

   /// The nodes of one page, addressed by index so the pool may move as it grows. Reused from
   /// trial to trial.
   ///
   /// A frame goes into the first free leaf, in depth-first order (first child before second),
   /// that is at least as large. Every node carries the widest and tallest usable leaf below it,
   /// so the walk skips every subtree that holds no such leaf and an insert costs the depth of
   /// the places it could go, not the size of the page's tree. The frames of a page arrive
   /// lowest first, so a free leaf lower than the current frame can never take a later one: the
   /// walk retires it, which keeps the figures above it tight.
   class FreeAreaTree
   {
   public:
      void reset(U32 width, U32 height)
      {
         mNodes.clear();
         cFreeAreaNode root;
         root.width = width;
         root.height = height;
         root.roomWidth = width;
         root.roomHeight = height;
         mNodes.push_back(root);
         mLowest = 0;
      }

      /// The leaf of exactly w x h now holding the frame, or -1. Frames come no lower than the
      /// one before (since the last reset). Walked with a stack of its own: a page of thousands
      /// of small frames makes a tree far deeper than recursion should go.
      S32 insert(U32 w, U32 h)
      {
         mLowest = std::max(mLowest, h);
         mStack.clear();
         mStack.push_back(0);
         while (!mStack.empty())
         {
            const S32 id = mStack.back();
            mStack.pop_back();
            const cFreeAreaNode node = mNodes[size_t(id)];
            if (node.roomWidth < w || node.roomHeight < h)
               continue;
            if (node.firstChild >= 0)
            {
               mStack.push_back(node.secondChild);
               mStack.push_back(node.firstChild);
               continue;
            }
            if (node.width < w || node.height < h)
            {
               // Too narrow for this frame; too low for every frame still to come.
               if (node.height < mLowest)
                  retire(id);
               continue;
            }
            if (node.width == w && node.height == h)
            {
               retire(id);
               mNodes[size_t(id)].used = true;
               return id;
            }
            cFreeAreaNode first, second;
            first.parent = second.parent = id;
            if (node.width - w > node.height - h)
            {
               first.x = node.x, first.y = node.y, first.width = w, first.height = node.height;
               second.x = node.x + w, second.y = node.y, second.width = node.width - w, second.height = node.height;
            }
            else
            {
               first.x = node.x, first.y = node.y, first.width = node.width, first.height = h;
               second.x = node.x, second.y = node.y + h, second.width = node.width, second.height = node.height - h;
            }
            first.roomWidth = first.width, first.roomHeight = first.height;
            second.roomWidth = second.width, second.roomHeight = second.height;
            const S32 firstId = S32(mNodes.size());
            mNodes.push_back(first);
            mNodes.push_back(second);
            mNodes[size_t(id)].firstChild = firstId;
            mNodes[size_t(id)].secondChild = firstId + 1;
            // The first child is at least w x h, so the frame lands inside it; its own figures
            // let it through the check above.
            mStack.push_back(firstId);
         }
         return -1;
      }

      const cFreeAreaNode& node(S32 id) const { return mNodes[size_t(id)]; }

   private:
      /// The leaf takes no more frames: its figures go to 0 and the nodes above take their
      /// figures from their children again, up to the first that does not change.
      void retire(S32 id)
      {
         mNodes[size_t(id)].roomWidth = mNodes[size_t(id)].roomHeight = 0;
         for (S32 up = mNodes[size_t(id)].parent; up >= 0; up = mNodes[size_t(up)].parent)
         {
            cFreeAreaNode& node = mNodes[size_t(up)];
            const cFreeAreaNode& a = mNodes[size_t(node.firstChild)];
            const cFreeAreaNode& b = mNodes[size_t(node.secondChild)];
            const U32 roomWidth = std::max(a.roomWidth, b.roomWidth);
            const U32 roomHeight = std::max(a.roomHeight, b.roomHeight);
            if (roomWidth == node.roomWidth && roomHeight == node.roomHeight)
               break;
            node.roomWidth = roomWidth;
            node.roomHeight = roomHeight;
         }
      }

      std::vector<cFreeAreaNode> mNodes;
      std::vector<S32> mStack;
      U32 mLowest = 0;
   };

   class PagePacker
   {
   public:
      PagePacker(std::vector<cFrameIn>& frames, U32 maxSize, bool preferPerf, bool filterPad, z2dPackingResult& result)
         : mFrames(frames), mMax(maxSize), mPreferPerf(preferPerf), mFilterPad(filterPad), mResult(result)
      {
      }

      /// Sizes one page by trying candidate sizes, then places what fits on it.
      void packPage(S32 pageIndex)
      {
         std::stable_sort(mFrames.begin(), mFrames.end(),
                          [](const cFrameIn& a, const cFrameIn& b) { return a.paddedHeight > b.paddedHeight; });

         U32 height = z2dNextPow2(U32(mFrames.back().paddedHeight));
         U32 width = mMax;
         U64 neededArea = 0;
         U32 widest = 0;
         for (const cFrameIn& frame : mFrames)
         {
            neededArea += U64(U32(frame.paddedWidth)) * U32(frame.paddedHeight);
            widest = std::max(widest, U32(frame.paddedWidth));
         }

         Trial best{mMax, mMax, 0, mMax * mMax, mMax};
         U32 trials = 0;
         U32 minimumHeight = 0;
         U32 minimumWidth = 0;
         // Checked before the first step too: under a limit that is not a power of two the first
         // trial height may already exceed it, and then the whole-limit default stands.
         while (height <= mMax && width >= widest && width > 0)
         {
            ++mResult.iterations;
            if (U64(width) * height < neededArea)
            {
               height <<= 1;
               continue;
            }
            if (height != minimumHeight)
            {
               minimumHeight = height;
               minimumWidth = getMinimumPageWidth(mFrames, height);
            }
            if (width < minimumWidth || minimumWidth > mMax)
            {
               height <<= 1;
               continue;
            }
            Trial trial{width, height, 0, 0, width > height ? width - height : height - width};
            testPageSize(trial);
            if (trials++ == 0 || isBetter(trial, best))
               best = trial;
            width >>= 1;
         }

         z2dPackedPage page;
         page.pageIndex = pageIndex;
         page.width = best.width;
         page.height = best.height;
         placeFramesOnPage(page);
         mResult.totalTexels += page.width * page.height;
         mResult.pages.push_back(page);
      }

   private:
      struct Trial
      {
         U32 width, height;
         U32 frames;
         U32 unused;
         U32 squareness;
      };

      bool isBetter(const Trial& trial, const Trial& best) const
      {
         if (mPreferPerf)
            return trial.frames > best.frames || (trial.frames == best.frames && trial.squareness < best.squareness) ||
                   (trial.frames == best.frames && trial.unused < best.unused);
         return trial.unused < best.unused || (trial.unused == best.unused && trial.squareness < best.squareness) ||
                (trial.unused == best.unused && trial.frames > best.frames);
      }

      void testPageSize(Trial& trial)
      {
         mTree.reset(trial.width, trial.height);
         trial.unused = trial.width * trial.height;
         for (auto frame = mFrames.rbegin(); frame != mFrames.rend(); ++frame)
            if (mTree.insert(U32(frame->paddedWidth), U32(frame->paddedHeight)) >= 0)
            {
               trial.unused -= U32(frame->paddedWidth) * U32(frame->paddedHeight);
               ++trial.frames;
            }
      }

      void placeFramesOnPage(z2dPackedPage& page)
      {
         mTree.reset(page.width, page.height);
         U32 unused = page.width * page.height;
         // Measured against the texture the page becomes: the texture manager pads a side that is
         // not a power of two, and a frame must sample its own texels there.
         const F32 reciprocalWidth = 1.0f / F32(z2dNextPow2(page.width));
         const F32 reciprocalHeight = 1.0f / F32(z2dNextPow2(page.height));
         std::vector<cFrameIn> keptAside;
         for (auto frame = mFrames.rbegin(); frame != mFrames.rend(); ++frame)
         {
            const S32 id = mTree.insert(U32(frame->paddedWidth), U32(frame->paddedHeight));
            if (id < 0)
            {
               keptAside.push_back(*frame);
               continue;
            }
            unused -= U32(frame->paddedWidth) * U32(frame->paddedHeight);
            const cFreeAreaNode& node = mTree.node(id);
            cFrameOut out;
            out.frameIndex = frame->frameIndex;
            out.page = page.pageIndex;
            out.srcX = frame->srcX;
            out.srcY = frame->srcY;
            out.srcWidth = frame->srcWidth;
            out.srcHeight = frame->srcHeight;
            const S32 ring = mFilterPad ? 1 : 0;
            out.pageX = S32(node.x) + ring;
            out.pageY = S32(node.y) + ring;
            out.pageWidth = S32(node.width) - 2 * ring;
            out.pageHeight = S32(node.height) - 2 * ring;
            out.areaLeft = F32(out.pageX) * reciprocalWidth;
            out.areaTop = F32(out.pageY) * reciprocalHeight;
            out.areaWidth = F32(out.pageWidth) * reciprocalWidth;
            out.areaHeight = F32(out.pageHeight) * reciprocalHeight;
            out.areaRight = out.areaLeft + out.areaWidth;
            out.areaBottom = out.areaTop + out.areaHeight;
            mResult.frames.push_back(out);
            ++page.frameCount;
         }
         // Collected lowest first; back to tallest first for the next page.
         std::reverse(keptAside.begin(), keptAside.end());
         mFrames.swap(keptAside);
         mResult.unusedTexels += unused;
      }

      std::vector<cFrameIn>& mFrames;
      const U32 mMax;
      const bool mPreferPerf;
      const bool mFilterPad;
      z2dPackingResult& mResult;
      FreeAreaTree mTree;
   };
}

U32 getMinimumPageWidth(const std::vector<cFrameIn>& framesTallestFirst, U32 height)
{
   if (framesTallestFirst.empty())
      return 0;
   size_t current = framesTallestFirst.size() - 1;
   U64 width = U32(framesTallestFirst[current].paddedWidth);
   while (current > 0 &&
          U64(U32(framesTallestFirst[current - 1].paddedHeight)) + U32(framesTallestFirst[current].paddedHeight) > height)
   {
      --current;
      width += U32(framesTallestFirst[current].paddedWidth);
   }
   return width > 0xFFFFFFFFull ? 0xFFFFFFFFu : U32(width);
}

void packImageMapFrames(std::vector<cFrameIn>& frames, U32 maxTextureSize, bool preferPerf, bool filterPad,
                        z2dPackingResult& result)
{
   result = z2dPackingResult{};
   if (maxTextureSize == 0)
      return;
   PagePacker packer(frames, maxTextureSize, preferPerf, filterPad, result);
   for (S32 page = 0; !frames.empty(); ++page)
   {
      const size_t before = frames.size();
      packer.packPage(page);
      // Cannot happen for validated frames (the lowest always fits an empty page); a guard
      // against looping forever on frames validation did not see.
      if (frames.size() == before)
         break;
   }
   std::stable_sort(result.frames.begin(), result.frames.end(),
                    [](const cFrameOut& a, const cFrameOut& b) { return a.frameIndex < b.frameIndex; });
}
