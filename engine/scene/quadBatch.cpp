/*
 * Keeps a list of the existing quad batches, which enter it on construction and leave it on
 * destruction, and separately turns a blend state and a frame area into one quad call to the
 * drawing library.
 */
#include "scene/quadBatch.h"

#include "scene/blending.h"
#include "scene/imagemaps/imageMapDatablock.h"
#include "dgl/dgl.h"

#include <algorithm>
#include <vector>

namespace
{
   std::vector<z2dQuadBatch*>& batches()
   {
      // Being local to the function, the list is built on first use, so even a batch constructed
      // during static initialisation finds it ready.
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

void z2dDrawTexturedQuad(const z2dBlendState& blend, U32 textureName, const Point2F corners[4],
                         const z2dFrameArea& area)
{
   DglQuadBlend quadBlend;
   quadBlend.enabled = blend.enabled;
   quadBlend.sourceFactor = U32(blend.srcFactor);
   quadBlend.destinationFactor = U32(blend.dstFactor);
   // Without blending the immediate drawing set opaque white, not the blend colour.
   quadBlend.color = blend.enabled ? blend.color : ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   // Ordered to pair with corners 0 to 3 by index.
   const Point2F coordinates[4] = {Point2F(area.left, area.top), Point2F(area.right, area.top),
                                   Point2F(area.right, area.bottom), Point2F(area.left, area.bottom)};
   dglDrawTexturedQuad(textureName, corners, coordinates, quadBlend);
}
