#pragma once
// Counts the GL calls made through the engine's function table while it lives (every entry counts
// and then calls what was there), and the viewport changes among them: the clip changes of the
// drawing primitives (viewports, and scissor boxes while they batch).

#include "platform/types.h"

class GLCallCounter
{
public:
   GLCallCounter();
   ~GLCallCounter();
   GLCallCounter(const GLCallCounter&) = delete;
   GLCallCounter& operator=(const GLCallCounter&) = delete;

   U64 calls() const;
   U64 viewports() const;
};
