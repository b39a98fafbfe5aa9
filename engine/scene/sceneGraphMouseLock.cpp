// The scene graph's mouse-lock set: objects that keep receiving mouse events from the scene
// window while the cursor is elsewhere (a dragged object, say).
#include "scene/sceneGraph.h"

#include <algorithm>

void z2dSceneGraph::addMouseLock(z2dSceneObject* object)
{
   if (object && !isMouseLocked(object))
      mMouseLocks.push_back(object);
}

void z2dSceneGraph::removeMouseLock(z2dSceneObject* object)
{
   const auto found = std::find(mMouseLocks.begin(), mMouseLocks.end(), object);
   if (found == mMouseLocks.end())
      return;
   mMouseLocks.erase(found);
   object->mMouseLocked = false;
}

bool z2dSceneGraph::isMouseLocked(const z2dSceneObject* object) const
{
   return std::find(mMouseLocks.begin(), mMouseLocks.end(), object) != mMouseLocks.end();
}
