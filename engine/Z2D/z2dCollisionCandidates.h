#pragma once
// The broad phase of a collision query: the objects of the sender's scene that its collision clip,
// swept along its motion over a step, may meet. A scan of the scene's objects that stands in the
// scene container's place until that container bins them; it keeps the container's contract (the
// same filters, the swept area handed back) so the query itself does not change when it goes.

#include "core/tVector.h"
#include "math/mRect.h"
#include "platform/types.h"

class z2dSceneObject;

/// The candidates of object over elapsed, appended to out; their count. Nothing unless the object
/// sends collisions, is enabled and is in a scene. sweptArea receives the area searched.
U32 z2dFindPotentialCollisions(z2dSceneObject* object, F32 elapsed, Vector<z2dSceneObject*>& out, RectF& sweptArea);
