#pragma once
// The fixed-function stages between a primitive's colour and its pixel that the batcher's looks do
// not set, as OpenGL reports them. Callers outside the batcher set them with their own calls, each
// of which hands OpenGL over first, so what is read while the batcher holds OpenGL stays true until
// the next hand-over. The batcher reads them only for a run that could draw more cheaply than it
// was asked to, and only where the cheaper way gives the same pixels.

#include "platform/types.h"

namespace DglBatch
{
   /// The tests a fragment passes before it is blended, and what it writes besides colour.
   struct FragmentStages
   {
      bool alphaTest = false;
      U32 alphaFunction = 0;
      F32 alphaReference = 0.0f;
      bool depthTest = false;
      bool depthWrites = false;
      bool stencilTest = false;
      /// Replaces blending with a bitwise operation.
      bool logicOperation = false;
      /// Makes a primitive's colour the light's rather than its own.
      bool lighting = false;

      /// The alpha test is on and drops exactly the fragments of alpha zero.
      bool alphaTestDropsOnlyClear() const;
      /// A fragment of this alpha passes the alpha test (or there is none).
      bool alphaPasses(F32 alpha) const;
      /// Neither depth nor stencil is written and no logic operation replaces blending: a
      /// fragment's only effect is its colour, blended.
      bool writesBlendedColorOnly() const;
   };

   /// Asks OpenGL (through the held table: the batcher calls it while it holds OpenGL).
   FragmentStages readFragmentStages();

   /// Whether an opaque, single-coloured rectangle drawn under these stages, with blending and
   /// texturing off, sets every pixel it covers to its colour exactly as a clear would: no test
   /// can drop a fragment and nothing (lighting, fog, stipple, culling, clip planes, a polygon
   /// mode other than fill) changes which pixels it covers or their colour. `cullingOff` is the
   /// batcher's own knowledge that culling is off; the rest is read from OpenGL.
   bool opaqueFillActsAsClear(const FragmentStages& stages, bool cullingOff);
}
