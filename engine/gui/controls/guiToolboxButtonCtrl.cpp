/*
 * Draws a radio-style button from up to three pictures: a stretched background chosen by the
 * button's state and an icon centred over it. Picture names outlive sleep while the textures are
 * dropped there, so setPicture serves both script changes and the reload in onWake. Without an
 * icon texture the button falls back to its caption. The script methods at the end pass straight
 * to setPicture.
 */
#include "gui/controls/guiToolboxButtonCtrl.h"

#include "console/console.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "sim/checkedObjectPtr.h"

IMPLEMENT_CONOBJECT(GuiToolboxButtonCtrl);

GuiToolboxButtonCtrl::GuiToolboxButtonCtrl()
{
   mNormalBitmapName = StringTable->insert("");
   mLoweredBitmapName = StringTable->insert("sceneeditor/client/images/buttondown");
   mHoverBitmapName = StringTable->insert("sceneeditor/client/images/buttonup");
   mMinExtent.set(16, 16);
   mExtent.set(48, 48);
   mButtonType = ButtonTypeRadio;
   mTipHoverTime = 100;
}

void GuiToolboxButtonCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("normalBitmap", TypeFilename, Offset(mNormalBitmapName, GuiToolboxButtonCtrl));
   addField("loweredBitmap", TypeFilename, Offset(mLoweredBitmapName, GuiToolboxButtonCtrl));
   addField("hoverBitmap", TypeFilename, Offset(mHoverBitmapName, GuiToolboxButtonCtrl));
}

bool GuiToolboxButtonCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   setActive(true);
   // setPicture loads a texture only when mAwake is set, so these calls have to follow the
   // parent's wake.
   setPicture(NormalPicture, mNormalBitmapName);
   setPicture(LoweredPicture, mLoweredBitmapName);
   setPicture(HoverPicture, mHoverBitmapName);
   return true;
}

void GuiToolboxButtonCtrl::onSleep()
{
   // Assigning empty handles lets go of the textures; the names stay, and the next wake loads from
   // them again.
   mTextureNormal = TextureHandle();
   mTextureLowered = TextureHandle();
   mTextureHover = TextureHandle();
   Parent::onSleep();
}

void GuiToolboxButtonCtrl::inspectPostApply()
{
   // The editor's "onControlInspectPostApply" and the control's "onWake" may delete it.
   const CheckedObjectPtr self(this);
   Parent::inspectPostApply();
   if (!self)
      return;
   // An extent edited to 0 by 0 is replaced by the icon's own size; without a loaded icon there is
   // no size to take and the extent stays.
   if (mExtent.x == 0 && mExtent.y == 0 && mTextureNormal)
      resize(mPosition, Point2I(S32(mTextureNormal.getBitmapWidth()), S32(mTextureNormal.getBitmapHeight())));
}

void GuiToolboxButtonCtrl::setPicture(Picture which, const char* name)
{
   // A null name is stored as the empty string, so the test of interned[0] below cannot meet a
   // null pointer.
   const char* interned = StringTable->insert(name ? name : "");
   TextureHandle* texture = nullptr;
   switch (which)
   {
   case NormalPicture:
      mNormalBitmapName = interned;
      texture = &mTextureNormal;
      break;
   case LoweredPicture:
      mLoweredBitmapName = interned;
      texture = &mTextureLowered;
      break;
   case HoverPicture:
      mHoverBitmapName = interned;
      texture = &mTextureHover;
      break;
   }
   // While asleep the new name is merely stored; the texture waits for onWake.
   if (!mAwake)
      return;
   *texture = interned[0] ? TextureHandle(interned, PlainTexture, true) : TextureHandle();
   setDirty();
}

const TextureHandle& GuiToolboxButtonCtrl::getTexture(Picture which) const
{
   switch (which)
   {
   case LoweredPicture:
      return mTextureLowered;
   case HoverPicture:
      return mTextureHover;
   default:
      return mTextureNormal;
   }
}

void GuiToolboxButtonCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   const RectI bounds(offset, mExtent);
   if (mActive)
   {
      dglClearBitmapTint();
      // Pressed or on wins over hover: with no lowered picture loaded, such a button gets no
      // background, even under the mouse.
      if (mDepressed || mStateOn)
      {
         if (mTextureLowered)
            dglDrawBitmapStretched(mTextureLowered, bounds);
      }
      else if (mMouseOver && mTextureHover)
         dglDrawBitmapStretched(mTextureHover, bounds);
   }

   if (mTextureNormal)
   {
      // Centred at its own size.
      const Point2I size(S32(mTextureNormal.getBitmapWidth()), S32(mTextureNormal.getBitmapHeight()));
      // With an x offset of 100, a width of 48 and an icon 32 wide, the icon starts at 100 + 24 -
      // 16 = 108, leaving 8 pixels on either side.
      const Point2I at(offset.x + mExtent.x / 2 - size.x / 2, offset.y + mExtent.y / 2 - size.y / 2);
      dglDrawBitmap(mTextureNormal, at);
      renderChildren(offset, updateRect);
      return;
   }

   // Without an icon the caption stands in for it; children are not drawn then.
   if (!mProfile)
      return;
   dglSetBitmapTint(mProfile->mFontColors[GuiControlProfile::FontColor].toColorF());
   Point2I textOffset = offset + mProfile->mTextOffset;
   if (mDepressed)
      textOffset += Point2I(1, 1);
   renderJustifiedText(textOffset, mExtent, mButtonText);
}

CONSOLE_METHOD(GuiToolboxButtonCtrl, setNormalBitmap, void, 3, 3, "(string fileName) The icon drawn centred.")
{
   object->setPicture(GuiToolboxButtonCtrl::NormalPicture, argv[2]);
}

CONSOLE_METHOD(GuiToolboxButtonCtrl, setLoweredBitmap, void, 3, 3, "(string fileName) The background while pressed or on.")
{
   object->setPicture(GuiToolboxButtonCtrl::LoweredPicture, argv[2]);
}

CONSOLE_METHOD(GuiToolboxButtonCtrl, setHoverBitmap, void, 3, 3, "(string fileName) The background while the mouse is over the button.")
{
   object->setPicture(GuiToolboxButtonCtrl::HoverPicture, argv[2]);
}
