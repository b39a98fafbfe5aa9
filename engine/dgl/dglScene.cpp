// The scene's immediate-style drawing (dgl/dglScene.h): the kept state and the primitive being
// built, handed to dglDrawPrimitives when it ends.

#include "dgl/dglScene.h"

#include "dgl/dgl.h"
#include "dgl/dglBatch.h"
#include "gl/platformGL.h"

#include <vector>

namespace
{
   /// What OpenGL would hold had every call been made at once.
   struct Kept
   {
      bool blend = false;
      U32 sourceFactor = GL_SRC_ALPHA;
      U32 destinationFactor = GL_ONE_MINUS_SRC_ALPHA;
      ColorF color = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
      bool textured = false;
      U32 texture = 0;
   } gKept;

   /// The primitive between dglSceneBegin and dglSceneEnd, batched.
   struct Building
   {
      bool open = false;
      DglSceneMode mode = DglSceneMode::Lines;
      Point2F coordinate{0, 0};
      std::vector<Point2F> points, coordinates;
      /// The primitive as the queue takes it.
      std::vector<Point2F> outPoints, outCoordinates;
   } gBuilding;

   /// Batched, the kept blending and colour are what the next caller of OpenGL finds, as it would
   /// after the calls made at once (a kind that sets its blend and then draws by itself).
   void noteKept()
   {
      if (!DglBatch::isOn())
         return;
      DglBatch::Look look;
      look.blend = gKept.blend;
      look.sourceFactor = gKept.sourceFactor;
      look.destinationFactor = gKept.destinationFactor;
      look.runColor = true;
      look.color = gKept.color;
      DglBatch::noteExit(look);
   }

   GLenum glModeOf(DglSceneMode mode)
   {
      switch (mode)
      {
      case DglSceneMode::Lines:
         return GL_LINES;
      case DglSceneMode::LineLoop:
         return GL_LINE_LOOP;
      case DglSceneMode::Triangles:
         return GL_TRIANGLES;
      case DglSceneMode::Polygon:
         return GL_POLYGON;
      default:
         return GL_QUADS;
      }
   }

   void put(U32 index)
   {
      gBuilding.outPoints.push_back(gBuilding.points[index]);
      gBuilding.outCoordinates.push_back(gBuilding.coordinates[index]);
   }

   /// The vertices as lines, triangles or quads, in the order OpenGL draws them.
   DglPrimitive lowered()
   {
      Building& b = gBuilding;
      b.outPoints.clear();
      b.outCoordinates.clear();
      const U32 n = U32(b.points.size());
      switch (b.mode)
      {
      case DglSceneMode::LineLoop:
         for (U32 i = 0; n >= 2 && i < n; ++i)
         {
            put(i);
            put((i + 1) % n);
         }
         return DglPrimitive::Lines;
      case DglSceneMode::Polygon:
         for (U32 i = 1; n >= 3 && i + 1 < n; ++i)
         {
            put(0);
            put(i);
            put(i + 1);
         }
         return DglPrimitive::Triangles;
      default:
         b.outPoints.swap(b.points);
         b.outCoordinates.swap(b.coordinates);
         return b.mode == DglSceneMode::Lines ? DglPrimitive::Lines
                : b.mode == DglSceneMode::Quads ? DglPrimitive::Quads
                                                : DglPrimitive::Triangles;
      }
   }
}

void dglSceneNoteLook(bool blend, U32 sourceFactor, U32 destinationFactor, const ColorF& color)
{
   gKept.blend = blend;
   if (blend)
   {
      gKept.sourceFactor = sourceFactor;
      gKept.destinationFactor = destinationFactor;
   }
   gKept.color = color;
   gKept.textured = false;
}

void dglSceneBlend(bool enabled, U32 sourceFactor, U32 destinationFactor)
{
   gKept.blend = enabled;
   if (enabled)
   {
      gKept.sourceFactor = sourceFactor;
      gKept.destinationFactor = destinationFactor;
   }
   if (DglBatch::isOn())
   {
      noteKept();
      return;
   }
   if (enabled)
   {
      glEnable(GL_BLEND);
      glBlendFunc(GLenum(sourceFactor), GLenum(destinationFactor));
   }
   else
      glDisable(GL_BLEND);
}

void dglSceneColor(F32 red, F32 green, F32 blue, F32 alpha)
{
   gKept.color = ColorF(red, green, blue, alpha);
   noteKept();
   if (!DglBatch::isOn())
      glColor4f(red, green, blue, alpha);
}

void dglSceneColor(const ColorI& color)
{
   // The float OpenGL makes of each byte.
   gKept.color = ColorF(color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f, color.alpha / 255.0f);
   noteKept();
   if (!DglBatch::isOn())
      glColor4ub(color.red, color.green, color.blue, color.alpha);
}

void dglSceneColor3(F32 red, F32 green, F32 blue)
{
   gKept.color = ColorF(red, green, blue, 1.0f);
   noteKept();
   if (!DglBatch::isOn())
      glColor3f(red, green, blue);
}

void dglSceneTexture(U32 textureName)
{
   gKept.textured = true;
   gKept.texture = textureName;
   if (DglBatch::isOn())
      return;
   glEnable(GL_TEXTURE_2D);
   glBindTexture(GL_TEXTURE_2D, textureName);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void dglSceneNoTexture()
{
   gKept.textured = false;
   if (!DglBatch::isOn())
      glDisable(GL_TEXTURE_2D);
}

void dglSceneBegin(DglSceneMode mode)
{
   if (!DglBatch::isOn())
   {
      glBegin(glModeOf(mode));
      return;
   }
   gBuilding.open = true;
   gBuilding.mode = mode;
   gBuilding.points.clear();
   gBuilding.coordinates.clear();
}

void dglSceneTexCoord(F32 u, F32 v)
{
   if (!DglBatch::isOn())
   {
      glTexCoord2f(u, v);
      return;
   }
   gBuilding.coordinate.set(u, v);
}

void dglSceneVertex(F32 x, F32 y)
{
   if (!DglBatch::isOn())
   {
      glVertex2f(x, y);
      return;
   }
   if (!gBuilding.open)
      return;
   gBuilding.points.push_back(Point2F(x, y));
   gBuilding.coordinates.push_back(gBuilding.coordinate);
}

void dglSceneEnd()
{
   if (!DglBatch::isOn())
   {
      glEnd();
      return;
   }
   if (!gBuilding.open)
      return;
   gBuilding.open = false;
   const DglPrimitive primitive = lowered();
   DglQuadBlend blend;
   blend.enabled = gKept.blend;
   blend.sourceFactor = gKept.sourceFactor;
   blend.destinationFactor = gKept.destinationFactor;
   blend.color = gKept.color;
   const Kept kept = gKept;
   dglDrawPrimitives(primitive, gBuilding.outPoints.data(), kept.textured ? gBuilding.outCoordinates.data() : nullptr,
                     U32(gBuilding.outPoints.size()), kept.texture, blend);
   // The queue leaves texturing off behind it; the calls this stood for left it as it was.
   gKept = kept;
}
