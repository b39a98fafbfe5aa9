/*
 * Draws a two-pixel raised line across or down the control; a horizontal one can be broken by a
 * caption. The fields registered here feed onRender, which picks one of three layouts. A second
 * control, with a single field of its own, is registered alongside.
 */
#include "gui/controls/guiSeparatorCtrl.h"

#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "gui/core/guiPainters.h"

IMPLEMENT_CONOBJECT(GuiSeparatorCtrl);
IMPLEMENT_CONOBJECT(GuiAviBitmapCtrl);

namespace
{
const FieldEnumTable::Entry gSeparatorTypeEntries[] = {
   {GuiSeparatorCtrl::SeparatorTypeVertical, "Vertical"},
   {GuiSeparatorCtrl::SeparatorTypeHorizontal, "Horizontal"},
};
// The count must match the rows above, so a new type needs both changed.
const FieldEnumTable gSeparatorTypeTable = {2, gSeparatorTypeEntries};
} // namespace

GuiSeparatorCtrl::GuiSeparatorCtrl()
{
   mText = StringTable->insert("");
   mExtent.set(12, 35);
}

void GuiSeparatorCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("Caption", TypeString, Offset(mText, GuiSeparatorCtrl));
   addField("Type", TypeEnum, Offset(mSeparatorType, GuiSeparatorCtrl), 1, &gSeparatorTypeTable);
   addField("BorderMargin", TypeS32, Offset(mMargin, GuiSeparatorCtrl));
   addField("Invisible", TypeBool, Offset(mInvisible, GuiSeparatorCtrl));
   addField("LeftMargin", TypeS32, Offset(mTextLeftMargin, GuiSeparatorCtrl));
}

void GuiSeparatorCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   Parent::onRender(offset, updateRect);
   if (mInvisible || !mProfile)
      return;

   GFont* font = mProfile->mFont;
   // A caption needs the horizontal type and a font; a vertical separator ignores it, and without
   // a font the plain line is drawn.
   if (mText && mText[0] && mSeparatorType == SeparatorTypeHorizontal && font)
   {
      // The line runs through the middle of the caption's font.
      S32 x = offset.x + mMargin;
      // A font 16 high gives (16 - 2) / 2 = 7, so the line covers rows 7 and 8, the middle of the
      // text.
      const S32 y = offset.y + (S32(font->getHeight()) - 2) / 2;
      if (mTextLeftMargin > 0)
      {
         renderSlightlyRaisedBox(RectI(x, y, mTextLeftMargin, 2), mProfile);
         x += mTextLeftMargin;
      }
      dglSetBitmapTint(mProfile->mFontColors[GuiControlProfile::FontColor].toColorF());
      guiDrawText(font, Point2I(x, offset.y), mText, mProfile->mFontColors);
      x += S32(font->getStrWidth(mText));
      // Since x is a canvas position, the offset is added back to get the width left. With an
      // extent of 200, margin 2, left margin 10 and a caption 50 wide, the line starts 62 in and
      // is 138 long.
      renderSlightlyRaisedBox(RectI(x, y, offset.x + mExtent.x - x, 2), mProfile);
   }
   else if (mSeparatorType == SeparatorTypeHorizontal)
      renderSlightlyRaisedBox(RectI(offset.x + mMargin, offset.y + mExtent.y / 2, mExtent.x - 2 * mMargin, 2), mProfile);
   else
      renderSlightlyRaisedBox(RectI(offset.x + mExtent.x / 2, offset.y + mMargin, 2, mExtent.y - 2 * mMargin), mProfile);

   renderChildren(offset, updateRect);
}

void GuiAviBitmapCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   beginFieldGroup("GuiAviBitmapCtrl");
   addField("done", TypeBool, Offset(mDone, GuiAviBitmapCtrl));
   endFieldGroup("GuiAviBitmapCtrl");
}
