/*
 * Draws 2D lines, rectangles and textured quads through fixed-function OpenGL, and keeps the clip
 * rectangle, viewport, frustum and tint that go with them. Drawing calls such as lines, fills and
 * bitmaps have two branches: with batching on they describe a look, reserve vertices in DglBatch
 * and fill them in; otherwise they issue the GL calls at once. Both branches must produce the same
 * geometry and colour, and noteExit tells the batch which state the immediate branch would have
 * left behind. World drawing is bracketed by dglPushWorldView and dglPopWorldView, and dglFlush
 * hands over what is queued.
 */
#include "dgl/dgl.h"

#include "dgl/dglBatch.h"
#include "dgl/dglScene.h"
#include "dgl/dglState.h"
#include "dgl/gTexManager.h"
#include "math/mMathFn.h"
#include "platform/platformWindow.h"
#include "gl/platformGL.h"

#include <algorithm>
#include <cmath>

ColorI DglState::modulation(255, 255, 255, 255);
ColorI DglState::textAnchor(255, 255, 255, 255);
ColorI DglState::savedText(255, 255, 255, 255);

namespace
{
   // References to the shared statics, not copies: a change made on either side is seen on the
   // other.
   ColorI& gModulation = DglState::modulation;
   ColorI& gTextAnchor = DglState::textAnchor;
   RectI gClipRect;
   RectI gViewport;
   struct Frustum
   {
      // The defaults give a width of 1, so a viewport set before any frustum still yields a usable
      // scale: 640 pixels x 0.1 / 1 = 64.
      F64 left = 0, right = 1, bottom = 0, top = 1, nearPlane = 0.1, farPlane = 1;
      bool orthographic = false;
   } gFrustum;
   F32 gPixelScale = 1;
   F32 gWorldToScreenScale = 1;

   // Components are limited to 0..1 before the conversion, so an overbright 1.5 becomes full
   // intensity instead of exceeding the byte range.
   ColorI clamped(const ColorF& color)
   {
      return ColorF(std::clamp(color.red, 0.0f, 1.0f), std::clamp(color.green, 0.0f, 1.0f),
                    std::clamp(color.blue, 0.0f, 1.0f), std::clamp(color.alpha, 0.0f, 1.0f))
         .toColorI();
   }

   // OpenGL counts y from the window's bottom while the rectangles here count from the top, so
   // placing a viewport needs the height. It is asked for afresh on each call, which keeps up with
   // resizing.
   S32 windowHeight()
   {
      return Platform::getWindowSize().y;
   }

   // Leaves blending on, texturing off and the colour set; the callers here do not undo it. The
   // batched branches report that same outcome as Exit::Untextured.
   void beginUntextured(const ColorI& color)
   {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDisable(GL_TEXTURE_2D);
      glColor4ub(color.red, color.green, color.blue, color.alpha);
   }

   DglBatch::Bounds rectBounds(S32 x0, S32 y0, S32 x1, S32 y1)
   {
      return DglBatch::Bounds{x0, y0, x1, y1};
   }

   /// The two triangles glRecti's polygon is drawn as: a fan from the first corner, so the split
   /// and the winding are the immediate rectangle's.
   DglBatch::Vertex* putRect(DglBatch::Vertex* out, S32 x0, S32 y0, S32 x1, S32 y1, const ColorI& color)
   {
      const F32 corners[4][2] = {{F32(x0), F32(y0)}, {F32(x1), F32(y0)}, {F32(x1), F32(y1)}, {F32(x0), F32(y1)}};
      constexpr U32 fan[6] = {0, 1, 2, 0, 2, 3};
      for (U32 i = 0; i < 6; ++i)
         DglBatch::setVertex(out[i], corners[fan[i]][0], corners[fan[i]][1], 0, 0, color);
      // Points past the six vertices written, so calls can be chained over one reserved block.
      return out + 6;
   }

   /// The engine's axes (x right, y forward, z up) to OpenGL's (x right, y up, z toward the
   /// viewer), column-major.
   const F32 kAxisConversion[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};

   // OpenGL expects columns one after another, so element (row, column) goes to column * 4 + row:
   // the x translation at (0, 3) lands in out[12].
   void transposed(const MatrixF& matrix, F32 out[16])
   {
      for (U32 row = 0; row < 4; ++row)
         for (U32 column = 0; column < 4; ++column)
            out[column * 4 + row] = matrix(row, column);
   }
}

