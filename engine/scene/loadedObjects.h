#pragma once
// z2dLoadedObjects: the objects already read from one scene file, tile file or copy, which the
// readers of the object stream (scene/objectStream.h) are handed. It finds scene objects through
// the object dictionary, so it stands above the stream's leaf, which every room of the scene uses.

#include "platform/types.h"

#include <vector>

class z2dSceneObject;

/// The objects already read from one file or copy, so that a later object can find the parent
/// it was mounted to by its serial number. Held by id: a script callback run while loading may
/// delete an object read earlier, and a deleted object is then simply not found.
class z2dLoadedObjects
{
public:
   void add(z2dSceneObject* object);
   /// The live object of that serial number read so far, or null.
   z2dSceneObject* findBySerial(U32 serial) const;
   U32 size() const { return U32(mIds.size()); }
   /// The live objects, in the order they were added.
   std::vector<z2dSceneObject*> objects() const;
   void clear() { mIds.clear(); }

private:
   std::vector<U32> mIds;
};
