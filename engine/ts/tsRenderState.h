#pragma once
// The one render state shared by a shape instance and its meshes while a detail is drawn: what the
// instance publishes (fraction, node transforms, billboard scale, alpha), the texturing mode it
// chose, and the material state the meshes keep between primitives. Main thread only.

#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "platform/types.h"

struct TSRenderState
{
   /// Texturing modes.
   enum : S32
   {
      NoDetailMap = 4,
      DetailMapSameUnitAfter = 5,
      DetailMapSameUnitBefore = 6,
      DetailMapSeparatePass = 7,
   };

   // ---- published by the instance for one detail ----
   F32 intraDetail = 1.0f;
   S32 detail = -1;
   const MatrixF* nodeTransforms = nullptr;
   const Point3F* billboardScale = nullptr;
   bool alphaOverride = false;
   F32 alpha = 1.0f;

   // ---- chosen by setupTexturing ----
   S32 texturingMode = NoDetailMap;
   U32 baseUnit = 0;
   U32 detailUnit = 0;
   F32 detailMapAlpha = 1.0f;

   // ---- kept while drawing ----
   U32 currentMaterial = 0x10000000;
   U32 currentFlags = 0;
   F32 currentDetailScale = 1.0f;
   bool lightingWasOn = false;
   bool fadeTranslucent = false;
   bool texturingOn = false;
   /// Visibility fade, reflection amount, a factor that stays 1, instance alpha.
   F32 fade[4] = {1.0f, 1.0f, 1.0f, 1.0f};
   F32 fadeProduct = 1.0f;
};

extern TSRenderState gTSRenderState;
