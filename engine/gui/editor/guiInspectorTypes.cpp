/*
 * Builds the edit controls of the typed inspector rows and links console types to their row
 * classes. The link is made while a class registers its fields; later a row's buildEditControl
 * creates its control, fills in the current value and stores a script command that runs when the
 * user acts. Enum and datablock menus assign the field directly in that script, while the other
 * rows hand the new text to their own apply method. Commands name objects by id, so the row and
 * its control need their ids before the text is built.
 */
#include "gui/editor/guiInspectorTypes.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "gui/controls/guiButtonCtrl.h"
#include "gui/controls/guiCheckBoxCtrl.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "console/stringEscapes.h"
#include "sim/simManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Groups make rows from a class name, so a row class that a console type names needs its line
// here. GuiInspectorBrowseRow has none because it only serves as a base.
IMPLEMENT_CONOBJECT(GuiInspectorTypeEnum);
IMPLEMENT_CONOBJECT(GuiInspectorTypeGuiProfile);
IMPLEMENT_CONOBJECT(GuiInspectorTypeCheckBox);
IMPLEMENT_CONOBJECT(GuiInspectorTypeFileName);
IMPLEMENT_CONOBJECT(GuiInspectorTypeColor);
IMPLEMENT_CONOBJECT(GuiInspectorTypeColorI);
IMPLEMENT_CONOBJECT(GuiInspectorTypeColorF);
IMPLEMENT_CONOBJECT(GuiInspectorDatablockField);

namespace
{
void setObjectField(SimObject* object, const char* name, const char* value)
{
   object->setFieldValue(StringTable->insert(name), nullptr, value);
}

// Declared apart from its definition because GCC accepts a trailing format attribute on a
// declaration but not on a function body.
std::string format(const char* pattern, ...) CONSOLE_PRINTF_FORMAT(1, 2);
std::string format(const char* pattern, ...)
{
   char buffer[1024];
   va_list args;
   va_start(args, pattern);
   std::vsnprintf(buffer, sizeof(buffer), pattern, args);
   va_end(args);
   return buffer;
}

/// Makes the console type's rows of this class.
void bindRowClass(S32 typeId, const char* rowClass)
{
   if (ConsoleBaseType* type = ConsoleBaseType::getType(typeId))
      type->setInspectorEditorClass(rowClass);
}

// A strict "less than", as std::sort requires: names that differ only in case count as equal.
bool byNameNoCase(const std::string& a, const std::string& b) { return Str::compareNoCase(a.c_str(), b.c_str()) < 0; }
} // namespace

// ---- enum ----------------------------------------------------------------------------------------

void GuiInspectorTypeEnum::registerPersistentFields()
{
   Parent::registerPersistentFields();
   bindRowClass(TypeEnum, "GuiInspectorTypeEnum");
}

// Shared by the enum and datablock rows. The target must be alive, since its id goes into the
// command; getData is virtual, so each row class shows the value its own way.
GuiPopUpMenuCtrl* GuiInspectorField::buildChoiceMenu()
{
   GuiPopUpMenuCtrl* menu = new GuiPopUpMenuCtrl();
   setObjectField(menu, "profile", "InspectorTypeEnumProfile");
   registerEditorName(menu);
   if (!menu->isProperlyAdded())
   {
      // A menu that failed to register has no other owner, so it is deleted here and the caller
      // gets null.
      delete menu;
      return nullptr;
   }
   menu->setText(getData());
   // Choosing assigns the field in script and inspects the object again, which refreshes every
   // row (a choice may change what other fields show).
   GuiInspectorGroup* group = getOwnerGroup();
   GuiInspector* inspector = group ? group->getOwnerInspector() : nullptr;
   const S32 targetId = S32(mTarget->getId());
   // For target 1500, field "mode", menu 1620 and inspector 1400 this gives "1500.mode =
   // 1620.getText();1400.inspect(1500);". The choice therefore bypasses the row's setData.
   setObjectField(menu, "Command",
            format("%d.%s = %d.getText();%d.inspect(%d);", targetId, mField ? mField->fieldName : "",
                   S32(menu->getId()), inspector ? S32(inspector->getId()) : 0, targetId)
               .c_str());
   return menu;
}

