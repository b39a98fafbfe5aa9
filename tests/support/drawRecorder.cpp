/*
 * Turns a recorded stream of OpenGL calls back into DrawOp values that tests can compare and
 * print. decodeDrawing walks the calls once, carrying the current colour and the last glOrtho
 * along, and emits an op for each shape it recognises. A second pass, joinOutlines, then merges
 * runs of four edge fills into one outline. The factory functions build the expected ops with the
 * same corner conventions, so decoded and expected values compare directly.
 */
#include "support/drawRecorder.h"

#include "gl/platformGL.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
float argFloat(const GLCall& call, size_t index)
{
   // An argument the call does not have reads as 0.
   return index < call.args.size() ? std::strtof(call.args[index].c_str(), nullptr) : 0.0f;
}

/// Vertices of the line primitives sit on pixel centres.
S32 pixel(float coordinate)
{
   // floor, unlike a plain cast, also rounds negative coordinates down: 10.5 gives 10 and -0.5
   // gives -1.
   return S32(std::floor(coordinate));
}
/// Runs of four fills that make one outline read back as that outline.
std::vector<DrawOp> joinOutlines(const std::vector<DrawOp>& ops)
{
   // A fill's b is exclusive, so b minus a is its size.
   const auto fillRect = [](const DrawOp& op) { return RectI(op.a, Point2I(op.b.x - op.a.x, op.b.y - op.a.y)); };
   std::vector<DrawOp> joined;
   for (size_t i = 0; i < ops.size(); ++i)
   {
      if (i + 3 < ops.size())
      {
         // The four fills must be consecutive, share one colour and come in the order top, bottom,
         // left, right; otherwise the first is kept as a plain fill and the search resumes at the
         // next op.
         bool fills = true;
         for (size_t k = i; k < i + 4; ++k)
            fills = fills && ops[k].kind == DrawOp::Fill && ops[k].color == ops[i].color;
         RectI outline;
         if (fills && outlineFromFills(fillRect(ops[i]), fillRect(ops[i + 1]), fillRect(ops[i + 2]), fillRect(ops[i + 3]),
                                       outline))
         {
            joined.push_back(DrawOp::outline(outline, ops[i].color));
            // Together with the loop's own increment this steps over all four fills.
            i += 3;
            continue;
         }
      }
      joined.push_back(ops[i]);
   }
   return joined;
}
} // namespace

bool outlineFromFills(const RectI& top, const RectI& bottom, const RectI& left, const RectI& right, RectI& outline)
{
   // The drawing library outlines a rectangle with four one-pixel fills: top and bottom rows,
   // then the left and right columns between them.
   const S32 x0 = top.point.x, y0 = top.point.y, width = top.extent.x, y1 = bottom.point.y;
   // The two columns need different x positions, and at least one row must lie between top and
   // bottom for them to fill.
   if (width < 2 || y1 - y0 < 2)
      return false;
   const S32 x1 = x0 + width - 1;
   // The side columns leave out the corner pixels, which belong to the rows. For example top (10,
   // 20, 5, 1), bottom (10, 23, 5, 1), left (10, 21, 1, 2) and right (14, 21, 1, 2) give the
   // outline (10, 20, 5, 4).
   if (top != RectI(x0, y0, width, 1) || bottom != RectI(x0, y1, width, 1) || left != RectI(x0, y0 + 1, 1, y1 - y0 - 1) ||
       right != RectI(x1, y0 + 1, 1, y1 - y0 - 1))
      return false;
   outline.set(x0, y0, width, y1 - y0 + 1);
   return true;
}

DrawOp DrawOp::line(S32 x1, S32 y1, S32 x2, S32 y2, const ColorI& color)
{
   DrawOp op;
   op.kind = Line;
   op.a.set(x1, y1);
   op.b.set(x2, y2);
   op.color = color;
   return op;
}

DrawOp DrawOp::fill(const RectI& rect, const ColorI& color)
{
   DrawOp op;
   op.kind = Fill;
   op.a = rect.point;
   // Exclusive corner: a 4 by 5 rectangle at (2, 3) gets b = (6, 8).
   op.b.set(rect.point.x + rect.extent.x, rect.point.y + rect.extent.y);
   op.color = color;
   return op;
}

