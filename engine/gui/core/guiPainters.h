#pragma once
// The painters every control draws its frame with: bevelled boxes, the profile's border kinds and
// the bitmap-array pieces (corners drawn as they are, edges and centres stretched between them).
// Coordinates are window coordinates; lines run from one pixel to the other, both included, with
// L, T the rectangle's left and top and R, B its last column and row.

#include "core/color.h"
#include "math/mPoint2.h"
#include "math/mRect.h"

class GFont;
class GuiControlProfile;

/// Filled in the profile's fill colour, lit from the upper left.
void renderRaisedBox(const RectI& bounds, GuiControlProfile* profile);
/// Filled in the profile's fill colour, lit from the lower right.
void renderLoweredBox(const RectI& bounds, GuiControlProfile* profile);
void renderSlightlyRaisedBox(const RectI& bounds, GuiControlProfile* profile);
/// The rectangle's outline in the frame colour around its inside in the fill colour.
void renderFilledBorder(const RectI& bounds, const ColorI& frameColor, const ColorI& fillColor);

/// The frame of the profile's border kind: 1 to 5 drawn with lines, -1 the eight-piece bitmap
/// frame, -2 the nine-piece bitmap box, -3 the three-piece bar; any other kind draws nothing.
void renderBorder(const RectI& bounds, GuiControlProfile* profile);

/// The nine-piece box of set `set` (from 1) of the profile's bitmap array: rectangles 9 (set - 1)
/// onwards as top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right.
/// Nothing when the array is shorter.
void renderBitmapArrayBorder(const RectI& bounds, S32 set, GuiControlProfile* profile);
/// The same nine pieces from rectangle `first` on.
void renderBitmapArrayBorderAt(const RectI& bounds, S32 first, GuiControlProfile* profile);
/// The eight pieces of a frame without centre (rectangles 0 to 7), or the nine-piece box of set 1
/// when the array has fewer than eight.
void renderBitmapArrayFrame(const RectI& bounds, GuiControlProfile* profile);
/// A bar of set `set`: left cap 3 set - 3, stretched middle 3 set - 2, right cap 3 set - 1.
void renderBitmapArrayBar(const RectI& bounds, S32 set, GuiControlProfile* profile);

/// Text in the font at a point, with a table of ten colours for in-text colour codes; the base
/// colour is the caller's. Returns the advance in pixels.
S32 guiDrawText(GFont* font, const Point2I& point, const char* text, const ColorI* colorTable);

/// Where justified text goes in a box: x by the justification (0 left, 1 right, 2 centre; 0
/// whenever the text is wider than the box), y centred (a font taller than the box starts above).
Point2I justifiedTextOffset(S32 justification, S32 textWidth, S32 fontHeight, const Point2I& boxExtent);

/// The overlap of two rectangles in `rect`; false (rect unchanged) when they do not overlap.
bool intersectRects(RectI& rect, const RectI& other);
/// The smallest rectangle holding both.
RectI unionRects(const RectI& a, const RectI& b);
