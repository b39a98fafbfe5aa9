// Arming and settling the pending-draw hook (gl/glDrawHook.h).

#include "gl/glDrawHook.h"

OpenGL::FunctionTable OpenGL::gHeldTable = {};

namespace
{
   OpenGL::PendingDrawHook gHook = nullptr;
   bool gArmed = false;
   /// Set while the hook runs, so that a settle from inside it does not recurse.
   bool gSettling = false;

   /// Puts the held pointers back. Only the pair entries were redirected.
   void restoreTable()
   {
#define ZEMORA_GL_RESTORE(name) ZEMORA_GL_ENTRY(name).active = OpenGL::gHeldTable.name##Entry.active;
#define ZEMORA_GL_CORE(result, name, parameters, arguments) ZEMORA_GL_RESTORE(name)
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) ZEMORA_GL_RESTORE(name)
#define ZEMORA_GLU(result, name, parameters, arguments) ZEMORA_GL_RESTORE(name)
#define ZEMORA_WGL_PREFIXED(result, name, parameters, arguments) ZEMORA_GL_RESTORE(name)
#define ZEMORA_WGL(result, name, parameters, arguments) ZEMORA_GL_RESTORE(name)
#include "gl/glFunctionList.h"
#undef ZEMORA_GL_RESTORE
   }

   // ---- guards: one per pair entry, with the entry's own signature ------------------------------
#define ZEMORA_GL_GUARD(result, name, parameters, arguments)                                       \
   result name##Guard parameters                                                                   \
   {                                                                                               \
      OpenGL::settleDrawHook(false);                                                               \
      return ZEMORA_GL_ENTRY(name).active arguments;                                               \
   }
#define ZEMORA_GL_CORE(result, name, parameters, arguments) ZEMORA_GL_GUARD(result, name, parameters, arguments)
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) \
   ZEMORA_GL_GUARD(result, name, parameters, arguments)
#define ZEMORA_GLU(result, name, parameters, arguments) ZEMORA_GL_GUARD(result, name, parameters, arguments)
#define ZEMORA_WGL_PREFIXED(result, name, parameters, arguments) ZEMORA_GL_GUARD(result, name, parameters, arguments)
#define ZEMORA_WGL(result, name, parameters, arguments) ZEMORA_GL_GUARD(result, name, parameters, arguments)
#include "gl/glFunctionList.h"
#undef ZEMORA_GL_GUARD
}

void OpenGL::armDrawHook(PendingDrawHook hook)
{
   gHook = hook;
   if (gArmed || gSettling)
      return;
   gHeldTable = gFunctionTable;
#define ZEMORA_GL_ARM(name) ZEMORA_GL_ENTRY(name).active = &name##Guard;
#define ZEMORA_GL_CORE(result, name, parameters, arguments) ZEMORA_GL_ARM(name)
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) ZEMORA_GL_ARM(name)
#define ZEMORA_GLU(result, name, parameters, arguments) ZEMORA_GL_ARM(name)
#define ZEMORA_WGL_PREFIXED(result, name, parameters, arguments) ZEMORA_GL_ARM(name)
#define ZEMORA_WGL(result, name, parameters, arguments) ZEMORA_GL_ARM(name)
#include "gl/glFunctionList.h"
#undef ZEMORA_GL_ARM
   gArmed = true;
}

void OpenGL::settleDrawHook(bool discard)
{
   if (!gArmed || gSettling)
      return;
   // The hook draws through the held table while the guards are still in, then they come out,
   // so the state it puts back is in place before the caller's own call.
   gSettling = true;
   if (gHook)
      gHook(discard);
   restoreTable();
   gArmed = false;
   gSettling = false;
}

bool OpenGL::isDrawHookArmed()
{
   return gArmed;
}
