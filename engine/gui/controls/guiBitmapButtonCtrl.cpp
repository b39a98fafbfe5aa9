/*
 * Draws a button as one of up to four pictures, picked by its active, pressed, on and hover
 * states. The base name is kept for the control's whole life, while the textures are held from
 * onWake to onSleep; setBitmap connects the two and fills in for pictures that are not found. Both
 * onRender methods ask getStateTexture what to show, and an empty answer leads to the push
 * button's look from renderButton.
 */
#include "gui/controls/guiBitmapButtonCtrl.h"

#include "console/console.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "sim/checkedObjectPtr.h"

#include <string>

IMPLEMENT_CONOBJECT(GuiBitmapButtonCtrl);
IMPLEMENT_CONOBJECT(GuiBitmapButtonTextCtrl);

GuiBitmapButtonCtrl::GuiBitmapButtonCtrl()
{
   mBitmapName = StringTable->insert("");
   mExtent.set(140, 30);
}

void GuiBitmapButtonCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("bitmap", TypeFilename, Offset(mBitmapName, GuiBitmapButtonCtrl));
}

bool GuiBitmapButtonCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   setActive(true);
   setBitmap(mBitmapName);
   return true;
}

void GuiBitmapButtonCtrl::onSleep()
{
   mTextureNormal = TextureHandle();
   mTextureHilight = TextureHandle();
   mTextureDepressed = TextureHandle();
   mTextureInactive = TextureHandle();
   Parent::onSleep();
}

void GuiBitmapButtonCtrl::inspectPostApply()
{
   // The editor's "onControlInspectPostApply" and the control's "onWake" may delete it.
   const CheckedObjectPtr self(this);
   Parent::inspectPostApply();
   if (!self)
      return;
   // Only an extent of 0 by 0 takes on the picture's size; 0 by 30 stays as it is. While no
   // picture is loaded the extent is left alone too.
   if (mExtent.x == 0 && mExtent.y == 0 && mTextureNormal)
      resize(mPosition, Point2I(S32(mTextureNormal.getBitmapWidth()), S32(mTextureNormal.getBitmapHeight())));
}

void GuiBitmapButtonCtrl::setBitmap(const char* name)
{
   mBitmapName = StringTable->insert(name ? name : "");
   // Asleep, the name alone is stored; onWake passes it in again to load the pictures.
   if (!mAwake)
      return;

   if (!mBitmapName[0])
   {
      mTextureNormal = TextureHandle();
      mTextureHilight = TextureHandle();
      mTextureDepressed = TextureHandle();
      mTextureInactive = TextureHandle();
      setDirty();
      return;
   }

   const std::string base = mBitmapName;
   // For the base name "ok" this tries "ok" first and "ok_n" only if that is not found.
   mTextureNormal = TextureHandle(base.c_str(), PlainTexture, true);
   if (!mTextureNormal)
      mTextureNormal = TextureHandle((base + "_n").c_str(), PlainTexture, true);
   mTextureHilight = TextureHandle((base + "_h").c_str(), PlainTexture, true);
   // The fallbacks build on each other, so their order matters: with just "ok" and "ok_h" found,
   // the pressed picture becomes "ok_h" because the highlight was settled before it.
   if (!mTextureHilight)
      mTextureHilight = mTextureNormal;
   mTextureDepressed = TextureHandle((base + "_d").c_str(), PlainTexture, true);
   if (!mTextureDepressed)
      mTextureDepressed = mTextureHilight;
   // Few buttons have an inactive picture: look for it quietly, without the parent folders.
   mTextureInactive =
      TextureHandle(TextureManager::loadTexture((base + "_i").c_str(), PlainTexture, true, true, true));
   if (!mTextureInactive)
      mTextureInactive = mTextureNormal;
   setDirty();
}

const TextureHandle& GuiBitmapButtonCtrl::getStateTexture() const
{
   if (!mActive)
      return mTextureInactive ? mTextureInactive : mTextureNormal;
   // Tested before the hover state, so a button held down under the mouse shows its pressed
   // picture.
   if (mDepressed || mStateOn)
      return mTextureDepressed;
   if (mMouseOver)
      return mTextureHilight ? mTextureHilight : mTextureNormal;
   return mTextureNormal;
}

void GuiBitmapButtonCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   const TextureHandle& texture = getStateTexture();
   if (!texture)
   {
      renderButton(offset, updateRect);
      return;
   }
   dglClearBitmapTint();
   dglDrawBitmapStretched(texture, RectI(offset, mExtent));
   // Calls GuiControl directly, because the parent's onRender would paint the push button's frame
   // and caption over the picture.
   GuiControl::onRender(offset, updateRect);
}

void GuiBitmapButtonTextCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   const TextureHandle& texture = getStateTexture();
   // The caption needs the profile's colour and offset. Without a profile the parent still draws
   // the picture alone.
   if (!texture || !mProfile)
   {
      Parent::onRender(offset, updateRect);
      return;
   }
   dglClearBitmapTint();
   dglDrawBitmapStretched(texture, RectI(offset, mExtent));
   dglSetBitmapTint(mProfile->mFontColors[GuiControlProfile::FontColor].toColorF());
   Point2I textOffset = offset + mProfile->mTextOffset;
   // Only holding the button down moves the caption; a button that is merely on shows the same
   // picture with its caption in place.
   if (mDepressed)
      textOffset += Point2I(1, 1);
   renderJustifiedText(textOffset, mExtent, mButtonText);
   renderChildren(offset, updateRect);
}

CONSOLE_METHOD(GuiBitmapButtonCtrl, setBitmap, void, 3, 3, "(string baseName) Sets the base name of the button's pictures.")
{
   object->setBitmap(argv[2]);
}
