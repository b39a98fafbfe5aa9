#pragma once
// The engine's own declaration of what it uses of the OpenGL interface: the OpenGL 1.1 types,
// and a constant for every enum value listed in gl/glConstantList.h. The system's OpenGL headers
// belong to the host layer (engine/host) like every other system interface, so the binding and
// the code that draws see these instead. Names, types and values are the standard's, so drawing
// code reads like any OpenGL code; tests/gl/glDeclarationsTest.cpp compiles them against the
// system headers, so a wrong value or width cannot slip in.
//
// GLU needs nothing more: the GLU functions the binding loads take only these types.
//
// A file that includes both (only tests and stand-in libraries do) must include this header first:
// the system headers' macros of the same names then take over with equal values, whereas the
// other order would turn the declarations below into nonsense.

#ifdef GL_FALSE
#error "gl/glTypes.h declares the OpenGL names itself: include it before any system OpenGL header"
#endif

// The widths are those of the system headers on amd64.
typedef unsigned int GLenum;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef void GLvoid;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
typedef int GLsizei;
typedef float GLfloat;
typedef float GLclampf;
typedef double GLdouble;
typedef double GLclampd;

// Each constant has its literal's own type (int), as the standard's macros do, so arithmetic,
// comparisons and overloads treat it exactly as they would treat the macro.
#define ZEMORA_GL_CONSTANT(name, value) inline constexpr auto name = value;
#include "gl/glConstantList.h"