// ---- colours ------------------------------------------------------------------------------------

void dglSetBitmapTint(const ColorF& color)
{
   // The tint also replaces the text base colour. A caller that wants a different base must call
   // dglSetTextBaseColor after this, not before.
   gModulation = gTextAnchor = clamped(color);
}

void dglGetBitmapTint(ColorF& color)
{
   // Rebuilt from the stored bytes, so a value set as a float comes back clamped and rounded to a
   // byte step.
   color = gModulation.toColorF();
}

void dglGetBitmapTint(ColorI& color)
{
   color = gModulation;
}

void dglClearBitmapTint()
{
   // Only the tint goes back to white; the text base colour keeps the value the last tint or base
   // call gave it.
   gModulation = ColorI(255, 255, 255, 255);
}

void dglSetTextBaseColor(const ColorF& color)
{
   gTextAnchor = clamped(color);
}

ColorI dglGetTextBaseColor()
{
   return gTextAnchor;
}

// ---- clipping, viewports, matrices -------------------------------------------------------------

void dglSetClipRect(const RectI& rect)
{
   // With batching on, the rectangle goes to the batch and no matrix or viewport is touched here.
   // gClipRect is updated on both paths, so dglGetClipRect answers alike.
   if (DglBatch::isOn())
   {
      DglBatch::setClipRect(rect);
      gClipRect = rect;
      return;
   }
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   // Together with the translation below, window coordinates keep their meaning inside the
   // rectangle. With y = 20 and a height of 100, a point at y = 20 moves to 0, the top edge, and y
   // = 120 moves to 100, the bottom edge.
   glOrtho(rect.point.x, rect.point.x + rect.extent.x, rect.extent.y, 0, 0, 1);
   glTranslatef(0, F32(-rect.point.y), 0);
   // Ends in modelview mode with an identity matrix, so a transform the caller had loaded there is
   // lost and must be set again after clipping.
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   // The lower edge measured from the window's bottom: in a 480-pixel window, y = 20 and height
   // 100 give 480 - 20 - 100 = 360.
   glViewport(rect.point.x, windowHeight() - rect.point.y - rect.extent.y, rect.extent.x, rect.extent.y);
   gClipRect = rect;
}

// Returns a reference to the live rectangle. Take a copy to save and restore it, since the next
// dglSetClipRect changes what the reference shows.
const RectI& dglGetClipRect()
{
   return gClipRect;
}

void dglSetViewport(const RectI& rect)
{
   glViewport(rect.point.x, windowHeight() - rect.point.y - rect.extent.y, rect.extent.x, rect.extent.y);
   gViewport = rect;
   // Relative to a width of 640 pixels: a viewport 1280 wide gives 2.
   gPixelScale = F32(rect.extent.x) / 640.0f;
   // The scale depends on viewport and frustum together, so it is worked out again here from the
   // stored frustum. A frustum of zero width gives 0 instead of a division by zero.
   const F64 width = gFrustum.right - gFrustum.left;
   gWorldToScreenScale = width != 0 ? F32(rect.extent.x * gFrustum.nearPlane / width) : 0.0f;
}

const RectI& dglGetViewport()
{
   return gViewport;
}

// Multiplies onto the current matrix without choosing a mode or loading an identity; the caller
// must select the projection matrix and reset it first. Set the viewport beforehand too, because
// the scale is computed from its width.
void dglSetFrustum(F64 left, F64 right, F64 bottom, F64 top, F64 nearPlane, F64 farPlane, bool orthographic)
{
   gFrustum = Frustum{left, right, bottom, top, nearPlane, farPlane, orthographic};
   if (orthographic)
      glOrtho(left, right, bottom, top, nearPlane, farPlane);
   else
      glFrustum(left, right, bottom, top, nearPlane, farPlane);
   const F64 width = right - left;
   // Pixels per world unit, at distance 1 in the perspective case. With 640 pixels, a near plane
   // of 0.1 and a width of 0.2 this gives 320; an orthographic width of 64 gives 10 at any
   // distance.
   const F64 scaled = orthographic ? gViewport.extent.x : gViewport.extent.x * nearPlane;
   gWorldToScreenScale = width != 0 ? F32(scaled / width) : 0.0f;
   // Multiplied last, so it acts on vertices before the projection does: engine point (1, 2, 3)
   // becomes (1, 3, -2), with forward turned into OpenGL's negative z.
   glMultMatrixf(kAxisConversion);
}

