#pragma once
// Script file names and back: "~/" names the running script's mod directory and "./" its own
// directory; expandScriptFilename gives the absolute form, collapseScriptFilename the short form
// an object writes back into a script.

#include "platform/types.h"

namespace Con
{
   /// The name relative to the main directory, with "~/" and "./" resolved against the running
   /// script. False, and an empty out, when it cannot be expanded or does not fit outSize.
   bool expandOldFilename(char* out, U32 outSize, const char* fileName);
   /// The same operation under the name nearly every caller uses.
   bool expandFilename(char* out, U32 outSize, const char* fileName);
   /// The absolute form of a script's file name ('.', '~' and '^expando' prefixes resolved).
   bool expandScriptFilename(char* out, U32 outSize, const char* fileName);
   /// The inverse of expandScriptFilename: a path made relative to the current or main
   /// directory, unchanged when it lies in neither. Always true.
   bool collapseScriptFilename(char* out, U32 outSize, const char* path);
}
