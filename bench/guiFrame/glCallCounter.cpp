/*
 * Swaps the entries of the engine's GL function table for wrappers that add to a count and then
 * call the saved entry, until the destructor puts the saved table back. The counts and the saved
 * table are shared by the whole file, so only one counter may live at a time: a second would save
 * the wrappers themselves, which would then call themselves without end.
 */
#include "guiFrame/glCallCounter.h"

#include "gl/glDrawHook.h"
#include "gl/glFunctionTable.h"

namespace
{
OpenGL::FunctionTable gSaved;
U64 gCalls = 0;
U64 gViewports = 0;

// Expands to one wrapper per entry of the function list; `arguments` brings its own parentheses.
#define ZEMORA_GL_CORE(result, name, parameters, arguments)                                         \
   result name##Counted parameters                                                                   \
   {                                                                                                 \
      ++gCalls;                                                                                      \
      return gSaved.name##Entry.active arguments;                                                    \
   }
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) ZEMORA_GL_CORE(result, name, parameters, arguments)
#define ZEMORA_GLU(result, name, parameters, arguments) ZEMORA_GL_CORE(result, name, parameters, arguments)
#include "gl/glFunctionList.h"

void viewportCounted(GLint x, GLint y, GLsizei width, GLsizei height)
{
   ++gCalls;
   ++gViewports;
   gSaved.glViewportEntry.active(x, y, width, height);
}

/// A clip rectangle is a scissor box while the drawing library batches.
void scissorCounted(GLint x, GLint y, GLsizei width, GLsizei height)
{
   ++gCalls;
   ++gViewports;
   gSaved.glScissorEntry.active(x, y, width, height);
}
} // namespace

GLCallCounter::GLCallCounter()
{
   // Queued drawing goes out first, and the batcher's guards come out of the table saved here.
   OpenGL::settleDrawHook(false);
   gCalls = gViewports = 0;
   // Copied before the wrappers go in, since they call through this copy.
   gSaved = OpenGL::gFunctionTable;
#define ZEMORA_GL_CORE(result, name, parameters, arguments) OpenGL::gFunctionTable.name##Entry.active = name##Counted;
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) ZEMORA_GL_CORE(result, name, parameters, arguments)
#define ZEMORA_GLU(result, name, parameters, arguments) ZEMORA_GL_CORE(result, name, parameters, arguments)
#include "gl/glFunctionList.h"
   // Set after the list, so its generic wrappers don't replace these two.
   OpenGL::gFunctionTable.glViewportEntry.active = viewportCounted;
   OpenGL::gFunctionTable.glScissorEntry.active = scissorCounted;
}

GLCallCounter::~GLCallCounter()
{
   OpenGL::settleDrawHook(false);
   OpenGL::gFunctionTable = gSaved;
}

U64 GLCallCounter::calls() const
{
   return gCalls;
}

// One glViewport, one glScissor and one glColor4f give 2 here and 3 from calls().
U64 GLCallCounter::viewports() const
{
   return gViewports;
}
