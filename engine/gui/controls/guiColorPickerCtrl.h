#pragma once
// A colour picker: draws a hue bar, a brightness field, a blend square between a base colour and
// black and white, or an alpha ramp, with a selector at the picked point; or, as a dropper, draws
// nothing and picks whatever lies under the mouse. The colour is read back from the frame just
// drawn at the selector, so the pick is exactly the colour the player sees there.

#include "core/color.h"
#include "gui/core/guiControl.h"

class GuiColorPickerCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum PickMode : S32
   {
      PPallet = 0,
      PHorizColorRange,
      PVertColorRange,
      PHorizColorBrightnessRange,
      PVertColorBrightnessRange,
      PBlendColorRange,
      PHorizAlphaRange,
      PVertAlphaRange,
      PDropperMode,
   };

   GuiColorPickerCtrl();
   DECLARE_CONOBJECT(GuiColorPickerCtrl);
   static void registerPersistentFields();

   void onRender(Point2I offset, const RectI& updateRect) override;
   const char* getValueText() override;
   void setValueText(const char* text) override;

   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;

   /// Moves the selector (control coordinates), clamped into the picking area, and asks the next
   /// frame to read the colour there.
   void setSelectorPos(const Point2I& point);
   Point2I getSelectorPos() const { return mSelectorPos; }
   /// The next frame reads the colour again.
   void updateColor() { mPositionChanged = true; }

   const ColorF& getPickColor() const { return mPickColor; }
   const ColorF& getBaseColor() const { return mBaseColor; }
   PickMode getDisplayMode() const { return PickMode(mDisplayMode); }

   /// A quad over the rectangle with a colour at each corner, smoothly shaded.
   static void drawBlendBox(const RectI& box, const ColorF& topLeft, const ColorF& topRight, const ColorF& bottomRight,
                            const ColorF& bottomLeft);
   /// count - 1 equal strips, each shading from one colour of the list to the next, across the
   /// rectangle (or down it when vertical); the last strip ends at the rectangle's edge.
   static void drawBlendRangeBox(const RectI& box, bool vertical, U32 count, const ColorI* colors);

protected:
   /// The selector's two lines (or one of them), leaving a gap around the selector point.
   void drawSelector(const RectI& box, const Point2I& selector, bool vertical);
   /// The area the selector may take, in control coordinates.
   RectI pickingArea() const;

   ColorF mPickColor{0.0f, 0.0f, 0.0f, 1.0f};
   ColorF mBaseColor{1.0f, 0.0f, 1.0f, 1.0f};
   S32 mDisplayMode = PPallet;
   Point2I mSelectorPos{0, 0};
   bool mPositionChanged = false;
   bool mMouseOver = false;
   bool mMouseDown = false;
   bool mActionOnMove = false;
   S32 mSelectorGap = 1;
   char mValueText[64] = {};
};
