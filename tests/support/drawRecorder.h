#pragma once
// A recording stand-in for the drawing primitives: it reads the OpenGL calls a GLRecorder caught
// back into the primitives that made them (lines, rectangle outlines, filled rectangles, textured
// pieces and clip rectangles), so GUI tests compare exact end points and colours instead of
// vertex streams.

#include "core/color.h"
#include "math/mRect.h"
#include "support/glRecorder.h"

#include <ostream>
#include <string>
#include <vector>

struct DrawOp
{
   enum Kind
   {
      Line,     ///< a, b: the end points (both drawn)
      Outline,  ///< a: upper-left, b: lower-right pixel
      Fill,     ///< a: upper-left, b: one past the lower-right corner
      Bitmap,   ///< rect: destination; u0, v0, u1, v1: texture coordinates of its corners
      Clip,     ///< rect: the clip rectangle
   };
   Kind kind = Line;
   Point2I a{0, 0};
   Point2I b{0, 0};
   RectI rect;
   ColorI color;
   float u0 = 0, v0 = 0, u1 = 0, v1 = 0;

   static DrawOp line(S32 x1, S32 y1, S32 x2, S32 y2, const ColorI& color);
   static DrawOp fill(const RectI& rect, const ColorI& color);
   static DrawOp outline(const RectI& rect, const ColorI& color);
   static DrawOp clip(const RectI& rect);
   /// The pixels the primitive covers, as a rectangle: a piece's or clip's rectangle, an outline's
   /// or fill's bounds, a line's bounding box.
   RectI area() const;
   bool operator==(const DrawOp& other) const;
   std::string describe() const;
};

std::ostream& operator<<(std::ostream& out, const DrawOp& op);

/// The primitives of the recorded calls, in order.
std::vector<DrawOp> decodeDrawing(const GLRecorder& recorder);

/// True when four fills (top, bottom, left, right) are the drawing library's outline of one
/// rectangle, which is then stored in `outline`.
bool outlineFromFills(const RectI& top, const RectI& bottom, const RectI& left, const RectI& right, RectI& outline);
/// Only the primitives of some kinds.
std::vector<DrawOp> decodeDrawing(const GLRecorder& recorder, std::initializer_list<DrawOp::Kind> kinds);
/// A textured piece's source rectangle in texels of a texture of the given size.
RectI bitmapSource(const DrawOp& op, S32 textureWidth, S32 textureHeight);
