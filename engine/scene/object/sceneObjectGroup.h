#pragma once
// z2dSceneObjectGroup: a set that structures a scene. Every scene object belongs to at most one
// group, groups nest, and a group joins and leaves scene graphs with all its members; a scene
// graph's set lists top-level groups instead of the objects inside them.

#include "scene/object/sceneObjectSet.h"
#include "sim/simObject.h"

class z2dSceneGraph;

class z2dSceneObjectGroup : public z2dSceneObjectSet
{
   typedef z2dSceneObjectSet Parent;

public:
   /// Its class and superclass fields link script namespaces, as a script object's do.
   z2dSceneObjectGroup() : z2dSceneObjectSet(LinkClassName | LinkSuperClassName) {}
   DECLARE_CONOBJECT(z2dSceneObjectGroup);

   bool onAdd() override;
   /// Ungroups the members first, so nothing is left pointing at the removed group.
   void onRemove() override;
   /// Numbers the collected objects' "mountID" fields it finds empty, writes the group, and
   /// clears the numbers it set.
   void write(Stream& stream, U32 depth, U32 flags = 0) override;
   /// Refuses this group and any group that holds it; a member leaves its old group or graph set
   /// and joins this group's scene graph.
   void addObject(SimObject* object) override;
   /// Only a member of this group leaves; it stays in its scene.
   void removeObject(SimObject* object) override;

   z2dSceneGraph* getSceneGraph() const;
   void setSceneGraph(z2dSceneGraph* graph);
   z2dSceneObjectGroup* getParentGroup() const { return mParentGroup; }
   void setParentGroup(z2dSceneObjectGroup* group) { mParentGroup = group; }

   /// A scene object's group or a group's parent group; null otherwise.
   static z2dSceneObjectGroup* getGroupOf(SimObject* object);
   static void setGroupOf(SimObject* object, z2dSceneObjectGroup* group);
   /// A scene object's or a group's scene graph; null otherwise.
   static z2dSceneGraph* getSceneGraphOf(SimObject* object);
   /// Whether object is a member of set or, recursively, of a group member of it.
   static bool containsRecursive(SimSet* set, SimObject* object);

private:
   WatchedObjectPtr<SimObject> mSceneGraph;
   WatchedObjectPtr<z2dSceneObjectGroup> mParentGroup;
};
