/*
 * Draws the gradient of the chosen display mode and turns a selector position into a colour by
 * reading the drawn pixel back. The mouse handlers and script calls only move the selector or
 * raise mPositionChanged; the next onRender draws, clears the flag and stores the pixel in
 * mPickColor, so the pick changes with a frame and not with the mouse event. PPallet differs: it
 * is a plain swatch of mBaseColor and reads nothing back. Script hears of picks through onAction
 * and the alt command, and may delete the control from either.
 */
#include "gui/controls/guiColorPickerCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "gl/platformGL.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiHost.h"
#include "sim/simObject.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

IMPLEMENT_CONOBJECT(GuiColorPickerCtrl);

namespace
{
const FieldEnumTable::Entry gPickModeEntries[] = {
   {GuiColorPickerCtrl::PPallet, "Pallet"},
   {GuiColorPickerCtrl::PHorizColorRange, "HorizColor"},
   {GuiColorPickerCtrl::PVertColorRange, "VertColor"},
   {GuiColorPickerCtrl::PHorizColorBrightnessRange, "HorizBrightnessColor"},
   {GuiColorPickerCtrl::PVertColorBrightnessRange, "VertBrightnessColor"},
   {GuiColorPickerCtrl::PBlendColorRange, "BlendColor"},
   {GuiColorPickerCtrl::PHorizAlphaRange, "HorizAlpha"},
   {GuiColorPickerCtrl::PVertAlphaRange, "VertAlpha"},
   {GuiColorPickerCtrl::PDropperMode, "Dropper"},
};
// The count must match the entries above: a new pick mode needs a row there and a higher number
// here.
const FieldEnumTable gPickModeTable = {9, gPickModeEntries};

/// Magenta, blue, cyan, green, yellow, red, black: the hues in the order the bars show them.
const ColorI kHueTable[7] = {ColorI(255, 0, 255), ColorI(0, 0, 255), ColorI(0, 255, 255), ColorI(0, 255, 0),
                             ColorI(255, 255, 0), ColorI(255, 0, 0), ColorI(0, 0, 0)};
/// The hues behind two whites, so a brightness bar starts at full light.
const ColorI kBrightnessTable[9] = {ColorI(255, 255, 255), ColorI(255, 255, 255), ColorI(255, 0, 255),
                                    ColorI(0, 0, 255),     ColorI(0, 255, 255),   ColorI(0, 255, 0),
                                    ColorI(255, 255, 0),   ColorI(255, 0, 0),     ColorI(0, 0, 0)};

const ColorF kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const ColorF kBlack(0.0f, 0.0f, 0.0f, 1.0f);
// Clear black rather than clear white, so a blend towards kBlack only darkens: halfway it is black
// at alpha 0.5, which halves the light of the hue beneath.
const ColorF kClear(0.0f, 0.0f, 0.0f, 0.0f);
const ColorF kSelectorWhite(1.0f, 1.0f, 1.0f, 0.75f);

// Texturing goes off because a bound texture would otherwise colour the quads. Blending is needed
// by the clear-to-black layers and the translucent selector.
void beginBlendedQuads()
{
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glDisable(GL_TEXTURE_2D);
}

void colorVertex(const ColorF& color, S32 x, S32 y)
{
   // OpenGL gives a vertex the colour current at the time, so the colour has to be set first.
   glColor4f(color.red, color.green, color.blue, color.alpha);
   glVertex2i(x, y);
}
} // namespace

GuiColorPickerCtrl::GuiColorPickerCtrl()
{
   mExtent.set(140, 30);
   mActive = true;
}

void GuiColorPickerCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   beginFieldGroup("ColorPicker");
   addField("BaseColor", TypeColorF, Offset(mBaseColor, GuiColorPickerCtrl));
   addField("PickColor", TypeColorF, Offset(mPickColor, GuiColorPickerCtrl));
   addField("SelectorGap", TypeS32, Offset(mSelectorGap, GuiColorPickerCtrl));
   addField("DisplayMode", TypeEnum, Offset(mDisplayMode, GuiColorPickerCtrl), 1, &gPickModeTable);
   addField("ActionOnMove", TypeBool, Offset(mActionOnMove, GuiColorPickerCtrl));
   endFieldGroup("ColorPicker");
}

// ---- drawing ---------------------------------------------------------------------------------------

void GuiColorPickerCtrl::drawBlendBox(const RectI& box, const ColorF& topLeft, const ColorF& topRight,
                                      const ColorF& bottomRight, const ColorF& bottomLeft)
{
   const S32 left = box.point.x, top = box.point.y;
   const S32 right = left + box.extent.x - 1, bottom = top + box.extent.y - 1;
   beginBlendedQuads();
   glBegin(GL_QUADS);
   colorVertex(topLeft, left, top);
   colorVertex(topRight, right, top);
   colorVertex(bottomRight, right, bottom);
   colorVertex(bottomLeft, left, bottom);
   glEnd();
}

