/*
 * Runs one drag from grab to drop. startDragging takes the mouse lock and records the grab offset,
 * onMouseDragged moves the control and tells scripts about the target under it, and onMouseUp
 * gives the lock back, sends the drop and may queue the control for deletion. The target is
 * searched for by callback name each time, so enter, move and drop can reach different controls.
 * Watched pointers carry objects across script calls.
 */
#include "gui/containers/guiDragAndDropControl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "gui/core/guiCanvas.h"
#include "sim/simDeleteEvent.h"

#include <cstdio>

IMPLEMENT_CONOBJECT(GuiDragAndDropControl);

void GuiDragAndDropControl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("deleteOnMouseUp", TypeBool, Offset(mDeleteOnMouseUp, GuiDragAndDropControl));
}

GuiControl* GuiDragAndDropControl::getPayload()
{
   return empty() ? nullptr : dynamic_cast<GuiControl*>(at(0));
}

void GuiDragAndDropControl::startDragging(Point2I grabOffset)
{
   if (GuiCanvas* canvas = getRootCanvas())
   {
      GuiControl* holder = canvas->getMouseLockedControl();
      if (holder && holder != this)
      {
         // The old holder's onMouseLeave may delete this control, so it is watched, and the lock
         // is taken only if it survived.
         WatchedObjectPtr<GuiDragAndDropControl> self(this);
         holder->onMouseLeave(GuiEvent());
         canvas->mouseUnlock(holder);
         if (self.isNull())
            return;
      }
      canvas->mouseLock(this);
      canvas->setFirstResponderControl(this);
   }
   // A new drag has entered nothing yet, so the first control met gets its enter event even if the
   // last drag ended over it.
   mLastTarget = nullptr;
   mGrabOffset = clampGuiPoint(grabOffset);
}

GuiControl* GuiDragAndDropControl::findDragTarget(const Point2I& canvasPoint, const char* callback)
{
   GuiControl* parent = getParent();
   if (!parent || !getPayload())
      return nullptr;
   // Hidden while asking, or the search would find the payload under the pointer every time.
   const bool wasVisible = mVisible;
   mVisible = false;
   GuiControl* hit = parent->findHitControl(parent->globalToLocalCoord(canvasPoint));
   mVisible = wasVisible;
   for (GuiControl* walk = hit; walk; walk = walk->getParent())
      if (walk->isMethod(callback))
         return walk;
   return nullptr;
}

void GuiDragAndDropControl::sendDragEvent(GuiControl* target, const char* callback)
{
   GuiControl* payload = getPayload();
   // Checked again because a target found by its enter callback need not define the exit one.
   if (!target || !payload || !target->isMethod(callback))
      return;
   char id[16];
   std::snprintf(id, sizeof id, "%u", unsigned(payload->getId()));
   char point[32];
   // The centre of the control in its parent's coordinates: at 100 with a width of 50, x is 125.
   std::snprintf(point, sizeof point, "%d %d", mPosition.x + mExtent.x / 2, mPosition.y + mExtent.y / 2);
   Con::executeArgs(target, 3, callback, id, point);
}

void GuiDragAndDropControl::onMouseDown(const GuiEvent& event)
{
   startDragging(event.mousePoint - mPosition);
}

void GuiDragAndDropControl::onMouseDragged(const GuiEvent& event)
{
   // Grabbed at pointer x 120 while at 100, the offset is 20; a pointer at 150 then puts it at
   // 130.
   storePosition(event.mousePoint - mGrabOffset);

   // Every callback may delete this control, the target or anything else: all of them are
   // looked at again after each call.
   WatchedObjectPtr<GuiDragAndDropControl> self(this);
   WatchedObjectPtr<GuiControl> target(findDragTarget(event.mousePoint, "onControlDragEnter"));
   if (target.get() != mLastTarget.get())
   {
      WatchedObjectPtr<GuiControl> left(mLastTarget);
      sendDragEvent(left, "onControlDragExit");
      if (self.isNull())
         return;
      sendDragEvent(target, "onControlDragEnter");
      if (self.isNull())
         return;
      mLastTarget = target.get();
   }
   sendDragEvent(findDragTarget(event.mousePoint, "onControlDragged"), "onControlDragged");
}

void GuiDragAndDropControl::onMouseUp(const GuiEvent& event)
{
   WatchedObjectPtr<GuiDragAndDropControl> self(this);
   mouseUnlock();
   sendDragEvent(findDragTarget(event.mousePoint, "onControlDropped"), "onControlDropped");
   // Deleted only once the release has been dispatched: the canvas still holds this control
   // while it serves the event.
   if (!self.isNull() && mDeleteOnMouseUp)
      Sim::deleteObjectLater(this);
}

CONSOLE_METHOD(GuiDragAndDropControl, startDragging, void, 2, 4,
               "([x, y]) Takes the mouse and drags the control held at that point of it.")
{
   Point2I grab(0, 0);
   // A lone x is ignored: both numbers are needed, or the grab point stays at 0, 0.
   if (argc == 4)
      grab.set(Str::toInt(argv[2]), Str::toInt(argv[3]));
   object->startDragging(grab);
}
