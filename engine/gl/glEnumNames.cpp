// Names of OpenGL enum values, as the call log writes them.

#include "gl/glFunctionTable.h"

#include <cstdio>
#include <cstring>

namespace
{
   // Turns numeric OpenGL enum values into text. Runs of consecutive values index a name table and
   // scattered ones go through a switch; a value with no name comes out as a fixed marker or as
   // hex (255 gives 0xff) through one shared formatter. The text lives in a literal, in a static
   // buffer that a later call can overwrite, or in a buffer the caller passes in, so check which
   // before keeping a pointer.
   const char* hexInto(char* buffer, size_t size, GLenum value)
   {
      std::snprintf(buffer, size, "0x%x", value);
      return buffer;
   }
}

const char* OpenGL::booleanName(U8 value)
{
   if (value == 0)
      return "GL_FALSE";
   if (value == 1)
      return "GL_TRUE";
   // A GLboolean arrives as a whole byte, so values from 2 to 255 are possible and get their own
   // text instead of passing for true.
   return "OUT OF RANGE FOR BOOLEAN";
}

const char* OpenGL::compareFuncName(GLenum function)
{
   static const char* const kNames[] = {"GL_NEVER",   "GL_LESS",     "GL_EQUAL",  "GL_LEQUAL",
                                        "GL_GREATER", "GL_NOTEQUAL", "GL_GEQUAL", "GL_ALWAYS"};
   // The table must keep the numeric order of the enums: GL_LEQUAL is 0x0203, three past GL_NEVER,
   // and picks entry 3.
   if (function >= GL_NEVER && function <= GL_ALWAYS)
      return kNames[function - GL_NEVER];
   return "!!! UNKNOWN !!!";
}

const char* OpenGL::texGenCoordName(GLenum coordinate)
{
   if (coordinate == GL_S)
      return "GL_S";
   if (coordinate == GL_T)
      return "GL_T";
   return "INVALID_COORD";
}

const char* OpenGL::primitiveName(GLenum mode)
{
   static const char* const kNames[] = {"GL_POINTS",    "GL_LINES",          "GL_LINE_LOOP",
                                        "GL_LINE_STRIP", "GL_TRIANGLES",     "GL_TRIANGLE_STRIP",
                                        "GL_TRIANGLE_FAN", "GL_QUADS",       "GL_QUAD_STRIP",
                                        "GL_POLYGON"};
   // Known and unknown modes both end up in this one buffer, so each call overwrites the previous
   // result; copy it if two are needed together.
   static char buffer[64];
   if (mode < sizeof(kNames) / sizeof(kNames[0]))
      std::snprintf(buffer, sizeof(buffer), "%s", kNames[mode]);
   else
      hexInto(buffer, sizeof(buffer), mode);
   return buffer;
}

const char* OpenGL::capabilityName(GLenum capability)
{
   switch (capability)
   {
   case GL_CULL_FACE: return "GL_CULL_FACE";
   case GL_DEPTH_TEST: return "GL_DEPTH_TEST";
   case GL_STENCIL_TEST: return "GL_STENCIL_TEST";
   case GL_ALPHA_TEST: return "GL_ALPHA_TEST";
   case GL_BLEND: return "GL_BLEND";
   case GL_TEXTURE_GEN_S: return "GL_TEXTURE_GEN_S";
   case GL_TEXTURE_GEN_T: return "GL_TEXTURE_GEN_T";
   case GL_TEXTURE_2D: return "GL_TEXTURE_2D";
   case GL_CLIP_PLANE0: return "GL_CLIP_PLANE0";
   case GL_VERTEX_ARRAY: return "GL_VERTEX_ARRAY";
   case GL_COLOR_ARRAY: return "GL_COLOR_ARRAY";
   case GL_TEXTURE_COORD_ARRAY: return "GL_TEXTURE_COORD_ARRAY";
   default: break;
   }
   // Only the hex fallback uses the static buffer; the names above are literals and stay valid.
   static char buffer[32];
   return hexInto(buffer, sizeof(buffer), capability);
}

const char* OpenGL::dataTypeName(GLenum type)
{
   static const char* const kNames[] = {"GL_BYTE", "GL_UNSIGNED_BYTE", "GL_SHORT", "GL_UNSIGNED_SHORT",
                                        "GL_INT",  "GL_UNSIGNED_INT",  "GL_FLOAT"};
   if (type >= GL_BYTE && type <= GL_FLOAT)
      return kNames[type - GL_BYTE];
   // GL_DOUBLE is 0x140A while GL_FLOAT is 0x1406, so it lies outside the consecutive run and
   // needs its own test.
   if (type == GL_DOUBLE)
      return "GL_DOUBLE";
   return "!!! UNKNOWN !!!";
}

// The caller's buffer must hold at least 128 bytes. Separate buffers let a source and a
// destination factor appear in one line without overwriting each other.
const char* OpenGL::blendFactorName(GLenum factor, char* buffer)
{
   const char* name = nullptr;
   switch (factor)
   {
   case GL_ZERO: name = "GL_ZERO"; break;
   case GL_ONE: name = "GL_ONE"; break;
   case GL_SRC_COLOR: name = "GL_SRC_COLOR"; break;
   case GL_ONE_MINUS_SRC_COLOR: name = "GL_ONE_MINUS_SRC_COLOR"; break;
   case GL_SRC_ALPHA: name = "GL_SRC_ALPHA"; break;
   case GL_ONE_MINUS_SRC_ALPHA: name = "GL_ONE_MINUS_SRC_ALPHA"; break;
   case GL_DST_ALPHA: name = "GL_DST_ALPHA"; break;
   case GL_DST_COLOR: name = "GL_DST_COLOR"; break;
   case GL_ONE_MINUS_DST_COLOR: name = "GL_ONE_MINUS_DST_COLOR"; break;
   default: return hexInto(buffer, 128, factor);
   }
   std::snprintf(buffer, 128, "%s", name);
   return buffer;
}

// The caller's buffer must hold at least 32 bytes, and the result is that same buffer.
const char* OpenGL::textureUnitName(GLenum unit, char* buffer)
{
   // Only the 32 units that have a name are looked up; anything else is shown as a number.
   if (unit >= GL_TEXTURE0_ARB && unit <= GL_TEXTURE31_ARB)
      std::snprintf(buffer, 32, "GL_TEXTURE%u_ARB", unsigned(unit - GL_TEXTURE0_ARB));
   else
      hexInto(buffer, 32, unit);
   return buffer;
}
