/*
 * Keeps one pointer to the hooks in use, which falls back to a do-nothing instance and so is never
 * null.
 */
#include "gui/core/guiEditorHooks.h"

namespace
{
GuiEditorHooks gInactiveHooks;
GuiEditorHooks* gHooks = &gInactiveHooks;
} // namespace

GuiEditorHooks& GuiEditorHooks::get()
{
   return *gHooks;
}

void GuiEditorHooks::install(GuiEditorHooks* hooks)
{
   gHooks = hooks ? hooks : &gInactiveHooks;
}
