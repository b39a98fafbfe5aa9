/*
 * Binds the plain drop-down list to scripts; its setSelected reports the choice unless a second
 * argument that reads as false is given.
 */
#include "gui/controls/guiPopUpMenuCtrl.h"

#include "console/console.h"
#include "core/stringFunctions.h"

#include <cstring>

IMPLEMENT_CONOBJECT(GuiPopUpMenuCtrl);

POPUP_MENU_SCRIPT_METHODS(GuiPopUpMenuCtrl)

CONSOLE_METHOD(GuiPopUpMenuCtrl, setSelected, void, 3, 4, "(int id, bool notify=true) Selects the first entry with the id.")
{
   object->setSelected(Str::toInt(argv[2]), argc < 4 || Str::toBool(argv[3]));
}
