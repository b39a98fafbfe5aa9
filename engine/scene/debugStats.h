#pragma once
// The per-tick statistics of a scene graph. Counters of the current tick and of the last render;
// the scene window's debug banner prints them. Zeroed at the start of every tick.

#include "platform/types.h"

struct z2dDebugStats
{
   U32 potRender = 0;
   U32 actRender = 0;
   F32 renderHit = 0.0f;
   U32 sortedObjects = 0;
   U32 potCol = 0;
   U32 actCol = 0;
   F32 colHit = 0.0f;
   U32 contacts = 0;
   U32 particlesFree = 0;
   U32 particlesUsed = 0;
   U32 binRelocations = 0;
   U32 binSearches = 0;
   U32 binCollisions = 0;

   void reset() { *this = z2dDebugStats(); }
};
