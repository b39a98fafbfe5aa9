/*
 * Draws control frames, bars and text through dgl, either from single-pixel lines in profile
 * colours or from pieces cut out of the profile's bitmap. renderBorder picks the painter from the
 * profile's border kind; the bitmap painters fetch the piece rectangles through bitmapArray, check
 * that the array is long enough, and hand them to drawFrame or draw the bar themselves. Painters
 * that take a profile draw nothing when it is null. The functions at the end only calculate text
 * offsets and rectangles.
 */
#include "gui/core/guiPainters.h"

#include "dgl/dgl.h"
#include "gui/core/guiControlProfile.h"

#include <algorithm>
#include <vector>

namespace
{
/// One line from (x1, y1) to (x2, y2) in a colour: the painters below are tables of these.
void line(S32 x1, S32 y1, S32 x2, S32 y2, const ColorI& color)
{
   dglDrawLine(x1, y1, x2, y2, color);
}

/// A piece drawn at its own size.
void drawPiece(const TextureHandle& texture, const RectI& piece, S32 x, S32 y)
{
   dglDrawBitmapRegion(texture, Point2I(x, y), piece);
}

/// A piece stretched into a destination. Its source is taken one pixel in from the ends along
/// each stretched direction, so the separator colour around it never bleeds in when filtered.
void drawStretched(const TextureHandle& texture, RectI source, const RectI& destination, bool alongX, bool alongY)
{
   // The source is a copy, so the inset does not change the profile's array. A piece 10 wide at x
   // 4 is read from x 5, 8 wide; a piece needs at least 3 pixels along a stretched direction to
   // leave anything to read.
   if (alongX)
   {
      source.point.x += 1;
      source.extent.x -= 2;
   }
   if (alongY)
   {
      source.point.y += 1;
      source.extent.y -= 2;
   }
   dglDrawBitmapRegionStretched(texture, destination, source);
}

/// The profile's bitmap array, cut on first use; null when the profile has no bitmap loaded.
const std::vector<RectI>* bitmapArray(GuiControlProfile* profile)
{
   // The texture is tested first because the rectangles are cut from it. The returned pointer
   // refers to the profile's own vector, so callers use it at once and do not keep it.
   if (!profile || !profile->mTextureHandle)
      return nullptr;
   profile->createBitmapArray();
   return &profile->getBitmapArrayRects();
}

/// The pieces of a frame; the centre is null for the eight-piece frame.
struct FramePieces
{
   const RectI *topLeft, *top, *topRight, *left, *centre, *right, *bottomLeft, *bottom, *bottomRight;
};

/// Corners at the rectangle's corners as they are; each edge stretched between the corners on
/// its two ends; the centre stretched into what the edges leave.
void drawFrame(const RectI& bounds, const FramePieces& p, const TextureHandle& texture)
{
   const S32 L = bounds.point.x, T = bounds.point.y, W = bounds.extent.x, H = bounds.extent.y;
   // Clears the tint left by earlier drawing, such as text, so the pieces keep their own colours.
   dglClearBitmapTint();
   drawPiece(texture, *p.topLeft, L, T);
   drawPiece(texture, *p.topRight, L + W - p.topRight->extent.x, T);
   drawPiece(texture, *p.bottomLeft, L, T + H - p.bottomLeft->extent.y);
   drawPiece(texture, *p.bottomRight, L + W - p.bottomRight->extent.x, T + H - p.bottomRight->extent.y);

   // The top edge fills what its two corners leave: with bounds 100 wide and corners 8 wide it
   // starts at L + 8 and is 84 wide. Each edge measures its own two corners, so corners may differ
   // in size, and keeps its own thickness.
   drawStretched(texture, *p.top,
                 RectI(L + p.topLeft->extent.x, T, W - p.topLeft->extent.x - p.topRight->extent.x, p.top->extent.y),
                 true, false);
   drawStretched(texture, *p.bottom,
                 RectI(L + p.bottomLeft->extent.x, T + H - p.bottom->extent.y,
                       W - p.bottomLeft->extent.x - p.bottomRight->extent.x, p.bottom->extent.y),
                 true, false);
   drawStretched(texture, *p.left,
                 RectI(L, T + p.topLeft->extent.y, p.left->extent.x, H - p.topLeft->extent.y - p.bottomLeft->extent.y),
                 false, true);
   drawStretched(texture, *p.right,
                 RectI(L + W - p.right->extent.x, T + p.topRight->extent.y, p.right->extent.x,
                       H - p.topRight->extent.y - p.bottomRight->extent.y),
                 false, true);
   // The centre is measured from the thickness of the edges, not from the corners, so it also
   // reaches under corners that are larger than the edges. It is drawn last.
   if (p.centre)
      drawStretched(texture, *p.centre,
                    RectI(L + p.left->extent.x, T + p.top->extent.y, W - p.left->extent.x - p.right->extent.x,
                          H - p.top->extent.y - p.bottom->extent.y),
                    true, true);
}
} // namespace

