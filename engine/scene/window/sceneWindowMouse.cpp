// The scene window's mouse input: GUI mouse handlers turned into the window's callbacks and the
// scene objects' mouse callbacks (enter, leave, and the event itself).
//
// Any callback may delete objects, the window or the scene graph. The object walk therefore works
// on copies held by id, looks each object up again before use, and stops as soon as the window or
// its graph is gone.
#include "scene/window/sceneWindow.h"
#include "console/console.h"
#include "sim/simManager.h"

#include <algorithm>
#include <cstdio>

namespace
{
   // Answers null for an object of another class as well as when the lookup itself gives null, so
   // callers need to test only the one pointer.
   z2dSceneObject* findSceneObject(SimObjectId id)
   {
      return dynamic_cast<z2dSceneObject*>(Sim::findObject(id));
   }

   bool contains(const std::vector<SimObjectId>& ids, SimObjectId id)
   {
      return std::find(ids.begin(), ids.end(), id) != ids.end();
   }
}

void z2dSceneWindow::onMouseDown(const GuiEvent& event)
{
   // The lock is taken before the dispatch because a callback may delete the window, after which
   // neither the flag nor mouseLock could be used.
   if (mLockMouse)
      mouseLock();
   dispatchMouseEvent("onMouseDown", event);
}

void z2dSceneWindow::onMouseUp(const GuiEvent& event)
{
   if (mLockMouse)
      mouseUnlock();
   dispatchMouseEvent("onMouseUp", event);
}

void z2dSceneWindow::onMouseMove(const GuiEvent& event) { dispatchMouseEvent("onMouseMove", event); }

void z2dSceneWindow::onMouseDragged(const GuiEvent& event) { dispatchMouseEvent("onMouseDragged", event); }

void z2dSceneWindow::onRightMouseDown(const GuiEvent& event)
{
   if (mLockMouse)
      mouseLock();
   dispatchMouseEvent("onRightMouseDown", event);
}

void z2dSceneWindow::onRightMouseUp(const GuiEvent& event)
{
   if (mLockMouse)
      mouseUnlock();
   dispatchMouseEvent("onRightMouseUp", event);
}

void z2dSceneWindow::onRightMouseDragged(const GuiEvent& event) { dispatchMouseEvent("onRightMouseDragged", event); }

bool z2dSceneWindow::onMouseWheelUp(const GuiEvent& event)
{
   // Watched across the parent's handler: if the window goes there, the dispatch is skipped and
   // the wheel event still counts as handled.
   WatchedObjectPtr<z2dSceneWindow> self(this);
   Parent::onMouseWheelUp(event);
   if (self)
      dispatchMouseEvent("onMouseWheelUp", event);
   return true;
}

bool z2dSceneWindow::onMouseWheelDown(const GuiEvent& event)
{
   WatchedObjectPtr<z2dSceneWindow> self(this);
   Parent::onMouseWheelDown(event);
   if (self)
      dispatchMouseEvent("onMouseWheelDown", event);
   return true;
}

// Entering and leaving the window are the window's own news, raised whatever the filters say.
void z2dSceneWindow::onMouseEnter(const GuiEvent& event) { raiseWindowMouseEvent("onMouseEnter", event); }

void z2dSceneWindow::onMouseLeave(const GuiEvent& event) { raiseWindowMouseEvent("onMouseLeave", event); }

void z2dSceneWindow::dispatchMouseEvent(const char* name, const GuiEvent& event)
{
   WatchedObjectPtr<z2dSceneWindow> self(this);
   if (mUseWindowMouseEvents)
      raiseWindowMouseEvent(name, event);
   // Read after the window's callback has run, so a script that switches object events on or off
   // in that callback changes what happens to this same event.
   if (self && self->mUseObjectMouseEvents)
      dispatchObjectMouseEvent(name, event);
}

