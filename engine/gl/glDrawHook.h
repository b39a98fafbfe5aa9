#pragma once
// The pending-draw hook: how a drawing layer that queues primitives (the drawing library's batcher)
// learns that anything else is about to talk to OpenGL. While it is armed, the active pointer of
// every pair entry of the function table points at a guard; the first call through any of them
// puts the pointers back, runs the hook (which draws what is queued and puts back the state the
// immediate drawing functions would have left) and then makes the call it stood in for. So no
// caller has to know that drawing is deferred: a screen grab, a texture upload, a swap or a
// control's own glBegin all see the pixels and the state they would have seen without batching.
//
// The drawing layer's own calls go through the held table (`ZEMORA_GL_HELD`), which is what the
// active pointers were before arming: the call log's wrappers, when it is on, still see them.

#include "gl/glFunctionTable.h"

namespace OpenGL
{
   /// `discard` is true when the table is about to be replaced (a library is bound, reset or a
   /// recording table put in): queued work is dropped without calling OpenGL.
   using PendingDrawHook = void (*)(bool discard);

   /// Arms the guards (a no-op while armed). The hook stays the same for the whole run.
   void armDrawHook(PendingDrawHook hook);
   /// Runs the hook and puts the pointers back, if armed; anything that rewrites the table
   /// calls it first.
   void settleDrawHook(bool discard);
   bool isDrawHookArmed();

   /// The active pointers as they were when the guards went in; only meaningful while armed.
   extern FunctionTable gHeldTable;
}

/// The pointer the drawing layer calls while it has the guards armed.
#define ZEMORA_GL_HELD(name) (OpenGL::gHeldTable.name##Entry.active)
