#pragma once
// A text label that, when clicked, pops up a small bubble at the mouse showing its text as mark-up
// text; the mouse stays locked to the label while the bubble is open, so the next click anywhere
// reaches the label and closes it. The bubble is a modeless dialog holding a frame holding a
// GuiMLTextCtrl, made on opening and deleted on closing.

#include "gui/controls/guiTextCtrl.h"
#include "sim/simObject.h"

class GuiBubbleTextCtrl : public GuiTextCtrl
{
   typedef GuiTextCtrl Parent;

public:
   DECLARE_CONOBJECT(GuiBubbleTextCtrl);

   void onMouseDown(const GuiEvent& event) override;
   /// A label that goes away (removed or put to sleep) takes its bubble with it: nothing else
   /// would ever close it.
   void onSleep() override;
   void onRemove() override;

   bool isBubbleOpen() const { return mOpen; }
   GuiControl* getBubbleDialog() const { return mBubbleDialog; }
   GuiControl* getBubbleFrame() const { return mBubbleFrame; }
   GuiControl* getBubbleText() const { return mBubbleText; }

private:
   void openBubble(const Point2I& canvasPoint);
   void closeBubble();

   bool mOpen = false;
   // Watched: a script may delete any of them while the bubble is open.
   WatchedObjectPtr<GuiControl> mBubbleDialog;
   WatchedObjectPtr<GuiControl> mBubbleFrame;
   WatchedObjectPtr<GuiControl> mBubbleText;
};