// ---- bevelled boxes --------------------------------------------------------------------------------

void renderRaisedBox(const RectI& bounds, GuiControlProfile* profile)
{
   if (!profile)
      return;
   const S32 L = bounds.point.x, T = bounds.point.y;
   // The last column and row lie inside the bounds: x 10 with width 20 gives R = 29.
   const S32 R = L + bounds.extent.x - 1, B = T + bounds.extent.y - 1;
   dglFillRect(bounds, profile->mFillColor);
   // The bright lines stop one pixel short, so the bottom-left and top-right corner pixels belong
   // to the dark lines. The border colour then runs just inside the dark sides as a second, softer
   // shadow.
   line(L, T, L, B - 1, profile->mBevelColorHL);
   line(L, T, R - 1, T, profile->mBevelColorHL);
   line(L, B, R, B, profile->mBevelColorLL);
   line(R, B - 1, R, T, profile->mBevelColorLL);
   line(L + 1, B - 1, R - 1, B - 1, profile->mBorderColor);
   line(R - 1, B - 2, R - 1, T + 1, profile->mBorderColor);
}

void renderLoweredBox(const RectI& bounds, GuiControlProfile* profile)
{
   if (!profile)
      return;
   const S32 L = bounds.point.x, T = bounds.point.y;
   const S32 R = L + bounds.extent.x - 1, B = T + bounds.extent.y - 1;
   dglFillRect(bounds, profile->mFillColor);
   // The mirror of the raised box: bright lines on the bottom and right own the shared corners,
   // dark ones lie on the top and left, and the inner border-colour lines follow the top and left.
   line(L, B, R, B, profile->mBevelColorHL);
   line(R, B - 1, R, T, profile->mBevelColorHL);
   line(L, T, R - 1, T, profile->mBevelColorLL);
   line(L, T + 1, L, B - 1, profile->mBevelColorLL);
   line(L + 1, T + 1, R - 2, T + 1, profile->mBorderColor);
   line(L + 1, T + 2, L + 1, B - 2, profile->mBorderColor);
}

void renderSlightlyRaisedBox(const RectI& bounds, GuiControlProfile* profile)
{
   if (!profile)
      return;
   const S32 L = bounds.point.x, T = bounds.point.y;
   const S32 R = L + bounds.extent.x - 1, B = T + bounds.extent.y - 1;
   dglFillRect(bounds, profile->mFillColor);
   // A bevel one pixel thick without an inner line: bright on the bottom and right, border colour
   // on the left and top.
   line(L, B, R, B, profile->mBevelColorHL);
   line(R, T, R, B - 1, profile->mBevelColorHL);
   line(L, T, L, B - 1, profile->mBorderColor);
   line(L + 1, T, R - 1, T, profile->mBorderColor);
}

void renderFilledBorder(const RectI& bounds, const ColorI& frameColor, const ColorI& fillColor)
{
   // The fill is inset by one pixel on each side, so it does not cover the outline: bounds of 20 x
   // 10 give a fill of 18 x 8.
   dglFillRect(RectI(bounds.point.x + 1, bounds.point.y + 1, bounds.extent.x - 2, bounds.extent.y - 2), fillColor);
   dglDrawRect(bounds, frameColor);
}

