/*
 * Draws a box with a caption and, with mUseInactiveState, makes being inactive a third value
 * beside off and on. Mouse presses use the shared press and release from GuiButtonBaseCtrl, which
 * end in onAction. Two-state boxes leave the action to the parent, while three-state ones cycle
 * here and run their command and "onClick" themselves. Scripts set the value as a number through
 * setStateValue, and getValueText reports the third value as "-1".
 */
#include "gui/controls/guiCheckBoxCtrl.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "dgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiCheckBoxCtrl);
IMPLEMENT_CONOBJECT(GuiRadioCtrl);

GuiCheckBoxCtrl::GuiCheckBoxCtrl()
{
   mExtent.set(140, 30);
   mStateOn = false;
   mButtonType = ButtonTypeCheck;
}

GuiRadioCtrl::GuiRadioCtrl()
{
   mButtonType = ButtonTypeRadio;
}

void GuiCheckBoxCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("useInactiveState", TypeBool, Offset(mUseInactiveState, GuiCheckBoxCtrl));
}

bool GuiCheckBoxCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // Cuts the profile's bitmap into the pieces that onRender reads.
   if (mProfile)
      mProfile->createBitmapArray();
   return true;
}

void GuiCheckBoxCtrl::onMouseDown(const GuiEvent& event)
{
   // The inactive state is one of the three values, so an inactive box still takes clicks.
   if (mActive || mUseInactiveState)
      pressWithMouse();
}

void GuiCheckBoxCtrl::onMouseUp(const GuiEvent& event)
{
   if (mActive || mUseInactiveState)
      releaseWithMouse();
}

void GuiCheckBoxCtrl::onAction()
{
   // The three-state case cannot use the shared action, because GuiButtonBaseCtrl::onAction
   // returns at once for an inactive control and a click could never bring the box back.
   if (!mUseInactiveState)
   {
      Parent::onAction();
      return;
   }

   if (mButtonType == ButtonTypeCheck)
   {
      // Inactive -> on -> off -> inactive.
      if (!mActive)
      {
         setActive(true);
         mStateOn = true;
      }
      else if (mStateOn)
         mStateOn = false;
      else
         setActive(false);
      // Off and inactive both store "0" in the variable; only getValueText tells them apart.
      setVariable(mStateOn ? "1" : "0");
      if (mConsoleCommand && mConsoleCommand[0])
      {
         // The command may delete the box, in which case there is nothing left to redraw or to
         // call "onClick" on.
         WatchedObjectPtr<GuiCheckBoxCtrl> alive(this);
         Con::evaluate(mConsoleCommand, false);
         if (!alive)
            return;
      }
   }
   setDirty();
   if (isMethod("onClick"))
      Con::executeArgs(this, 1, "onClick");
}

const char* GuiCheckBoxCtrl::getValueText()
{
   if (mUseInactiveState && !mActive)
      return "-1";
   return Parent::getValueText();
}

void GuiCheckBoxCtrl::setStateValue(S32 value)
{
   bool on;
   if (mUseInactiveState)
   {
      // Has to precede setStateOn, which ignores inactive controls: a value of 1 first wakes an
      // inactive box and then turns it on. Without the third state any number but 0, -1 included,
      // means on.
      setActive(value >= 0);
      on = value > 0;
   }
   else
      on = value != 0;
   setStateOn(on);
}

CONSOLE_METHOD(GuiCheckBoxCtrl, setStateOn, void, 3, 3, "(state) \"true\", \"false\" or a number: below 0 inactive (with useInactiveState), 0 off, above 0 on.")
{
   S32 value;
   if (Str::compareNoCase(argv[2], "true") == 0)
      value = 1;
   else if (Str::compareNoCase(argv[2], "false") == 0)
      value = 0;
   else
      value = Str::toInt(argv[2]);
   object->setStateValue(value);
}

void GuiCheckBoxCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   if (!mProfile)
   {
      renderChildren(offset, updateRect);
      return;
   }
   const ColorI& fontColor = mProfile->mFontColors[mMouseOver ? GuiControlProfile::FontColorHL : GuiControlProfile::FontColor];
   dglClearBitmapTint();

   S32 textStart = 0;
   const std::vector<RectI>& pieces = mProfile->getBitmapArrayRects();
   // With fewer than four pieces or no texture no box is drawn, and the caption starts at the left
   // edge.
   if (pieces.size() >= 4 && mProfile->mTextureHandle)
   {
      // Pictures 0 off, 1 on, 2 off pressed (also inactive), 3 on pressed.
      const S32 index = !mActive ? 2 : (mStateOn ? 1 : 0) + (mDepressed ? 2 : 0);
      // Centred vertically by the first piece's height: 16 in a control 30 high leaves 7 pixels
      // above. That piece sets the position for all four, so the box does not jump between states.
      const Point2I at(offset.x + mIndent, offset.y + (mExtent.y - pieces[0].extent.y) / 2);
      dglDrawBitmapRegion(mProfile->mTextureHandle, at, pieces[index]);
      // Leaves a gap of two pixels: with no indent and a piece 16 wide the caption starts at 18.
      textStart = mIndent + pieces[0].extent.x + 2;
   }

   if (mButtonText && mButtonText[0])
   {
      dglSetBitmapTint(fontColor.toColorF());
      renderJustifiedText(Point2I(offset.x + textStart, offset.y), Point2I(mExtent.x - mExtent.y, mExtent.y), mButtonText);
   }
   renderChildren(offset, updateRect);
}
