#pragma once
// Which file a script's read or save means: a game saves under the per-user folder, never into its
// own, and reads back what it wrote there, not the file it shipped with.

#include "core/stringTable.h"

namespace Con
{
   /// The script's file name expanded, then the player's copy of it under the per-user folder when
   /// the resource manager knows one; interned.
   InternedString expandFilenameForReading(const char* fileName);
   /// Where a script's save of the file goes: the name expanded, under the per-user folder;
   /// interned. Null when the name cannot be placed there (the folder refuses it with an error).
   InternedString expandFilenameForWriting(const char* fileName);
}
