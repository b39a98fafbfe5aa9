#include "gui/controls/guiMouseEventCtrl.h"

#include "console/console.h"
#include "core/stringFunctions.h"

IMPLEMENT_CONOBJECT(GuiMouseEventCtrl);

void GuiMouseEventCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("lockMouse", TypeBool, Offset(mLockMouse, GuiMouseEventCtrl));

   registerEventModifierNames();
}

void GuiMouseEventCtrl::sendMouseEvent(const char* callback, const GuiEvent& event)
{
   char modifier[16], point[32], clicks[16];
   Str::format(modifier, sizeof(modifier), "%d", S32(event.modifier));
   Str::format(point, sizeof(point), "%d %d", event.mousePoint.x, event.mousePoint.y);
   Str::format(clicks, sizeof(clicks), "%d", S32(event.mouseClickCount));
   Con::executeArgs(this, 4, callback, modifier, point, clicks);
}

void GuiMouseEventCtrl::onMouseDown(const GuiEvent& event)
{
   // Locking raises the hovered control's "onMouseLeave", which may delete this control.
   if (mLockMouse && !mouseLock())
      return;
   sendMouseEvent("onMouseDown", event);
}

void GuiMouseEventCtrl::onMouseUp(const GuiEvent& event)
{
   // Unlocking raises "onMouseEnter" of the control under the cursor, which may delete this one.
   if (mLockMouse && !mouseUnlock())
      return;
   sendMouseEvent("onMouseUp", event);
}

void GuiMouseEventCtrl::onMouseMove(const GuiEvent& event)
{
   sendMouseEvent("onMouseMove", event);
}

void GuiMouseEventCtrl::onMouseDragged(const GuiEvent& event)
{
   sendMouseEvent("onMouseDragged", event);
}

void GuiMouseEventCtrl::onMouseEnter(const GuiEvent& event)
{
   sendMouseEvent("onMouseEnter", event);
}

void GuiMouseEventCtrl::onMouseLeave(const GuiEvent& event)
{
   sendMouseEvent("onMouseLeave", event);
}

void GuiMouseEventCtrl::onRightMouseDown(const GuiEvent& event)
{
   // Locking raises the hovered control's "onMouseLeave", which may delete this control.
   if (mLockMouse && !mouseLock())
      return;
   sendMouseEvent("onRightMouseDown", event);
}

void GuiMouseEventCtrl::onRightMouseUp(const GuiEvent& event)
{
   // Unlocking raises "onMouseEnter" of the control under the cursor, which may delete this one.
   if (mLockMouse && !mouseUnlock())
      return;
   sendMouseEvent("onRightMouseUp", event);
}

void GuiMouseEventCtrl::onRightMouseDragged(const GuiEvent& event)
{
   sendMouseEvent("onRightMouseDragged", event);
}