// All seven pointers are written without a check, so each must point to valid storage.
void dglGetFrustum(F64* left, F64* right, F64* bottom, F64* top, F64* nearPlane, F64* farPlane, bool* orthographic)
{
   *left = gFrustum.left, *right = gFrustum.right, *bottom = gFrustum.bottom, *top = gFrustum.top;
   *nearPlane = gFrustum.nearPlane, *farPlane = gFrustum.farPlane, *orthographic = gFrustum.orthographic;
}

F32 dglGetPixelScale()
{
   return gPixelScale;
}

F32 dglGetWorldToScreenScale()
{
   return gWorldToScreenScale;
}

// Replaces the current matrix of whichever mode is selected; dglMultMatrix keeps that matrix and
// applies the new one to vertices ahead of it.
void dglLoadMatrix(const MatrixF& matrix)
{
   F32 columnMajor[16];
   transposed(matrix, columnMajor);
   glLoadMatrixf(columnMajor);
}

void dglMultMatrix(const MatrixF& matrix)
{
   F32 columnMajor[16];
   transposed(matrix, columnMajor);
   glMultMatrixf(columnMajor);
}

void dglGetModelview(MatrixF& matrix)
{
   F32 columnMajor[16];
   glGetFloatv(GL_MODELVIEW_MATRIX, columnMajor);
   // Undoes the reordering of transposed, so a matrix loaded with dglLoadMatrix in modelview mode
   // reads back in the engine's own layout.
   for (U32 row = 0; row < 4; ++row)
      for (U32 column = 0; column < 4; ++column)
         matrix(row, column) = columnMajor[column * 4 + row];
}

// ---- lines and rectangles ---------------------------------------------------------------------

void dglDrawLine(S32 x1, S32 y1, S32 x2, S32 y2, const ColorI& color)
{
   if (DglBatch::isOn())
   {
      // Noted before the vertices are reserved, so the state left behind is recorded even when
      // append returns null and nothing is queued.
      DglBatch::noteExit(DglBatch::Exit::Untextured, color);
      const F32 xs[2] = {F32(x1) + 0.5f, F32(x2) + 0.5f}, ys[2] = {F32(y1) + 0.5f, F32(y2) + 0.5f};
      // Through pixel centres, a line lights the pixels from one end's to the other's.
      DglBatch::Look look;
      look.primitive = DglBatch::Primitive::Lines;
      if (DglBatch::Vertex* vertices = DglBatch::append(look, DglBatch::boundsOf(xs, ys, 2), 2, color))
      {
         DglBatch::setVertex(vertices[0], xs[0], ys[0], 0, 0, color);
         DglBatch::setVertex(vertices[1], xs[1], ys[1], 0, 0, color);
      }
      return;
   }
   beginUntextured(color);
   glBegin(GL_LINES);
   // Pixel 3 spans 3 to 4, so its centre is at 3.5; whole coordinates would put the line on the
   // border between two pixels.
   glVertex2f(F32(x1) + 0.5f, F32(y1) + 0.5f);
   glVertex2f(F32(x2) + 0.5f, F32(y2) + 0.5f);
   glEnd();
}

void dglDrawLine(const Point2I& a, const Point2I& b, const ColorI& color)
{
   dglDrawLine(a.x, a.y, b.x, b.y, color);
}

