#pragma once
// Which file a script's read means: a game reads back what it wrote under the per-user folder, not
// the file it shipped with.

#include "core/stringTable.h"

namespace Con
{
   /// The script's file name expanded, then the player's copy of it under the per-user folder when
   /// the resource manager knows one; interned.
   InternedString expandFilenameForReading(const char* fileName);
}
