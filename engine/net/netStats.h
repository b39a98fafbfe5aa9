#pragma once
// The connection statistics scripts read as $Stats::netBitsSent, $Stats::netBitsReceived and
// $Stats::netGhostUpdates. Despite their names the first two hold bytes: the buffer size of the
// last packet sent and the length of the last connection packet read.

#include "platform/types.h"

namespace NetStats
{
   extern S32 bitsSent;
   extern S32 bitsReceived;
   extern S32 ghostUpdates;
}
