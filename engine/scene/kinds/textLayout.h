#pragma once
// Where a text object's characters go: the layout of UTF-16 text in world units inside an object
// of a given size, the size an object takes to fit its text without wrapping, and which of the
// object's font sizes suits a line height on screen. Kept apart from the object so the arithmetic
// can be checked against a font with known advances, without a scene or a display.
//
// Positions are relative to the object's centre, y growing downward as in the world. One record
// per text unit, then one for the terminator and one spare, so that aligning up to the
// terminator's index + 1 stays inside the array.

#include "math/mPoint2.h"
#include "math/mRect.h"
#include "platform/types.h"

#include <vector>

class GFont;

struct z2dTextCharRecord
{
   F32 x = 0.0f;
   F32 y = 0.0f;
   F32 width = 0.0f;
   F32 height = 0.0f;
};

enum z2dTextAlign : S32
{
   z2dTextAlignLeft = 0,
   z2dTextAlignCenter = 1,
   z2dTextAlignRight = 2,
   z2dTextAlignJustify = 3,
};

/// A glyph's quad: world corners and sheet coordinates.
struct z2dGlyphQuad
{
   F32 left = 0, top = 0, right = 0, bottom = 0;
   F32 u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

/// What the layout reads of the object: its size and its text fields.
struct z2dTextLayoutParams
{
   Point2F objectSize = Point2F(1, 1);
   /// The field; at most 0 means the object height shared by the lines.
   F32 lineHeight = 12.0f;
   F32 aspectRatio = 1.0f;
   /// Both in font pixels: scaled by the character scale like the glyphs.
   F32 lineSpacing = 0.0f;
   F32 characterSpacing = 0.0f;
   S32 align = z2dTextAlignLeft;
   bool wordWrap = false;
};

namespace z2dTextLayout
{
   /// A tab advances as far as this many spaces.
   constexpr U32 TabSpaces = 3;

   bool isWhitespace(UTF16 unit);
   /// One plus the number of new lines among the first count units.
   U32 countLines(const UTF16* text, U32 count);
   /// The line height field when above 0, else the object height shared by the lines.
   F32 effectiveLineHeight(const z2dTextLayoutParams& params, const UTF16* text, U32 count);
   /// World units per font pixel: (aspect ratio x sy, sy), sy the line height over the font's
   /// height; (0, 0) for a font of no height.
   Point2F characterScale(const z2dTextLayoutParams& params, const UTF16* text, U32 count, const GFont& font);
   /// What every line adds to the pen's y: the line height and the scaled line spacing. Layout
   /// and auto-size both step by it, so the size fits what is drawn.
   F32 lineStep(const z2dTextLayoutParams& params, const UTF16* text, U32 count, const GFont& font);

   /// Lays out count units (no terminator among them) into count + 2 records.
   void layout(const UTF16* text, U32 count, GFont& font, const z2dTextLayoutParams& params,
               std::vector<z2dTextCharRecord>& records);
   /// Moves records s to e (inclusive) to the alignment; unit e - 1 is the line's last. An empty
   /// line (e <= s) has nothing to align.
   void alignLine(const UTF16* text, U32 count, std::vector<z2dTextCharRecord>& records, U32 s, U32 e,
                  const z2dTextLayoutParams& params);

   /// The size the text needs unwrapped: the widest line as the layout places it, and a line step
   /// per line.
   Point2F autoSize(const UTF16* text, U32 count, GFont& font, const z2dTextLayoutParams& params);
   /// The new centre of an object resized from oldSize to newSize that keeps the corner its
   /// alignment hangs from: the top-left for Left and Justify, the top-right for Right, the top
   /// edge's centre for Center.
   Point2F autoSizePosition(const Point2F& position, const Point2F& oldSize, const Point2F& newSize, S32 align);

   /// The quad of one glyph in world units and the part of its sheet it shows. With a clip
   /// rectangle the quad is cut to it and the texture with it: a glyph cut at the clip's left
   /// edge shows its right part, one cut at both sides its middle (never a squeezed whole). False
   /// when nothing of the quad remains.
   bool clipGlyphQuad(const RectF& quad, const RectF& texels, const Point2F& sheetSize, const RectF* clip,
                      z2dGlyphQuad& out);

   /// The index of the smallest size not below requested, else of the largest; 0 for a request
   /// of 0 or below; -1 for no sizes.
   S32 findFontForSize(const std::vector<S32>& sizes, S32 requested);
}
