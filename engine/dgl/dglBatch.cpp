// The batcher (dgl/dglBatch.h): the queue, the OpenGL state it keeps while it holds OpenGL, and
// the hand-over to other callers.

#include "dgl/dglBatch.h"

#include "dgl/dglFragmentStages.h"
#include "console/console.h"
#include "gl/glDrawHook.h"
#include "gl/platformGL.h"
#include "platform/platformWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
   using DglBatch::Bounds;
   using DglBatch::Exit;
   using DglBatch::Look;
   using DglBatch::Primitive;
   using DglBatch::Vertex;

   bool environmentSaysNoBatching()
   {
      const char* value = std::getenv("ZEMORA_NO_BATCHING");
      return value && value[0] && std::strcmp(value, "0") != 0;
   }

   bool gOn = !environmentSaysNoBatching();
   /// The preference as last read, so that dglSetBatching holds until the preference changes.
   bool gLastPreference = false;

   Vertex gVertices[DglBatch::VertexCapacity];
   U32 gWritten = 0;

   /// The run waiting for its draw.
   struct Run
   {
      bool pending = false;
      Look look;
      U32 first = 0;
      U32 count = 0;
      /// Drawn in window coordinates under the whole-window projection (else under whatever
      /// projection OpenGL had).
      bool windowSpace = false;
      Bounds bounds{0, 0, 0, 0};
      /// Some primitive of the run is cut by its clip rectangle, which is then the run's scissor.
      bool cut = false;
      RectI scissor;
      /// Every vertex of the run is in `firstColor`: noted as the vertices are added, so the draw
      /// need not look at them.
      bool oneColor = false;
      ColorI firstColor;
   } gRun;

   /// The clip rectangle; in force (`gWindowSpace`) from dglSetClipRect until OpenGL is handed over,
   /// which leaves the rectangle's own projection and viewport in OpenGL.
   RectI gClip;
   bool gWindowSpace = false;

   /// What the batcher has set in OpenGL since it last took it; forgotten at each hand-over.
   struct Held
   {
      bool taken = false;
      bool arrays = false;
      /// The colour array is on (off while a run has one colour of its own).
      bool colorArray = false;
      bool blendKnown = false;
      bool blend = false;
      bool factorsKnown = false;
      U32 sourceFactor = 0, destinationFactor = 0;
      bool runColorKnown = false;
      ColorF runColor;
      /// The blending and colour Exit::RunLook restores.
      Look exitLook;
      bool lightingOff = false;
      S8 texturing = -1;
      bool textureKnown = false;
      U32 texture = 0;
      /// The bound texture samples nearest for an exact run; only the bound texture ever does, so
      /// its linear filter is put back before another is bound and at the hand-over.
      bool boundSamplesNearest = false;
      U32 environmentMode = 0;
      bool environmentColorKnown = false;
      ColorI environmentColor;
      bool cullingRequested = false;
      bool cullingOff = false;
      bool windowProjection = false;
      Point2I windowSize{0, 0};
      bool scissorOn = false;
      bool scissorKnown = false;
      RectI scissor;
      /// The fragment stages others left, read when a run first needs them.
      bool stagesKnown = false;
      DglBatch::FragmentStages stages;
      /// The alpha test is off for runs it changes nothing for; on again for the next run that
      /// needs it and at the hand-over.
      bool alphaTestSuspended = false;
      Exit exit = Exit::None;
      ColorI exitColor;
      bool exitResetsEnvironment = false;
   } gHeld;

   void onOutsideCall(bool discard);

   /// OpenGL is the batcher's until the next outside call: the guards go in.
   void take()
   {
      if (!gHeld.taken)
      {
         gHeld = Held{};
         gHeld.taken = true;
      }
      if (!OpenGL::isDrawHookArmed())
         OpenGL::armDrawHook(&onOutsideCall);
   }

   bool inside(const Bounds& bounds, const RectI& rect)
   {
      return bounds.x0 >= rect.point.x && bounds.y0 >= rect.point.y &&
             bounds.x1 <= rect.point.x + rect.extent.x && bounds.y1 <= rect.point.y + rect.extent.y;
   }

   bool sameRect(const RectI& a, const RectI& b)
   {
      return a.point == b.point && a.extent == b.extent;
   }

   void unite(Bounds& into, const Bounds& other)
   {
      into.x0 = std::min(into.x0, other.x0);
      into.y0 = std::min(into.y0, other.y0);
      into.x1 = std::max(into.x1, other.x1);
      into.y1 = std::max(into.y1, other.y1);
   }

   GLenum modeOf(Primitive primitive)
   {
      switch (primitive)
      {
      case Primitive::Lines:
         return GL_LINES;
      case Primitive::Quads:
         return GL_QUADS;
      default:
         return GL_TRIANGLES;
      }
   }

   /// The whole window in window coordinates, once per frame rather than per clip rectangle.
   void holdWindowProjection()
   {
      const Point2I size = Platform::getWindowSize();
      if (gHeld.windowProjection && gHeld.windowSize == size)
         return;
      ZEMORA_GL_HELD(glMatrixMode)(GL_PROJECTION);
      ZEMORA_GL_HELD(glLoadIdentity)();
      ZEMORA_GL_HELD(glOrtho)(0, size.x, size.y, 0, 0, 1);
      ZEMORA_GL_HELD(glMatrixMode)(GL_MODELVIEW);
      ZEMORA_GL_HELD(glLoadIdentity)();
      ZEMORA_GL_HELD(glViewport)(0, 0, size.x, size.y);
      if (!gHeld.scissorOn)
         ZEMORA_GL_HELD(glEnable)(GL_SCISSOR_TEST);
      gHeld.scissorOn = true;
      gHeld.windowProjection = true;
      gHeld.windowSize = size;
   }

   void holdScissor(const RectI& rect)
   {
      if (gHeld.scissorKnown && sameRect(gHeld.scissor, rect))
         return;
      const S32 height = gHeld.windowSize.y;
      ZEMORA_GL_HELD(glScissor)(rect.point.x, height - rect.point.y - rect.extent.y, rect.extent.x, rect.extent.y);
      gHeld.scissorKnown = true;
      gHeld.scissor = rect;
   }

   void holdCulling()
   {
      if (gHeld.cullingRequested && !gHeld.cullingOff)
         ZEMORA_GL_HELD(glDisable)(GL_CULL_FACE);
      gHeld.cullingOff = gHeld.cullingRequested;
   }

   /// Nearest filtering for an exact run, or the linear filter the texture was made with.
   void sampleBoundTexture(bool nearest)
   {
      const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
      ZEMORA_GL_HELD(glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      ZEMORA_GL_HELD(glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      gHeld.boundSamplesNearest = nearest;
   }

   const DglBatch::FragmentStages& fragmentStages()
   {
      if (!gHeld.stagesKnown)
      {
         gHeld.stages = DglBatch::readFragmentStages();
         gHeld.stagesKnown = true;
      }
      return gHeld.stages;
   }

   /// Under alpha blending a fragment of alpha zero leaves its pixel exactly as it was (weight
   /// zero for it, one for the pixel), so while nothing but the blended colour is written an alpha
   /// test that drops only such fragments changes no pixel; it only costs the rasteriser a test
   /// per fragment. The scene window keeps that test on for the kinds that write depth or blend
   /// otherwise; a run of alpha-blended sprites draws without it.
   bool alphaTestChangesNothing(const Look& look)
   {
      if (!(look.blend && look.sourceFactor == GL_SRC_ALPHA && look.destinationFactor == GL_ONE_MINUS_SRC_ALPHA))
         return false;
      const DglBatch::FragmentStages& stages = fragmentStages();
      return stages.alphaTestDropsOnlyClear() && stages.writesBlendedColorOnly();
   }

   void holdAlphaTest(const Look& look)
   {
      // Only a run that could go without the test, or one after a suspension, asks.
      const bool suspend = alphaTestChangesNothing(look);
      if (suspend == gHeld.alphaTestSuspended)
         return;
      if (suspend)
         ZEMORA_GL_HELD(glDisable)(GL_ALPHA_TEST);
      else
         ZEMORA_GL_HELD(glEnable)(GL_ALPHA_TEST);
      gHeld.alphaTestSuspended = suspend;
   }

   /// A run whose one colour is opaque white modulates every texel by exactly one (a constant
   /// attribute interpolates to itself), so replacing the colour by the texel gives the same
   /// pixels, and the rasteriser has no colour to interpolate and multiply per fragment. Not
   /// under lighting, which makes the colour the light's.
   bool texelsUnchanged(const Look& look)
   {
      if (!look.runColor || look.blendColor || !(look.color == ColorF(1.0f, 1.0f, 1.0f, 1.0f)))
         return false;
      return !fragmentStages().lighting;
   }

   /// `single`: the run's one colour, drawn as the current colour; null when its corners differ.
   /// A GUI run of textured primitives (drawn with lighting off, so its colour is its corners') in
   /// one colour draws the same pixels with that colour as the current colour and the colour array
   /// off, and the rasteriser no longer interpolates a colour per fragment; in opaque white, which
   /// modulates every texel by exactly one, the texels replace the colour and it is not multiplied
   /// either. Most bitmaps and texts are drawn in one colour, most of them untinted.
   void holdLook(const Look& look, const ColorI* single)
   {
      const bool white =
         single && single->red == 255 && single->green == 255 && single->blue == 255 && single->alpha == 255;
      holdCulling();
      holdAlphaTest(look);
      if (!gHeld.arrays)
      {
         ZEMORA_GL_HELD(glEnableClientState)(GL_VERTEX_ARRAY);
         if (!look.runColor)
            ZEMORA_GL_HELD(glEnableClientState)(GL_COLOR_ARRAY);
         gHeld.colorArray = !look.runColor;
         ZEMORA_GL_HELD(glEnableClientState)(GL_TEXTURE_COORD_ARRAY);
         ZEMORA_GL_HELD(glVertexPointer)(2, GL_FLOAT, sizeof(Vertex), &gVertices[0].x);
         ZEMORA_GL_HELD(glColorPointer)(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &gVertices[0].red);
         ZEMORA_GL_HELD(glTexCoordPointer)(2, GL_FLOAT, sizeof(Vertex), &gVertices[0].u);
         gHeld.arrays = true;
      }
      if (look.runColor || single)
      {
         // The colour array's bytes reach OpenGL as byte / 255, as they do here.
         const ColorF color = look.runColor ? look.color
                                            : ColorF(single->red / 255.0f, single->green / 255.0f,
                                                     single->blue / 255.0f, single->alpha / 255.0f);
         if (gHeld.colorArray)
            ZEMORA_GL_HELD(glDisableClientState)(GL_COLOR_ARRAY);
         gHeld.colorArray = false;
         if (!(gHeld.runColorKnown && gHeld.runColor == color))
            ZEMORA_GL_HELD(glColor4f)(color.red, color.green, color.blue, color.alpha);
         gHeld.runColorKnown = true;
         gHeld.runColor = color;
      }
      else
      {
         if (!gHeld.colorArray)
            ZEMORA_GL_HELD(glEnableClientState)(GL_COLOR_ARRAY);
         gHeld.colorArray = true;
         // Drawing with the colour array leaves the current colour undefined.
         gHeld.runColorKnown = false;
      }
      if (look.blend)
      {
         if (!(gHeld.blendKnown && gHeld.blend))
            ZEMORA_GL_HELD(glEnable)(GL_BLEND);
         if (!(gHeld.factorsKnown && gHeld.sourceFactor == look.sourceFactor &&
               gHeld.destinationFactor == look.destinationFactor))
            ZEMORA_GL_HELD(glBlendFunc)(GLenum(look.sourceFactor), GLenum(look.destinationFactor));
         gHeld.factorsKnown = true;
         gHeld.sourceFactor = look.sourceFactor;
         gHeld.destinationFactor = look.destinationFactor;
      }
      else if (!(gHeld.blendKnown && !gHeld.blend))
         ZEMORA_GL_HELD(glDisable)(GL_BLEND);
      gHeld.blendKnown = true;
      gHeld.blend = look.blend;
      if (!look.textured)
      {
         if (gHeld.texturing != 0)
            ZEMORA_GL_HELD(glDisable)(GL_TEXTURE_2D);
         gHeld.texturing = 0;
         return;
      }
      // The GUI's bitmaps turn lighting off; a scene object's quad leaves it as it finds it.
      if (!gHeld.lightingOff && !look.runColor)
      {
         ZEMORA_GL_HELD(glDisable)(GL_LIGHTING);
         gHeld.lightingOff = true;
      }
      if (gHeld.texturing != 1)
         ZEMORA_GL_HELD(glEnable)(GL_TEXTURE_2D);
      gHeld.texturing = 1;
      if (!gHeld.textureKnown || gHeld.texture != look.texture)
      {
         if (gHeld.boundSamplesNearest)
            sampleBoundTexture(false);
         ZEMORA_GL_HELD(glBindTexture)(GL_TEXTURE_2D, look.texture);
      }
      gHeld.textureKnown = true;
      gHeld.texture = look.texture;
      if (look.nearest != gHeld.boundSamplesNearest)
         sampleBoundTexture(look.nearest);
      const U32 mode = look.blendColor ? GL_BLEND : (white || texelsUnchanged(look) ? GL_REPLACE : GL_MODULATE);
      if (gHeld.environmentMode != mode)
         ZEMORA_GL_HELD(glTexEnvi)(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(mode));
      gHeld.environmentMode = mode;
      if (look.blendColor && !(gHeld.environmentColorKnown && gHeld.environmentColor == look.environment))
      {
         const ColorF color = look.environment.toColorF();
         const F32 environment[4] = {color.red, color.green, color.blue, color.alpha};
         ZEMORA_GL_HELD(glTexEnvfv)(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, environment);
         gHeld.environmentColorKnown = true;
         gHeld.environmentColor = look.environment;
      }
   }

   U32 verticesPerPrimitive(Primitive primitive)
   {
      switch (primitive)
      {
      case Primitive::Lines:
         return 2;
      case Primitive::Quads:
         return 4;
      default:
         return 3;
      }
   }

   /// Under the GUI's alpha blending an opaque source replaces what is under it exactly (source
   /// weight one, destination weight zero), so an untextured run of opaque, single-coloured
   /// primitives (the fills behind most controls, a screen's background) draws the same pixels
   /// with blending off, and the rasteriser is spared reading back every pixel it covers. A
   /// primitive whose corners differ in colour keeps blending: its interpolated colours are
   /// left to the one path that drew them before.
   bool opaqueUnderAlphaBlending(const Look& look, const Vertex* vertices, U32 count)
   {
      if (!look.blend || look.textured || look.runColor || look.sourceFactor != GL_SRC_ALPHA ||
          look.destinationFactor != GL_ONE_MINUS_SRC_ALPHA)
         return false;
      const U32 corners = verticesPerPrimitive(look.primitive);
      if (count % corners != 0)
         return false;
      for (U32 first = 0; first < count; first += corners)
      {
         const Vertex& lead = vertices[first];
         if (lead.alpha != 255)
            return false;
         for (U32 i = first + 1; i < first + corners; ++i)
            if (vertices[i].red != lead.red || vertices[i].green != lead.green || vertices[i].blue != lead.blue ||
                vertices[i].alpha != 255)
               return false;
      }
      return true;
   }

   bool samePlace(const Vertex& a, const Vertex& b)
   {
      return a.x == b.x && a.y == b.y;
   }

   bool sameColor(const Vertex& a, const Vertex& b)
   {
      return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
   }

   bool wholePixel(F32 value)
   {
      // Beyond this a float no longer holds every whole number near it, and no window is as wide.
      constexpr F32 Limit = 1.0e7f;
      return value > -Limit && value < Limit && value == std::floor(value);
   }

   /// Whether the six vertices are one rectangle with whole-pixel corners in one colour, split
   /// along a diagonal from the first corner as a rectangle fill draws it, and the rectangle.
   bool oneWholePixelRectangle(const Vertex* vertices, U32 count, RectI& rect)
   {
      if (count != 6)
         return false;
      const Vertex& first = vertices[0];
      const Vertex& opposite = vertices[2];
      if (!samePlace(vertices[3], first) || !samePlace(vertices[4], opposite))
         return false;
      if (!wholePixel(first.x) || !wholePixel(first.y) || !wholePixel(opposite.x) || !wholePixel(opposite.y) ||
          first.x == opposite.x || first.y == opposite.y)
         return false;
      // The other two corners, in either order.
      const Vertex& a = vertices[1];
      const Vertex& b = vertices[5];
      const bool across = a.x == opposite.x && a.y == first.y && b.x == first.x && b.y == opposite.y;
      const bool down = a.x == first.x && a.y == opposite.y && b.x == opposite.x && b.y == first.y;
      if (!across && !down)
         return false;
      for (U32 i = 1; i < count; ++i)
         if (!sameColor(vertices[i], first))
            return false;
      const S32 x0 = S32(std::min(first.x, opposite.x)), x1 = S32(std::max(first.x, opposite.x));
      const S32 y0 = S32(std::min(first.y, opposite.y)), y1 = S32(std::max(first.y, opposite.y));
      rect = RectI(x0, y0, x1 - x0, y1 - y0);
      return true;
   }

   /// A screen's background (one opaque rectangle drawn without blending or texture over every
   /// pixel of the window) is cleared instead: a clear sets each pixel to the same colour the
   /// fill gives it, and the rasteriser need not shade a single fragment for it. Anything that
   /// could make the fill differ from a clear keeps the fill. True when the run was cleared.
   bool clearedAsBackground()
   {
      const Look& look = gRun.look;
      if (!gRun.windowSpace || look.textured || look.blend || look.runColor || look.primitive != Primitive::Triangles)
         return false;
      RectI rect;
      if (!oneWholePixelRectangle(gVertices + gRun.first, gRun.count, rect))
         return false;
      // What the fill covers: no pixel outside the window, nor outside the scissor when its clip
      // cuts it.
      const RectI window(0, 0, gHeld.windowSize.x, gHeld.windowSize.y);
      RectI covered = rect;
      if (!covered.intersect(window) || (gRun.cut && !covered.intersect(gRun.scissor)) || !sameRect(covered, window))
         return false;
      if (!DglBatch::opaqueFillActsAsClear(fragmentStages(), gHeld.cullingRequested))
         return false;
      const Vertex& color = gVertices[gRun.first];
      // The clear colour is left as others set it.
      GLfloat saved[4] = {0, 0, 0, 0};
      ZEMORA_GL_HELD(glGetFloatv)(GL_COLOR_CLEAR_VALUE, saved);
      holdScissor(window);
      ZEMORA_GL_HELD(glClearColor)(color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f, color.alpha / 255.0f);
      ZEMORA_GL_HELD(glClear)(GL_COLOR_BUFFER_BIT);
      ZEMORA_GL_HELD(glClearColor)(saved[0], saved[1], saved[2], saved[3]);
      return true;
   }

   void drawRun()
   {
      if (!gRun.pending)
         return;
      gRun.pending = false;
      take();
      if (opaqueUnderAlphaBlending(gRun.look, gVertices + gRun.first, gRun.count))
         gRun.look.blend = false;
      if (gRun.windowSpace)
      {
         holdWindowProjection();
         if (gRun.cut)
            holdScissor(gRun.scissor);
         else if (!(gHeld.scissorKnown && inside(gRun.bounds, gHeld.scissor)))
            // Nothing in the run is cut: any scissor around it will do, and the whole window
            // serves the runs that follow.
            holdScissor(RectI(0, 0, gHeld.windowSize.x, gHeld.windowSize.y));
      }
      if (clearedAsBackground())
      {
         gWritten = 0;
         return;
      }
      const Look& look = gRun.look;
      const bool single = look.textured && !look.runColor && !look.blendColor && gRun.oneColor;
      holdLook(look, single ? &gRun.firstColor : nullptr);
      ZEMORA_GL_HELD(glDrawArrays)(modeOf(gRun.look.primitive), GLint(gRun.first), GLsizei(gRun.count));
      // OpenGL has read the client arrays: the next run starts at the front again. (Mesa copies
      // client arrays from their start, so runs far into the array would cost their offset too.)
      gWritten = 0;
   }

   /// The state immediate drawing would have left, then the last clip rectangle's own projection
   /// and viewport, which is what a caller between two controls found before batching.
   void leaveAsImmediate()
   {
      if (gHeld.boundSamplesNearest)
         sampleBoundTexture(false);
      if (gHeld.alphaTestSuspended)
         ZEMORA_GL_HELD(glEnable)(GL_ALPHA_TEST);
      // Immediate drawing only ever left the texture modulated.
      if (gHeld.environmentMode == GL_REPLACE)
         ZEMORA_GL_HELD(glTexEnvi)(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(GL_MODULATE));
      switch (gHeld.exit)
      {
      case Exit::Untextured:
         ZEMORA_GL_HELD(glEnable)(GL_BLEND);
         ZEMORA_GL_HELD(glBlendFunc)(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
         ZEMORA_GL_HELD(glDisable)(GL_TEXTURE_2D);
         ZEMORA_GL_HELD(glColor4ub)(gHeld.exitColor.red, gHeld.exitColor.green, gHeld.exitColor.blue,
                                    gHeld.exitColor.alpha);
         break;
      case Exit::Bitmap:
      case Exit::Text:
         if (gHeld.exitResetsEnvironment || (gHeld.environmentColorKnown && gHeld.environmentColor != ColorI(0, 0, 0, 0)))
         {
            const F32 cleared[4] = {0, 0, 0, 0};
            ZEMORA_GL_HELD(glTexEnvfv)(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, cleared);
         }
         ZEMORA_GL_HELD(glDisable)(GL_BLEND);
         ZEMORA_GL_HELD(glDisable)(GL_TEXTURE_2D);
         if (gHeld.exit == Exit::Bitmap)
            ZEMORA_GL_HELD(glColor4ub)(gHeld.exitColor.red, gHeld.exitColor.green, gHeld.exitColor.blue,
                                       gHeld.exitColor.alpha);
         break;
      case Exit::RunLook:
      {
         const Look& look = gHeld.exitLook;
         if (look.blend)
         {
            ZEMORA_GL_HELD(glEnable)(GL_BLEND);
            ZEMORA_GL_HELD(glBlendFunc)(GLenum(look.sourceFactor), GLenum(look.destinationFactor));
         }
         else
            ZEMORA_GL_HELD(glDisable)(GL_BLEND);
         ZEMORA_GL_HELD(glDisable)(GL_TEXTURE_2D);
         ZEMORA_GL_HELD(glColor4f)(look.color.red, look.color.green, look.color.blue, look.color.alpha);
         break;
      }
      default:
         break;
      }
      if (gHeld.arrays)
      {
         ZEMORA_GL_HELD(glDisableClientState)(GL_VERTEX_ARRAY);
         if (gHeld.colorArray)
            ZEMORA_GL_HELD(glDisableClientState)(GL_COLOR_ARRAY);
         ZEMORA_GL_HELD(glDisableClientState)(GL_TEXTURE_COORD_ARRAY);
      }
      holdCulling();
      if (gHeld.scissorOn)
         ZEMORA_GL_HELD(glDisable)(GL_SCISSOR_TEST);
      if (gWindowSpace)
      {
         const RectI& r = gClip;
         ZEMORA_GL_HELD(glMatrixMode)(GL_PROJECTION);
         ZEMORA_GL_HELD(glLoadIdentity)();
         ZEMORA_GL_HELD(glOrtho)(r.point.x, r.point.x + r.extent.x, r.extent.y, 0, 0, 1);
         ZEMORA_GL_HELD(glTranslatef)(0, F32(-r.point.y), 0);
         ZEMORA_GL_HELD(glMatrixMode)(GL_MODELVIEW);
         ZEMORA_GL_HELD(glLoadIdentity)();
         ZEMORA_GL_HELD(glViewport)(r.point.x, Platform::getWindowSize().y - r.point.y - r.extent.y, r.extent.x,
                                    r.extent.y);
      }
   }

   void onOutsideCall(bool discard)
   {
      if (!discard)
      {
         drawRun();
         leaveAsImmediate();
      }
      gRun.pending = false;
      gWritten = 0;
      // OpenGL now holds the clip rectangle's own projection: what follows draws under it (or
      // under whatever the caller sets) until the next clip rectangle.
      gWindowSpace = false;
      gHeld = Held{};
   }

   /// append's room; `color` is the colour of every one of the vertices, null when they differ.
   Vertex* room(const Look& look, const Bounds& bounds, U32 count, const ColorI* color)
   {
      bool cut = false;
      if (gWindowSpace)
      {
         if (gClip.extent.x <= 0 || gClip.extent.y <= 0)
            return nullptr;
         cut = !inside(bounds, gClip);
      }
      if (gRun.pending)
      {
         bool breaks = !(gRun.look == look) || gRun.windowSpace != gWindowSpace ||
                       gWritten + count > DglBatch::VertexCapacity;
         if (!breaks && gWindowSpace)
         {
            if (cut)
               breaks = gRun.cut ? !sameRect(gRun.scissor, gClip) : !inside(gRun.bounds, gClip);
            else
               breaks = gRun.cut && !inside(bounds, gRun.scissor);
         }
         if (breaks)
            drawRun();
      }
      if (!gRun.pending)
      {
         if (gWritten + count > DglBatch::VertexCapacity)
            gWritten = 0;
         gRun.pending = true;
         gRun.look = look;
         gRun.first = gWritten;
         gRun.count = 0;
         gRun.windowSpace = gWindowSpace;
         gRun.bounds = bounds;
         gRun.cut = false;
         gRun.oneColor = color != nullptr;
         if (color)
            gRun.firstColor = *color;
      }
      else if (gRun.oneColor)
         gRun.oneColor = color && *color == gRun.firstColor;
      if (cut)
      {
         gRun.cut = true;
         gRun.scissor = gClip;
      }
      unite(gRun.bounds, bounds);
      Vertex* vertices = gVertices + gWritten;
      gWritten += count;
      gRun.count += count;
      take();
      return vertices;
   }
}

Bounds DglBatch::boundsOf(const F32* xs, const F32* ys, U32 count, S32 margin)
{
   F32 x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
   for (U32 i = 1; i < count; ++i)
   {
      x0 = std::min(x0, xs[i]);
      x1 = std::max(x1, xs[i]);
      y0 = std::min(y0, ys[i]);
      y1 = std::max(y1, ys[i]);
   }
   // Beyond this a clip rectangle could not hold the box anyway; the limit keeps the conversion
   // defined. NaN fails every comparison and lands on the limit too.
   constexpr F32 Limit = 1.0e9f;
   if (!(x0 > -Limit && x1 < Limit && y0 > -Limit && y1 < Limit))
      return Bounds{S32_MIN, S32_MIN, S32_MAX, S32_MAX};
   return Bounds{S32(std::floor(x0)) - margin, S32(std::floor(y0)) - margin, S32(std::ceil(x1)) + margin,
                 S32(std::ceil(y1)) + margin};
}

bool DglBatch::isOn()
{
   return gOn;
}

void DglBatch::setOn(bool on)
{
   if (on == gOn)
      return;
   handOver();
   gOn = on;
}

void DglBatch::readSwitch()
{
   static const bool environmentOff = environmentSaysNoBatching();
   const bool preference = Con::getBoolVariable("$pref::OpenGL::noBatching", false);
   if (environmentOff)
      setOn(false);
   else if (preference != gLastPreference)
      setOn(!preference);
   gLastPreference = preference;
}

void DglBatch::setClipRect(const RectI& rect)
{
   // Runs queued under another projection are drawn under it.
   if (gRun.pending && !gRun.windowSpace)
      drawRun();
   gClip = rect;
   gWindowSpace = true;
   take();
}

bool DglBatch::inWindowSpace()
{
   return gWindowSpace;
}

Vertex* DglBatch::append(const Look& look, const Bounds& bounds, U32 count, const ColorI& color)
{
   return room(look, bounds, count, &color);
}

Vertex* DglBatch::append(const Look& look, const Bounds& bounds, U32 count)
{
   return room(look, bounds, count, nullptr);
}

void DglBatch::disableCulling()
{
   take();
   gHeld.cullingRequested = true;
}

void DglBatch::noteExit(Exit exit, const ColorI& color, bool resetEnvironment)
{
   take();
   gHeld.exit = exit;
   gHeld.exitColor = color;
   gHeld.exitResetsEnvironment = resetEnvironment;
}

void DglBatch::noteExit(const Look& look)
{
   take();
   gHeld.exit = Exit::RunLook;
   gHeld.exitLook = look;
}

void DglBatch::handOver()
{
   OpenGL::settleDrawHook(false);
}
