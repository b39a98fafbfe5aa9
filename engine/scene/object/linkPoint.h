#pragma once
// A link point: an anchor in an object's own space (-1 and +1 are its edges) that other objects
// mount to. refCount counts the holders: the point itself and every mount on it; the point goes
// when the count reaches zero.

#include "math/mPoint2.h"
#include "platform/types.h"

struct z2dLinkPoint
{
   S32 id = 0;
   U32 refCount = 0;
   Point2F localOffset;
   /// Recomputed from the offset whenever the owner moves, turns or flips.
   Point2F worldPosition;
};
