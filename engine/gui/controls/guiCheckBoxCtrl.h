#pragma once
// Check boxes and radio buttons: a box picture from the profile's bitmap array beside the caption.
// A check box can use its inactive state as a third value (off, on, inactive), which clicks cycle.

#include "gui/controls/guiButtonBaseCtrl.h"

class GuiCheckBoxCtrl : public GuiButtonBaseCtrl
{
   typedef GuiButtonBaseCtrl Parent;

public:
   GuiCheckBoxCtrl();
   DECLARE_CONOBJECT(GuiCheckBoxCtrl);
   static void registerPersistentFields();

   bool onWake() override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onAction() override;
   const char* getValueText() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   /// The script's state: below 0 inactive (with useInactiveState), 0 off, above 0 on.
   void setStateValue(S32 value);
   bool getUseInactiveState() const { return mUseInactiveState; }

   /// Where the box is drawn from the left edge; the caption moves with it. The object inspector's
   /// check-box rows draw their box a few pixels in.
   S32 getBoxIndent() const { return mIndent; }
   void setBoxIndent(S32 indent) { mIndent = indent; }

protected:
   bool mUseInactiveState = false;
   S32 mIndent = 0;
};

class GuiRadioCtrl : public GuiCheckBoxCtrl
{
   typedef GuiCheckBoxCtrl Parent;

public:
   GuiRadioCtrl();
   DECLARE_CONOBJECT(GuiRadioCtrl);
};
