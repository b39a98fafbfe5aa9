#pragma once
// The drawing primitives: free functions through which the GUI and the 2D scene draw in window
// coordinates (origin top-left, y down) once dglSetClipRect has set the projection for the
// rectangle being drawn: lines, rectangles, textured bitmaps (stretched, flipped, rotated, cut
// from regions), and the 3D viewport, frustum and matrix helpers.
//
// Lines, rectangles, bitmaps and text are queued and drawn in runs (dgl/dglBatch.h); whoever calls
// OpenGL in between finds them drawn and OpenGL in the state described below, as if each had been
// drawn at once.
//
// Two process-wide colours steer textured drawing: the bitmap modulation colour (every bitmap and
// glyph is multiplied by it) and the text anchor colour. Lines and rectangles leave blending on
// and texturing off; bitmaps and text turn both off.
//
// Text carries its own colour control codes (UTF-16 units below 32):
//   1-7, 11, 12, 14  colour-table entries 0-9 (when a table is given and the entry is at most
//                    the highest index allowed); the modulation colour becomes the entry
//   15               back to the text anchor colour
//   16, 17           save the modulation colour, and restore what was saved
//   9 (tab)          advances by three spaces
// Colour changes stay in the modulation colour after the call: callers reset it when needed.

#include "core/color.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mRect.h"
#include "platform/types.h"

class GFont;
class TextureHandle;

// ---- colours --------------------------------------------------------------------------------
/// Sets the modulation colour and the text anchor colour (channels clamped to 0..1).
void dglSetBitmapTint(const ColorF& color);
void dglGetBitmapTint(ColorF& color);
void dglGetBitmapTint(ColorI& color);
/// Opaque white.
void dglClearBitmapTint();
/// The text anchor colour only.
void dglSetTextBaseColor(const ColorF& color);
ColorI dglGetTextBaseColor();

// ---- clipping, viewports, matrices ----------------------------------------------------------
/// A pixel-exact orthographic projection and viewport for the rectangle (window coordinates).
void dglSetClipRect(const RectI& rect);
const RectI& dglGetClipRect();
void dglSetViewport(const RectI& rect);
const RectI& dglGetViewport();
void dglSetFrustum(F64 left, F64 right, F64 bottom, F64 top, F64 nearPlane, F64 farPlane, bool orthographic = false);
void dglGetFrustum(F64* left, F64* right, F64* bottom, F64* top, F64* nearPlane, F64* farPlane, bool* orthographic);
F32 dglGetPixelScale();
F32 dglGetWorldToScreenScale();
/// Row-major engine matrices to and from OpenGL's column order.
void dglLoadMatrix(const MatrixF& matrix);
void dglMultMatrix(const MatrixF& matrix);
void dglGetModelview(MatrixF& matrix);

// ---- lines and rectangles -------------------------------------------------------------------
void dglDrawLine(S32 x1, S32 y1, S32 x2, S32 y2, const ColorI& color);
void dglDrawLine(const Point2I& a, const Point2I& b, const ColorI& color);
void dglDrawRect(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color);
/// Outlines the rectangle's pixels (lower-right = position + extent - 1).
void dglDrawRect(const RectI& rect, const ColorI& color);
void dglFillRect(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color);
/// Fills the rectangle's pixels (lower-right = position + extent).
void dglFillRect(const RectI& rect, const ColorI& color);
/// Fills the quadrilateral of the four corners, given in order around it.
void dglFillQuad(const Point2F corners[4], const ColorI& color);

// ---- bitmaps --------------------------------------------------------------------------------
enum BitmapFlip : U32
{
   FlipNone = 0,
   FlipX = 1,
   FlipY = 2,
   FlipXY = 3,
};

void dglDrawBitmapRegionStretched(const TextureHandle& texture, const RectI& destination, const RectI& source,
                                  U32 flip = FlipNone, F32 rotationDegrees = 0.0f, bool blendColor = false);
void dglDrawBitmap(const TextureHandle& texture, const Point2I& point, U32 flip = FlipNone);
void dglDrawBitmapStretched(const TextureHandle& texture, const RectI& destination, U32 flip = FlipNone,
                            F32 rotationDegrees = 0.0f, bool blendColor = false);
void dglDrawBitmapRegion(const TextureHandle& texture, const Point2I& point, const RectI& source, U32 flip = FlipNone);
/// A square of the given side centred on the point, turned by the angle (radians), with the
/// texture and colour state the caller set.
void dglDrawRotatedQuad(const Point2F& centre, F32 side, F32 angleRadians);

