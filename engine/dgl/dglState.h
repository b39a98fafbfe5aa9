#pragma once
// The process-wide colours the drawing functions share (dgl.cpp owns them; text drawing in
// dglText.cpp changes them as colour codes say).

#include "core/color.h"

namespace DglState
{
   /// Every bitmap and glyph is multiplied by it.
   extern ColorI modulation;
   /// What text code 15 returns to.
   extern ColorI textAnchor;
   /// The one-slot stack of text codes 16 (save) and 17 (restore).
   extern ColorI savedText;
}