GuiControl* GuiInspectorTypeEnum::buildEditControl()
{
   GuiPopUpMenuCtrl* menu = buildChoiceMenu();
   if (!menu)
      return nullptr;
   // Entries keep the table's order. The command reads the menu's text, so the field is assigned
   // the label, not the number stored beside it.
   if (mField && mField->enumTable)
      for (S32 i = 0; i < mField->enumTable->count; ++i)
         menu->addEntry(mField->enumTable->entries[i].label, mField->enumTable->entries[i].value, 0);
   return menu;
}

void GuiInspectorTypeEnum::showValue(const char* text)
{
   // The cast also yields null when the control is gone, and the call then does nothing.
   if (GuiPopUpMenuCtrl* menu = dynamic_cast<GuiPopUpMenuCtrl*>(mEditControl.get()))
      menu->setText(text);
}

const char* GuiInspectorTypeEnum::getData()
{
   if (!mField || !mTarget)
      return "";
   return mTarget->getFieldValue(mField->fieldName, nullptr);
}

void GuiInspectorTypeEnum::setData(const char* text)
{
   if (!mField || !mTarget)
      return;
   // Copied first because text may point into storage that the assignment changes, and the copy is
   // still needed for showValue. Null becomes an empty string.
   const std::string value(text ? text : "");
   mTarget->setFieldValue(mField->fieldName, nullptr, value.c_str());
   showValue(value.c_str());
}

// ---- profiles ------------------------------------------------------------------------------------

void GuiInspectorTypeGuiProfile::registerPersistentFields()
{
   // The parent call binds TypeEnum a second time, to the same class name, so the repeat changes
   // nothing.
   Parent::registerPersistentFields();
   bindRowClass(TypeGuiProfile, "GuiInspectorTypeGuiProfile");
}

GuiControl* GuiInspectorTypeGuiProfile::buildEditControl()
{
   GuiPopUpMenuCtrl* menu = new GuiPopUpMenuCtrl();
   setObjectField(menu, "profile", "InspectorTypeEnumProfile");
   registerEditorName(menu);
   if (!menu->isProperlyAdded())
   {
      delete menu;
      return nullptr;
   }
   menu->setText(getData());
   // Row 1610 with menu 1611 gives "1610.apply(1611.getText());". Unlike buildChoiceMenu, this
   // command does not ask for a new inspect.
   setObjectField(menu, "Command", format("%d.apply(%d.getText());", S32(getId()), S32(menu->getId())).c_str());
   // Unnamed profiles are skipped because the entry's text is what gets applied. Without the group
   // the menu stays empty.
   if (SimGroup* profiles = Sim::getGuiDataGroup())
      for (SimObject* member : *profiles)
         if (dynamic_cast<GuiControlProfile*>(member) && member->getName())
            menu->addEntry(member->getName(), 0, 0);
   menu->sort();
   return menu;
}

// ---- check box -----------------------------------------------------------------------------------

void GuiInspectorTypeCheckBox::registerPersistentFields()
{
   Parent::registerPersistentFields();
   bindRowClass(TypeBool, "GuiInspectorTypeCheckBox");
}

GuiControl* GuiInspectorTypeCheckBox::buildEditControl()
{
   GuiCheckBoxCtrl* box = new GuiCheckBoxCtrl();
   setObjectField(box, "profile", "InspectorTypeCheckboxProfile");
   setObjectField(box, "text", "");
   box->setBoxIndent(4);
   registerEditorName(box);
   if (!box->isProperlyAdded())
   {
      delete box;
      return nullptr;
   }
   box->setValueText(getData());
   setObjectField(box, "Command", format("%d.apply(%d.getValue());", S32(getId()), S32(box->getId())).c_str());
   return box;
}

// ---- text box and browse button ------------------------------------------------------------------

std::string GuiInspectorBrowseRow::escapedValue()
{
   // The value comes from GUI and scene files: escaped, it reaches the script function as one
   // plain argument whatever quotes or backslashes it holds.
   const std::string value = getData();
   // escapeString is not told the buffer's size, so room for four characters per input character
   // plus the terminator is reserved: 41 for a value of ten. The resize below then drops the
   // unused tail.
   std::string escaped(value.size() * 4 + 1, '\0');
   Con::escapeString(escaped.data(), value.c_str());
   escaped.resize(std::strlen(escaped.c_str()));
   return escaped;
}

