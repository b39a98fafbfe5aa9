#include "gui/controls/guiButtonCtrl.h"

#include "core/stringTable.h"

IMPLEMENT_CONOBJECT(GuiButtonCtrl);

GuiButtonCtrl::GuiButtonCtrl()
{
   mExtent.set(140, 30);
   mButtonText = StringTable->insert("", true);
}

bool GuiButtonCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   const S32 pieces = mProfile ? mProfile->createBitmapArray() : 0;
   mHasTheme = pieces >= 9;
   mOneSetOnly = pieces < 36;
   return true;
}

S32 GuiButtonCtrl::getStatePicture() const
{
   if (mOneSetOnly)
      return 1;
   if (mMouseOver)
      return 3;
   if (mDepressed || mStateOn)
      return 2;
   return mActive ? 1 : 4;
}

void GuiButtonCtrl::renderButton(Point2I offset, const RectI& updateRect)
{
   GuiControl::onRender(offset, updateRect);
}

void GuiButtonCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   renderButton(offset, updateRect);
}
