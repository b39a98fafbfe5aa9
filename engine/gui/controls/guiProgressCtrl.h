#pragma once
// A progress bar: a value from 0 to 1 fills that share of the control's width from the left, in
// the profile's fill colour, under the control's text. The value comes from `setValue` or follows
// the control's global script variable.

#include "gui/controls/guiTextCtrl.h"

class GuiProgressCtrl : public GuiTextCtrl
{
   typedef GuiTextCtrl Parent;

public:
   DECLARE_CONOBJECT(GuiProgressCtrl);

   /// The progress written "%g".
   const char* getValueText() override;
   /// The text read as a number and kept to 0 ... 1 (anything that is no number gives 0).
   void setValueText(const char* text) override;
   /// Follows the bound variable, when it names one that has a value.
   void onPreRender() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   F32 getProgress() const { return mProgress; }

private:
   F32 mProgress = 0.0f; ///< always within 0 ... 1
};
