// The scene graph's share of groups: a group joins and leaves a scene with all its members, and
// the graph's set lists it in place of the objects inside it.
#include "scene/sceneGraph.h"
#include "scene/object/sceneObjectGroup.h"
#include "console/console.h"

#include <cstdio>
#include <vector>

namespace
{
   /// The members by watched reference: joining or leaving may run callbacks that change the set.
   std::vector<WatchedObjectPtr<SimObject>> membersOf(SimSet& set)
   {
      std::vector<WatchedObjectPtr<SimObject>> members;
      for (SimObject* member : set)
         members.emplace_back(member);
      return members;
   }
}

void z2dSceneGraph::addToSceneRecursive(SimObject* object)
{
   if (z2dSceneObject* sceneObject = dynamic_cast<z2dSceneObject*>(object))
      addToScene(sceneObject, true);
   else if (z2dSceneObjectGroup* group = dynamic_cast<z2dSceneObjectGroup*>(object))
      addGroupToScene(group);
}

void z2dSceneGraph::removeFromSceneRecursive(SimObject* object)
{
   if (z2dSceneObject* sceneObject = dynamic_cast<z2dSceneObject*>(object))
      removeFromScene(sceneObject);
   else if (z2dSceneObjectGroup* group = dynamic_cast<z2dSceneObjectGroup*>(object))
      removeGroupFromScene(group);
}

void z2dSceneGraph::addGroupToScene(z2dSceneObjectGroup* group)
{
   if (!group)
      return;
   WatchedObjectPtr<z2dSceneGraph> self(this);
   WatchedObjectPtr<z2dSceneObjectGroup> watched(group);
   if (z2dSceneGraph* current = group->getSceneGraph())
      current->removeGroupFromScene(group);
   if (!self || !watched)
      return;
   group->setSceneGraph(this);
   if (!isMember(group) && !z2dSceneObjectGroup::containsRecursive(this, group))
      Parent::addObject(group);
   for (const WatchedObjectPtr<SimObject>& member : membersOf(*group))
   {
      if (!member)
         continue;
      addToSceneRecursive(member);
      if (!self || !watched)
         return;
   }
}

void z2dSceneGraph::removeGroupFromScene(z2dSceneObjectGroup* group)
{
   if (!group)
      return;
   if (!group->getSceneGraph())
   {
      Con::warn("z2dSceneGraph::removeFromScene() - Object '%u' is not in a SceneGraph!.", U32(group->getId()));
      return;
   }
   WatchedObjectPtr<z2dSceneGraph> self(this);
   WatchedObjectPtr<z2dSceneObjectGroup> watched(group);
   group->setSceneGraph(nullptr);
   for (const WatchedObjectPtr<SimObject>& member : membersOf(*group))
   {
      if (!member)
         continue;
      // The group's scene is cleared first, so leaving keeps the member in its group.
      if (z2dSceneObject* sceneObject = dynamic_cast<z2dSceneObject*>(member.get()))
      {
         if (sceneObject->getSceneGraph())
            sceneObject->getSceneGraph()->removeFromScene(sceneObject);
      }
      else if (z2dSceneObjectGroup* nested = dynamic_cast<z2dSceneObjectGroup*>(member.get()))
      {
         if (nested->getSceneGraph())
            removeGroupFromScene(nested);
      }
      if (!self || !watched)
         return;
   }
   if (isMember(group))
      Parent::removeObject(group);
   else if (z2dSceneObjectGroup* parent = group->getParentGroup())
      if (parent->getSceneGraph() == this)
         parent->removeObject(group);
}
