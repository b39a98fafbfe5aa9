/*
 * Registers the tick control with the console and lets scripts switch its fixed steps on or off.
 */
#include "gui/core/guiTickCtrl.h"

#include "console/console.h"
#include "core/stringFunctions.h"

IMPLEMENT_CONOBJECT(GuiTickCtrl);

CONSOLE_METHOD(GuiTickCtrl, setProcessTicks, void, 2, 3,
               "([bool tick = true]) Whether the control takes the fixed 32 ms steps (processTick and "
               "interpolateTick); advanceTime arrives either way.")
{
   // The count includes two leading arguments, so 2 means no value was given and the steps go on.
   object->setProcessTicks(argc == 2 || Str::toBool(argv[2]));
}
