#pragma once
// A text field that holds a number: its text is the value formatted with a printf-style `format`.
// A 14-pixel column at the right edge shows an up and a down arrow that add or subtract
// `increment`, repeating ever faster while held; dragging vertically out of the field changes the
// value at a speed that grows with the distance. The value stays inside `range`.

#include "gui/controls/guiTextEditCtrl.h"

class GuiTextEditSliderCtrl : public GuiTextEditCtrl
{
   typedef GuiTextEditCtrl Parent;

public:
   /// What the last press holds.
   enum HitArea : S32
   {
      None = 0,
      Dragging = 1,
      ArrowUp = 2,
      ArrowDown = 3,
   };
   /// The arrow column's width.
   static constexpr S32 ArrowWidth = 14;

   GuiTextEditSliderCtrl();
   DECLARE_CONOBJECT(GuiTextEditSliderCtrl);
   static void registerPersistentFields();

   void setText(const char* text) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   F32 getValue() const { return mValue; }
   /// The part of an increment added every frame (-1 ... 1).
   F32 getRate() const { return mMulInc; }
   S32 getHitArea() const { return mTextAreaHit; }

   /// True when the format has exactly one floating-point conversion (e, f or g with optional
   /// flags, a width and a precision of at most two digits each) among plain text and "%%".
   static bool isFloatFormat(const char* format);

private:
   /// Clamps the value into the range and shows it formatted.
   void showValue();
   /// The step of the arrows' repeat, run at the start of every frame drawn.
   void repeat();

   Point2F mRange{0.0f, 1.0f};
   F32 mIncAmount = 1.0f;
   F32 mValue = 0.0f;
   F32 mIncCounter = 0.0f;
   F32 mMulInc = 0.0f;
   const char* mFormat = nullptr;
   U32 mMouseDownTime = 0;
   S32 mTextAreaHit = None;
   /// The last format warned about, so a bad one is reported once rather than every frame.
   const char* mWarnedFormat = nullptr;
};
