#pragma once
// What a scene container keeps in each scene object: the object's chain of bin references, the
// bins it was last placed in, the stamp that makes a query meet it once, and where the last line
// query hit it. Only the container writes these; the object carries them so that queries need no
// side tables.

#include "math/mPoint2.h"
#include "platform/types.h"

class z2dSceneObject;

/// One entry of one bin list (or of the large-object list). References come from the container's
/// pool and are recycled, never freed one by one.
struct SceneBinReference
{
   z2dSceneObject* object = nullptr;
   /// The next reference of the same bin list, null at the end.
   SceneBinReference* next = nullptr;
   /// The field that points at this reference: the bin's head or the previous reference's next,
   /// so unlinking needs no search and bin heads can be bare pointers.
   SceneBinReference** prevLink = nullptr;
   /// The next reference of the same object (the chain of every bin the object is in).
   SceneBinReference* nextForObject = nullptr;
};

struct z2dSceneBinState
{
   /// First reference of the object's chain; null while the object is in no container.
   SceneBinReference* binReferences = nullptr;
   /// The stamp of the last query that met the object.
   U32 queryStamp = 0;
   /// First x, first y, last x, last y bin index of the last placement (the lasts may exceed the
   /// bin count where the range wraps).
   S32 binRange[4] = {0, 0, 0, 0};
   /// Where the last line query's precise test hit the object.
   F32 pickFraction = 0.0f;
   Point2F pickNormal;
   /// The clip was not finite when last offered: the object stays out until it is, warned once.
   bool clipRefused = false;
};
