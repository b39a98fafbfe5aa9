#pragma once
// A slider: the user picks a value in a range by dragging a thumb along a track with tick marks.
// Horizontal when at least as wide as tall, vertical otherwise. A press or a drag moves the thumb
// to the mouse and snaps the value to the nearest tick unless Shift is held; each change writes
// the variable and runs `AltCommand`, the release runs `Command`. The track and thumb come from
// the profile's bitmap array when it has five pieces, else they are lines and a raised box.

#include "gui/core/guiControl.h"

class GuiSliderCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiSliderCtrl();
   DECLARE_CONOBJECT(GuiSliderCtrl);
   static void registerPersistentFields();

   bool onWake() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;
   void setValueText(const char* text) override;

   F32 getValue() const { return mValue; }
   /// Snaps (when asked and there are ticks), clamps into the range, places the thumb, writes the
   /// variable, and runs `AltCommand` unless the control is waking.
   void updateThumb(F32 value, bool snap, bool onWake);
   /// The thumb in control coordinates before the track's inset.
   const RectI& getThumb() const { return mThumb; }
   bool isVertical() const { return mExtent.x < mExtent.y; }
   bool isDisplayingValue() const { return mDisplayValue; }
   bool hasTexture() const { return mHasTexture; }

private:
   /// The value under a canvas point (not clamped).
   F32 valueAt(const Point2I& canvasPoint);
   bool acceptsMouse() const { return mActive && mAwake && mVisible; }

   Point2F mRange{0.0f, 1.0f};
   S32 mTicks = 10;
   F32 mValue = 0.5f;
   RectI mThumb;
   Point2I mThumbSize{8, 20};
   S32 mShiftPoint = 5;
   S32 mShiftExtent = 10;
   bool mDisplayValue = false;
   bool mDepressed = false;
   bool mMouseOver = false;
   bool mHasTexture = false;
};