void dglDrawRect(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color)
{
   // Four one-pixel fills rather than a line loop through the pixel centres: rasterisers differ
   // on which end pixels a line lights (Mesa's leaves the lower-right corner out), while filled
   // rectangles light exactly the pixels whose centres they cover. Each pixel is drawn once, so
   // a translucent outline has no darker corners.
   const S32 x0 = std::min(upperLeft.x, lowerRight.x), x1 = std::max(upperLeft.x, lowerRight.x);
   // Corners may come in any order; after sorting, both ends are inclusive pixel positions, hence
   // the + 1 on far edges below.
   const S32 y0 = std::min(upperLeft.y, lowerRight.y), y1 = std::max(upperLeft.y, lowerRight.y);
   if (DglBatch::isOn())
   {
      DglBatch::noteExit(DglBatch::Exit::Untextured, color);
      // Must match the putRect calls below, since append reserves exactly this many vertices.
      // Corners (0, 0) and (9, 4) need 4 sides, 24 vertices; a single column five rows high needs
      // 3; a single row needs 1.
      const U32 sides = 1 + (y1 > y0 ? 1 : 0) + (y1 - y0 > 1 ? 1 + (x1 > x0 ? 1 : 0) : 0);
      DglBatch::Vertex* vertices =
         DglBatch::append(DglBatch::Look(), rectBounds(x0, y0, x1 + 1, y1 + 1), sides * 6, color);
      if (!vertices)
         return;
      vertices = putRect(vertices, x0, y0, x1 + 1, y0 + 1, color);
      if (y1 > y0)
         vertices = putRect(vertices, x0, y1, x1 + 1, y1 + 1, color);
      if (y1 - y0 > 1)
      {
         // The left and right sides start below the top row and stop above the bottom one, whose
         // fills already cover the corners.
         vertices = putRect(vertices, x0, y0 + 1, x0 + 1, y1, color);
         if (x1 > x0)
            putRect(vertices, x1, y0 + 1, x1 + 1, y1, color);
      }
      return;
   }
   beginUntextured(color);
   glRecti(x0, y0, x1 + 1, y0 + 1);
   if (y1 > y0)
      glRecti(x0, y1, x1 + 1, y1 + 1);
   // The same conditions as in the batched branch: two rows have no room between them, and a
   // single column has its left side only. Change both branches together.
   if (y1 - y0 > 1)
   {
      glRecti(x0, y0 + 1, x0 + 1, y1);
      if (x1 > x0)
         glRecti(x1, y0 + 1, x1 + 1, y1);
   }
}

void dglDrawRect(const RectI& rect, const ColorI& color)
{
   // An empty rectangle must stop here: at x = 10 with width 0 the corners would be 10 and 9,
   // which sorting would turn into an outline two pixels wide.
   if (rect.extent.x < 1 || rect.extent.y < 1)
      return;
   // The other overload takes inclusive corners, so x = 10 with width 5 ends at pixel 14.
   dglDrawRect(rect.point, Point2I(rect.point.x + rect.extent.x - 1, rect.point.y + rect.extent.y - 1), color);
}

// The second corner is exclusive here, unlike in dglDrawRect: (10, 10) to (15, 12) fills 5 x 2
// pixels.
void dglFillRect(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color)
{
   if (DglBatch::isOn())
   {
      DglBatch::noteExit(DglBatch::Exit::Untextured, color);
      const Point2I& a = upperLeft;
      const Point2I& b = lowerRight;
      // The bounds need sorted edges, but putRect below gets the corners as given, so reversed
      // corners keep the winding glRecti would give them, which matters to face culling.
      const DglBatch::Bounds bounds = rectBounds(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                                 std::max(a.y, b.y));
      if (DglBatch::Vertex* vertices = DglBatch::append(DglBatch::Look(), bounds, 6, color))
         putRect(vertices, a.x, a.y, b.x, b.y, color);
      return;
   }
   beginUntextured(color);
   glRecti(upperLeft.x, upperLeft.y, lowerRight.x, lowerRight.y);
}

void dglFillRect(const RectI& rect, const ColorI& color)
{
   // No - 1 as in the outline version, because the far corner is exclusive; a zero extent covers
   // no pixels.
   dglFillRect(rect.point, Point2I(rect.point.x + rect.extent.x, rect.point.y + rect.extent.y), color);
}

// Corners must run around the edge of a convex quad: the immediate branch fans out from the first
// one, and a crossing order or a dent would fill the wrong area.
void dglFillQuad(const Point2F corners[4], const ColorI& color)
{
   const F32 xs[4] = {corners[0].x, corners[1].x, corners[2].x, corners[3].x};
   const F32 ys[4] = {corners[0].y, corners[1].y, corners[2].y, corners[3].y};
   if (DglBatch::isOn())
   {
      DglBatch::noteExit(DglBatch::Exit::Untextured, color);
      DglBatch::Look look;
      look.primitive = DglBatch::Primitive::Quads;
      if (DglBatch::Vertex* out = DglBatch::append(look, DglBatch::boundsOf(xs, ys, 4), 4, color))
         for (U32 i = 0; i < 4; ++i)
            DglBatch::setVertex(out[i], xs[i], ys[i], 0.0f, 0.0f, color);
      return;
   }
   beginUntextured(color);
   glBegin(GL_TRIANGLE_FAN);
   for (U32 i = 0; i < 4; ++i)
      glVertex2f(xs[i], ys[i]);
   glEnd();
}

