#include "scene/kinds/textLayout.h"

#include "dgl/gFont.h"

#include <algorithm>
#include <cmath>

namespace z2dTextLayout
{
   namespace
   {
      F32 advanceOf(GFont& font, UTF16 unit)
      {
         return F32(font.getCharInfo(unit).xIncrement);
      }

      F32 spaceAdvance(GFont& font)
      {
         return advanceOf(font, u' ');
      }

      /// The advances, in font pixels, of the word after the space at index: up to the next
      /// whitespace or the end, a tab as three spaces; 0 when a new line follows at once.
      F32 followingWordWidth(const UTF16* text, U32 count, U32 index, GFont& font)
      {
         F32 width = 0.0f;
         for (U32 j = index + 1; j < count; ++j)
         {
            const UTF16 unit = text[j];
            if (isWhitespace(unit))
               break;
            width += advanceOf(font, unit);
         }
         return width;
      }
   }

   bool isWhitespace(UTF16 unit)
   {
      return unit == u' ' || unit == u'\t' || unit == u'\n';
   }

   U32 countLines(const UTF16* text, U32 count)
   {
      U32 lines = 1;
      for (U32 i = 0; i < count; ++i)
         if (text[i] == u'\n')
            ++lines;
      return lines;
   }

   F32 effectiveLineHeight(const z2dTextLayoutParams& params, const UTF16* text, U32 count)
   {
      if (params.lineHeight > 0.0f)
         return params.lineHeight;
      return params.objectSize.y / F32(countLines(text, count));
   }

   Point2F characterScale(const z2dTextLayoutParams& params, const UTF16* text, U32 count, const GFont& font)
   {
      if (font.getHeight() == 0)
         return Point2F(0, 0);
      const F32 sy = effectiveLineHeight(params, text, count) / F32(font.getHeight());
      return Point2F(params.aspectRatio * sy, sy);
   }

   F32 lineStep(const z2dTextLayoutParams& params, const UTF16* text, U32 count, const GFont& font)
   {
      return effectiveLineHeight(params, text, count) + params.lineSpacing * characterScale(params, text, count, font).y;
   }

   void alignLine(const UTF16* text, U32 count, std::vector<z2dTextCharRecord>& records, U32 s, U32 e,
                  const z2dTextLayoutParams& params)
   {
      // An empty line (a new line straight after another, or at the very start) has no last
      // character: record e - 1 would belong to the line before, or lie before the array.
      if (e <= s || e >= records.size())
         return;
      const F32 width = params.objectSize.x;
      const F32 halfWidth = width * 0.5f;
      const F32 first = records[s].x;
      const F32 lineRight = records[e - 1].x + records[e - 1].width;
      const F32 lineWidth = lineRight - first;

      F32 shift = 0.0f;
      switch (params.align)
      {
      case z2dTextAlignLeft:
         shift = -halfWidth - first;
         break;
      case z2dTextAlignCenter:
         shift = (width - lineWidth) * 0.5f - halfWidth - first;
         break;
      case z2dTextAlignRight:
         shift = halfWidth - lineRight;
         break;
      case z2dTextAlignJustify:
      {
         // The last line of the text and lines ended by a new line close a paragraph: they stay
         // as laid out.
         if (e >= count || text[e] == u'\n')
            return;
         const F32 free = width - lineWidth;
         if (free < 0.0f)
            return;
         // The gaps that can widen are the spaces after the line's first unit: a space that
         // opens the line has nothing before it to push away.
         U32 spaces = 0;
         for (U32 j = s + 1; j < e; ++j)
            if (text[j] == u' ')
               ++spaces;
         if (spaces > 0)
         {
            const F32 per = free / F32(spaces);
            F32 running = 0.0f;
            for (U32 j = s + 1; j < e; ++j)
            {
               records[j].x += running;
               if (text[j] == u' ')
               {
                  // The space's record spans its widened gap.
                  records[j].width += per;
                  running += per;
               }
            }
         }
         else if (e - s > 1)
         {
            const F32 per = free / F32(e - s - 1);
            for (U32 j = s + 1; j < e; ++j)
            {
               records[j].x += F32(j - s) * per;
               records[j - 1].width += per;
            }
         }
         return;
      }
      default:
         return;
      }
      for (U32 j = s; j <= e; ++j)
         records[j].x += shift;
   }

