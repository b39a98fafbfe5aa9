// Reading the fragment stages the batcher does not set (dgl/dglFragmentStages.h).

#include "dgl/dglFragmentStages.h"

#include "gl/glDrawHook.h"
#include "gl/platformGL.h"

namespace
{
   bool enabled(GLenum capability)
   {
      // Asked through the held table, since the hooked call would draw the queue and hand OpenGL
      // over in the middle of the batcher's own decision.
      return ZEMORA_GL_HELD(glIsEnabled)(capability) == GL_TRUE;
   }

   /// The clip planes fixed-function OpenGL guarantees.
   constexpr U32 kClipPlanes = 6;
}

bool DglBatch::FragmentStages::alphaTestDropsOnlyClear() const
{
   // Alpha is never below zero, so "greater than zero" and "not zero" both drop exactly alpha 0.
   return alphaTest && alphaReference == 0.0f && (alphaFunction == GL_GREATER || alphaFunction == GL_NOTEQUAL);
}

bool DglBatch::FragmentStages::alphaPasses(F32 alpha) const
{
   // Must come before the switch: with the test off, readFragmentStages leaves the function at 0,
   // which matches no case and would count as a failure.
   if (!alphaTest)
      return true;
   switch (alphaFunction)
   {
   case GL_NEVER:
      return false;
   case GL_LESS:
      return alpha < alphaReference;
   case GL_EQUAL:
      return alpha == alphaReference;
   case GL_LEQUAL:
      return alpha <= alphaReference;
   case GL_GREATER:
      return alpha > alphaReference;
   case GL_NOTEQUAL:
      return alpha != alphaReference;
   case GL_GEQUAL:
      return alpha >= alphaReference;
   // GL_ALWAYS passes; a value that is no known comparison fails, so opaqueFillActsAsClear then
   // refuses the clear.
   default:
      return alphaFunction == GL_ALWAYS;
   }
}

bool DglBatch::FragmentStages::writesBlendedColorOnly() const
{
   // Without the depth test no depth is written, whatever the mask says.
   return !(depthTest && depthWrites) && !stencilTest && !logicOperation;
}

DglBatch::FragmentStages DglBatch::readFragmentStages()
{
   FragmentStages stages;
   stages.alphaTest = enabled(GL_ALPHA_TEST);
   if (stages.alphaTest)
   {
      GLint function = 0;
      GLfloat reference = 0.0f;
      ZEMORA_GL_HELD(glGetIntegerv)(GL_ALPHA_TEST_FUNC, &function);
      ZEMORA_GL_HELD(glGetFloatv)(GL_ALPHA_TEST_REF, &reference);
      stages.alphaFunction = U32(function);
      stages.alphaReference = reference;
   }
   // With the test off the mask is not queried and depthWrites stays false, whatever OpenGL's mask
   // is.
   stages.depthTest = enabled(GL_DEPTH_TEST);
   if (stages.depthTest)
   {
      GLboolean mask = GL_FALSE;
      ZEMORA_GL_HELD(glGetBooleanv)(GL_DEPTH_WRITEMASK, &mask);
      stages.depthWrites = mask == GL_TRUE;
   }
   stages.stencilTest = enabled(GL_STENCIL_TEST);
   stages.logicOperation = enabled(GL_COLOR_LOGIC_OP);
   stages.lighting = enabled(GL_LIGHTING);
   return stages;
}

bool DglBatch::opaqueFillActsAsClear(const FragmentStages& stages, bool cullingOff)
{
   // Opaque means alpha 1: GL_GREATER with reference 0.5 passes, GL_LESS with reference 1 does
   // not. The depth test rules a clear out even with depth writes off, because it can still drop
   // fragments.
   if (!stages.alphaPasses(1.0f) || stages.depthTest || stages.stencilTest || stages.logicOperation)
      return false;
   // Culling is queried only when the caller cannot vouch that it is off.
   if (stages.lighting || enabled(GL_FOG) || enabled(GL_POLYGON_STIPPLE) || (!cullingOff && enabled(GL_CULL_FACE)))
      return false;
   for (U32 plane = 0; plane < kClipPlanes; ++plane)
      if (enabled(GLenum(GL_CLIP_PLANE0 + plane)))
         return false;
   // OpenGL returns two modes here, front and back, so the array needs both elements. The zeros
   // are not GL_FILL, so a query that writes nothing gives false.
   GLint modes[2] = {0, 0};
   ZEMORA_GL_HELD(glGetIntegerv)(GL_POLYGON_MODE, modes);
   return modes[0] == GL_FILL && modes[1] == GL_FILL;
}