// ---- bitmaps ------------------------------------------------------------------------------------

namespace
{
   /// A bitmap's four corners with their texture coordinates, in the order the immediate fan
   /// draws them: bottom-left, bottom-right, top-right, top-left.
   struct BitmapQuad
   {
      F32 xs[4], ys[4], us[4], vs[4];
   };

   BitmapQuad bitmapQuad(const RectI& destination, const RectI& source, U32 flip, F32 rotationDegrees,
                         F32 textureWidth, F32 textureHeight)
   {
      // Source pixels become fractions of the texture: x = 32 and width 64 in a texture 128 wide
      // give 0.25 to 0.75.
      F32 uLeft = F32(source.point.x) / textureWidth;
      F32 uRight = F32(source.point.x + source.extent.x) / textureWidth;
      F32 vTop = F32(source.point.y) / textureHeight;
      F32 vBottom = F32(source.point.y + source.extent.y) / textureHeight;
      // Flipping swaps texture coordinates and leaves the corners alone, so the winding stays the
      // same and culling is unaffected.
      if (flip & FlipX)
         std::swap(uLeft, uRight);
      if (flip & FlipY)
         std::swap(vTop, vBottom);

      const F32 x = F32(destination.point.x), y = F32(destination.point.y);
      const F32 w = F32(destination.extent.x), h = F32(destination.extent.y);
      Point2F topLeft(x, y), topRight(x + w, y), bottomLeft(x, y + h), bottomRight(x + w, y + h);
      // Without rotation the corners stay exact whole numbers, which trigonometric rounding could
      // disturb.
      if (rotationDegrees != 0.0f)
      {
         const F32 angle = rotationDegrees * F32(M_PI) / 180.0f;
         const F32 c = std::cos(angle), s = std::sin(angle);
         const Point2F centre(x + w / 2, y + h / 2);
         // Rotates an offset about the centre. With y running down, positive angles turn
         // clockwise: at 90 degrees the top-right offset (w/2, -h/2) becomes (h/2, w/2), at the
         // lower right.
         auto turn = [&](F32 dx, F32 dy) { return Point2F(centre.x + dx * c - dy * s, centre.y + dx * s + dy * c); };
         topLeft = turn(-w / 2, -h / 2);
         topRight = turn(w / 2, -h / 2);
         bottomLeft = turn(-w / 2, h / 2);
         bottomRight = turn(w / 2, h / 2);
      }
      return BitmapQuad{{bottomLeft.x, bottomRight.x, topRight.x, topLeft.x},
                        {bottomLeft.y, bottomRight.y, topRight.y, topLeft.y},
                        {uLeft, uRight, uRight, uLeft},
                        {vBottom, vBottom, vTop, vTop}};
   }

   /// The batched bitmap: the same corners, coordinates and colour as the immediate fan.
   void queueBitmap(const TextureHandle& texture, const BitmapQuad& quad, bool blendColor, bool oneToOne)
   {
      DglBatch::noteExit(DglBatch::Exit::Bitmap, gModulation, blendColor);
      DglBatch::Look look;
      look.textured = true;
      look.texture = texture.getGLName();
      look.blendColor = blendColor;
      look.environment = gModulation;
      const TextureObject* object = texture.getObject();
      // When texel and pixel centres coincide, linear filtering would return the very texel that
      // nearest picks. That holds only without scaling or rotation and in window space, and the
      // object is tested for null before its flag is read.
      look.nearest = oneToOne && object && object->linearOneLevel && DglBatch::inWindowSpace();
      DglBatch::Vertex* out = DglBatch::append(look, DglBatch::boundsOf(quad.xs, quad.ys, 4), 6, gModulation);
      if (!out)
         return;
      // The fan as two triangles.
      constexpr U32 fan[6] = {0, 1, 2, 0, 2, 3};
      for (U32 i = 0; i < 6; ++i)
         DglBatch::setVertex(out[i], quad.xs[fan[i]], quad.ys[fan[i]], quad.us[fan[i]], quad.vs[fan[i]], gModulation);
   }
}

