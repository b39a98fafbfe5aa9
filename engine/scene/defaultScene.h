#pragma once
// The default scene graph: while one is set, scene objects registered outside any scene graph join
// it, so a level can be written as plain object definitions between z2dBeginScene and z2dEndScene.

#include "sim/simObject.h"

class z2dSceneGraph;

/// The scene graph set by z2dBeginScene; none after z2dEndScene. Watched: a deleted graph is never
/// reached through it.
extern WatchedObjectPtr<z2dSceneGraph> gDefaultSceneGraph;

/// The object as a scene graph, or null when it is none.
z2dSceneGraph* asSceneGraph(SimObject* object);
