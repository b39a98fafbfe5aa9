#pragma once
// File-name expansion as the object model needs it: script-relative names ("~/", "./") expanded for
// file-name fields and `save`, and collapsed again when a file-name field is written to a script.
// The expansion rules themselves belong to the console's file-system services; until those are
// linked in, names are used as given.

#include "platform/types.h"

namespace Con
{
// Provided by the console's file-system services; referenced weakly so the object model does not
// depend on their link order.
[[gnu::weak]] bool expandFilename(char* out, U32 outSize, const char* fileName);
[[gnu::weak]] bool collapseScriptFilename(char* out, U32 outSize, const char* path);
} // namespace Con

namespace SimFileNames
{
/// Expands fileName into out (outSize bytes); false for an illegal name.
bool expand(char* out, U32 outSize, const char* fileName);
/// The collapsed (script-relative) form of path; false when there is none.
bool collapse(char* out, U32 outSize, const char* path);
} // namespace SimFileNames
