/*
 * Binds the drop-down list with category rows to scripts; its setSelected takes no notify argument
 * and passes true on every call.
 */
#include "gui/controls/guiPopUpMenuCtrlEx.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"

#include <cstring>

IMPLEMENT_CONOBJECT(GuiPopUpMenuCtrlEx);

void GuiPopUpMenuCtrlEx::registerPersistentFields()
{
   Parent::registerPersistentFields();
   // Stored and written only: the hot-track callback is raised whenever the script defines it.
   addField("hotTrackCallback", TypeBool, Offset(mHotTrackCallback, GuiPopUpMenuCtrlEx));
}

POPUP_MENU_SCRIPT_METHODS(GuiPopUpMenuCtrlEx)

CONSOLE_METHOD(GuiPopUpMenuCtrlEx, addCategory, void, 3, 3, "(string text) Adds a category row (id -1).")
{
   // findText also returns -1 for no match, so its result cannot tell a category's text from one
   // that is absent.
   object->addEntry(argv[2], -1, 0);
}

CONSOLE_METHOD(GuiPopUpMenuCtrlEx, setSelected, void, 3, 3, "(int id) Selects the first entry with the id, reporting it.")
{
   object->setSelected(Str::toInt(argv[2]), true);
}
