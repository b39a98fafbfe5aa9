#pragma once
// z2dTestTile: an active tile that shows a plain quad of a random colour pulsing from dark to full
// once a second, each tile at its own random point of the pulse: a quick way to see that active
// tiles are made, ticked and drawn. z2dTestTileDatablock is its datablock class (it adds nothing).

#include "scene/tiles/activeTile.h"
#include "core/color.h"

class z2dTestTileDatablock : public z2dActiveTileDatablock
{
   typedef z2dActiveTileDatablock Parent;

public:
   DECLARE_CONOBJECT(z2dTestTileDatablock);
};

class z2dTestTile : public z2dActiveTile
{
   typedef z2dActiveTile Parent;

public:
   DECLARE_CONOBJECT(z2dTestTile);

   /// Refuses a datablock that is set but is no valid z2dTestTileDatablock.
   bool onAdd() override;
   /// Phase 0, then a new random offset and colour (drawn as offset, blue, green, red).
   void initialiseTile() override;
   /// The phase runs one pulse a second.
   void updateTile(F32 sceneTime, F32 elapsed, z2dDebugStats& stats) override;
   void renderTile(const RectF& view, const RectF& clip, const Point2F quad[4]) override;
   /// The base level, then this level's "2DAT" version 1: the phase.
   bool loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy) override;
   bool saveStream(Stream& stream, U32 key, U32 serial) override;

   F32 getPhase() const { return mPhase; }
   void setPhase(F32 phase) { mPhase = phase; }
   F32 getPhaseOffset() const { return mPhaseOffset; }
   const ColorF& getColour() const { return mColour; }

private:
   F32 mPhase = 0.0f;
   F32 mPhaseOffset = 0.0f;
   ColorF mColour = ColorF(0.0f, 0.0f, 0.0f, 0.0f);
   z2dStreamKey mTestTileStreamKey;
};
