/*
 * Keeps scene objects and nested groups in a tree where a member belongs to one group at a time.
 * Membership is held twice, in the set's own list and in a link stored on the member, so addObject
 * and removeObject change both. The static helpers read and write that link whether the member is
 * an object or a group. Adding a member also takes it out of its former group or graph set and,
 * where the scene graphs differ, brings it into this group's graph.
 */
#include "scene/object/sceneObjectGroup.h"

#include "scene/sceneGraph.h"
#include "scene/object/sceneObject.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simManager.h"

#include <cstdio>
#include <vector>

IMPLEMENT_CONOBJECT(z2dSceneObjectGroup);

z2dSceneGraph* z2dSceneObjectGroup::getSceneGraph() const
{
   return static_cast<z2dSceneGraph*>(mSceneGraph.get());
}

void z2dSceneObjectGroup::setSceneGraph(z2dSceneGraph* graph)
{
   mSceneGraph = graph;
}

z2dSceneObjectGroup* z2dSceneObjectGroup::getGroupOf(SimObject* object)
{
   if (z2dSceneObject* sceneObject = dynamic_cast<z2dSceneObject*>(object))
      return dynamic_cast<z2dSceneObjectGroup*>(sceneObject->getSceneObjectGroup());
   if (z2dSceneObjectGroup* group = dynamic_cast<z2dSceneObjectGroup*>(object))
      return group->getParentGroup();
   return nullptr;
}

void z2dSceneObjectGroup::setGroupOf(SimObject* object, z2dSceneObjectGroup* group)
{
   if (z2dSceneObject* sceneObject = dynamic_cast<z2dSceneObject*>(object))
      sceneObject->setSceneObjectGroup(group);
   else if (z2dSceneObjectGroup* nested = dynamic_cast<z2dSceneObjectGroup*>(object))
      nested->setParentGroup(group);
}

z2dSceneGraph* z2dSceneObjectGroup::getSceneGraphOf(SimObject* object)
{
   if (z2dSceneObject* sceneObject = dynamic_cast<z2dSceneObject*>(object))
      return sceneObject->getSceneGraph();
   if (z2dSceneObjectGroup* group = dynamic_cast<z2dSceneObjectGroup*>(object))
      return group->getSceneGraph();
   return nullptr;
}

bool z2dSceneObjectGroup::containsRecursive(SimSet* set, SimObject* object)
{
   // Groups cannot hold their parents (addObject refuses it), so the walk ends; the depth guard
   // only protects against sets joined by other means.
   std::vector<SimSet*> pending{set};
   // The index stays valid when push_back reallocates the vector, which an iterator would not. The
   // walk goes level by level: if a set holds group A and A holds the object, A is queued in round
   // 0 and the object is found in round 1.
   for (size_t i = 0; i < pending.size() && i < 100000; ++i)
      for (SimObject* member : *pending[i])
      {
         if (member == object)
            return true;
         if (z2dSceneObjectGroup* group = dynamic_cast<z2dSceneObjectGroup*>(member))
            pending.push_back(group);
      }
   return false;
}

bool z2dSceneObjectGroup::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // A group its own "onAdd" deleted failed to add.
   const CheckedObjectPtr self(this);
   Con::executeArgs(this, 1, "onAdd");
   return self.isAlive();
}

void z2dSceneObjectGroup::onRemove()
{
   // The script callback runs first, while the members are still linked to this group.
   Con::executeArgs(this, 1, "onRemove");
   // Members keep no reference to a group that is going; a member group becomes top-level.
   for (SimObject* member : *this)
      if (getGroupOf(member) == this)
         setGroupOf(member, nullptr);
   Parent::onRemove();
}

void z2dSceneObjectGroup::addObject(SimObject* object)
{
   if (!object)
      return;
   if (object == this)
   {
      Con::error("z2dSceneObjectGroup::addObject - (%d) can't add self!", S32(getId()));
      return;
   }
   // If A holds B, then B.addObject(A) finds B inside A and stops here; otherwise the two would
   // contain each other.
   if (z2dSceneObjectGroup* group = dynamic_cast<z2dSceneObjectGroup*>(object))
      if (containsRecursive(group, this))
      {
         Con::error("z2dSceneObjectGroup::addObject - (%d) can't add parent!", S32(group->getId()));
         return;
      }
   if (getGroupOf(object) == this)
      return;
   WatchedObjectPtr<SimObject> watched(object);
   WatchedObjectPtr<z2dSceneObjectGroup> self(this);
   // Read before the member leaves its old place, because the test at the end compares the graph
   // it came from with this group's graph.
   z2dSceneGraph* memberGraph = getSceneGraphOf(object);
   if (z2dSceneObjectGroup* old = getGroupOf(object))
      old->removeObject(object);
   else if (memberGraph && memberGraph->isMember(object))
      memberGraph->removeObject(object);
   // The link is already in place while the set inserts the member.
   setGroupOf(object, this);
   Parent::addObject(object);
   if (self && watched && getSceneGraph() && memberGraph != getSceneGraph())
      getSceneGraph()->addToSceneRecursive(object);
}

void z2dSceneObjectGroup::removeObject(SimObject* object)
{
   // A null object also ends here, since getGroupOf returns null for it.
   if (getGroupOf(object) != this)
      return;
   // With the link cleared first, a nested removeObject for the same member returns at the test
   // above.
   setGroupOf(object, nullptr);
   Parent::removeObject(object);
}

void z2dSceneObjectGroup::write(Stream& stream, U32 depth, U32 flags)
{
   std::vector<z2dSceneObject*> objects;
   collectObjects(objects);
   const char* mountIdName = StringTable->insert("mountID");
   // Only ids numbered here are recorded, so values that were already present survive the
   // clearing. Ids instead of pointers let an object that is gone after the write be skipped.
   std::vector<SimObjectId> numbered;
   for (size_t i = 0; i < objects.size(); ++i)
   {
      const char* current = objects[i]->getFieldValue(mountIdName);
      if (current && *current)
         continue;
      char text[16];
      // The number is the position in the collected list plus one, counting skipped objects too:
      // if the second of three already has a value, the others get 1 and 3.
      std::snprintf(text, sizeof(text), "%d", S32(i + 1));
      objects[i]->setFieldValue(mountIdName, text);
      numbered.push_back(objects[i]->getId());
   }
   Parent::write(stream, depth, flags);
   // Cleared again, as the scene graph clears its own, so a later save carries no stale numbers.
   for (SimObjectId id : numbered)
      if (z2dSceneObject* object = dynamic_cast<z2dSceneObject*>(Sim::findObject(id)))
         object->setFieldValue(mountIdName, "");
}
