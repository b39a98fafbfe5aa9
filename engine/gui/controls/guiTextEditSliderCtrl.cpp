/*
 * Keeps a float and the text of an edit field in step: text is parsed into the value, and the
 * value is clamped, formatted and written back through the parent. A press first reads the typed
 * text, then goes to the text field or, in the arrow column, moves the value by one increment.
 * Holding an arrow or dragging out of the field sets a signed rate, which each rendered frame adds
 * to a counter; a whole unit in the counter moves the value by one increment. The release clears
 * the rate and the hit area, which ends the repeating.
 */
#include "gui/controls/guiTextEditSliderCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "gl/platformGL.h"
#include "gui/core/guiCanvas.h"
#include "math/mathTypes.h"
#include "sim/simManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

IMPLEMENT_CONOBJECT(GuiTextEditSliderCtrl);

namespace
{
const char* const DefaultFormat = "%3.2f";

// An arrow held this long starts repeating, and repeats faster every such stretch.
constexpr U32 RepeatStepMs = 750;
constexpr F32 RepeatRateStep = 0.15f;
// Dragging this many pixels away from the field reaches the full rate.
constexpr S32 DragReach = 100;

/// Text that does not start with a number reads 0; so does "nan", which no range can hold.
F32 readNumber(const char* text)
{
   const F32 value = Str::toFloat(text ? text : "");
   return std::isnan(value) ? 0.0f : value;
}

/// Digits of a width or precision: at most two, so that no format asks for pages of padding.
bool skipDigits(const char*& p)
{
   // The pointer is the caller's own, so the digits are passed over even when the answer is false.
   // No digits at all is accepted.
   S32 count = 0;
   while (std::isdigit(U8(*p)))
      ++p, ++count;
   return count <= 2;
}
} // namespace

// Checks each conversion in printf's order: flags, width, precision, letter. "%3.2f" passes with
// width 3, precision 2 and one conversion. "%*f" and "%f %f" fail, as each would take more
// arguments than the one double that is passed.
bool GuiTextEditSliderCtrl::isFloatFormat(const char* format)
{
   if (!format)
      return false;
   S32 conversions = 0;
   for (const char* p = format; *p; ++p)
   {
      if (*p != '%')
         continue;
      ++p;
      if (*p == '%')
         continue;
      // strchr also finds the terminating zero, so the end of the text is tested first; otherwise
      // a format ending in "%" would be read past its end.
      while (*p && std::strchr("-+ #0", *p))
         ++p;
      if (!skipDigits(p))
         return false;
      if (*p == '.')
      {
         ++p;
         if (!skipDigits(p))
            return false;
      }
      if (!*p || !std::strchr("eEfFgG", *p))
         return false;
      ++conversions;
   }
   return conversions == 1;
}

GuiTextEditSliderCtrl::GuiTextEditSliderCtrl()
{
   mFormat = StringTable->insert(DefaultFormat);
}

void GuiTextEditSliderCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("format", TypeString, Offset(mFormat, GuiTextEditSliderCtrl));
   addField("range", TypePoint2F, Offset(mRange, GuiTextEditSliderCtrl));
   addField("increment", TypeF32, Offset(mIncAmount, GuiTextEditSliderCtrl));
}

// Keeps the number rather than the text: with the default range and format, "7" becomes 1 and is
// shown as "1.00".
void GuiTextEditSliderCtrl::setText(const char* text)
{
   mValue = readNumber(text);
   showValue();
}

void GuiTextEditSliderCtrl::showValue()
{
   if (mValue < mRange.x)
      mValue = mRange.x;
   else if (mValue > mRange.y)
      mValue = mRange.y;

   // The format is a script's text handed to printf: only one floating-point conversion may
   // reach it, or a "%s" or "%n" would read or write through a float's bits.
   const char* format = mFormat;
   if (!isFloatFormat(format))
   {
      // The pointers are compared, not the characters.
      if (mWarnedFormat != mFormat)
      {
         Con::warn("GuiTextEditSliderCtrl %s: format \"%s\" is not one floating-point conversion; using \"%s\".",
                    getName() ? getName() : getIdString(), mFormat ? mFormat : "", DefaultFormat);
         mWarnedFormat = mFormat;
      }
      format = DefaultFormat;
   }
   char text[20];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
   // At most 19 characters fit and longer output is cut. The value keeps its full precision until
   // the next press reads the shown text back: 0.333 shown as "0.33" then becomes 0.33.
   std::snprintf(text, sizeof(text), format, double(mValue));
#pragma GCC diagnostic pop
   // This class's own setText would parse the text and come back here without end.
   Parent::setText(text);
}

// ---- the mouse ----------------------------------------------------------------------------------

void GuiTextEditSliderCtrl::onMouseDown(const GuiEvent& event)
{
   // Typed text takes effect here, at the next press.
   mValue = readNumber(getEditText());
   mMouseDownTime = Sim::getCurrentTime();
   if (!getParent())
      return;
   const Point2I topLeft = localToGlobalCoord(Point2I(0, 0));
   // In a field 100 pixels wide, offsets up to 86 belong to the text and the rest to the arrows.
   if (event.mousePoint.x <= topLeft.x + mExtent.x - ArrowWidth)
   {
      Parent::onMouseDown(event);
      return;
   }
   // The upper half is the up arrow, the lower half the down arrow.
   if (event.mousePoint.y > topLeft.y + mExtent.y / 2)
   {
      mTextAreaHit = ArrowDown;
      mValue -= mIncAmount;
      mMulInc = -RepeatRateStep;
   }
   else
   {
      mTextAreaHit = ArrowUp;
      mValue += mIncAmount;
      mMulInc = RepeatRateStep;
   }
   // The first step shows at once; repeat() waits out RepeatStepMs and then sets its own rate.
   showValue();
   mouseLock();
}

