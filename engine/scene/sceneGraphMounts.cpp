// The scene graph's share of mounting: the ring moves that keep parents before their children,
// and the numbering that lets a written scene mount its objects again.
#include "scene/sceneGraph.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "sim/simManager.h"

#include <cstdio>
#include <cstring>
#include <vector>

void z2dSceneGraph::relinkAfter(z2dSceneObject* object, z2dSceneObject* anchor)
{
   if (object == anchor || !object->isLinked() || !anchor->isLinked() || anchor->mSceneNext == object)
      return;
   // unlink steps every walk under way past the object; the count is the ring's, unchanged here.
   unlink(object);
   ++mObjectCount;
   object->mScenePrev = anchor;
   object->mSceneNext = anchor->mSceneNext;
   anchor->mSceneNext->mScenePrev = object;
   anchor->mSceneNext = object;
   invalidateMountLayout();
}

bool z2dSceneGraph::relinkRunAfter(z2dSceneObject* first, z2dSceneObject* last, z2dSceneObject* anchor)
{
   if (!mCursors.empty())
      return false;
   invalidateMountLayout();
   if (anchor->mSceneNext == first)
      return true;
   first->mScenePrev->mSceneNext = last->mSceneNext;
   last->mSceneNext->mScenePrev = first->mScenePrev;
   first->mScenePrev = anchor;
   last->mSceneNext = anchor->mSceneNext;
   anchor->mSceneNext->mScenePrev = last;
   anchor->mSceneNext = first;
   return true;
}

namespace
{
   void clearMountFields(z2dSceneGraph& graph)
   {
      for (z2dSceneObject* object = graph.firstObject(); object; object = graph.nextObject(object))
      {
         object->setFieldValue(StringTable->insert("mountID"), "");
         object->setFieldValue(StringTable->insert("mountToID"), "");
      }
   }
}

void z2dSceneGraph::write(Stream& stream, U32 depth, U32 flags)
{
   // The global tile map belongs to the graph, not to what is written; it goes back last.
   z2dSceneObject* tileMap = mGlobalTileMap;
   if (tileMap && isMember(tileMap))
      Parent::removeObject(tileMap);
   // The members are written in set order: the scene objects among them take the ring's order
   // first, so a written scene lists every mount parent before its children.
   for (z2dSceneObject* object = firstObject(); object; object = nextObject(object))
      if (isMember(object))
         reorderObject(object, nullptr);
   S32 number = 1;
   for (z2dSceneObject* object = firstObject(); object; object = nextObject(object), ++number)
   {
      char text[16];
      std::snprintf(text, sizeof(text), "%d", number);
      object->setFieldValue(StringTable->insert("mountID"), text);
   }
   WatchedObjectPtr<z2dSceneGraph> self(this);
   Parent::write(stream, depth, flags);
   if (!self)
      return;
   // Cleared at once, so a later save of any object never carries stale numbers.
   clearMountFields(*this);
   if (tileMap && mGlobalTileMap == tileMap && tileMap->getSceneGraph() == this)
      addObject(tileMap);
}

z2dSceneObject* z2dSceneGraph::findObjectByMountId(const char* mountId)
{
   const char* const field = StringTable->insert("mountID");
   auto holds = [&](z2dSceneObject* object) {
      const char* id = object->getFieldValue(field);
      return id && std::strcmp(id, mountId) == 0;
   };
   if (mMountIdIndexed)
   {
      const auto found = mMountIdIndex.find(mountId);
      if (found == mMountIdIndex.end())
         return nullptr;
      // Checked again: a kind's post-init may have deleted the object or moved it elsewhere.
      z2dSceneObject* object = dynamic_cast<z2dSceneObject*>(Sim::findObject(found->second));
      if (object && object->getSceneGraph() == this && holds(object))
         return object;
   }
   for (z2dSceneObject* object = firstObject(); object; object = nextObject(object))
      if (holds(object))
         return object;
   return nullptr;
}

void z2dSceneGraph::performPostInit()
{
   // A copy by id: a mount may move objects in the ring, and a kind's override may delete one.
   std::vector<SimObjectId> ids;
   const char* const field = StringTable->insert("mountID");
   mMountIdIndex.clear();
   for (z2dSceneObject* object = firstObject(); object; object = nextObject(object))
   {
      ids.push_back(object->getId());
      const char* mountId = object->getFieldValue(field);
      if (mountId && *mountId)
         mMountIdIndex.emplace(mountId, object->getId()); // the first holder of a text stays
   }
   mMountIdIndexed = true;
   WatchedObjectPtr<z2dSceneGraph> self(this);
   for (SimObjectId id : ids)
   {
      z2dSceneObject* object = dynamic_cast<z2dSceneObject*>(Sim::findObject(id));
      if (object && object->getSceneGraph() == this)
         object->performPostInit();
      if (!self)
         return;
   }
   mMountIdIndexed = false;
   mMountIdIndex.clear();
   clearMountFields(*this);
   if (gLoadingSceneGraph == this)
      gLoadingSceneGraph = nullptr;
}

CONSOLE_METHOD(z2dSceneGraph, performPostInit, void, 2, 2, "() - Mounts the objects of a loaded scene again.")
{
   object->performPostInit();
}
