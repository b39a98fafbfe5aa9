// The engine's declaration of the OpenGL interface (gl/glTypes.h) compiled against the system's
// headers. Everything here is checked by the compiler: a mismatch stops the build of the tests.
//
// Types: the system headers declare the same typedef names in the same scope, and C++ accepts a
// second typedef of a name only when it names the very same type, so a type of another width or
// signedness fails at the system header's line.
//
// Constants: the rows of gl/glConstantList.h are expanded twice. Before the system headers, while
// each name still means the engine's constant, its value is copied to a name pasted from it, which
// no macro can touch; after them, where each name is the system's macro, every copy is compared
// with the macro, value and type. A name the system headers lack would still mean the engine's
// constant there, so each name must also expand to something other than itself.

#include "gl/glFunctionTable.h"
#include "gl/glTypes.h"

#ifdef __gl_h_
#error "an engine header reads the system's OpenGL header"
#endif

#include "support/systemDeclarationCheck.h"

#include <string_view>
#include <type_traits>

namespace EngineDeclarations
{
#define ZEMORA_GL_CONSTANT(name, value) constexpr auto name##Value = name;
#include "gl/glConstantList.h"
}

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#define ZEMORA_GL_CONSTANT ZEMORA_CHECK_SYSTEM_CONSTANT
#include "gl/glConstantList.h"