void dglDrawBitmapRegionStretched(const TextureHandle& texture, const RectI& destination, const RectI& source, U32 flip,
                                  F32 rotationDegrees, bool blendColor)
{
   // Leaves before any GL call or noteExit, so an empty destination changes no state at all.
   if (destination.extent.x < 1 || destination.extent.y < 1)
      return;
   // A texture reporting a size of 0 is divided by 1 instead, which keeps the coordinates finite.
   const F32 textureWidth = F32(texture.getWidth() ? texture.getWidth() : 1);
   const F32 textureHeight = F32(texture.getHeight() ? texture.getHeight() : 1);
   const BitmapQuad quad = bitmapQuad(destination, source, flip, rotationDegrees, textureWidth, textureHeight);
   if (DglBatch::isOn())
   {
      // Unrotated at its own size on whole pixels: every pixel centre falls on a texel centre.
      const bool oneToOne = rotationDegrees == 0.0f && destination.extent == source.extent;
      queueBitmap(texture, quad, blendColor, oneToOne);
      return;
   }

   glDisable(GL_LIGHTING);
   glEnable(GL_TEXTURE_2D);
   glBindTexture(GL_TEXTURE_2D, texture.getGLName());
   if (blendColor)
   {
      const ColorF modulation = gModulation.toColorF();
      const F32 environment[4] = {modulation.red, modulation.green, modulation.blue, modulation.alpha};
      // This mode mixes the vertex colour and the environment colour by the texture's colour. Both
      // are the tint here, so a colour texture's own colours cancel out: 200 * (1 - t) + 200 * t
      // is 200 for every t. Its alpha still shapes the result, giving a silhouette in the tint.
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
      glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, environment);
   }
   else
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

   glColor4ub(gModulation.red, gModulation.green, gModulation.blue, gModulation.alpha);
   glBegin(GL_TRIANGLE_FAN);
   for (U32 i = 0; i < 4; ++i)
   {
      glTexCoord2f(quad.us[i], quad.vs[i]);
      glVertex2f(quad.xs[i], quad.ys[i]);
   }
   glEnd();

   if (blendColor)
   {
      // Puts the environment colour back to OpenGL's default of zero, so the tint does not leak
      // into later drawing that uses the blend mode.
      const F32 cleared[4] = {0, 0, 0, 0};
      glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, cleared);
   }
   // Unlike the untextured calls, a bitmap ends with blending off; the batched path reports this
   // different outcome as Exit::Bitmap.
   glDisable(GL_BLEND);
   glDisable(GL_TEXTURE_2D);
}

void dglDrawBitmap(const TextureHandle& texture, const Point2I& point, U32 flip)
{
   // The region is measured by the bitmap's size but divided by the texture's. A bitmap 100 wide
   // held in a texture 128 wide ends at u = 0.78125, so the padding stays out of view.
   const S32 w = S32(texture.getBitmapWidth()), h = S32(texture.getBitmapHeight());
   dglDrawBitmapRegionStretched(texture, RectI(point.x, point.y, w, h), RectI(0, 0, w, h), flip);
}

void dglDrawBitmapStretched(const TextureHandle& texture, const RectI& destination, U32 flip, F32 rotationDegrees,
                            bool blendColor)
{
   const RectI source(0, 0, S32(texture.getBitmapWidth()), S32(texture.getBitmapHeight()));
   dglDrawBitmapRegionStretched(texture, destination, source, flip, rotationDegrees, blendColor);
}

void dglDrawBitmapRegion(const TextureHandle& texture, const Point2I& point, const RectI& source, U32 flip)
{
   // The destination takes the source's extent, so nothing is scaled and the batched path may
   // treat the bitmap as one-to-one.
   dglDrawBitmapRegionStretched(texture, RectI(point, source.extent), source, flip);
}