// ---- border kinds -------------------------------------------------------------------------------------

void renderBorder(const RectI& bounds, GuiControlProfile* profile)
{
   if (!profile)
      return;
   const S32 L = bounds.point.x, T = bounds.point.y;
   const S32 R = L + bounds.extent.x - 1, B = T + bounds.extent.y - 1;
   const GuiControlProfile& p = *profile;
   // Kinds 1 to 4 draw only lines and leave the inside as it was, so the caller fills the
   // background first if it wants one. The negative kinds draw nothing when the profile has no
   // bitmap.
   switch (p.mBorder)
   {
   case 1:
      dglDrawRect(bounds, p.mBorderColor);
      break;
   // Two rings that swap colours: dark outside and bright inside on the left and top, bright
   // outside and dark inside on the right and bottom, which reads as an etched groove.
   case 2:
      line(L + 1, T + 1, L + 1, B - 2, p.mBevelColorHL);
      line(L + 2, T + 1, R - 2, T + 1, p.mBevelColorHL);
      line(R, T, R, B, p.mBevelColorHL);
      line(L, B, R - 1, B, p.mBevelColorHL);
      line(L, T, R - 1, T, p.mBorderColorNA);
      line(L, T + 1, L, B - 1, p.mBorderColorNA);
      line(L + 1, B - 1, R - 1, B - 1, p.mBorderColorNA);
      line(R - 1, T + 1, R - 1, B - 2, p.mBorderColorNA);
      break;
   // A sunken edge two pixels thick: dark lines on the left and top, bright ones on the outer
   // right and bottom, with the fill colour just inside those.
   case 3:
      line(L, B, R, B, p.mBevelColorHL);
      line(R, T, R, B - 1, p.mBevelColorHL);
      line(L + 1, B - 1, R - 1, B - 1, p.mFillColor);
      line(R - 1, T + 1, R - 1, B - 2, p.mFillColor);
      line(L, T, L, B - 1, p.mBorderColorNA);
      line(L + 1, T, R - 1, T, p.mBorderColorNA);
      line(L + 1, T + 1, L + 1, B - 2, p.mBevelColorLL);
      line(L + 2, T + 1, R - 2, T + 1, p.mBevelColorLL);
      break;
   // A raised edge like renderRaisedBox but without the fill; here the top-right corner pixel is
   // bright.
   case 4:
      line(L, T, L, B - 1, p.mBevelColorHL);
      line(L + 1, T, R, T, p.mBevelColorHL);
      line(L, B, R, B, p.mBevelColorLL);
      line(R, T + 1, R, B - 1, p.mBevelColorLL);
      line(L + 1, B - 1, R - 1, B - 1, p.mBorderColor);
      line(R - 1, T + 1, R - 1, B - 2, p.mBorderColor);
      break;
   // The one line-drawn kind that also paints the inside.
   case 5:
      renderFilledBorder(bounds, p.mBorderColor, p.mFillColor);
      break;
   case -1:
      renderBitmapArrayFrame(bounds, profile);
      break;
   case -2:
      renderBitmapArrayBorder(bounds, 1, profile);
      break;
   case -3:
      renderBitmapArrayBar(bounds, 1, profile);
      break;
   default:
      break;
   }
}

// ---- bitmap-array painters -------------------------------------------------------------------------------

void renderBitmapArrayBorder(const RectI& bounds, S32 set, GuiControlProfile* profile)
{
   if (set < 1)
      return;
   // Sets count from 1: set 2 starts at rectangle 9 and needs an array of at least 18.
   renderBitmapArrayBorderAt(bounds, 9 * (set - 1), profile);
}

void renderBitmapArrayBorderAt(const RectI& bounds, S32 first, GuiControlProfile* profile)
{
   const std::vector<RectI>* rects = bitmapArray(profile);
   // A negative start is rejected before the conversion to size_t, which would turn it into a huge
   // number.
   if (!rects || first < 0 || rects->size() < size_t(first) + 9)
      return;
   const RectI* r = rects->data() + first;
   drawFrame(bounds, FramePieces{&r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6], &r[7], &r[8]},
             profile->mTextureHandle);
}

