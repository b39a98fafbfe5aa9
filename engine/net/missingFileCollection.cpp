/*
 * Keeps one process-wide flag that starts off, shared by all callers.
 */
#include "net/missingFileCollection.h"

namespace
{
   bool gCollecting = false;
}

bool MissingFileCollection::isActive()
{
   return gCollecting;
}

void MissingFileCollection::setActive(bool active)
{
   gCollecting = active;
}
