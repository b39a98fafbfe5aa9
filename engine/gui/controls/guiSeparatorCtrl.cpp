#include "gui/controls/guiSeparatorCtrl.h"

#include "core/stringTable.h"
#include "dgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiSeparatorCtrl);
IMPLEMENT_CONOBJECT(GuiAviBitmapCtrl);

namespace
{
const FieldEnumTable::Entry gSeparatorTypeEntries[] = {
   {GuiSeparatorCtrl::SeparatorTypeVertical, "Vertical"},
   {GuiSeparatorCtrl::SeparatorTypeHorizontal, "Horizontal"},
};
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
}

void GuiAviBitmapCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   beginFieldGroup("GuiAviBitmapCtrl");
   addField("done", TypeBool, Offset(mDone, GuiAviBitmapCtrl));
   endFieldGroup("GuiAviBitmapCtrl");
}
