/*
 * Keeps the ids of objects read during a load and resolves them to live scene objects again at
 * each query, skipping those that are gone.
 */
#include "scene/loadedObjects.h"

#include "scene/object/sceneObject.h"
#include "sim/simBase.h"

void z2dLoadedObjects::add(z2dSceneObject* object)
{
   if (object)
      mIds.push_back(object->getId());
}

z2dSceneObject* z2dLoadedObjects::findBySerial(U32 serial) const
{
   // Scanned in the order of adding, so the earliest live object wins if a serial number repeats.
   for (U32 id : mIds)
      if (z2dSceneObject* object = dynamic_cast<z2dSceneObject*>(Sim::findObject(id)))
         if (object->getSerialId() == serial)
            return object;
   return nullptr;
}

std::vector<z2dSceneObject*> z2dLoadedObjects::objects() const
{
   std::vector<z2dSceneObject*> live;
   for (U32 id : mIds)
      if (z2dSceneObject* object = dynamic_cast<z2dSceneObject*>(Sim::findObject(id)))
         live.push_back(object);
   return live;
}