void GuiColorPickerCtrl::drawBlendRangeBox(const RectI& box, bool vertical, U32 count, const ColorI* colors)
{
   // Fewer than two colours make no strip, and the step below would divide by zero.
   if (count < 2)
      return;
   const S32 strips = S32(count - 1);
   const S32 length = vertical ? box.extent.y : box.extent.x;
   // Whole pixels per strip, with the remainder left to the last one. Nine colours over 139 pixels
   // give 138 / 8 = 17; from left edge 1, the last strip starts at 120 and ends at 139, so it is
   // 19 long.
   const S32 step = (length - 1) / strips;
   const S32 left = box.point.x, top = box.point.y;
   const S32 right = left + box.extent.x - 1, bottom = top + box.extent.y - 1;
   beginBlendedQuads();
   glBegin(GL_QUADS);
   for (S32 i = 0; i < strips; ++i)
   {
      const ColorF from = colors[i].toColorF();
      const ColorF to = colors[i + 1].toColorF();
      const bool last = i == strips - 1;
      if (vertical)
      {
         const S32 y0 = top + i * step;
         // The next strip starts at this same row with this same colour, so the joins do not show.
         const S32 y1 = last ? bottom : y0 + step;
         colorVertex(from, left, y0);
         colorVertex(from, right, y0);
         colorVertex(to, right, y1);
         colorVertex(to, left, y1);
      }
      else
      {
         const S32 x0 = left + i * step;
         const S32 x1 = last ? right : x0 + step;
         colorVertex(from, x0, top);
         colorVertex(to, x1, top);
         colorVertex(to, x1, bottom);
         colorVertex(from, x0, bottom);
      }
   }
   glEnd();
}

void GuiColorPickerCtrl::drawSelector(const RectI& box, const Point2I& selector, bool vertical)
{
   // One-pixel fills rather than GL lines: rasterisers differ on which end pixels a line lights,
   // and the gap must leave the pixel the pick reads untouched.
   // The gap is a script field: kept within the screen's scale so the sums below cannot overflow.
   const S32 gap = 2 * std::clamp<S32>(mSelectorGap, -65536, 65536);
   const S32 left = box.point.x, top = box.point.y;
   const S32 right = left + box.extent.x, bottom = top + box.extent.y;
   beginBlendedQuads();
   glColor4f(kSelectorWhite.red, kSelectorWhite.green, kSelectorWhite.blue, kSelectorWhite.alpha);
   if (vertical)
   {
      // With a gap field of 1 the gap is 2: for a selector at row 10 the upper bar ends with row 6
      // and the lower starts at row 12. The extra 1 above centres the opening on row 9, where the
      // horizontal line runs.
      const S32 x = selector.x;
      // glRecti takes its corners in either order, so without this test a selector close to the
      // top would get a bar reaching outside the box.
      if (selector.y != top && selector.y - gap - 1 > top)
         glRecti(x, top, x + 1, selector.y - gap - 1);
      if (selector.y != bottom && selector.y + gap < bottom)
         glRecti(x, selector.y + gap, x + 1, bottom);
   }
   else
   {
      const S32 y = selector.y - 1;
      if (selector.x != left && selector.x - gap > left)
         glRecti(left, y, selector.x - gap, y + 1);
      if (selector.x != right && selector.x + gap < right)
         glRecti(selector.x + gap, y, right, y + 1);
   }
}

void GuiColorPickerCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   const RectI bounds(offset, mExtent);
   const RectI inner(offset.x + 1, offset.y + 1, mExtent.x - 1, mExtent.y - 1);
   // Window coordinates, one pixel further in than the stored position: a selector at 1, 1 in a
   // control at 100, 50 gives pixel 102, 52. The lines and the read-back both use this point.
   const Point2I selector = offset + mSelectorPos + Point2I(1, 1);

   if (mProfile && mProfile->mBorder != 0)
      dglDrawRect(bounds, mProfile->mBorderColor);

   switch (mDisplayMode)
   {
   case PPallet:
      dglFillRect(inner, mBaseColor.toColorI());
      break;
   case PHorizColorRange:
      drawBlendRangeBox(inner, false, 7, kHueTable);
      // The selector line crosses the direction of change: a bar that varies along x gets a
      // vertical line, one that varies along y a horizontal line, and two-way fields get both.
      drawSelector(inner, selector, true);
      break;
   case PVertColorRange:
      drawBlendRangeBox(inner, true, 7, kHueTable);
      drawSelector(inner, selector, false);
      break;
   case PHorizColorBrightnessRange:
      drawBlendRangeBox(inner, false, 9, kBrightnessTable);
      // Brightness is a second layer over the hues, clear at the top and solid black at the
      // bottom. The two-row rectangle after it finishes the bottom edge.
      drawBlendBox(RectI(inner.point.x, inner.point.y + 1, inner.extent.x, inner.extent.y - 2), kClear, kClear, kBlack,
                   kBlack);
      dglDrawRect(RectI(inner.point.x, inner.point.y + inner.extent.y - 2, inner.extent.x, 2), kBlack.toColorI());
      drawSelector(inner, selector, false);
      drawSelector(inner, selector, true);
      break;
   case PVertColorBrightnessRange:
      drawBlendRangeBox(inner, true, 9, kBrightnessTable);
      // The corners go clockwise from the top left, so here the darkening runs from left to right.
      drawBlendBox(inner, kClear, kBlack, kBlack, kClear);
      drawSelector(inner, selector, false);
      drawSelector(inner, selector, true);
      break;
   case PBlendColorRange:
      // White to the base colour along the top and black along the bottom: moving right
      // strengthens the colour, moving down darkens it.
      drawBlendBox(inner, kWhite, mBaseColor, kBlack, kBlack);
      drawSelector(inner, selector, false);
      drawSelector(inner, selector, true);
      break;
   case PHorizAlphaRange:
      // The ramp is drawn in greys because the read-back takes only red, green and blue. A pick in
      // the middle gives about 0.5 in those three channels, while the alpha of mPickColor stays 1.
      drawBlendBox(inner, kBlack, kWhite, kWhite, kBlack);
      drawSelector(inner, selector, true);
      break;
   case PVertAlphaRange:
      drawBlendBox(inner, kBlack, kBlack, kWhite, kWhite);
      drawSelector(inner, selector, false);
      break;
   default: // the dropper draws nothing: it picks what lies below
      break;
   }

   // This has to follow the drawing above and come before the children, or the pixel would be an
   // old one or a child's. For the dropper it is whatever was drawn at that point earlier in the
   // frame.
   if (mPositionChanged)
   {
      // Cleared before the action runs, so a selector move or updateColor made by that script
      // still gets its own read on the next frame.
      mPositionChanged = false;
      if (mDisplayMode != PPallet)
      {
         // OpenGL counts rows from the bottom: the row of the selector pixel is height - 1 - y.
         const S32 windowHeight = GuiHost::get().getWindowSize().y;
         U8 rgb[4] = {0, 0, 0, 0};
         glReadBuffer(GL_BACK);
         // In a window 600 high, row 52 from the top is row 547 for OpenGL.
         glReadPixels(selector.x, windowHeight - 1 - selector.y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
         mPickColor = ColorI(rgb[0], rgb[1], rgb[2], 255).toColorF();
         if (mActionOnMove)
         {
            // The action is script: it may delete this control, which then draws nothing more.
            WatchedObjectPtr<GuiColorPickerCtrl> self(this);
            onAction();
            if (!self)
               return;
         }
      }
   }

   renderChildren(offset, updateRect);
}

// ---- value and selector ------------------------------------------------------------------------------

const char* GuiColorPickerCtrl::getValueText()
{
   const ColorF& color = mDisplayMode == PPallet ? mBaseColor : mPickColor;
   // The result points into the control's own buffer, so the next call overwrites it. Text too
   // long for the buffer is cut, not overrun.
   std::snprintf(mValueText, sizeof(mValueText), "%f %f %f %f", color.red, color.green, color.blue, color.alpha);
   return mValueText;
}

void GuiColorPickerCtrl::setValueText(const char* text)
{
   // Channels the text leaves out keep their values.
   F32 channels[4] = {mBaseColor.red, mBaseColor.green, mBaseColor.blue, mBaseColor.alpha};
   // Reading stops at the first word that is not a number: "1 x 0 0" changes red alone.
   std::sscanf(text ? text : "", "%f %f %f %f", &channels[0], &channels[1], &channels[2], &channels[3]);
   // Only the base colour changes, and no read is asked for: a blend square is redrawn with the
   // new base, but mPickColor keeps its value until the selector moves or updateColor is called.
   mBaseColor = ColorF(channels[0], channels[1], channels[2], channels[3]);
   setDirty();
}

RectI GuiColorPickerCtrl::pickingArea() const
{
   if (mDisplayMode == PDropperMode)
      return RectI(0, 0, mExtent.x, mExtent.y);
   // For a control 140 wide, x runs from 1 to 137, which onRender turns into pixels 2 to 138 of
   // the control.
   return RectI(1, 1, mExtent.x - 3, mExtent.y - 2);
}

