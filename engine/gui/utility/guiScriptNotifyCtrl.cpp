/*
 * Passes a control's layout and focus events on to script callbacks. Each override runs the
 * parent's version first, then hands its own switch and callback name to notify, which decides
 * whether a script is called. A gain of focus can arrive through setFirstResponder or
 * setFirstResponderControl, and both report it through notifyGainedFocus.
 */
#include "gui/utility/guiScriptNotifyCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "sim/checkedObjectPtr.h"

IMPLEMENT_CONOBJECT(GuiScriptNotifyCtrl);

void GuiScriptNotifyCtrl::registerPersistentFields()
{
   beginFieldGroup("Callbacks");
   addField("onChildAdded", TypeBool, Offset(mOnChildAdded, GuiScriptNotifyCtrl));
   addField("onChildRemoved", TypeBool, Offset(mOnChildRemoved, GuiScriptNotifyCtrl));
   addField("onChildResized", TypeBool, Offset(mOnChildResized, GuiScriptNotifyCtrl));
   addField("onParentResized", TypeBool, Offset(mOnParentResized, GuiScriptNotifyCtrl));
   addField("onResize", TypeBool, Offset(mOnResize, GuiScriptNotifyCtrl));
   addField("onLoseFirstResponder", TypeBool, Offset(mOnLoseFirstResponder, GuiScriptNotifyCtrl));
   addField("onGainFirstResponder", TypeBool, Offset(mOnGainFirstResponder, GuiScriptNotifyCtrl));
   endFieldGroup("Callbacks");
   Parent::registerPersistentFields();
}

// The parent's part of each handler below may run a script that deletes this control: each
// handler stops then rather than notify for a control that is gone.
void GuiScriptNotifyCtrl::notify(bool enabled, const char* callback, GuiControl* about)
{
   // The count given to executeArgs takes in the callback's name: 1 for the name alone, 2 with the
   // child's id.
   if (!enabled || !isMethod(callback))
      return;
   // The control's own id arrives as %this; the child's id is the one argument.
   if (about)
      Con::executeArgs(this, 2, callback, about->getIdString());
   else
      Con::executeArgs(this, 1, callback);
}

void GuiScriptNotifyCtrl::notifyGainedFocus()
{
   // Asked after the parent's part, because setFirstResponderControl may have been given another
   // control. The earlier state is not compared, so setting the focus again on its present holder
   // can notify again.
   if (isFirstResponder())
      notify(mOnGainFirstResponder, "onGainFirstResponder");
}

void GuiScriptNotifyCtrl::onChildAdded(GuiControl* child)
{
   // The watch has to exist before the parent runs, since afterwards this may already be gone.
   const CheckedObjectPtr self(this);
   Parent::onChildAdded(child);
   if (!self)
      return;
   notify(mOnChildAdded, "onChildAdded", child);
}

void GuiScriptNotifyCtrl::onChildRemoved(GuiControl* child)
{
   const CheckedObjectPtr self(this);
   Parent::onChildRemoved(child);
   if (!self)
      return;
   notify(mOnChildRemoved, "onChildRemoved", child);
}

void GuiScriptNotifyCtrl::childResized(GuiControl* child)
{
   const CheckedObjectPtr self(this);
   Parent::childResized(child);
   if (!self)
      return;
   notify(mOnChildResized, "onChildResized", child);
}

void GuiScriptNotifyCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   const CheckedObjectPtr self(this);
   Parent::resize(newPosition, newExtent);
   if (!self)
      return;
   // Nothing compares the old and new rectangles, so a call that changes neither still notifies.
   notify(mOnResize, "onResize");
}

void GuiScriptNotifyCtrl::parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent)
{
   const CheckedObjectPtr self(this);
   Parent::parentResized(oldParentExtent, newParentExtent);
   if (!self)
      return;
   notify(mOnParentResized, "onParentResized");
}

void GuiScriptNotifyCtrl::onLoseFirstResponder()
{
   const CheckedObjectPtr self(this);
   Parent::onLoseFirstResponder();
   if (!self)
      return;
   notify(mOnLoseFirstResponder, "onLoseFirstResponder");
}

bool GuiScriptNotifyCtrl::setFirstResponder()
{
   if (!Parent::setFirstResponder())
      return false;
   // Here the watch spans the script callback: if onGainFirstResponder deletes the control, the
   // caller gets false although the parent accepted the focus.
   const CheckedObjectPtr self(this);
   notifyGainedFocus();
   return self.isAlive();
}

void GuiScriptNotifyCtrl::setFirstResponderControl(GuiControl* firstResponder)
{
   const CheckedObjectPtr self(this);
   Parent::setFirstResponderControl(firstResponder);
   if (!self)
      return;
   notifyGainedFocus();
}
