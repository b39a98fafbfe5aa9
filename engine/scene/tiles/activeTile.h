#pragma once
// z2dActiveTile: a small simulation object that stands in a tile cell instead of a picture. The
// tile map creates one per cell set to an active tile, ticks it every scene tick and lets it draw
// itself into the cell's quad. Games derive their own kinds from it and name the class in
// setActiveTile; this base fixes the contract and does nothing itself.
//
// z2dActiveTileDatablock is the datablock class meant for active tiles; it adds nothing to the
// base 2D datablock.

#include "scene/baseDatablock.h"
#include "scene/debugStats.h"
#include "scene/objectStream.h"
#include "math/mPoint2.h"
#include "math/mRect.h"
#include "sim/simObject.h"

class z2dActiveTileDatablock : public z2dBaseDatablock
{
   typedef z2dBaseDatablock Parent;

public:
   DECLARE_CONOBJECT(z2dActiveTileDatablock);
};

class z2dActiveTile : public SimObject
{
   typedef SimObject Parent;

public:
   z2dActiveTile() = default;
   ~z2dActiveTile() override = default;
   DECLARE_CONOBJECT(z2dActiveTile);

   /// Refuses a datablock that is set but not valid.
   bool onAdd() override;

   /// Run right after the tile map registered the object, and again by a layer's resetLayer.
   virtual void initialiseTile() {}
   /// Once per scene tick while the tile's definition lives.
   virtual void updateTile(F32 sceneTime, F32 elapsed, z2dDebugStats& stats) {}
   /// Draws into the cell's quad: A the cell's first corner, B one tile along the layer's x edge,
   /// C the opposite corner, D one tile along the y edge, in world coordinates.
   virtual void renderTile(const RectF& view, const RectF& clip, const Point2F quad[4]) {}
   /// The "2DAT" stream, version 1 with an empty body; derived kinds read and write this level
   /// first, then their own "2DAT" level (scene/tiles/activeTileStream.cpp).
   virtual bool loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy);
   virtual bool saveStream(Stream& stream, U32 key, U32 serial);
   static constexpr U32 StreamHeaderId = z2dStreamId("2DAT");

   void setDatablock(z2dActiveTileDatablock* datablock) { mDatablock = datablock; }
   z2dActiveTileDatablock* getDatablock() const { return mDatablock; }

private:
   WatchedObjectPtr<z2dActiveTileDatablock> mDatablock;
   z2dStreamKey mStreamKey;
};
