/*
 * Shows the state of an active button purely through outlines, then draws the children; an
 * inactive one gets no outline.
 */
#include "gui/controls/guiBorderButtonCtrl.h"

#include "dgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiBorderButtonCtrl);

void GuiBorderButtonCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   if (mActive && mProfile)
   {
      const ColorI& color = mProfile->mFontColors[GuiControlProfile::FontColorHL];
      if (mMouseOver)
      {
         dglDrawRect(RectI(offset.x + 2, offset.y + 2, mExtent.x - 4, mExtent.y - 4), color);
      }
      // These outlines lie at insets 0 and 1 and the hover outline at 2, so together they form one
      // thicker frame.
      if (mDepressed || mStateOn)
      {
         dglDrawRect(RectI(offset, mExtent), color);
         dglDrawRect(RectI(offset.x + 1, offset.y + 1, mExtent.x - 2, mExtent.y - 2), color);
      }
   }
   GuiControl::onRender(offset, updateRect);
}
