#pragma once
// Names of the character sets the font cache puts into its file names.

#include "platform/types.h"

/// "ansi" for 0 up to "baltic" for 18; any other number is a fatal assertion and answers "".
const char* getCharSetName(U32 charset);
