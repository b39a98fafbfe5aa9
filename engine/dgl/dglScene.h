#pragma once
// The 2D scene's drawing in OpenGL's immediate style: blending, colour, texture, and primitives
// begun, filled with vertices and ended. The scene's kinds and overlays say what they draw this
// way and never call OpenGL themselves. With the batcher on (dgl/dglBatch.h) nothing reaches
// OpenGL here: the state is kept, and each primitive ends as vertices in the drawing library's
// queue (loops as lines, polygons as triangle fans), so a layer of shapes, text and overlays
// draws in a few runs between the sprites around it. With the no-batching switch every call is
// the one OpenGL call it names, in the same order, so a picture drawn either way is the same.
//
// Positions are in the units of the projection in force: a scene's world units under the camera
// dglPushWorldView set up.

#include "core/color.h"
#include "platform/types.h"

enum class DglSceneMode : U8
{
   Lines,
   /// A closed outline through the vertices.
   LineLoop,
   Triangles,
   /// A convex polygon, filled as a fan from its first vertex.
   Polygon,
   Quads,
};

/// Blending on with glBlendFunc's factors, or off.
void dglSceneBlend(bool enabled, U32 sourceFactor = 0x0302, U32 destinationFactor = 0x0303);
/// The colour of the vertices that follow: as floats, as bytes, or opaque from three floats.
void dglSceneColor(F32 red, F32 green, F32 blue, F32 alpha);
void dglSceneColor(const ColorI& color);
void dglSceneColor3(F32 red, F32 green, F32 blue);
/// Texturing on with the texture bound and modulated by the colour.
void dglSceneTexture(U32 textureName);
/// Texturing off.
void dglSceneNoTexture();

void dglSceneBegin(DglSceneMode mode);
/// The texture coordinates of the next vertex.
void dglSceneTexCoord(F32 u, F32 v);
void dglSceneVertex(F32 x, F32 y);
void dglSceneEnd();

/// What the kept state says after a primitive drawn through the drawing library's scene entry
/// points (dglDrawPrimitives, dglResetBlend): its blending and colour, texturing off.
void dglSceneNoteLook(bool blend, U32 sourceFactor, U32 destinationFactor, const ColorF& color);