   void layout(const UTF16* text, U32 count, GFont& font, const z2dTextLayoutParams& params,
               std::vector<z2dTextCharRecord>& records)
   {
      records.assign(count + 2, z2dTextCharRecord());
      const Point2F scale = characterScale(params, text, count, font);
      const F32 sx = scale.x;
      const F32 lineHeight = effectiveLineHeight(params, text, count);
      const F32 step = lineStep(params, text, count, font);
      const F32 halfWidth = params.objectSize.x * 0.5f;
      const F32 left = -halfWidth;
      const F32 space = spaceAdvance(font);

      F32 penX = left;
      F32 penY = -params.objectSize.y * 0.5f;
      U32 lineStart = 0;
      bool noBreakYet = true;
      auto newLine = [&]() {
         penY += step;
         penX = left;
         noBreakYet = true;
      };

      for (U32 i = 0; i < count; ++i)
      {
         const UTF16 unit = text[i];
         z2dTextCharRecord& record = records[i];
         record.x = penX;
         record.y = penY;
         record.width = 0.0f;
         record.height = lineHeight;
         if (isWhitespace(unit))
            noBreakYet = false;

         if (unit == u'\t')
         {
            const F32 advance = F32(TabSpaces) * space * sx;
            record.width = advance;
            penX += advance;
            continue;
         }
         if (unit == u'\n')
         {
            alignLine(text, count, records, lineStart, i, params);
            lineStart = i + 1;
            newLine();
            continue;
         }

         const F32 increment = advanceOf(font, unit);
         const F32 advance = increment * sx;
         record.width = advance;
         if (params.wordWrap && unit == u' ')
         {
            // The word after this space goes to the next line whole; the space stays behind.
            if (penX + (followingWordWidth(text, count, i, font) + space) * sx > halfWidth)
            {
               alignLine(text, count, records, lineStart, i, params);
               lineStart = i + 1;
               newLine();
            }
            else
               penX += (params.characterSpacing + increment) * sx;
            continue;
         }
         // A word with no break before it on its line breaks between characters when the next
         // would cross the right edge.
         if (params.wordWrap && noBreakYet && i + 1 < count && !isWhitespace(text[i + 1]) &&
             penX + advance + advanceOf(font, text[i + 1]) * sx > halfWidth)
         {
            // The line ends with this unit, so it is aligned through it (its own record is the
            // line's last, the next one is laid out again on the new line).
            alignLine(text, count, records, lineStart, i + 1, params);
            lineStart = i + 1;
            newLine();
            continue;
         }
         penX += (params.characterSpacing + increment) * sx;
      }

      z2dTextCharRecord& terminator = records[count];
      terminator.x = penX;
      terminator.y = penY;
      terminator.width = 0.0f;
      terminator.height = lineHeight;
      alignLine(text, count, records, lineStart, count + 1, params);
   }

   Point2F autoSize(const UTF16* text, U32 count, GFont& font, const z2dTextLayoutParams& params)
   {
      const Point2F scale = characterScale(params, text, count, font);
      const F32 space = spaceAdvance(font);
      // Measured as the layout places an unwrapped line: each unit's advance, the character
      // spacing between units, a tab as three spaces.
      F32 widest = 0.0f;
      F32 line = 0.0f;
      bool spacingPending = false;
      for (U32 i = 0; i <= count; ++i)
      {
         if (i == count || text[i] == u'\n')
         {
            widest = std::max(widest, line);
            line = 0.0f;
            spacingPending = false;
            continue;
         }
         if (spacingPending)
            line += params.characterSpacing;
         if (text[i] == u'\t')
         {
            line += F32(TabSpaces) * space;
            spacingPending = false;
         }
         else
         {
            line += advanceOf(font, text[i]);
            spacingPending = true;
         }
      }
      const F32 lines = F32(countLines(text, count));
      return Point2F(scale.x * widest, lines * lineStep(params, text, count, font));
   }

   Point2F autoSizePosition(const Point2F& position, const Point2F& oldSize, const Point2F& newSize, S32 align)
   {
      const Point2F grow((newSize.x - oldSize.x) * 0.5f, (newSize.y - oldSize.y) * 0.5f);
      Point2F moved(position.x, position.y + grow.y);
      if (align == z2dTextAlignRight)
         moved.x -= grow.x;
      else if (align != z2dTextAlignCenter)
         moved.x += grow.x;
      return moved;
   }

   bool clipGlyphQuad(const RectF& quad, const RectF& texels, const Point2F& sheetSize, const RectF* clip,
                      z2dGlyphQuad& out)
   {
      if (quad.extent.x <= 0.0f || quad.extent.y <= 0.0f || sheetSize.x <= 0.0f || sheetSize.y <= 0.0f)
         return false;
      F32 left = quad.point.x, top = quad.point.y;
      F32 right = left + quad.extent.x, bottom = top + quad.extent.y;
      F32 start = 0.0f, end = 1.0f, top0 = 0.0f, top1 = 1.0f;
      if (clip)
      {
         const F32 clipRight = clip->point.x + clip->extent.x;
         const F32 clipBottom = clip->point.y + clip->extent.y;
         left = std::max(left, clip->point.x);
         top = std::max(top, clip->point.y);
         right = std::min(right, clipRight);
         bottom = std::min(bottom, clipBottom);
         if (right <= left || bottom <= top)
            return false;
         // The texture is cut where the quad is: a glyph cut at its left shows its right part,
         // one cut at both sides its middle, never a squeezed whole.
         start = (left - quad.point.x) / quad.extent.x;
         end = (right - quad.point.x) / quad.extent.x;
         top0 = (top - quad.point.y) / quad.extent.y;
         top1 = (bottom - quad.point.y) / quad.extent.y;
      }
      out.left = left;
      out.top = top;
      out.right = right;
      out.bottom = bottom;
      out.u0 = (texels.point.x + start * texels.extent.x) / sheetSize.x;
      out.u1 = (texels.point.x + end * texels.extent.x) / sheetSize.x;
      out.v0 = (texels.point.y + top0 * texels.extent.y) / sheetSize.y;
      out.v1 = (texels.point.y + top1 * texels.extent.y) / sheetSize.y;
      return true;
   }

   S32 findFontForSize(const std::vector<S32>& sizes, S32 requested)
   {
      if (sizes.empty())
         return -1;
      if (requested <= 0)
         return 0;
      S32 best = 0;
      for (S32 i = 1; i < S32(sizes.size()); ++i)
      {
         const S32 size = sizes[size_t(i)];
         const S32 bestSize = sizes[size_t(best)];
         if ((size >= requested && size < bestSize) || (bestSize < requested && size > bestSize))
            best = i;
      }
      return best;
   }
}
