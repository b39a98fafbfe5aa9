/*
 * Shows one image, stretched over the control or repeated at its own size from a movable start.
 * The name and the texture change together in setBitmap, which the "bitmap" field, the script
 * method and onWake all go through. Sleeping releases the texture but keeps the name, so waking
 * can load it again. setValue only records the start of the tiling, and onRender reduces it to a
 * shift within one tile.
 */
#include "gui/controls/guiBitmapCtrl.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "sim/checkedObjectPtr.h"

IMPLEMENT_CONOBJECT(GuiBitmapCtrl);

GuiBitmapCtrl::GuiBitmapCtrl()
{
   mBitmapName = StringTable->insert("");
}

GuiBitmapCtrl::~GuiBitmapCtrl()
{
   mTextureHandle = TextureHandle();
}

bool GuiBitmapCtrl::setBitmapField(void* object, const char* data)
{
   // setBitmap stores the name itself.
   static_cast<GuiBitmapCtrl*>(object)->setBitmap(data);
   return false;
}

void GuiBitmapCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   beginFieldGroup("GuiBitmapCtrl");
   // Protected, so that assigning the field loads the image as well as storing its name.
   addProtectedField("bitmap", TypeFilename, Offset(mBitmapName, GuiBitmapCtrl), &setBitmapField);
   addField("wrap", TypeBool, Offset(mWrap, GuiBitmapCtrl));
   endFieldGroup("GuiBitmapCtrl");
}

bool GuiBitmapCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   setActive(true);
   setBitmap(mBitmapName);
   return true;
}

void GuiBitmapCtrl::onSleep()
{
   mTextureHandle = TextureHandle();
   Parent::onSleep();
}

void GuiBitmapCtrl::inspectPostApply()
{
   // The editor's "onControlInspectPostApply" and the control's "onWake" may delete it.
   const CheckedObjectPtr self(this);
   Parent::inspectPostApply();
   if (!self)
      return;
   // A tiling control is left at 0 by 0, since its image is a pattern and gives it no natural
   // size.
   if (!mWrap && mExtent.x == 0 && mExtent.y == 0 && mTextureHandle)
      resize(mPosition, Point2I(S32(mTextureHandle.getBitmapWidth()), S32(mTextureHandle.getBitmapHeight())));
}

void GuiBitmapCtrl::setBitmap(const char* name)
{
   mBitmapName = StringTable->insert(name ? name : "");
   if (mBitmapName[0])
      mTextureHandle = TextureHandle(mBitmapName, PlainTexture, true);
   else
      mTextureHandle = TextureHandle();
   setDirty();
}

// With an image 64 wide, x = 10 becomes 10 + 32 = 42, and x = -50 becomes -18 and then 238. The
// half size is added only when an image is loaded, so the same call gives another start before
// loading than after it.
void GuiBitmapCtrl::setValue(S32 x, S32 y)
{
   if (mTextureHandle)
   {
      x += S32(mTextureHandle.getBitmapWidth() / 2);
      y += S32(mTextureHandle.getBitmapHeight() / 2);
   }
   // The non-negative remainder: -1 becomes 255.
   mStartPoint.set(((x % 256) + 256) % 256, ((y % 256) + 256) % 256);
}

void GuiBitmapCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   if (mTextureHandle)
   {
      dglClearBitmapTint();
      if (mWrap)
      {
         const S32 w = S32(mTextureHandle.getBitmapWidth());
         const S32 h = S32(mTextureHandle.getBitmapHeight());
         // Keeps the remainders and divisions below from dividing by zero.
         if (w > 0 && h > 0)
         {
            // The start can exceed the image: 238 with a width of 64 gives a shift of 46. The
            // first tile then begins 46 pixels left of the control.
            const S32 shiftX = mStartPoint.x % w;
            const S32 shiftY = mStartPoint.y % h;
            const RectI source(0, 0, w, h);
            // Enough whole tiles to cover the control after the shift: W / w + 1 of them.
            const F32 columns = F32(mExtent.x) / F32(w) + 1.0f;
            const F32 rows = F32(mExtent.y) / F32(h) + 1.0f;
            // For a control 100 wide and tiles 64 wide, columns is 2.56, so i runs over 0, 1 and
            // 2. Those 192 pixels still cover the control after the largest shift, 63.
            for (S32 j = 0; F32(j) < rows; ++j)
               for (S32 i = 0; F32(i) < columns; ++i)
                  dglDrawBitmapRegionStretched(
                     mTextureHandle, RectI(offset.x + w * i - shiftX, offset.y + h * j - shiftY, w, h), source);
         }
      }
      else
         dglDrawBitmapStretched(mTextureHandle, RectI(offset, mExtent));
   }

   // With no image the outline is drawn whatever the border setting, which keeps an empty control
   // visible; without a profile it is black.
   if (!mTextureHandle || (mProfile && mProfile->mBorder != 0))
   {
      const ColorI color = mProfile ? mProfile->mBorderColor : ColorI(0, 0, 0, 255);
      dglDrawRect(RectI(offset, mExtent), color);
   }

   // The children only: the image is the control's own drawing.
   renderChildren(offset, updateRect);
}

CONSOLE_METHOD(GuiBitmapCtrl, setValue, void, 4, 4, "(int xAxis, int yAxis) Moves the start of the tiling.")
{
   object->setValue(Str::toInt(argv[2]), Str::toInt(argv[3]));
}

CONSOLE_METHOD(GuiBitmapCtrl, setBitmap, void, 3, 3, "(string fileName) Shows the image.")
{
   object->setBitmap(argv[2]);
}