void z2dSceneWindow::raiseWindowMouseEvent(const char* name, const GuiEvent& event)
{
   calculateCurrentView();
   const Point2I local = globalToLocalCoord(event.mousePoint);
   Point2F point(F32(local.x), F32(local.y));
   // Without a graph there is no world to convert to, and the callback gets the point in window
   // coordinates instead.
   if (mSceneGraph)
      point = windowToWorldPoint(point);
   // The point buffer fits exactly: the longest float prints as a sign, 39 digits, a point and 6
   // decimals, 47 characters, so two of them with a blank and the end mark take 96.
   char modifier[16], where[96], clicks[16];
   std::snprintf(modifier, sizeof(modifier), "%d", S32(event.modifier));
   std::snprintf(where, sizeof(where), "%f %f", point.x, point.y);
   std::snprintf(clicks, sizeof(clicks), "%d", S32(event.mouseClickCount));
   // The count of 4 covers the callback's name and its three arguments. This stays the last
   // statement, as the window may be gone when it returns.
   Con::executeArgs(this, 4, name, modifier, where, clicks);
}

void z2dSceneWindow::dispatchObjectMouseEvent(const char* name, const GuiEvent& event)
{
   WatchedObjectPtr<z2dSceneWindow> self(this);
   WatchedObjectPtr<z2dSceneGraph> graph(mSceneGraph.get());
   if (!graph)
      return;
   calculateCurrentView();
   const Point2I local = globalToLocalCoord(event.mousePoint);
   const Point2F world = windowToWorldPoint(Point2F(F32(local.x), F32(local.y)));
   // The order matters: self is tested first so that mSceneGraph is not read from a deleted
   // window. A window that was given another graph meanwhile also ends the walk, since the point
   // and the ids belong to the old one.
   auto alive = [&]() { return self && graph && self->mSceneGraph.get() == graph.get(); };

   // Objects that locked the mouse hear everything, wherever the pointer is.
   std::vector<SimObjectId> locked;
   // Ids are copied first because a callback may lock, unlock or delete objects while the loop
   // runs.
   for (z2dSceneObject* object : graph->getMouseLockedObjects())
      locked.push_back(object->getId());
   for (SimObjectId id : locked)
   {
      // Unlike the loops below, this one does not ask getUseMouseEvents: holding the lock is
      // enough.
      if (z2dSceneObject* object = findSceneObject(id))
         object->onMouseEvent(name, event, world);
      if (!alive())
         return;
   }

   // Picked only now, so the pick sees the scene as the locked objects' callbacks left it.
   graph->pickPointObjects(world, mObjectMouseGroupFilter, mObjectMouseLayerFilter, mObjectMouseUseInvisible);
   std::vector<SimObjectId> picked;
   for (z2dSceneObject* object : graph->getPickList())
      picked.push_back(object->getId());
   graph->clearPickList();
   const std::vector<SimObjectId> previous = mObjectsUnderMouse;

   auto usesMouse = [](z2dSceneObject* object) { return object && object->getUseMouseEvents(); };
   // With 5 and 7 under the mouse before and 7 and 9 picked now, 5 gets onMouseLeave, then 9 gets
   // onMouseEnter, then 7 and 9 get the event. Every leave comes before the first enter.
   for (SimObjectId id : previous)
   {
      if (contains(picked, id))
         continue;
      z2dSceneObject* object = findSceneObject(id);
      if (usesMouse(object))
         object->onMouseEvent("onMouseLeave", event, world);
      if (!alive())
         return;
   }
   for (SimObjectId id : picked)
   {
      if (contains(previous, id))
         continue;
      z2dSceneObject* object = findSceneObject(id);
      if (usesMouse(object))
         object->onMouseEvent("onMouseEnter", event, world);
      if (!alive())
         return;
   }
   for (SimObjectId id : picked)
   {
      // Looked up afresh, as an enter callback may have deleted the object or switched its mouse
      // events off.
      z2dSceneObject* object = findSceneObject(id);
      // Locked objects had this event already.
      if (usesMouse(object) && !object->getMouseLocked())
         object->onMouseEvent(name, event, world);
      if (!alive())
         return;
   }

   // Only objects that still exist and use mouse events are remembered. One that switches them on
   // while under the pointer is therefore missing from the list, and gets its onMouseEnter with
   // the next event.
   std::vector<SimObjectId> underMouse;
   for (SimObjectId id : picked)
      if (usesMouse(findSceneObject(id)))
         underMouse.push_back(id);
   mObjectsUnderMouse = std::move(underMouse);
}
