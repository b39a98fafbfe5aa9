// Drawing the laid-out mark-up text: placed bitmaps, division bands, and every atom in its style,
// with a selection overlapping an atom drawn in up to three pieces so that only the selected
// characters are highlighted.

#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/core/guiControlProfile.h"

#include <algorithm>
#include <cmath>

namespace
{
const ColorF kUntintedBitmap(1.0f, 1.0f, 1.0f, 1.0f);

/// The colour with its alpha scaled by the control's: the product is made an integer and keeps
/// its low eight bits, so alphas from 0 to 1 fade in proportion and any other float stays
/// defined (never an out-of-range conversion).
ColorI scaledAlpha(ColorI color, F32 alpha)
{
   const F64 product = F64(color.alpha) * F64(alpha);
   S64 whole = 0;
   if (std::isfinite(product) && std::fabs(product) < 9.0e18)
      whole = S64(product);
   color.alpha = U8(U64(whole) & 0xFF);
   return color;
}

bool meets(const RectI& a, const RectI& b)
{
   return S64(a.point.x) < S64(b.point.x) + b.extent.x && S64(b.point.x) < S64(a.point.x) + a.extent.x &&
          S64(a.point.y) < S64(b.point.y) + b.extent.y && S64(b.point.y) < S64(a.point.y) + a.extent.y;
}
} // namespace

void GuiMLTextCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   Parent::onRender(offset, updateRect);
   if (!mProfile)
      return;
   // The atoms index the text: drawn from a layout older than the text (changed since the last
   // pre-render, or by the reflow's own "onResize"), they could reach past its end. A control
   // that callback deleted draws nothing more either.
   if (!layOutIfStale())
      return;

   for (const PlacedBitmap* placed = mLayout.getBitmaps(); placed; placed = placed->next)
   {
      const FlowBlocker& place = placed->blocker;
      const RectI rect(offset.x + place.x, offset.y + place.y, place.width, place.height);
      if (!meets(rect, updateRect))
         continue;
      dglSetBitmapTint(kUntintedBitmap);
      dglDrawBitmap(placed->bitmap->texture, rect.point);
   }

   const S32 length = S32(mTextBuffer.length());
   const bool selecting = mSelectionActive && mSelectionStart <= mSelectionEnd && mSelectionStart < length;
   for (const LayoutLine* line = mLayout.getLines(); line; line = line->next)
   {
      const RectI band(offset.x, offset.y + line->y, mExtent.x, line->height);
      if (!meets(band, updateRect))
         continue;
      if (line->divStyle)
         dglFillRect(band, mProfile->mFillColorHL);
      for (const LayoutAtom* atom = line->atoms; atom; atom = atom->next)
      {
         const S32 first = atom->textStart;
         const S32 end = atom->textStart + atom->length; // one past the last character
         if (!selecting || mSelectionEnd < first || mSelectionStart >= end)
         {
            drawAtomPiece(atom, line, offset, first, end, false);
            continue;
         }
         const S32 selectedFrom = std::max(first, mSelectionStart);
         const S32 selectedTo = std::min(end, mSelectionEnd + 1);
         if (first < selectedFrom)
            drawAtomPiece(atom, line, offset, first, selectedFrom, false);
         drawAtomPiece(atom, line, offset, selectedFrom, selectedTo, true);
         if (selectedTo < end)
            drawAtomPiece(atom, line, offset, selectedTo, end, false);
      }
   }
   dglSetBitmapTint(kUntintedBitmap);
}

void GuiMLTextCtrl::drawAtomPiece(const LayoutAtom* atom, const LayoutLine* line, Point2I offset, S32 start, S32 end,
                                  bool highlighted)
{
   GFont* font = atom->style->font->font.operator->();
   const UTF16* text = mTextBuffer.utf16();
   const U32 count = U32(std::max(end - start, 0));
   const Point2I at(atom->x + offset.x + S32(font->getStrNWidth(text + atom->textStart, U32(start - atom->textStart))),
                    atom->y + offset.y);
   const ColorI* colorTable = mAllowColorChars ? mProfile->mFontColors : nullptr;
   const LayoutStyle* style = atom->style;
   ColorI color = atom->link ? (atom->link->pressed ? style->linkColorHL : style->linkColor) : style->color;

   if (highlighted)
   {
      const S32 width = S32(font->getStrNWidth(text + start, count));
      dglFillRect(RectI(at.x, line->y + offset.y, width + 1, line->height + 1), mProfile->mFillColorHL);
      color = mProfile->mFontColors[GuiControlProfile::FontColorHL];
      dglSetBitmapTint(color.toColorF());
      dglDrawTextCount(font, at, text + start, count, colorTable, 9);
   }
   else
   {
      color = scaledAlpha(color, mAlpha);
      if (style->shadowOffset.x || style->shadowOffset.y)
      {
         dglSetBitmapTint(scaledAlpha(style->shadowColor, mAlpha).toColorF());
         dglDrawTextCount(font, at + style->shadowOffset, text + start, count, colorTable, 9);
      }
      dglSetBitmapTint(color.toColorF());
      dglDrawTextCount(font, at, text + start, count, colorTable, 9);
   }

   const S32 drawnWidth = S32(font->getStrNWidthPrecise(text + start, count));
   if (atom->clipped && end == atom->textStart + atom->length)
   {
      dglSetBitmapTint(color.toColorF());
      dglDrawText(font, Point2I(at.x + drawnWidth, at.y), reinterpret_cast<const UTF8*>("..."), colorTable, 9);
   }
   if (atom->link && !atom->link->noUnderline)
   {
      const S32 y = at.y + atom->baseline + 2;
      dglDrawLine(at.x, y, at.x + drawnWidth, y, color);
   }
}