/// How a textured quad of the 2D scene is blended and tinted: blending on or off with
/// glBlendFunc's factors, and one colour for the whole quad (opaque white without blending).
struct DglQuadBlend
{
   bool enabled = true;
   U32 sourceFactor = 0x0302;      // GL_SRC_ALPHA
   U32 destinationFactor = 0x0303; // GL_ONE_MINUS_SRC_ALPHA
   ColorF color = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
};
/// A quad of four corners in the units of the projection in force (a scene's world units under
/// its camera), each with its texture coordinates, drawn as GL_QUADS with the texture modulated
/// by the colour under `blend`. Queued like every primitive; consecutive quads of one texture and
/// one blend draw together. Leaves texturing off and the blending and colour of `blend` behind.
void dglDrawTexturedQuad(U32 textureName, const Point2F corners[4], const Point2F coordinates[4],
                         const DglQuadBlend& blend);

/// The primitives the 2D scene draws in its own units.
enum class DglPrimitive : U8
{
   Lines,
   Triangles,
   Quads,
};
/// Points in the units of the projection in force (a scene's world units under its camera) drawn
/// as the primitive in `blend`'s colour under its blending: textured by the texture and modulated
/// by the colour when coordinates are given, untextured when they are null. Queued like every
/// primitive, so consecutive calls of one primitive, texture and blend are one draw; a count that
/// is no whole number of primitives draws the whole ones. Leaves texturing off and the blending
/// and colour of `blend` behind.
void dglDrawPrimitives(DglPrimitive primitive, const Point2F* points, const Point2F* coordinates, U32 count,
                       U32 textureName, const DglQuadBlend& blend);
/// Blending off and opaque white current: what the scene leaves behind after its objects.
void dglResetBlend();

/// Draws the world rectangle (y down, as in the window) into the window rectangle `viewport`
/// until dglPopWorldView: the projection and modelview are saved and replaced, the alpha test
/// drops clear fragments and the depth test is off.
void dglPushWorldView(F32 left, F32 top, F32 right, F32 bottom, const RectI& viewport);
/// Puts the saved matrices back with the alpha and depth tests, blending off and opaque white.
void dglPopWorldView();

// ---- texture parameters ----------------------------------------------------------------------
/// Edge clamping (or repeating) along each axis of the texture.
void dglSetTextureWrap(U32 textureName, bool clampX, bool clampY);
/// Nearest or linear sampling of the texture, magnified and minified.
void dglSetTextureFilter(U32 textureName, bool nearest);
/// The largest texture side OpenGL takes (0 without a context).
S32 dglGetMaxTextureSize();

// ---- text -----------------------------------------------------------------------------------
/// Draws up to count units of the text (stopping at a 0) with its baseline at the font's baseline
/// below the origin, turned by the rotation (degrees) about the origin. Returns the advance in
/// pixels (0 for an empty text), or origin.x for a count below 1 and for no font or no text.
/// Glyphs are drawn in batches: one draw per run of characters on the same sheet.
S32 dglDrawTextCount(GFont* font, const Point2I& origin, const UTF16* text, U32 count,
                     const ColorI* colorTable = nullptr, U32 maxColorIndex = 9, F32 rotationDegrees = 0.0f);
/// The UTF-8 form: count limits the UTF-16 units drawn.
S32 dglDrawTextN(GFont* font, const Point2I& origin, const UTF8* text, U32 count,
                 const ColorI* colorTable = nullptr, U32 maxColorIndex = 9, F32 rotationDegrees = 0.0f);
/// The whole string.
S32 dglDrawText(GFont* font, const Point2I& origin, const UTF8* text, const ColorI* colorTable = nullptr,
                U32 maxColorIndex = 9, F32 rotationDegrees = 0.0f);

// ---- batching -------------------------------------------------------------------------------
/// Draws what is queued and leaves OpenGL as the immediate functions would have; the canvas calls
/// it before the swap, and it reads the no-batching switches ($pref::OpenGL::noBatching, the
/// environment variable ZEMORA_NO_BATCHING) for the next frame.
void dglFlush();
/// Turns face culling off (2D quads are wound either way); batched, without a call of its own
/// unless OpenGL is handed over.
void dglDisableCulling();
/// Off draws every primitive at once with its own OpenGL calls (a debugging switch).
void dglSetBatching(bool on);
bool dglIsBatching();
