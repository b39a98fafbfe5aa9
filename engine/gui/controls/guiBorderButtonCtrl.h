#pragma once
// A button that draws only frame rectangles in the profile's highlight font colour: one inset
// outline while the mouse is over it, two outlines while pressed or on. No caption.

#include "gui/controls/guiButtonBaseCtrl.h"

class GuiBorderButtonCtrl : public GuiButtonBaseCtrl
{
   typedef GuiButtonBaseCtrl Parent;

public:
   DECLARE_CONOBJECT(GuiBorderButtonCtrl);
   void onRender(Point2I offset, const RectI& updateRect) override;
};
