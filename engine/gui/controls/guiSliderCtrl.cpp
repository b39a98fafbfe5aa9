/*
 * Keeps one number, mValue, and the thumb rectangle that shows it. The presses, drags, script
 * texts and waking handled here all go through updateThumb, which settles the value, places mThumb
 * and writes the bound variable, so value and picture change together. valueAt turns a mouse point
 * into a value on the way in; onRender turns the stored state into pixels on the way out. onWake
 * has to run before the first draw, because it decides whether the number is displayed and whether
 * the bitmap pieces are used.
 */
#include "gui/controls/guiSliderCtrl.h"

#include "audio/audio.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "dgl/dgl.h"
#include "gui/core/guiPainters.h"
#include "math/mathTypes.h"
#include "platform/event.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

IMPLEMENT_CONOBJECT(GuiSliderCtrl);

GuiSliderCtrl::GuiSliderCtrl()
{
   // acceptsMouse() asks for an active control, so without this the slider would ignore presses
   // until a script activated it.
   mActive = true;
}

void GuiSliderCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   beginFieldGroup("Slider");
   // These are plain fields with no handler registered here: a value set through the field meets
   // the clamp when updateThumb next runs, such as on waking.
   addField("range", TypePoint2F, Offset(mRange, GuiSliderCtrl));
   addField("ticks", TypeS32, Offset(mTicks, GuiSliderCtrl));
   addField("value", TypeF32, Offset(mValue, GuiSliderCtrl));
   endFieldGroup("Slider");
}

bool GuiSliderCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   GFont* font = mProfile ? static_cast<GFont*>(mProfile->mFont) : nullptr;
   // The number needs room under the thumb: with a thumb 20 high and a font 14 high the control
   // must be at least 30 high. This is settled before updateThumb, which reads mDisplayValue to
   // choose the thumb's height in the control.
   mDisplayValue = font && mExtent.y >= S32(font->getHeight()) + mThumbSize.y - 4;
   updateThumb(mValue, false, true);
   mHasTexture = mProfile && mProfile->createBitmapArray() >= 5;
   return true;
}

// The order matters: snap, clamp, store, place the thumb, write the variable, then run the script.
// The command comes last so that it reads the new value and nothing here touches the slider after
// it.
void GuiSliderCtrl::updateThumb(F32 value, bool snap, bool onWake)
{
   const F32 minimum = mRange.x, maximum = mRange.y;
   const F32 span = maximum - minimum;
   if (snap && mTicks > 1 && span != 0.0f)
   {
      // The ticks lie between the two ends, so N ticks make N + 1 steps. With range 0 to 1 and 10
      // ticks a step is 1/11: 0.3 is 3.3 steps, plus 0.5 cut to 3, giving 0.273.
      const F32 step = span / (F32(mTicks) + 1.0f);
      value = minimum + step * std::trunc((value - minimum) / step + 0.5f);
   }
   // A value that is no number (a script's "nan") would place the thumb nowhere: it reads as the
   // minimum.
   if (std::isnan(value) || value < minimum)
      value = minimum;
   else if (value > maximum)
      value = maximum;
   mValue = value;

   // With the minimum equal to the maximum there is no track to travel: the thumb sits at the start.
   const F32 fraction = span != 0.0f && std::isfinite(span) ? (value - minimum) / span : 0.0f;
   // Stops the thumb at the control's right edge once onRender has added its inset. For a control
   // 200 wide, (10 + 8) / 2 leaves 191: at the maximum the thumb starts at 191 - 4 = 187, is drawn
   // at 192 and is 8 wide.
   const S32 track = mExtent.x - (mShiftExtent + mThumbSize.x) / 2;
   if (!isVertical())
   {
      const S32 x = S32(F32(track) * fraction);
      const S32 y = mDisplayValue ? mThumbSize.y / 2 : mExtent.y / 2;
      mThumb.set(x - mThumbSize.x / 2, y - mThumbSize.y / 2, mThumbSize.x, mThumbSize.y);
   }
   else
   {
      // A vertical slider swaps the thumb's width and height, and has its minimum at the top.
      const S32 x = track / 2;
      const S32 y = S32(F32(mExtent.y) * fraction);
      mThumb.set(x - mThumbSize.y / 2, y - mThumbSize.x / 2, mThumbSize.y, mThumbSize.x);
   }

   setFloatVariable(mValue);
   setDirty();
   if (!onWake)
      evalAltCommand();
}

