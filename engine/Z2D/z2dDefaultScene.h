#pragma once
// The default scene graph: while one is set, scene objects registered outside any scene graph join
// it, so a level can be written as plain object definitions between z2dBeginScene and z2dEndScene.

class SimObject;
class z2dSceneGraph;

/// The scene graph set by z2dBeginScene; none after z2dEndScene.
extern z2dSceneGraph* gDefaultSceneGraph;

/// The object as a scene graph, or null when it is none. Scene graphs have no class yet, so for
/// now no object is one.
z2dSceneGraph* asSceneGraph(SimObject* object);