void renderBitmapArrayFrame(const RectI& bounds, GuiControlProfile* profile)
{
   const std::vector<RectI>* rects = bitmapArray(profile);
   if (!rects)
      return;
   if (rects->size() < 8)
   {
      renderBitmapArrayBorder(bounds, 1, profile);
      return;
   }
   // Without a centre piece the later indices move down by one: the right edge is rectangle 4
   // here, but 5 in the nine-piece layout.
   const RectI* r = rects->data();
   drawFrame(bounds, FramePieces{&r[0], &r[1], &r[2], &r[3], nullptr, &r[4], &r[5], &r[6], &r[7]},
             profile->mTextureHandle);
}

void renderBitmapArrayBar(const RectI& bounds, S32 set, GuiControlProfile* profile)
{
   const std::vector<RectI>* rects = bitmapArray(profile);
   // Set 2 uses rectangles 3, 4 and 5, so the array must hold at least 6.
   if (!rects || set < 1 || rects->size() < size_t(3 * set))
      return;
   const RectI& leftCap = (*rects)[3 * set - 3];
   const RectI& middle = (*rects)[3 * set - 2];
   const RectI& rightCap = (*rects)[3 * set - 1];
   const TextureHandle& texture = profile->mTextureHandle;
   const S32 L = bounds.point.x, T = bounds.point.y, W = bounds.extent.x;

   dglClearBitmapTint();
   drawPiece(texture, leftCap, L, T);
   drawPiece(texture, rightCap, L + W - rightCap.extent.x, T);
   // Only the width is stretched. The pieces keep their own heights, and the height of the bounds
   // is not used.
   drawStretched(texture, middle,
                 RectI(L + leftCap.extent.x, T, W - leftCap.extent.x - rightCap.extent.x, middle.extent.y), true,
                 false);
}

// ---- text -------------------------------------------------------------------------------------------

S32 guiDrawText(GFont* font, const Point2I& point, const char* text, const ColorI* colorTable)
{
   if (!font || !text)
      return 0;
   // The 9 is the highest index into the ten-colour table, so a shorter table must not be passed.
   return dglDrawText(font, point, text, colorTable, 9, 0.0f);
}

// ---- text placement and rectangles --------------------------------------------------------------------------

Point2I justifiedTextOffset(S32 justification, S32 textWidth, S32 fontHeight, const Point2I& boxExtent)
{
   Point2I offset(0, 0);
   // In a box of 100 x 20, text 40 wide goes to x 60 when right-justified and x 30 when centred; a
   // font 14 high goes to y 3. Text wider than the box stays at x 0, so its beginning remains
   // visible.
   if (textWidth <= boxExtent.x)
   {
      if (justification == 1)
         offset.x = boxExtent.x - textWidth;
      else if (justification == 2)
         offset.x = (boxExtent.x - textWidth) / 2;
   }
   if (fontHeight <= boxExtent.y)
      offset.y = (boxExtent.y - fontHeight) >> 1;
   else
      offset.y = -((fontHeight - boxExtent.y) >> 1);
   return offset;
}

bool intersectRects(RectI& rect, const RectI& other)
{
   return rect.intersect(other);
}

RectI unionRects(const RectI& a, const RectI& b)
{
   // Works on far edges rather than extents: (0, 0, 10, 10) and (20, 5, 10, 10) give (0, 0, 30,
   // 15). An empty rectangle still counts by its position.
   const S32 left = std::min(a.point.x, b.point.x);
   const S32 top = std::min(a.point.y, b.point.y);
   const S32 right = std::max(a.point.x + a.extent.x, b.point.x + b.extent.x);
   const S32 bottom = std::max(a.point.y + a.extent.y, b.point.y + b.extent.y);
   return RectI(left, top, right - left, bottom - top);
}