// Sets up no texture, blending or colour, so the caller must have them ready. The angle is in
// radians, whereas the bitmap calls take degrees.
void dglDrawRotatedQuad(const Point2F& centre, F32 side, F32 angleRadians)
{
   const F32 half = side / 2, c = std::cos(angleRadians), s = std::sin(angleRadians);
   const F32 corners[4][2] = {{-half, -half}, {-half, half}, {half, half}, {half, -half}};
   const F32 coordinates[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
   glBegin(GL_TRIANGLE_FAN);
   for (U32 i = 0; i < 4; ++i)
   {
      glTexCoord2f(coordinates[i][0], coordinates[i][1]);
      glVertex2f(centre.x + corners[i][0] * c - corners[i][1] * s, centre.y + corners[i][0] * s + corners[i][1] * c);
   }
   glEnd();
}

// Passing null coordinates draws the quad in plain colour and ignores the texture name.
void dglDrawTexturedQuad(U32 textureName, const Point2F corners[4], const Point2F coordinates[4],
                         const DglQuadBlend& blend)
{
   dglDrawPrimitives(DglPrimitive::Quads, corners, coordinates, 4, textureName, blend);
}

namespace
{
   U32 cornersOf(DglPrimitive primitive)
   {
      switch (primitive)
      {
      case DglPrimitive::Lines:
         return 2;
      case DglPrimitive::Quads:
         return 4;
      default:
         return 3;
      }
   }

   DglBatch::Look sceneLook(DglPrimitive primitive, bool textured, U32 textureName, const DglQuadBlend& blend)
   {
      DglBatch::Look look;
      look.primitive = primitive == DglPrimitive::Lines       ? DglBatch::Primitive::Lines
                       : primitive == DglPrimitive::Quads     ? DglBatch::Primitive::Quads
                                                              : DglBatch::Primitive::Triangles;
      look.textured = textured;
      // Texture 0 when untextured, so a leftover name cannot make two otherwise equal looks
      // differ.
      look.texture = textured ? textureName : 0;
      look.blend = blend.enabled;
      look.sourceFactor = blend.sourceFactor;
      look.destinationFactor = blend.destinationFactor;
      // One colour for the run, given as floats as the immediate drawing gives it.
      look.runColor = true;
      look.color = blend.color;
      return look;
   }
}

void dglDrawPrimitives(DglPrimitive primitive, const Point2F* points, const Point2F* coordinates, U32 count,
                       U32 textureName, const DglQuadBlend& blend)
{
   const U32 corners = cornersOf(primitive);
   // Drops a trailing incomplete primitive: 10 points drawn as triangles become 9. The batched
   // loop relies on this to keep its last piece whole.
   count -= count % corners;
   if (!points || count == 0)
      return;
   const bool textured = coordinates != nullptr;
   // Placed after the empty check and before the branch, so the look is noted for both paths but
   // not for a call that draws nothing.
   dglSceneNoteLook(blend.enabled, blend.sourceFactor, blend.destinationFactor, blend.color);

   if (DglBatch::isOn())
   {
      const DglBatch::Look look = sceneLook(primitive, textured, textureName, blend);
      DglBatch::noteExit(look);
      // A run holds at most the queue's capacity: longer lists go in whole primitives at a time.
      const U32 chunk = DglBatch::VertexCapacity - DglBatch::VertexCapacity % corners;
      for (U32 first = 0; first < count; first += chunk)
      {
         const U32 n = std::min(chunk, count - first);
         const Point2F* p = points + first;
         F32 x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
         for (U32 i = 1; i < n; ++i)
         {
            x0 = std::min(x0, p[i].x);
            x1 = std::max(x1, p[i].x);
            y0 = std::min(y0, p[i].y);
            y1 = std::max(y1, p[i].y);
         }
         // The two extreme corners enclose all points of the piece, so boundsOf needs only these
         // two.
         const F32 xs[2] = {x0, x1}, ys[2] = {y0, y1};
         // The colour bytes are not read: the run's colour is the current colour.
         const ColorI unused(255, 255, 255, 255);
         DglBatch::Vertex* out = DglBatch::append(look, DglBatch::boundsOf(xs, ys, 2), n, unused);
         if (!out)
            return;
         for (U32 i = 0; i < n; ++i)
         {
            const Point2F uv = textured ? coordinates[first + i] : Point2F(0, 0);
            DglBatch::setVertex(out[i], p[i].x, p[i].y, uv.x, uv.y, unused);
         }
      }
      return;
   }

   if (textured)
   {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, textureName);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   }
   else
      glDisable(GL_TEXTURE_2D);
   if (blend.enabled)
   {
      glEnable(GL_BLEND);
      glBlendFunc(GLenum(blend.sourceFactor), GLenum(blend.destinationFactor));
   }
   else
      glDisable(GL_BLEND);
   // Given as floats, so the colour is not rounded to bytes on its way to OpenGL.
   glColor4f(blend.color.red, blend.color.green, blend.color.blue, blend.color.alpha);
   glBegin(primitive == DglPrimitive::Lines ? GL_LINES : primitive == DglPrimitive::Quads ? GL_QUADS : GL_TRIANGLES);
   for (U32 i = 0; i < count; ++i)
   {
      if (textured)
         glTexCoord2f(coordinates[i].x, coordinates[i].y);
      glVertex2f(points[i].x, points[i].y);
   }
   glEnd();
   // Texturing is switched off again, but blending and colour stay as this call set them;
   // dglResetBlend clears those after a series of calls.
   if (textured)
      glDisable(GL_TEXTURE_2D);
}

