// The scene object's side of mouse events: whether the scene window sends them, the lock that
// sends them wherever the cursor is, and raising the named callback.
#include "scene/sceneGraph.h"
#include "scene/object/sceneObject.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "gui/core/guiTypes.h"

#include <cstdio>

// Keeps an object's mouse lock in step with its scene graph and turns mouse events into script
// callbacks. The graph is told only when the lock state changes, so repeating a request neither
// adds nor removes the object twice. Outside a scene the request is refused and the flag keeps its
// value.
void z2dSceneObject::setMouseLocked(bool locked)
{
   z2dSceneGraph* graph = getSceneGraph();
   if (!graph)
   {
      Con::error("z2dSceneObject::setMouseLocked - Object is not in a scenegraph!");
      return;
   }
   if (locked && !mMouseLocked)
      graph->addMouseLock(this);
   else if (!locked && mMouseLocked)
      graph->removeMouseLock(this);
   mMouseLocked = locked;
}

void z2dSceneObject::onMouseEvent(const char* name, const GuiEvent& event, const Point2F& worldPoint)
{
   if (!name || !*name)
      return;
   char modifier[16], point[96], clicks[16];
   std::snprintf(modifier, sizeof(modifier), "%d", S32(event.modifier));
   // The largest float prints as 39 digits, a point and 6 decimals, 47 characters with a sign; two
   // of them, a space and the terminator fill the 96 bytes exactly.
   std::snprintf(point, sizeof(point), "%f %f", worldPoint.x, worldPoint.y);
   std::snprintf(clicks, sizeof(clicks), "%d", S32(event.mouseClickCount));
   // The count of 4 includes the callback name itself.
   Con::executeArgs(this, 4, name, modifier, point, clicks);
}

CONSOLE_METHOD(z2dSceneObject, setUseMouseEvents, void, 3, 3, "(on) - Whether the scene window sends mouse events.")
{
   object->setUseMouseEvents(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getUseMouseEvents, bool, 2, 2, "() - Whether mouse events are sent.")
{
   return object->getUseMouseEvents();
}

CONSOLE_METHOD(z2dSceneObject, setMouseLocked, void, 3, 3, "(locked) - Receives mouse events wherever the cursor is.")
{
   object->setMouseLocked(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getMouseLocked, bool, 2, 2, "() - Whether the object is mouse-locked.")
{
   return object->getMouseLocked();
}
