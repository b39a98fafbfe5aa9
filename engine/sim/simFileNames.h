#pragma once
// File-name expansion as the object model uses it: script-relative names ("~/", "./") expanded for
// file-name fields and `save`, and collapsed again when a file-name field is written to a script.
// Thin forwarders to the console's file-name services (console/fileNameExpansion.h).

#include "console/fileNameExpansion.h"
#include "platform/types.h"

namespace SimFileNames
{
/// Expands fileName into out (outSize bytes); false for an illegal name.
inline bool expand(char* out, U32 outSize, const char* fileName)
{
   return Con::expandFilename(out, outSize, fileName);
}
/// The collapsed (script-relative) form of path.
inline bool collapse(char* out, U32 outSize, const char* path)
{
   return Con::collapseScriptFilename(out, outSize, path);
}
} // namespace SimFileNames
