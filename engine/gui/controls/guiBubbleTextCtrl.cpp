#include "gui/controls/guiBubbleTextCtrl.h"

#include "core/stringTable.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/core/guiCanvas.h"
#include "sim/simDeleteEvent.h"

#include <cstring>

IMPLEMENT_CONOBJECT(GuiBubbleTextCtrl);

namespace
{
void setField(GuiControl* control, const char* name, const char* value)
{
   control->setFieldValue(StringTable->insert(name), value);
}
} // namespace

void GuiBubbleTextCtrl::onMouseDown(const GuiEvent& event)
{
   if (mOpen)
      closeBubble();
   else
      openBubble(event.mousePoint);
}

void GuiBubbleTextCtrl::onSleep()
{
   if (mOpen)
      closeBubble();
   Parent::onSleep();
}

void GuiBubbleTextCtrl::onRemove()
{
   if (mOpen)
      closeBubble();
   Parent::onRemove();
}

void GuiBubbleTextCtrl::openBubble(const Point2I& canvasPoint)
{
   GuiCanvas* canvas = getRootCanvas();
   if (!canvas)
      return;
   GuiControl* dialog = new GuiControl();
   setField(dialog, "profile", "GuiModelessDialogProfile");
   setField(dialog, "horizSizing", "width");
   setField(dialog, "vertSizing", "height");
   setField(dialog, "extent", "640 480");
   GuiControl* frame = new GuiControl();
   setField(frame, "profile", "GuiBubblePopupProfile");
   GuiMLTextCtrl* text = new GuiMLTextCtrl();
   setField(text, "profile", "GuiBubbleTextProfile");
   setField(text, "position", "2 2");
   setField(text, "extent", "296 51");
   text->setText(mText, U32(std::strlen(mText)));

   // Their "onAdd" callbacks may delete any of the three, or this label.
   if (!registerControlsOrDelete(this, {text, frame, dialog}))
      return;
   frame->addObject(text);
   dialog->addObject(frame);
   // At the click as it is, even where the bubble then reaches past the window's edge.
   frame->resize(canvasPoint, Point2I(300, 55));

   mBubbleText = text;
   mBubbleFrame = frame;
   mBubbleDialog = dialog;
   canvas->pushDialog(dialog, 0);
   mouseLock();
   mOpen = true;
}

void GuiBubbleTextCtrl::closeBubble()
{
   mOpen = false;
   mouseUnlock();
   GuiControl* dialog = mBubbleDialog;
   GuiControl* frame = mBubbleFrame;
   GuiControl* text = mBubbleText;
   if (dialog)
   {
      if (GuiCanvas* canvas = dynamic_cast<GuiCanvas*>(dialog->getParent()))
         canvas->popDialog(dialog);
      if (frame)
         dialog->removeObject(frame);
   }
   if (frame && text)
      frame->removeObject(text);
   // The press that closes the bubble is still being dispatched (and a removal of the label may be
   // under way): the three go once that has returned.
   Sim::deleteObjectLater(text);
   Sim::deleteObjectLater(frame);
   Sim::deleteObjectLater(dialog);
   mBubbleDialog = nullptr;
   mBubbleFrame = nullptr;
   mBubbleText = nullptr;
}
