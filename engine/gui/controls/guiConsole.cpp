#include "gui/controls/guiConsole.h"

#include "console/console.h"
#include "dgl/dgl.h"
#include "gui/containers/guiScrollCtrl.h"

#include <algorithm>
#include <climits>

IMPLEMENT_CONOBJECT(GuiConsole);

namespace
{
/// Space for the text's left inset and a little beyond its end.
constexpr S32 CellTextPadding = 6;
constexpr S32 CellTextInset = 3;
} // namespace

GuiConsole::GuiConsole()
{
   mFont = nullptr;
   mExtent.set(64, 64);
   mCellSize.set(1, 1);
   mSize.set(1, 0);
}

bool GuiConsole::onWake()
{
   if (!Parent::onWake())
      return false;
   mFont = mProfile ? mProfile->mFont : Resource<GFont>();
   return true;
}

void GuiConsole::onPreRender()
{
   followLog();
}

void GuiConsole::followLog()
{
   const S32 cellHeight = std::max(mCellSize.y, 1);
   const S32 rowsShown = mExtent.y / cellHeight;
   ConsoleLogEntry* entries = nullptr;
   U32 count = 0;
   Con::lockLog(entries, count);
   Con::unlockLog();
   const S32 lines = S32(std::min<U32>(count, INT_MAX));
   // The height alone cannot say which lines were measured: a new control's 64 by 64 extent at a
   // cell height of 1 would pass for 64 measured lines, and those would never widen the cells.
   if (lines == rowsShown && lines == mLinesMeasured)
      return;

   GuiScrollCtrl* scroll = findEnclosingScrollCtrl(this);
   const bool wasAtBottom =
      scroll && S64(scroll->getScrollPosition().y) + scroll->getContentExtent().y >= scroll->getChildExtent().y;

   // Only the lines added since the last frame are measured: the widest of the older ones already
   // set the cell width.
   if (mFont)
   {
      S32 widest = 0;
      Con::lockLog(entries, count);
      const S32 firstNew = mLinesMeasured <= lines ? mLinesMeasured : 0;
      for (S32 i = firstNew; i < lines && U32(i) < count; ++i)
         widest = std::max(widest, S32(std::min<U32>(mFont->getStrWidth(reinterpret_cast<const UTF8*>(entries[i].text)),
                                                     INT_MAX - CellTextPadding)) + CellTextPadding);
      Con::unlockLog();
      if (widest > mCellSize.x)
      {
         mCellSize.x = widest;
         mCellSize.y = std::max(S32(mFont->getHeight()), 1);
      }
   }

   mLinesMeasured = lines;
   mSize.set(1, lines);
   const S64 height = S64(lines) * std::max(mCellSize.y, 1);
   resize(mPosition, Point2I(mCellSize.x, S32(std::min<S64>(height, INT_MAX))));
   if (wasAtBottom && lines > 0)
      scrollCellVisible(Point2I(0, lines - 1));
}

void GuiConsole::onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver)
{
   if (!mProfile || !mFont)
      return;
   ConsoleLogEntry* entries = nullptr;
   U32 count = 0;
   Con::lockLog(entries, count);
   if (cell.y >= 0 && U32(cell.y) < count)
   {
      const ConsoleLogEntry& entry = entries[cell.y];
      const ColorI& color = entry.level == ConsoleLogEntry::Warning ? mProfile->mFontColors[GuiControlProfile::FontColorHL]
                            : entry.level == ConsoleLogEntry::Error ? mProfile->mFontColors[GuiControlProfile::FontColorNA]
                                                                    : mProfile->mFontColors[GuiControlProfile::FontColor];
      dglSetBitmapTint(color.toColorF());
      dglDrawText(mFont, Point2I(offset.x + CellTextInset, offset.y), reinterpret_cast<const UTF8*>(entry.text),
                  mProfile->mFontColors, 9);
   }
   Con::unlockLog();
}