void GuiTextEditSliderCtrl::onMouseDragged(const GuiEvent& event)
{
   // A held arrow keeps its direction wherever the pointer goes; only a press in the text can turn
   // into a drag.
   if (mTextAreaHit == ArrowUp || mTextAreaHit == ArrowDown)
      return;
   mTextAreaHit = Dragging;
   if (!getParent())
      return;
   const Point2I topLeft = localToGlobalCoord(Point2I(0, 0));
   const S32 y = event.mousePoint.y;
   S32 reach = DragReach;
   if (y < topLeft.y)
   {
      // Near the top of the canvas the reach shrinks to the pixels available, so the full rate can
      // still be attained. With the top at 200, y = 150 gives 1 - (150 - 100) / 100 = 0.5. A top
      // at 0 or less would leave a reach of nothing to divide by.
      if (topLeft.y < reach)
         reach = topLeft.y;
      mMulInc = topLeft.y <= 0 ? 1.0f : 1.0f - F32(y - (topLeft.y - reach)) / F32(reach);
   }
   else if (y <= topLeft.y + mExtent.y)
   {
      // Back inside the field, the value stops moving, since repeat() does nothing for None.
      mTextAreaHit = None;
      Parent::onMouseDragged(event);
   }
   else
   {
      GuiControl* root = getRootCanvas();
      if (!root)
         root = getParent();
      // The room below the field limits the reach in the same way. With the bottom edge at 220 and
      // at least 100 pixels below it, y = 245 gives -0.25.
      const S32 below = root->getExtent().y - mExtent.y - topLeft.y;
      if (below < reach)
         reach = below;
      mMulInc = below > 0 ? -F32(y - mExtent.y - topLeft.y) / F32(reach) : -1.0f;
   }
   mMulInc = std::clamp(mMulInc, -1.0f, 1.0f);
}

void GuiTextEditSliderCtrl::onMouseUp(const GuiEvent& event)
{
   mMulInc = 0.0f;
   mouseUnlock();
   Parent::onMouseUp(event);
   if (!cursorInControl() && mConsoleCommand && mConsoleCommand[0])
   {
      // The command may delete the field.
      WatchedObjectPtr<GuiTextEditSliderCtrl> self(this);
      Con::evaluate(mConsoleCommand, false);
      if (!self)
         return;
   }
   mTextAreaHit = None;
}

// ---- every frame --------------------------------------------------------------------------------

void GuiTextEditSliderCtrl::repeat()
{
   if (mTextAreaHit == None)
      return;
   const bool arrow = mTextAreaHit == ArrowUp || mTextAreaHit == ArrowDown;
   const U32 elapsed = Sim::getCurrentTime() - mMouseDownTime;
   if (arrow && elapsed <= RepeatStepMs)
      return;
   if (arrow)
   {
      // The division is whole: after 1600 ms it gives 2, a rate of 0.3. The clamp takes hold at
      // the seventh stretch, where 1.05 becomes 1.
      const F32 rate = RepeatRateStep * F32(elapsed / RepeatStepMs);
      mMulInc = std::clamp(mTextAreaHit == ArrowUp ? rate : -rate, -1.0f, 1.0f);
   }
   // At a rate of 0.3 the counter reaches 1.2 on the fourth frame: the value moves once and 0.2
   // carries over. The rate is at most 1, so one frame never owes two steps. Speed follows the
   // frame rate.
   mIncCounter += mMulInc;
   if (mIncCounter >= 1.0f || mIncCounter <= -1.0f)
   {
      mValue += mMulInc > 0.0f ? mIncAmount : -mIncAmount;
      mIncCounter += mIncCounter > 0.0f ? -1.0f : 1.0f;
      showValue();
   }
}

void GuiTextEditSliderCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   // Runs before the parent draws, so this frame already shows the new value.
   repeat();
   Parent::onRender(offset, updateRect);
   if (!mProfile)
      return;

   const S32 x = offset.x + mExtent.x - ArrowWidth;
   const S32 top = offset.y, bottom = offset.y + mExtent.y;
   const S32 middle = offset.y + mExtent.y / 2;
   dglFillRect(Point2I(x + 1, top + 1), Point2I(x + 13, bottom - 1), mProfile->mFillColor);
   const ColorI& lineColor = mProfile->mFontColors[GuiControlProfile::FontColor];
   dglDrawLine(x, top, x, bottom, lineColor);
   dglDrawLine(x, middle, x + ArrowWidth, middle, lineColor);

   // A held arrow is drawn a pixel larger.
   const bool upHeld = mTextAreaHit == ArrowUp, downHeld = mTextAreaHit == ArrowDown;
   // The triangles have no texture coordinates, so texturing must be off for them to come out
   // plain black.
   glDisable(GL_TEXTURE_2D);
   glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
   glBegin(GL_TRIANGLES);
   glVertex2i(x + 7, upHeld ? top + 1 : top + 2);
   glVertex2i(x + 11, upHeld ? middle - 2 : middle - 1);
   glVertex2i(x + 3, upHeld ? middle - 2 : middle - 1);
   glVertex2i(x + 7, downHeld ? bottom - 1 : bottom - 2);
   glVertex2i(x + 11, downHeld ? middle + 3 : middle + 2);
   glVertex2i(x + 3, downHeld ? middle + 3 : middle + 2);
   glEnd();
}
