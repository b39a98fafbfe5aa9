#include "gui/controls/guiIconButtonCtrl.h"

#include "console/console.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "math/mathTypes.h"
#include "platform/platformFile.h"

IMPLEMENT_CONOBJECT(GuiIconButtonCtrl);

namespace
{
const FieldEnumTable::Entry gIconLocationEntries[] = {
   {GuiIconButtonCtrl::IconLocLeft, "Left"},
   {GuiIconButtonCtrl::IconLocRight, "Right"},
   {GuiIconButtonCtrl::IconLocNone, "None"},
};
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
   setBitmap(mIconBitmapName);
   if (mProfile)
      mProfile->createBitmapArray();
   return true;
}

void GuiIconButtonCtrl::onSleep()
{
   mIconTexture = TextureHandle();
   Parent::onSleep();
}

void GuiIconButtonCtrl::inspectPostApply()
{
   Parent::inspectPostApply();
   if (mExtent.x == 0 && mExtent.y == 0 && mIconTexture)
      resize(mPosition, Point2I(S32(mIconTexture.getBitmapWidth()) + 4, S32(mIconTexture.getBitmapHeight()) + 4));
}

void GuiIconButtonCtrl::setBitmap(const char* name)
{
   mIconBitmapName = StringTable->insert(name ? name : "");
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
   renderButton(offset, updateRect);
}

CONSOLE_METHOD(GuiIconButtonCtrl, setBitmap, void, 3, 3, "(string fileName) Sets the icon.")
{
   if (!argv[2][0])
   {
      object->setBitmap("");
      return;
   }
   char path[512];
   Platform::makeFullPath(argv[2], path, sizeof(path));
   object->setBitmap(path);
}
