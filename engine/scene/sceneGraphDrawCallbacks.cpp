// Script callbacks that drawing raises (a tile layer's "onTileScript") wait until the view has
// drawn: a script may delete any object, and the drawing's lists hold plain pointers.

#include "scene/sceneGraph.h"
#include "scene/object/sceneObject.h"
#include "sim/simManager.h"

#include <algorithm>

void z2dSceneGraph::deferDrawCallbacks(z2dSceneObject* object)
{
   const SimObjectId id = object->getId();
   if (std::find(mDeferredDrawCallbacks.begin(), mDeferredDrawCallbacks.end(), id) == mDeferredDrawCallbacks.end())
      mDeferredDrawCallbacks.push_back(id);
}

void z2dSceneGraph::raiseDeferredDrawCallbacks()
{
   if (mDeferredDrawCallbacks.empty())
      return;
   WatchedObjectPtr<z2dSceneGraph> self(this);
   std::vector<SimObjectId> owners;
   owners.swap(mDeferredDrawCallbacks);
   for (SimObjectId id : owners)
   {
      // Looked up by id: an earlier callback may have deleted it, or the scene.
      z2dSceneObject* object = nullptr;
      if (Sim::findObject(id, object) && object)
         object->raiseDrawCallbacks();
      if (!self)
         return;
   }
}
