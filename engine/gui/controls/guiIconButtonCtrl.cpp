/*
 * Draws a button in layers: a background for its current state, then the icon, the caption and the
 * child controls. The background comes from the profile's bitmap array when there is one,
 * otherwise from plain boxes. The icon's name outlives its texture: setBitmap stores the name at
 * any time but loads only while awake, onWake loads from the stored name, and onSleep drops the
 * texture.
 */
#include "gui/controls/guiIconButtonCtrl.h"

#include "console/console.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "gui/core/guiPainters.h"
#include "math/mathTypes.h"
#include "platform/platformFile.h"
#include "sim/checkedObjectPtr.h"

IMPLEMENT_CONOBJECT(GuiIconButtonCtrl);

namespace
{
const FieldEnumTable::Entry gIconLocationEntries[] = {
   {GuiIconButtonCtrl::IconLocLeft, "Left"},
   {GuiIconButtonCtrl::IconLocRight, "Right"},
   {GuiIconButtonCtrl::IconLocNone, "None"},
};
// The leading number is the count of entries above and has to change with them; the same holds for
// the text table.
const FieldEnumTable gIconLocationTable = {3, gIconLocationEntries};

const FieldEnumTable::Entry gTextLocationEntries[] = {
   {GuiIconButtonCtrl::TextLocNone, "None"},     {GuiIconButtonCtrl::TextLocBottom, "Bottom"},
   {GuiIconButtonCtrl::TextLocRight, "Right"},   {GuiIconButtonCtrl::TextLocTop, "Top"},
   {GuiIconButtonCtrl::TextLocLeft, "Left"},     {GuiIconButtonCtrl::TextLocCenter, "Center"},
};
const FieldEnumTable gTextLocationTable = {6, gTextLocationEntries};
} // namespace

GuiIconButtonCtrl::GuiIconButtonCtrl()
{
   mIconBitmapName = StringTable->insert("");
   mExtent.set(140, 30);
}

void GuiIconButtonCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("buttonMargin", TypePoint2I, Offset(mButtonMargin, GuiIconButtonCtrl));
   addField("iconBitmap", TypeFilename, Offset(mIconBitmapName, GuiIconButtonCtrl));
   addField("iconLocation", TypeEnum, Offset(mIconLocation, GuiIconButtonCtrl), 1, &gIconLocationTable);
   addField("sizeIconToButton", TypeBool, Offset(mFitBitmapToButton, GuiIconButtonCtrl));
   addField("textLocation", TypeEnum, Offset(mTextLocation, GuiIconButtonCtrl), 1, &gTextLocationTable);
   addField("textMargin", TypeS32, Offset(mTextMargin, GuiIconButtonCtrl));
}

bool GuiIconButtonCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   setActive(true);
   // setBitmap loads nothing while the control sleeps, so the stored name is passed in again here,
   // after the parent's wake.
   setBitmap(mIconBitmapName);
   if (mProfile)
      mProfile->createBitmapArray();
   return true;
}

void GuiIconButtonCtrl::onSleep()
{
   // The texture is released first, so no member is touched after the parent's onSleep.
   mIconTexture = TextureHandle();
   Parent::onSleep();
}

void GuiIconButtonCtrl::inspectPostApply()
{
   // The editor's "onControlInspectPostApply" and the control's "onWake" may delete it.
   const CheckedObjectPtr self(this);
   Parent::inspectPostApply();
   if (!self)
      return;
   // An extent of 0 by 0 asks for the icon's own size plus 4 each way: a 32 by 16 icon gives 36 by
   // 20. It needs a loaded icon.
   if (mExtent.x == 0 && mExtent.y == 0 && mIconTexture)
      resize(mPosition, Point2I(S32(mIconTexture.getBitmapWidth()) + 4, S32(mIconTexture.getBitmapHeight()) + 4));
}

void GuiIconButtonCtrl::setBitmap(const char* name)
{
   mIconBitmapName = StringTable->insert(name ? name : "");
   // Asleep, only the name changes; the next onWake loads it.
   if (!mAwake)
      return;
   if (mIconBitmapName[0])
      mIconTexture = TextureHandle(mIconBitmapName, PlainTexture, true);
   else
      mIconTexture = TextureHandle();
   setDirty();
}

void GuiIconButtonCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   // Colours, font and background all come from the profile, so without one only the children are
   // drawn.
   if (!mProfile)
   {
      renderChildren(offset, updateRect);
      return;
   }
   const RectI bounds(offset, mExtent);
   const ColorI& fontColor = mProfile->mFontColors[mActive ? GuiControlProfile::FontColor : GuiControlProfile::FontColorNA];
   const bool hasArray = !mProfile->getBitmapArrayRects().empty();
   // Draws one state of the bitmap array: 1 idle, 2 under the mouse, 3 pressed or switched on, 4
   // inactive. A border of -2 selects the border painter, other values the bar painter.
   auto statePicture = [&](S32 state) {
      if (mProfile->mBorder == -2)
         renderBitmapArrayBorder(bounds, state, mProfile);
      else
         renderBitmapArrayBar(bounds, state, mProfile);
   };

   // The background.
   if (mDepressed || mStateOn)
   {
      // Pressed or switched on is tested before the mouse and the active flag, so an inactive
      // button that is on still shows state 3.
      if (hasArray)
         statePicture(3);
      else
         renderLoweredBox(bounds, mProfile);
   }
   else if (mMouseOver && mActive)
   {
      if (hasArray)
         statePicture(2);
      else
         renderRaisedBox(bounds, mProfile);
   }
   else if (!hasArray)
   {
      dglFillRect(bounds, mProfile->mFillColorNA);
      dglDrawRect(bounds, mProfile->mBorderColorNA);
   }
   else
      statePicture(mActive ? 1 : 4);

   // The icon.
   const bool showIcon = mIconTexture && mIconLocation != IconLocNone;
   const Point2I iconSize(S32(mIconTexture.getBitmapWidth()), S32(mIconTexture.getBitmapHeight()));
   if (showIcon)
   {
      // Clears a tint left by earlier drawing, which would colour the icon.
      dglClearBitmapTint();
      // Stretching overrides the left or right placement. On a 140 by 30 button with margins of 4
      // the stretched icon covers 132 by 22; an unstretched 16 by 16 icon goes to (120, 10) in the
      // bottom right corner for "Right", or to (4, 4) for "Left".
      if (mFitBitmapToButton)
         dglDrawBitmapStretched(mIconTexture, RectI(offset.x + mButtonMargin.x, offset.y + mButtonMargin.y,
                                                    mExtent.x - 2 * mButtonMargin.x, mExtent.y - 2 * mButtonMargin.y));
      else if (mIconLocation == IconLocRight)
         dglDrawBitmap(mIconTexture, Point2I(offset.x + mExtent.x - iconSize.x - mButtonMargin.x,
                                             offset.y + mExtent.y - iconSize.y - mButtonMargin.y));
      else
         dglDrawBitmap(mIconTexture, offset + mButtonMargin);
   }

   // The caption: only "Right" and "Center" place one.
   GFont* font = mProfile->mFont;
   if (font && mTextLocation != TextLocNone && (mTextLocation == TextLocRight || mTextLocation == TextLocCenter))
   {
      dglSetBitmapTint(fontColor.toColorF());
      const S32 textWidth = S32(font->getStrWidth(reinterpret_cast<const UTF8*>(mButtonText.c_str())));
      const S32 fontHeight = S32(font->getHeight());
      Point2I at;
      if (mTextLocation == TextLocRight)
      {
         // The caption starts after the icon: with a text margin of 4, an icon 16 wide and a
         // button margin of 4, x is 24; without an icon it is 4. The icon's width is added even
         // when the icon sits at the right.
         at.x = mTextMargin + (showIcon ? iconSize.x + mButtonMargin.x : 0);
         at.y = (mExtent.y - fontHeight) >> 1;
      }
      else
      {
         // With an icon, the text is centred in the width left over beside it: on a button 140
         // wide, an icon of 16 and text of 60 give 16 + 32 = 48. Without one it is centred in the
         // whole button, at 40.
         at.x = showIcon ? iconSize.x + ((mExtent.x - iconSize.x - textWidth) >> 1) : (mExtent.x - textWidth) / 2;
         at.y = (mExtent.y - fontHeight) >> 1;
      }
      guiDrawText(font, offset + at, mButtonText, mProfile->mFontColors);
   }
   // Children come last, so they appear on top of the icon and caption.
   renderChildren(offset, updateRect);
}

CONSOLE_METHOD(GuiIconButtonCtrl, setBitmap, void, 3, 3, "(string fileName) Sets the icon.")
{
   // An empty name skips the path expansion, because setBitmap removes the icon only for an empty
   // string.
   if (!argv[2][0])
   {
      object->setBitmap("");
      return;
   }
   char path[512];
   Platform::makeFullPath(argv[2], path, sizeof(path));
   object->setBitmap(path);
}
