/*
 * Keeps a progress value and draws it as a bar under the text. Values from setValueText and from
 * the bound variable both pass through toProgress, and onPreRender lets a non-empty variable
 * replace whatever was set before.
 */
#include "gui/controls/guiProgressCtrl.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "dgl/dgl.h"
#include "gui/core/guiControlProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

IMPLEMENT_CONOBJECT(GuiProgressCtrl);

namespace
{
/// A variable or an argument holding "nan" would otherwise stay NaN through the clamp.
F32 toProgress(const char* text)
{
   const F32 value = text ? Str::toFloat(text) : 0.0f;
   return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}
} // namespace

const char* GuiProgressCtrl::getValueText()
{
   constexpr U32 Size = 64;
   char* out = Con::allocReturnBuffer(Size);
   std::snprintf(out, Size, "%g", double(mProgress));
   return out;
}

void GuiProgressCtrl::setValueText(const char* text)
{
   mProgress = toProgress(text);
   setDirty();
}

void GuiProgressCtrl::onPreRender()
{
   const char* value = getVariable();
   if (!value || !value[0])
      return;
   const F32 progress = toProgress(value);
   // Both sides are already clamped, so a variable going from 1.5 to 2 stays at 1 and marks
   // nothing dirty.
   if (progress != mProgress)
   {
      mProgress = progress;
      setDirty();
   }
}

void GuiProgressCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   if (mProfile)
   {
      // The cast drops the fraction: 0.5 of 25 pixels fills 12, and a very small progress fills
      // none.
      const S32 width = S32(mProgress * F32(mExtent.x));
      if (width > 0)
         dglFillRect(RectI(offset, Point2I(width, mExtent.y)), mProfile->mFillColor);
      if (mProfile->mBorder)
         dglDrawRect(RectI(offset, mExtent), mProfile->mBorderColor);
   }
   // The text and the children, over the bar.
   Parent::onRender(offset, updateRect);
}