GuiControl* GuiInspectorBrowseRow::buildTextAndButton(const char* command)
{
   // The qualified call matters: an unqualified one would reach the subclass override, which calls
   // this method again without end.
   GuiControl* edit = GuiInspectorField::buildEditControl();
   if (!edit)
      return nullptr;

   GuiButtonCtrl* button = new GuiButtonCtrl();
   setObjectField(button, "Command", command);
   setObjectField(button, "text", "...");
   setObjectField(button, "Profile", "GuiInspectorTypeFileNameProfile");
   if (!button->registerObject())
   {
      delete button;
      // Without its button the row still works as a plain text box.
      return edit;
   }
   addObject(button);
   mBrowseButton = button;
   return edit;
}

void GuiInspectorBrowseRow::placeEditControl()
{
   // In a row 200 wide the divider is at 100 and c is 98, so the text box starts at 99 and is 77
   // wide. Either control may be null, hence the separate checks.
   const S32 c = getDivider() - 2;
   if (mEditControl)
      mEditControl->resize(Point2I(c + 1, 0), Point2I(mExtent.x - c - 25, mExtent.y));
   if (mBrowseButton)
      mBrowseButton->resize(Point2I(mPosition.x + mExtent.x - 26, 2), Point2I(20, mExtent.y - 4));
}

void GuiInspectorTypeFileName::registerPersistentFields()
{
   Parent::registerPersistentFields();
   bindRowClass(TypeFilename, "GuiInspectorTypeFileName");
}

GuiControl* GuiInspectorTypeFileName::buildEditControl()
{
   // The value is read now, not when the button is pressed. The temporary strings live until the
   // whole call has returned.
   return buildTextAndButton(
      format("getLoadFilename(\"*.*\", \"%d.apply\", \"%s\");", S32(getId()), escapedValue().c_str()).c_str());
}

GuiControl* GuiInspectorTypeColor::buildEditControl()
{
   // Here the value comes before the callback, the reverse of getLoadFilename: getColorI("255 0 0
   // 255", "1610.apply");
   return buildTextAndButton(format("%s(\"%s\", \"%d.apply\");", mPickerFunction ? mPickerFunction : "",
                                    escapedValue().c_str(), S32(getId()))
                                .c_str());
}

GuiInspectorTypeColorI::GuiInspectorTypeColorI()
{
   mPickerFunction = StringTable->insert("getColorI");
}

void GuiInspectorTypeColorI::registerPersistentFields()
{
   Parent::registerPersistentFields();
   bindRowClass(TypeColorI, "GuiInspectorTypeColorI");
}

GuiInspectorTypeColorF::GuiInspectorTypeColorF()
{
   mPickerFunction = StringTable->insert("getColorF");
}

void GuiInspectorTypeColorF::registerPersistentFields()
{
   Parent::registerPersistentFields();
   bindRowClass(TypeColorF, "GuiInspectorTypeColorF");
}

// ---- datablocks ----------------------------------------------------------------------------------

void GuiInspectorDatablockField::setClassName(const char* className)
{
   // An unknown name leaves null, and the drop-down then lists no datablocks.
   mListedClass = AbstractClassRep::findClassRep(className);
   if (!mListedClass)
      Con::warn("GuiInspectorDatablockField::setClassName - no class '%s' found!", className);
}

GuiControl* GuiInspectorDatablockField::buildEditControl()
{
   GuiPopUpMenuCtrl* menu = buildChoiceMenu();
   if (!menu)
      return nullptr;

   std::vector<std::string> names;
   if (mListedClass)
      if (SimGroup* datablocks = Sim::getDataBlockGroup())
         for (SimObject* member : *datablocks)
            if (member->getName() && AbstractClassRep::isSubclassOf(member->getClassRep(), mListedClass))
               names.emplace_back(member->getName());
   // Descending, as the tool scripts have always shown them.
   std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return byNameNoCase(b, a); });
   // Added in sorted order; calling the menu's own sort, as the profile row does, could undo the
   // descending order.
   for (const std::string& name : names)
      menu->addEntry(name.c_str(), 0, 0);
   return menu;
}