// Returns to blending off and opaque white. The scene's note, the batch's note and the GL calls
// must describe the same state.
void dglResetBlend()
{
   dglSceneNoteLook(false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, ColorF(1.0f, 1.0f, 1.0f, 1.0f));
   if (DglBatch::isOn())
   {
      // What the next caller finds: the hand-over leaves this look's blending and colour.
      DglBatch::Look look;
      look.blend = false;
      look.runColor = true;
      look.color = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
      DglBatch::noteExit(look);
      return;
   }
   glDisable(GL_BLEND);
   glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Saves the projection and modelview matrices, so each call needs a matching dglPopWorldView. The
// viewport is not saved: the one set here remains after the pop, and the caller must set its own
// again.
void dglPushWorldView(F32 left, F32 top, F32 right, F32 bottom, const RectI& viewport)
{
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   glLoadIdentity();
   // The top value lands on the viewport's upper edge whether it is the larger or the smaller
   // number, so the caller chooses which way y runs. With the identity modelview, z from 0 down to
   // -32 is visible.
   glOrtho(left, right, bottom, top, 0.0, 32.0);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   glLoadIdentity();
   dglSetViewport(viewport);
   // Texels of alpha zero leave no trace, not even in the depth buffer of a 3D shape drawn later.
   glEnable(GL_ALPHA_TEST);
   glAlphaFunc(GL_GREATER, 0.0f);
   glDisable(GL_DEPTH_TEST);
   // The scene's drawing starts from one known state, whoever drew before it.
   glDisable(GL_BLEND);
   glDisable(GL_TEXTURE_2D);
   glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
   // Must agree with the GL state just set, since later scene drawing is described relative to it.
   dglSceneNoteLook(false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, ColorF(1.0f, 1.0f, 1.0f, 1.0f));
}

// Switches depth test, alpha test and blending off outright; it does not bring back what was
// enabled before the push.
void dglPopWorldView()
{
   glDisable(GL_DEPTH_TEST);
   glDisable(GL_ALPHA_TEST);
   glDisable(GL_BLEND);
   glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
   dglSceneNoteLook(false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, ColorF(1.0f, 1.0f, 1.0f, 1.0f));
   // Each matrix stack is popped in its own mode, with modelview last so that it is the selected
   // mode on return.
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
}

// ---- texture parameters -------------------------------------------------------------------------

void dglSetTextureWrap(U32 textureName, bool clampX, bool clampY)
{
   // Plain GL_CLAMP can blend the border colour into the outermost texels under linear filtering;
   // clamping to the edge avoids that where the extension is present.
   const GLint clamp = OpenGL::gExtensionState.edgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
   // Parameters apply to the bound texture, and this one stays bound afterwards, so a caller
   // drawing with another must bind it again.
   glBindTexture(GL_TEXTURE_2D, textureName);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, clampX ? clamp : GL_REPEAT);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, clampY ? clamp : GL_REPEAT);
}

void dglSetTextureFilter(U32 textureName, bool nearest)
{
   // Neither filter uses mip levels, so a minified texture is sampled from its base level only.
   const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
   glBindTexture(GL_TEXTURE_2D, textureName);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

S32 dglGetMaxTextureSize()
{
   // Without a loaded OpenGL the query cannot be made, so 0 means the size is not known yet.
   if (!OpenGL::isLoaded())
      return 0;
   GLint size = 0;
   glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
   return S32(size);
}

// ---- batching -----------------------------------------------------------------------------------

void dglFlush()
{
   // The queue goes out before the switch is read again, so vertices queued under the old setting
   // are drawn before the mode can change.
   DglBatch::handOver();
   DglBatch::readSwitch();
}

void dglDisableCulling()
{
   // With batching on, the request goes through the batch, which controls the GL state its queued
   // vertices are drawn with.
   if (DglBatch::isOn())
      DglBatch::disableCulling();
   else
      glDisable(GL_CULL_FACE);
}

void dglSetBatching(bool on)
{
   DglBatch::setOn(on);
}

bool dglIsBatching()
{
   return DglBatch::isOn();
}
