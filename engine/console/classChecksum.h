#pragma once
// The class registry's checksum of each class group. A connection request carries its group's, so
// both ends can tell that they number the same classes. Nothing computes one yet: every group
// keeps the initial value 0xFFFFFFFF.

#include "platform/types.h"

namespace ClassChecksum
{
   /// The checksum of a class group (0 for a group that does not exist).
   U32 get(U32 classGroup);
}