F32 GuiSliderCtrl::valueAt(const Point2I& canvasPoint)
{
   const Point2I point = globalToLocalCoord(canvasPoint);
   F32 fraction = 0.0f;
   if (isVertical())
      fraction = mExtent.y > 0 ? F32(point.y) / F32(mExtent.y) : 0.0f;
   else
   {
      // A control no wider than the track's inset has no track: every point reads the start.
      const S32 track = mExtent.x - mShiftExtent;
      // For a control 200 wide the track is 190 long and starts at 5, so local x 100 reads (100 -
      // 5) / 190 = 0.5. A point left of the track gives a negative fraction; the callers leave the
      // limits to updateThumb.
      fraction = track > 0 ? F32(point.x - mShiftPoint) / F32(track) : 0.0f;
   }
   return mRange.x + fraction * (mRange.y - mRange.x);
}

void GuiSliderCtrl::setValueText(const char* text)
{
   // A value from script is clamped but not snapped, and it runs `AltCommand` just as a drag does.
   updateThumb(Str::toFloat(text ? text : ""), false, false);
}

// ---- the mouse ----------------------------------------------------------------------------------

void GuiSliderCtrl::onMouseDown(const GuiEvent& event)
{
   if (!acceptsMouse())
      return;
   mouseLock();
   setFirstResponder();
   mDepressed = true;
   updateThumb(valueAt(event.mousePoint), !(event.modifier & SI_SHIFT), false);
}

void GuiSliderCtrl::onMouseDragged(const GuiEvent& event)
{
   if (!acceptsMouse())
      return;
   // The value is worked out before the callback runs, so a script that moves or resizes the
   // slider does not alter what this drag means.
   F32 value = valueAt(event.mousePoint);
   if (value < mRange.x)
      value = mRange.x;
   else if (value > mRange.y)
      value = mRange.y;
   // The callback sees the value before the drag moves it; it may delete the slider.
   WatchedObjectPtr<GuiSliderCtrl> self(this);
   callbackIfDefined("onMouseDragged");
   if (!self)
      return;
   updateThumb(value, !(event.modifier & SI_SHIFT), false);
}

void GuiSliderCtrl::onMouseUp(const GuiEvent& event)
{
   if (!acceptsMouse())
      return;
   mDepressed = false;
   mouseUnlock();
   // Comes after the lock is released and as the last step, so the command runs with the mouse
   // free and may delete the slider.
   evalCommand();
}

void GuiSliderCtrl::onMouseEnter(const GuiEvent& event)
{
   setDirty();
   if (isMouseLocked())
      mDepressed = true;
   else if (mActive && mProfile && mProfile->mSoundButtonOver)
   {
      // A zero handle means that no source was made, so there is nothing to play.
      if (U32 handle = alxCreateSourceFromProfile(mProfile->mSoundButtonOver))
         alxPlayHandle(handle);
   }
   mMouseOver = true;
}

void GuiSliderCtrl::onMouseLeave(const GuiEvent& event)
{
   setDirty();
   if (isMouseLocked())
      mDepressed = false;
   mMouseOver = false;
}

// ---- drawing ------------------------------------------------------------------------------------

void GuiSliderCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   if (!mProfile)
   {
      renderChildren(offset, updateRect);
      return;
   }
   const S32 left = offset.x + mShiftPoint;
   const S32 length = mExtent.x - mShiftExtent;
   // Ticks closer than a pixel apart draw the same pixels: a huge count draws at most one per
   // pixel instead of looping for ever; a negative count draws none.
   const S64 ticks = std::clamp<S64>(mTicks, 0, std::max<S64>(std::max(length, mExtent.y), 0));
   const ColorI black(0, 0, 0, 255);
   const std::vector<RectI>& pieces = mProfile->getBitmapArrayRects();
   // onWake decided mHasTexture, but the pieces are indexed up to 4 below, so their count is
   // checked again at each draw.
   const bool textured = mHasTexture && pieces.size() >= 5;

   if (textured)
   {
      if (ticks > 0)
      {
         const S32 middle = offset.y + mExtent.y / 2;
         const ColorI light(230, 230, 230, 255);
         // Draws the ticks and both ends: 10 ticks give 12 lines. The light lines follow in a
         // second pass, one pixel right and down, which makes the marks look engraved.
         for (S64 k = 0; k <= ticks + 1; ++k)
         {
            const S32 x = S32(F32(length + 1) / F32(ticks + 1) * F32(k));
            dglDrawLine(left + 1 + x, middle + mShiftPoint, left + 1 + x, middle + 2 * mShiftPoint + 2, black);
         }
         for (S64 k = 0; k <= ticks + 1; ++k)
         {
            const S32 x = S32(F32(length + 1) / F32(ticks + 1) * F32(k));
            dglDrawLine(left + 2 + x, middle + 1 + mShiftPoint, left + 2 + x, middle + 1 + 2 * mShiftPoint + 3, light);
         }
      }
      // Clears a tint left by earlier drawing, which would colour the pieces. Pieces 0 and 2 are
      // the track's ends, 1 is stretched between them, 3 is the thumb and 4 the thumb under the
      // mouse.
      dglClearBitmapTint();
      const TextureHandle& texture = mProfile->mTextureHandle;
      const S32 y = offset.y + mExtent.y / 4;
      dglDrawBitmapRegion(texture, Point2I(offset.x, y), pieces[0]);
      dglDrawBitmapRegion(texture, Point2I(offset.x + mExtent.x - pieces[2].extent.x, y), pieces[2]);
      RectI middleSource = pieces[1];
      middleSource.point.x += 1;
      middleSource.extent.x -= 2;
      const RectI middleDestination(offset.x + pieces[0].extent.x, y,
                                    mExtent.x - pieces[0].extent.x - pieces[2].extent.x, pieces[1].extent.y);
      dglDrawBitmapRegionStretched(texture, middleDestination, middleSource);
      dglDrawBitmapRegion(texture, Point2I(mThumb.point.x + left, offset.y), pieces[mMouseOver ? 4 : 3]);
   }
   else if (!isVertical())
   {
      const S32 middle = offset.y + (mDisplayValue ? mThumbSize.y / 2 : mExtent.y / 2);
      dglDrawLine(left, middle, left + length, middle, black);
      for (S64 k = 0; k <= ticks + 1; ++k)
      {
         const S32 x = left + S32(F32(length - 1) / F32(ticks + 1) * F32(k));
         dglDrawLine(x, middle - mShiftPoint, x, middle + mShiftPoint, black);
      }
   }
   else
   {
      const S32 centre = left + length / 2;
      dglDrawLine(centre, offset.y, centre, offset.y + mExtent.y, black);
      for (S64 k = 0; k <= ticks + 1; ++k)
      {
         const S32 y = offset.y + S32(F32(mExtent.y - 1) / F32(ticks + 1) * F32(k));
         dglDrawLine(centre - mShiftPoint, y, centre + mShiftPoint, y, black);
      }
      // The number is drawn for horizontal sliders alone, so isDisplayingValue() answers false
      // once a vertical one has been drawn this way.
      mDisplayValue = false;
   }
   // Works on a copy: mThumb stays in control coordinates, whatever the offset of this draw.
   RectI thumb = mThumb;
   thumb.point += Point2I(left, offset.y);
   if (!textured)
      renderRaisedBox(thumb, mProfile);

   GFont* font = mProfile->mFont;
   if (mDisplayValue && !isVertical() && font)
   {
      char text[32];
      // Three significant digits: 0.272727 shows as 0.273.
      std::snprintf(text, sizeof(text), "%0.3g", double(mValue));
      const S32 textWidth = S32(font->getStrWidth(reinterpret_cast<const UTF8*>(text)));
      S32 x = thumb.point.x + mThumbSize.x / 2 - textWidth / 2;
      // Keeps the number inside the control. At the right end of a control 200 wide, a text 30
      // wide centred on the thumb would start at 181 and is moved to 170. A text wider than the
      // control starts at the left edge.
      x = std::max(offset.x, std::min(x, offset.x + mExtent.x - textWidth));
      const S32 y = thumb.point.y + mThumbSize.y - 2;
      dglSetBitmapTint(mProfile->mFontColors[GuiControlProfile::FontColor].toColorF());
      dglDrawText(font, Point2I(x, y), reinterpret_cast<const UTF8*>(text), mProfile->mFontColors);
   }
   renderChildren(offset, updateRect);
}

CONSOLE_METHOD(GuiSliderCtrl, getValue, F32, 2, 2, "() The slider's value.")
{
   return object->getValue();
}