DrawOp DrawOp::outline(const RectI& rect, const ColorI& color)
{
   DrawOp op;
   op.kind = Outline;
   op.a = rect.point;
   // Inclusive corner, one less than a fill's: a 4 by 5 rectangle at (2, 3) gets b = (5, 7).
   op.b.set(rect.point.x + rect.extent.x - 1, rect.point.y + rect.extent.y - 1);
   op.color = color;
   return op;
}

DrawOp DrawOp::clip(const RectI& rect)
{
   DrawOp op;
   op.kind = Clip;
   op.rect = rect;
   return op;
}

RectI DrawOp::area() const
{
   switch (kind)
   {
   case Bitmap:
   case Clip:
      return rect;
   case Fill:
      return RectI(a, Point2I(b.x - a.x, b.y - a.y));
   default:
   {
      // End points may come in either order and both count, hence the + 1: a line from (5, 2) to
      // (1, 2) covers (1, 2, 5, 1).
      const S32 x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
      return RectI(x0, y0, std::max(a.x, b.x) - x0 + 1, std::max(a.y, b.y) - y0 + 1);
   }
   }
}

bool DrawOp::operator==(const DrawOp& other) const
{
   if (kind != other.kind)
      return false;
   // Only the fields that matter to the kind are compared; a bitmap's colour is ignored although
   // decodeDrawing stores one.
   switch (kind)
   {
   case Bitmap:
      return rect == other.rect && u0 == other.u0 && v0 == other.v0 && u1 == other.u1 && v1 == other.v1;
   case Clip:
      return rect == other.rect;
   default:
      return a == other.a && b == other.b && color == other.color;
   }
}

std::string DrawOp::describe() const
{
   // Indexed by Kind, so the names must stay in the enum's order.
   static const char* const kNames[] = {"line", "outline", "fill", "bitmap", "clip"};
   char text[160];
   if (kind == Bitmap || kind == Clip)
      std::snprintf(text, sizeof(text), "%s (%d, %d, %d, %d) uv (%g, %g)-(%g, %g)", kNames[kind], rect.point.x,
                    rect.point.y, rect.extent.x, rect.extent.y, u0, v0, u1, v1);
   else
      std::snprintf(text, sizeof(text), "%s (%d, %d)-(%d, %d) colour %d %d %d %d", kNames[kind], a.x, a.y, b.x, b.y,
                    color.red, color.green, color.blue, color.alpha);
   return text;
}

std::ostream& operator<<(std::ostream& out, const DrawOp& op)
{
   return out << op.describe();
}