void GuiColorPickerCtrl::setSelectorPos(const Point2I& point)
{
   const RectI area = pickingArea();
   // A control smaller than its margins has an empty area: the selector then sits at its start.
   const S32 lastX = area.point.x + std::max(area.extent.x, 1) - 1;
   const S32 lastY = area.point.y + std::max(area.extent.y, 1) - 1;
   // std::clamp needs a low bound no higher than the high one, which the minimum of 1 above
   // ensures. At 140 wide, a mouse at x 200 is stored as 137 and one at -5 as 1.
   mSelectorPos.set(std::clamp(point.x, area.point.x, lastX), std::clamp(point.y, area.point.y, lastY));
   mPositionChanged = true;
   setDirty();
}

// ---- the mouse --------------------------------------------------------------------------------------

void GuiColorPickerCtrl::onMouseDown(const GuiEvent& event)
{
   if (!mActive || mDisplayMode == PDropperMode)
      return;
   // The lock keeps drags and the release coming here when the mouse leaves the control; onMouseUp
   // gives it back.
   mouseLock();
   if (mProfile && mProfile->mCanKeyFocus)
      setFirstResponder();
   // A swatch has no selector: the press only sets mMouseDown, which lets the release run the
   // action.
   if (mDisplayMode != PPallet)
      setSelectorPos(globalToLocalCoord(event.mousePoint));
   mMouseDown = true;
}

void GuiColorPickerCtrl::onMouseDragged(const GuiEvent& event)
{
   if (!mActive)
      return;
   // The dropper is tested by itself because onMouseDown returns early for it and never sets
   // mMouseDown.
   if ((mMouseDown || mDisplayMode == PDropperMode) && mDisplayMode != PPallet)
      setSelectorPos(globalToLocalCoord(event.mousePoint));
   // With mActionOnMove, onRender runs the action once the new colour is read. Without it the alt
   // command runs on each drag, when mPickColor still holds the colour of an earlier frame.
   if (!mActionOnMove)
      evalAltCommand();
}

void GuiColorPickerCtrl::onMouseMove(const GuiEvent& event)
{
   // The dropper follows the mouse with no button held; other modes move only by press and drag.
   if (mActive && mDisplayMode == PDropperMode)
      setSelectorPos(globalToLocalCoord(event.mousePoint));
}

void GuiColorPickerCtrl::onMouseUp(const GuiEvent& event)
{
   if (!mActive)
      return;
   // Unlocked first: the action and the command are script and may delete this control.
   mouseUnlock();
   if (mMouseDown && mDisplayMode != PDropperMode)
   {
      // Cleared before the action, since the control may be gone afterwards.
      mMouseDown = false;
      onAction();
   }
   else if (mDisplayMode == PDropperMode)
      evalAltCommand();
}

void GuiColorPickerCtrl::onMouseEnter(const GuiEvent& event)
{
   mMouseOver = true;
}

void GuiColorPickerCtrl::onMouseLeave(const GuiEvent& event)
{
   mMouseOver = false;
}

// ---- script methods ---------------------------------------------------------------------------------

CONSOLE_METHOD(GuiColorPickerCtrl, getSelectorPos, const char*, 2, 2, "() The selector's position as \"x y\".")
{
   const Point2I position = object->getSelectorPos();
   char* text = Con::allocReturnBuffer(32);
   // Two 32-bit numbers take at most 11 characters each, so with the space and the terminator 24
   // bytes are enough.
   std::snprintf(text, 32, "%d %d", position.x, position.y);
   return text;
}

CONSOLE_METHOD(GuiColorPickerCtrl, setSelectorPos, void, 3, 3, "(\"x y\") Moves the selector, clamped into the control.")
{
   // Read as long and clamped: a number past the int range must not overflow the reading.
   long coordinates[2] = {0, 0};
   const char* text = argv[2];
   // A coordinate that is missing or is not a number stays 0, and reading stops there: "7" gives
   // 7, 0. The result is still clamped into the picking area.
   for (long& coordinate : coordinates)
   {
      char* end = nullptr;
      coordinate = std::strtol(text, &end, 10);
      if (end == text)
         break;
      text = end;
   }
   // Matters where long has 64 bits; where it has 32, strtol has already stopped at the same
   // limits.
   const auto toS32 = [](long value) { return S32(std::clamp<long>(value, INT32_MIN, INT32_MAX)); };
   object->setSelectorPos(Point2I(toS32(coordinates[0]), toS32(coordinates[1])));
}

CONSOLE_METHOD(GuiColorPickerCtrl, updateColor, void, 2, 2, "() Reads the colour at the selector again on the next frame.")
{
   (void)argv;
   object->updateColor();
}
