/*
 * Draws a push button from its profile: picture pieces or a filled frame, then the caption, then
 * the children. onWake counts the pieces and sets the two flags that getStatePicture and
 * renderButton rely on, so a profile's array has to be in place when the control wakes.
 */
#include "gui/controls/guiButtonCtrl.h"

#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "gui/core/guiPainters.h"

IMPLEMENT_CONOBJECT(GuiButtonCtrl);

GuiButtonCtrl::GuiButtonCtrl()
{
   mExtent.set(140, 30);
   mButtonText.assign("");
}

bool GuiButtonCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   const S32 pieces = mProfile ? mProfile->createBitmapArray() : 0;
   // A set has nine pieces and four states need 36. An array of 20 is therefore drawn as a theme,
   // but with set 1 alone.
   mHasTheme = pieces >= 9;
   mOneSetOnly = pieces < 36;
   return true;
}

S32 GuiButtonCtrl::getStatePicture() const
{
   // Must come first, as the later answers name sets that a short array does not have.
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
   if (!mProfile)
   {
      renderChildren(offset, updateRect);
      return;
   }
   const RectI bounds(offset, mExtent);
   const bool pressedOrOn = mDepressed || mStateOn;
   // With a theme both branches draw the same pieces. Without one, a border setting of 0 leaves
   // out the fill as well as the frame.
   if (mProfile->mBorder != 0)
   {
      if (mHasTheme)
         renderBitmapArrayBorder(bounds, getStatePicture(), mProfile);
      else if (pressedOrOn)
         renderFilledBorder(bounds, mProfile->mBorderColorHL, mProfile->mFillColorHL);
      else
         renderFilledBorder(bounds, mProfile->mBorderColor, mProfile->mFillColor);
   }
   else if (mHasTheme)
      renderBitmapArrayBorder(bounds, getStatePicture(), mProfile);

   // Inactive outranks hover, so the mouse does not light up the caption of a disabled button.
   const S32 color = !mActive ? GuiControlProfile::FontColorNA
                     : mMouseOver ? GuiControlProfile::FontColorHL
                                  : GuiControlProfile::FontColor;
   dglSetBitmapTint(mProfile->mFontColors[color].toColorF());
   // The caption sinks by a pixel while the button is held down.
   const Point2I textOffset = mDepressed ? offset + Point2I(1, 1) : offset;
   renderJustifiedText(textOffset, mExtent, mButtonText);
   renderChildren(offset, updateRect);
}

void GuiButtonCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   renderButton(offset, updateRect);
}