std::vector<DrawOp> decodeDrawing(const GLRecorder& recorder)
{
   std::vector<DrawOp> ops;
   // Opaque white is OpenGL's initial colour, right for shapes drawn before the first glColor4ub.
   ColorI color(255, 255, 255, 255);
   const std::vector<GLCall>& calls = recorder.calls();
   float orthoLeft = 0, orthoRight = 0, orthoHeight = 0;
   for (size_t i = 0; i < calls.size(); ++i)
   {
      const GLCall& call = calls[i];
      if (call.name == "glColor4ub")
         color = ColorI(U8(call.arg(0)), U8(call.arg(1)), U8(call.arg(2)), U8(call.arg(3)));
      else if (call.name == "glRecti")
      {
         // The second corner of glRecti is exclusive like a fill's b, so the arguments are taken
         // over unchanged.
         DrawOp op;
         op.kind = DrawOp::Fill;
         op.a.set(S32(call.arg(0)), S32(call.arg(1)));
         op.b.set(S32(call.arg(2)), S32(call.arg(3)));
         op.color = color;
         ops.push_back(op);
      }
      else if (call.name == "glOrtho")
      {
         // glOrtho alone emits nothing; a clip appears only when glTranslatef is the very next
         // call. glOrtho with left 10, right 110, bottom 50, then a translation of y by -20, gives
         // the clip (10, 20, 100, 50).
         orthoLeft = argFloat(call, 0);
         orthoRight = argFloat(call, 1);
         orthoHeight = argFloat(call, 2);
      }
      else if (call.name == "glTranslatef" && i > 0 && calls[i - 1].name == "glOrtho")
         ops.push_back(DrawOp::clip(
            RectI(S32(orthoLeft), S32(-argFloat(call, 1)), S32(orthoRight - orthoLeft), S32(orthoHeight))));
      else if (call.name == "glBegin")
      {
         const long long mode = call.arg(0);
         std::vector<Point2F> vertices;
         std::vector<Point2F> coordinates;
         // Gathers the vertices and texture coordinates up to glEnd; other calls in between are
         // skipped, so the op takes the colour in force at glBegin.
         size_t j = i + 1;
         for (; j < calls.size() && calls[j].name != "glEnd"; ++j)
         {
            if (calls[j].name == "glVertex2f")
               vertices.emplace_back(argFloat(calls[j], 0), argFloat(calls[j], 1));
            else if (calls[j].name == "glTexCoord2f")
               coordinates.emplace_back(argFloat(calls[j], 0), argFloat(calls[j], 1));
         }
         // Resumes after glEnd; without one, j equals the size and the outer loop ends.
         i = j;
         DrawOp op;
         op.color = color;
         // The mode and the exact vertex count together choose the kind; any other combination
         // produces no op.
         if (mode == GL_LINES && vertices.size() == 2)
         {
            op.kind = DrawOp::Line;
            op.a.set(pixel(vertices[0].x), pixel(vertices[0].y));
            op.b.set(pixel(vertices[1].x), pixel(vertices[1].y));
         }
         else if (mode == GL_LINE_LOOP && vertices.size() == 4)
         {
            op.kind = DrawOp::Outline;
            op.a.set(pixel(vertices[0].x), pixel(vertices[0].y));
            // Vertex 2 is the corner opposite vertex 0.
            op.b.set(pixel(vertices[2].x), pixel(vertices[2].y));
         }
         else if (mode == GL_TRIANGLE_FAN && vertices.size() == 4 && coordinates.size() == 4)
         {
            // Corners in the order bottom-left, bottom-right, top-right, top-left.
            op.kind = DrawOp::Bitmap;
            // Vertices 3 and 1 are opposite corners, so their difference is the size; the texture
            // coordinates below use the same two.
            op.rect.set(S32(vertices[3].x), S32(vertices[3].y), S32(vertices[1].x - vertices[3].x),
                        S32(vertices[1].y - vertices[3].y));
            op.u0 = coordinates[3].x;
            op.v0 = coordinates[3].y;
            op.u1 = coordinates[1].x;
            op.v1 = coordinates[1].y;
         }
         else
            continue;
         ops.push_back(op);
      }
   }
   // Joining waits until the whole list exists because it looks three ops ahead.
   return joinOutlines(ops);
}

std::vector<DrawOp> decodeDrawing(const GLRecorder& recorder, std::initializer_list<DrawOp::Kind> kinds)
{
   std::vector<DrawOp> ops;
   // Filtering follows the joining, so asking for Fill does not return the edges of a recognised
   // outline. List each kind once: a repeated kind would add its ops twice.
   for (const DrawOp& op : decodeDrawing(recorder))
      for (DrawOp::Kind kind : kinds)
         if (op.kind == kind)
            ops.push_back(op);
   return ops;
}

RectI bitmapSource(const DrawOp& op, S32 textureWidth, S32 textureHeight)
{
   // Rounding to the nearest texel absorbs float error in the coordinates. With a width of 64, u0
   // = 0.25 and u1 = 0.5 give x = 16 and a width of 16.
   const S32 x0 = S32(std::lround(op.u0 * textureWidth)), y0 = S32(std::lround(op.v0 * textureHeight));
   const S32 x1 = S32(std::lround(op.u1 * textureWidth)), y1 = S32(std::lround(op.v1 * textureHeight));
   return RectI(x0, y0, x1 - x0, y1 - y0);
}
