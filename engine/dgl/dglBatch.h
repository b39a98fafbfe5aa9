#pragma once
// The drawing library's batcher. Lines, rectangles, bitmaps and text do not call OpenGL: they
// append their vertices (position, texture coordinates, colour) to one client-side array, and a
// run of primitives that share a look (primitive kind, texture, texture environment) and a clip is
// drawn with one glDrawArrays when something changes or when anything else calls OpenGL.
//
// Clipping: while the canvas's clip rectangles are in force the projection is the whole window,
// set once, and a clip rectangle is the scissor box. A primitive that lies inside its clip
// rectangle is not cut by it, so it joins the run whatever the run's scissor is, as long as it
// lies inside that too: consecutive controls draw in one run although each has its own clip.
//
// Any other OpenGL caller (a control's own glBegin, the shape renderer, a texture upload, a
// screen grab, the swap) goes through the pending-draw hook of gl/glDrawHook.h: the queue is
// drawn and OpenGL is put in the state the immediate functions would have left it in, including
// the per-rectangle projection and viewport of the last clip rectangle. dglFlush does the same.

#include "core/color.h"
#include "math/mRect.h"
#include "platform/types.h"

namespace DglBatch
{
   /// One vertex as the client arrays read it (20 bytes).
   struct Vertex
   {
      F32 x, y;
      F32 u, v;
      U8 red, green, blue, alpha;
   };
   static_assert(sizeof(Vertex) == 20, "the arrays are read with a 20-byte stride");

   enum class Primitive : U8
   {
      Lines,
      Triangles,
      Quads,
   };

   /// What a run of vertices shares.
   struct Look
   {
      Primitive primitive = Primitive::Triangles;
      bool textured = false;
      U32 texture = 0;
      /// Texture environment GL_BLEND with this colour instead of GL_MODULATE.
      bool blendColor = false;
      ColorI environment;
      /// Every quad of the run copies the texture's texels one to one onto whole pixels, so the
      /// run samples with nearest filtering: the same texels as the texture's linear filter reads
      /// at their centres, at a fraction of the rasteriser's cost. Only for a texture whose
      /// `linearOneLevel` holds; the texture's own filter is put back before anything else sees it.
      bool nearest = false;
      /// Blending and its factors (glBlendFunc's values); the GUI's primitives blend by alpha.
      bool blend = true;
      U32 sourceFactor = 0x0302;      // GL_SRC_ALPHA
      U32 destinationFactor = 0x0303; // GL_ONE_MINUS_SRC_ALPHA
      /// One colour for the whole run, given as floats as the current colour (the colour array
      /// off), instead of each vertex's bytes: a scene object's blend colour reaches OpenGL
      /// exactly as its immediate drawing gave it.
      bool runColor = false;
      ColorF color;

      bool operator==(const Look& other) const
      {
         return primitive == other.primitive && textured == other.textured && texture == other.texture &&
                blendColor == other.blendColor && (!blendColor || environment == other.environment) &&
                nearest == other.nearest && blend == other.blend &&
                (!blend || (sourceFactor == other.sourceFactor && destinationFactor == other.destinationFactor)) &&
                runColor == other.runColor && (!runColor || color == other.color);
      }
   };

   /// The pixels a primitive may touch: [x0, x1) x [y0, y1) in window coordinates.
   struct Bounds
   {
      S32 x0, y0, x1, y1;
   };
   /// The pixel box around float corners, widened by `margin` pixels; a corner that is not a
   /// finite number gives a box no clip rectangle contains.
   Bounds boundsOf(const F32* xs, const F32* ys, U32 count, S32 margin = 0);

   /// What OpenGL is left with after a primitive in immediate drawing; restored when the queue is
   /// handed over to another caller.
   enum class Exit : U8
   {
      None,
      /// Blending on, texturing off, the current colour the primitive's.
      Untextured,
      /// Blending and texturing off, the current colour the modulation colour.
      Bitmap,
      /// Blending, texturing and the client arrays off.
      Text,
      /// Texturing off; blending, its factors and the current colour the last run's (a scene
      /// object's textured quad).
      RunLook,
   };

   /// Batching is on unless switched off (dglSetBatching, `$pref::OpenGL::noBatching` or
   /// ZEMORA_NO_BATCHING in the environment).
   bool isOn();
   void setOn(bool on);
   /// Reads the preference and the environment; called when a frame is handed over.
   void readSwitch();

   /// Makes the rectangle the clip of the primitives that follow.
   void setClipRect(const RectI& rect);
   /// Whether what is queued now is drawn in window coordinates (under a clip rectangle), where a
   /// whole-pixel position stays one.
   bool inWindowSpace();

   /// Room for count vertices (at most VertexCapacity) of the look, which the caller fills, each
   /// in `color`: the run keeps note of whether all its vertices share one colour, which draws a
   /// textured run without its colour array. Null when the clip rectangle is empty: nothing of it
   /// would show.
   Vertex* append(const Look& look, const Bounds& bounds, U32 count, const ColorI& color);
   /// The same for vertices that are not all in one colour.
   Vertex* append(const Look& look, const Bounds& bounds, U32 count);
   constexpr U32 VertexCapacity = 16384;

   /// Face culling off for what follows, as the GUI has it for every control: set once while the
   /// batcher holds OpenGL, and in place for the next caller it hands over to.
   void disableCulling();

   /// Notes the state the immediate primitive would have left.
   void noteExit(Exit exit, const ColorI& color = ColorI(255, 255, 255, 255), bool resetEnvironment = false);
   /// Notes Exit::RunLook: the blending and colour of this look are what immediate drawing left.
   void noteExit(const Look& look);

   /// Draws the queue and hands OpenGL over (dglFlush).
   void handOver();

   inline void setVertex(Vertex& vertex, F32 x, F32 y, F32 u, F32 v, const ColorI& color)
   {
      vertex.x = x;
      vertex.y = y;
      vertex.u = u;
      vertex.v = v;
      vertex.red = color.red;
      vertex.green = color.green;
      vertex.blue = color.blue;
      vertex.alpha = color.alpha;
   }
}
