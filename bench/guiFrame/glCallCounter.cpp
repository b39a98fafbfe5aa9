#include "guiFrame/glCallCounter.h"

#include "gl/glFunctionTable.h"

namespace
{
OpenGL::FunctionTable gSaved;
U64 gCalls = 0;
U64 gViewports = 0;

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
} // namespace

GLCallCounter::GLCallCounter()
{
   gCalls = gViewports = 0;
   gSaved = OpenGL::gFunctionTable;
#define ZEMORA_GL_CORE(result, name, parameters, arguments) OpenGL::gFunctionTable.name##Entry.active = name##Counted;
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) ZEMORA_GL_CORE(result, name, parameters, arguments)
#define ZEMORA_GLU(result, name, parameters, arguments) ZEMORA_GL_CORE(result, name, parameters, arguments)
#include "gl/glFunctionList.h"
   OpenGL::gFunctionTable.glViewportEntry.active = viewportCounted;
}

GLCallCounter::~GLCallCounter()
{
   OpenGL::gFunctionTable = gSaved;
}

U64 GLCallCounter::calls() const
{
   return gCalls;
}

U64 GLCallCounter::viewports() const
{
   return gViewports;
}
