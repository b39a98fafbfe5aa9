// The OpenGL call log's three modes and their script functions.

#include "gl/glCallLog.h"
#include "gl/glDrawHook.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
   // These three flags record which functions the table's active pointers lead to. They change
   // only in the enable functions below, together with the pointers, and at most one is true at a
   // time.
   bool gLogging = false;
   bool gOutline = false;
   bool gMetrics = false;
   // Set at the first enableMetrics call and never cleared, so the script variables are bound once
   // and stay readable after counting stops.
   bool gMetricsVariablesBound = false;
   // Open exactly while logging is on: enableLogging opens it before installing the wrappers and
   // closes it when the mode ends.
   std::FILE* gLog = nullptr;

   // The log keeps carriage return and line feed line ends, as it always has.
#define ZEMORA_LOG_END "\r\n"

   // The attribute makes the compiler check the arguments against the format string. It stands on
   // a separate declaration because GCC does not accept it in this position on a definition.
   void logText(const char* format, ...) __attribute__((format(printf, 1, 2)));
   void logText(const char* format, ...)
   {
      // Without an open file the text is dropped, so callers need not test gLog first.
      if (!gLog)
         return;
      va_list arguments;
      va_start(arguments, format);
      std::vfprintf(gLog, format, arguments);
      va_end(arguments);
   }

   // ---- one line per entry point -----------------------------------------------------------------
   // A tag type per entry names it; LogLine<Tag> writes its line. Entry points without a line of
   // their own write their name alone.
#define ZEMORA_LOG_TAG(name) \
   struct name##Tag          \
   {                         \
      static constexpr const char* kName = #name; \
   };
// Only these three kinds of entry get a tag, and the wrappers and installLoggingWrappers cover the
// same three. Entries listed under the ZEMORA_WGL macros are therefore never logged.
#define ZEMORA_GL_CORE(result, name, parameters, arguments) ZEMORA_LOG_TAG(name)
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) ZEMORA_LOG_TAG(name)
#define ZEMORA_GLU(result, name, parameters, arguments) ZEMORA_LOG_TAG(name)
#include "gl/glFunctionList.h"
#undef ZEMORA_LOG_TAG

   // The general form takes any arguments and ignores them, so an entry without a specialisation
   // still compiles and logs its name. A specialisation must stand above the wrappers further
   // down: they use LogLine, and specialising it after that use is an error.
   template <class Tag>
   struct LogLine
   {
      template <class... Arguments>
      static void write(Arguments...)
      {
         logText("%s" ZEMORA_LOG_END, Tag::kName);
      }
   };

   /// Entry points whose arguments are not shown: the name followed by "(...)".
   template <class Tag>
   struct ElidedLogLine
   {
      template <class... Arguments>
      static void write(Arguments...)
      {
         logText("%s(...)" ZEMORA_LOG_END, Tag::kName);
      }
   };

// The body is the last argument; it may hold commas of its own.
#define ZEMORA_LOG_LINE(name, parameters, ...) \
   template <>                                 \
   struct LogLine<name##Tag>                   \
   {                                           \
      static void write parameters __VA_ARGS__ \
   };
// Inherits write from ElidedLogLine, so the parameter list need not be repeated here.
#define ZEMORA_LOG_ELIDED(name) \
   template <>                  \
   struct LogLine<name##Tag> : ElidedLogLine<name##Tag> {};

   // Each write must accept the entry's own parameters, because the wrapper passes its arguments
   // on unchanged. Pointers are shown as a word such as MEM, VIEW or <data> and are not followed,
   // except in glColor4fv and glMultiTexCoord2fvARB, which test for null first. glClear builds its
   // line in pieces: a mask of 0x4100 gives "glClear( 0x4100 = GL_COLOR_BUFFER_BIT
   // GL_DEPTH_BUFFER_BIT )".
   ZEMORA_LOG_LINE(gluOrtho2D, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top),
                   { logText("gluOrtho2D( %g, %g, %g, %g )" ZEMORA_LOG_END, left, right, bottom, top); })
   ZEMORA_LOG_LINE(gluPerspective, (GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar),
                   { logText("gluPerspective( %g, %g, %g, %g )" ZEMORA_LOG_END, fovy, aspect, zNear, zFar); })
   ZEMORA_LOG_LINE(gluPickMatrix, (GLdouble x, GLdouble y, GLdouble width, GLdouble height, GLint*),
                   { logText("gluPickMatrix(%g, %g, %g, %g, VIEW)" ZEMORA_LOG_END, x, y, width, height); })
   ZEMORA_LOG_LINE(gluLookAt,
                   (GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz, GLdouble ux,
                    GLdouble uy, GLdouble uz),
                   { logText("gluLookAt(%g, %g, %g, %g, %g, %g, %g, %g, %g)" ZEMORA_LOG_END, ex, ey, ez, cx, cy, cz, ux, uy, uz); })
   ZEMORA_LOG_LINE(glAlphaFunc, (GLenum function, GLclampf reference),
                   { logText("glAlphaFunc( 0x%x, %g )" ZEMORA_LOG_END, function, double(reference)); })
   ZEMORA_LOG_LINE(glBegin, (GLenum mode), { logText("glBegin( %s )" ZEMORA_LOG_END, OpenGL::primitiveName(mode)); })
   ZEMORA_LOG_LINE(glBindTexture, (GLenum target, GLuint texture),
                   { logText("glBindTexture( 0x%x, %u )" ZEMORA_LOG_END, target, texture); })
   ZEMORA_LOG_LINE(glBlendFunc, (GLenum source, GLenum destination), {
      char sourceName[128], destinationName[128];
      logText("glBlendFunc( %s, %s )" ZEMORA_LOG_END, OpenGL::blendFactorName(source, sourceName),
              OpenGL::blendFactorName(destination, destinationName));
   })
   ZEMORA_LOG_LINE(glCallList, (GLuint list), { logText("glCallList( %u )" ZEMORA_LOG_END, list); })
   ZEMORA_LOG_LINE(glClear, (GLbitfield mask), {
      logText("glClear( 0x%x = ", mask);
      if (mask & GL_COLOR_BUFFER_BIT)
         logText("GL_COLOR_BUFFER_BIT ");
      if (mask & GL_DEPTH_BUFFER_BIT)
         logText("GL_DEPTH_BUFFER_BIT ");
      if (mask & GL_STENCIL_BUFFER_BIT)
         logText("GL_STENCIL_BUFFER_BIT ");
      if (mask & GL_ACCUM_BUFFER_BIT)
         logText("GL_ACCUM_BUFFER_BIT ");
      logText(")" ZEMORA_LOG_END);
   })
   ZEMORA_LOG_LINE(glClearDepth, (GLclampd depth),
                   { logText("glClearDepth( %g )" ZEMORA_LOG_END, double(float(depth))); })
   ZEMORA_LOG_LINE(glClearStencil, (GLint value), { logText("glClearStencil( %d )" ZEMORA_LOG_END, value); })
   ZEMORA_LOG_LINE(glColor4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), {
      logText("glColor4f( %g,%g,%g,%g )" ZEMORA_LOG_END, double(red), double(green), double(blue), double(alpha));
   })
   ZEMORA_LOG_LINE(glColor4fv, (const GLfloat* v), {
      if (v)
         logText("glColor4fv( %g,%g,%g,%g )" ZEMORA_LOG_END, double(v[0]), double(v[1]), double(v[2]), double(v[3]));
      else
         logText("glColor4fv( NULL )" ZEMORA_LOG_END);
   })
   ZEMORA_LOG_LINE(glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid*), {
      logText("glColorPointer( %d, %s, %d, MEM )" ZEMORA_LOG_END, size, OpenGL::dataTypeName(type), stride);
   })
   ZEMORA_LOG_LINE(glCullFace, (GLenum mode),
                   { logText("glCullFace( %s )" ZEMORA_LOG_END, mode == GL_FRONT ? "GL_FRONT" : "GL_BACK"); })
   ZEMORA_LOG_LINE(glDepthFunc, (GLenum function),
                   { logText("glDepthFunc( %s )" ZEMORA_LOG_END, OpenGL::compareFuncName(function)); })
   ZEMORA_LOG_LINE(glDepthMask, (GLboolean flag),
                   { logText("glDepthMask( %s )" ZEMORA_LOG_END, OpenGL::booleanName(flag)); })
   ZEMORA_LOG_LINE(glDepthRange, (GLclampd nearValue, GLclampd farValue), {
      logText("glDepthRange( %g, %g )" ZEMORA_LOG_END, double(float(nearValue)), double(float(farValue)));
   })
   ZEMORA_LOG_LINE(glDisable, (GLenum capability),
                   { logText("glDisable( %s )" ZEMORA_LOG_END, OpenGL::capabilityName(capability)); })
   ZEMORA_LOG_LINE(glEnable, (GLenum capability),
                   { logText("glEnable( %s )" ZEMORA_LOG_END, OpenGL::capabilityName(capability)); })
   ZEMORA_LOG_LINE(glDisableClientState, (GLenum array),
                   { logText("glDisableClientState( %s )" ZEMORA_LOG_END, OpenGL::capabilityName(array)); })
   ZEMORA_LOG_LINE(glEnableClientState, (GLenum array),
                   { logText("glEnableClientState( %s )" ZEMORA_LOG_END, OpenGL::capabilityName(array)); })
   ZEMORA_LOG_LINE(glDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid*), {
      logText("glDrawElements( %s, %d, %s, MEM )" ZEMORA_LOG_END, OpenGL::primitiveName(mode), count,
              OpenGL::dataTypeName(type));
   })
   ZEMORA_LOG_LINE(glHint, (GLenum target, GLenum mode), { logText("glHint( 0x%x, 0x%x )" ZEMORA_LOG_END, target, mode); })
   ZEMORA_LOG_LINE(glPolygonMode, (GLenum face, GLenum mode),
                   { logText("glPolygonMode( 0x%x, 0x%x )" ZEMORA_LOG_END, face, mode); })
   ZEMORA_LOG_LINE(glScissor, (GLint x, GLint y, GLsizei width, GLsizei height),
                   { logText("glScissor( %d, %d, %d, %d )" ZEMORA_LOG_END, x, y, width, height); })
   ZEMORA_LOG_LINE(glViewport, (GLint x, GLint y, GLsizei width, GLsizei height),
                   { logText("glViewport( %d, %d, %d, %d )" ZEMORA_LOG_END, x, y, width, height); })
   ZEMORA_LOG_LINE(glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid*), {
      logText("glTexCoordPointer( %d, %s, %d, MEM )" ZEMORA_LOG_END, size, OpenGL::dataTypeName(type), stride);
   })
   ZEMORA_LOG_LINE(glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid*), {
      logText("glVertexPointer( %d, %s, %d, MEM )" ZEMORA_LOG_END, size, OpenGL::dataTypeName(type), stride);
   })
   ZEMORA_LOG_LINE(glTexEnvf, (GLenum target, GLenum name, GLfloat value),
                   { logText("glTexEnvf( 0x%x, 0x%x, %g )" ZEMORA_LOG_END, target, name, double(value)); })
   ZEMORA_LOG_LINE(glTexParameterf, (GLenum target, GLenum name, GLfloat value),
                   { logText("glTexParameterf( 0x%x, 0x%x, %g )" ZEMORA_LOG_END, target, name, double(value)); })
   ZEMORA_LOG_LINE(glTexEnvi, (GLenum target, GLenum name, GLint value),
                   { logText("glTexEnvi( 0x%x, 0x%x, 0x%x )" ZEMORA_LOG_END, target, name, unsigned(value)); })
   ZEMORA_LOG_LINE(glTexParameteri, (GLenum target, GLenum name, GLint value),
                   { logText("glTexParameteri( 0x%x, 0x%x, 0x%x )" ZEMORA_LOG_END, target, name, unsigned(value)); })
   ZEMORA_LOG_LINE(glTexGenfv, (GLenum coordinate, GLenum, const GLfloat*), {
      if (gLog)
         std::fflush(gLog);
      logText("glTexGenfv( %s, MEM )" ZEMORA_LOG_END, OpenGL::texGenCoordName(coordinate));
   })
   ZEMORA_LOG_LINE(glColorTableEXT,
                   (GLenum target, GLenum internalFormat, GLsizei width, GLenum format, GLenum type, const void*), {
                      logText("glColorTableEXT(%d, %d, %d, %d, %d, <data>)" ZEMORA_LOG_END, int(target),
                              int(internalFormat), width, int(format), int(type));
                   })
   ZEMORA_LOG_LINE(glLockArraysEXT, (GLint first, GLsizei count),
                   { logText("glLockArraysEXT( %d, %d )" ZEMORA_LOG_END, first, count); })
   ZEMORA_LOG_LINE(glActiveTextureARB, (GLenum unit), {
      char unitName[32];
      logText("glActiveTextureARB( %s )" ZEMORA_LOG_END, OpenGL::textureUnitName(unit, unitName));
   })
   ZEMORA_LOG_LINE(glClientActiveTextureARB, (GLenum unit), {
      char unitName[32];
      logText("glClientActiveTextureARB( %s )" ZEMORA_LOG_END, OpenGL::textureUnitName(unit, unitName));
   })
   ZEMORA_LOG_LINE(glMultiTexCoord2fARB, (GLenum unit, GLfloat s, GLfloat t), {
      char unitName[32];
      logText("glMultiTexCoord2fARB( %s, %g, %g )" ZEMORA_LOG_END, OpenGL::textureUnitName(unit, unitName),
              double(s), double(t));
   })
   ZEMORA_LOG_LINE(glMultiTexCoord2fvARB, (GLenum unit, const GLfloat* v), {
      char unitName[32];
      if (v)
         logText("glMultiTexCoord2fvARB( %s, [%g, %g] )" ZEMORA_LOG_END, OpenGL::textureUnitName(unit, unitName),
                 double(v[0]), double(v[1]));
      else
         logText("glMultiTexCoord2fvARB( %s, NULL )" ZEMORA_LOG_END, OpenGL::textureUnitName(unit, unitName));
   })
   ZEMORA_LOG_LINE(glVertexArrayRangeNV, (GLsizei size, const void*),
                   { logText("glVertexArrayRangeNV( %d, MEMORY )" ZEMORA_LOG_END, size); })
   ZEMORA_LOG_LINE(wglAllocateMemoryNV, (GLsizei size, GLfloat readFrequency, GLfloat writeFrequency, GLfloat priority), {
      logText("wglAllocateMemoryNV( %d, %g, %g, %g)" ZEMORA_LOG_END, size, double(readFrequency),
              double(writeFrequency), double(priority));
   })
   ZEMORA_LOG_LINE(wglFreeMemoryNV, (void*), { logText("wglFreeMemoryNV(MEM)" ZEMORA_LOG_END); })
   ZEMORA_LOG_LINE(glFogCoordfEXT, (GLfloat coordinate), { logText("glFogCoordfEXT(%g)" ZEMORA_LOG_END, double(coordinate)); })
   ZEMORA_LOG_LINE(glFogCoordPointerEXT, (GLenum type, GLsizei stride, const void*),
                   { logText("glFogCoordPointerEXT(%s, %d, MEMORY)" ZEMORA_LOG_END, OpenGL::dataTypeName(type), stride); })
   ZEMORA_LOG_LINE(glBlendColorEXT, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), {
      logText("glBlendColorEXT( %g, %g, %g, %g )" ZEMORA_LOG_END, double(red), double(green), double(blue), double(alpha));
   })
   ZEMORA_LOG_LINE(glBlendEquationEXT, (GLenum mode), { logText("glBlendEquationEXT( %d )" ZEMORA_LOG_END, int(mode)); })
   ZEMORA_LOG_ELIDED(glCompressedTexImage3DARB)
   ZEMORA_LOG_ELIDED(glCompressedTexImage2DARB)
   ZEMORA_LOG_ELIDED(glCompressedTexImage1DARB)
   ZEMORA_LOG_ELIDED(glCompressedTexSubImage3DARB)
   ZEMORA_LOG_ELIDED(glCompressedTexSubImage2DARB)
   ZEMORA_LOG_ELIDED(glCompressedTexSubImage1DARB)
   ZEMORA_LOG_ELIDED(glGetCompressedTexImageARB)
   ZEMORA_LOG_ELIDED(glAvailableVertexBufferEXT)
   ZEMORA_LOG_ELIDED(glAllocateVertexBufferEXT)
   ZEMORA_LOG_ELIDED(glLockVertexBufferEXT)
   ZEMORA_LOG_ELIDED(glUnlockVertexBufferEXT)
   ZEMORA_LOG_ELIDED(glSetVertexBufferEXT)
   ZEMORA_LOG_ELIDED(glOffsetVertexBufferEXT)
   ZEMORA_LOG_ELIDED(glFillVertexBufferEXT)
   ZEMORA_LOG_ELIDED(glFreeVertexBufferEXT)
#undef ZEMORA_LOG_LINE
#undef ZEMORA_LOG_ELIDED

   // ---- the wrappers: write the line, reach the disk, call the library ---------------------------
#define ZEMORA_LOGGED(result, name, parameters, arguments) \
   result name##Logged parameters                          \
   {                                                       \
      LogLine<name##Tag>::write arguments;                 \
      if (gLog)                                            \
         std::fflush(gLog);                                \
      return ZEMORA_GL_ENTRY(name).library arguments;      \
   }
#define ZEMORA_GL_CORE(result, name, parameters, arguments) ZEMORA_LOGGED(result, name, parameters, arguments)
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) ZEMORA_LOGGED(result, name, parameters, arguments)
#define ZEMORA_GLU(result, name, parameters, arguments) ZEMORA_LOGGED(result, name, parameters, arguments)
#include "gl/glFunctionList.h"
#undef ZEMORA_LOGGED

   void installLoggingWrappers(bool install)
   {
// Only the active pointer moves. The wrapper calls through the library pointer, so it does not
// call itself, and removing it is a plain copy of library back into active.
#define ZEMORA_REDIRECT(name) \
   ZEMORA_GL_ENTRY(name).active = install ? &name##Logged : ZEMORA_GL_ENTRY(name).library;
#define ZEMORA_GL_CORE(result, name, parameters, arguments) ZEMORA_REDIRECT(name)
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) ZEMORA_REDIRECT(name)
#define ZEMORA_GLU(result, name, parameters, arguments) ZEMORA_REDIRECT(name)
#include "gl/glFunctionList.h"
#undef ZEMORA_REDIRECT
   }

   /// The modes exclude one another: a mode may come on only while the other two are off.
   S32 modesOn()
   {
      // Gives 0 or 1 in practice, since the enable functions refuse to turn a mode on unless this
      // is 0.
      return S32(gLogging) + S32(gOutline) + S32(gMetrics);
   }

   // ---- outline ------------------------------------------------------------------------------------
   /// Calls emit(a, b) for every edge of a filled primitive of count elements, in drawing order.
   template <class Emit>
   void forEachEdge(GLenum mode, S32 count, Emit emit)
   {
      // The numbers given to emit are positions within the primitive, from 0 to count - 1, not
      // array elements; drawEdges translates them.
      switch (mode)
      {
      case GL_TRIANGLES:
         // An incomplete last triangle is left out, as GL does: with 7 elements, i takes the
         // values 0 and 3, which gives six edges, and element 6 is ignored. An edge shared by two
         // triangles is drawn for both.
         for (S32 i = 0; i + 2 < count; i += 3)
            emit(i, i + 1), emit(i + 1, i + 2), emit(i, i + 2);
         break;
      case GL_TRIANGLE_STRIP:
         // Signed counting: a strip of 0 or 1 elements has no edge.
         for (S32 i = 0; i <= count - 2; ++i)
         {
            // Each element joins the next one and the one after that, so a shared edge comes out
            // once. Four elements give 0-1, 0-2, 1-2, 1-3 and 2-3: five edges for two triangles.
            emit(i, i + 1);
            if (i + 2 < count)
               emit(i, i + 2);
         }
         break;
      case GL_TRIANGLE_FAN:
         // Each element is joined to the hub, element 0, and to its successor on the rim. Four
         // elements give 0-1, 1-2, 0-2, 2-3 and 0-3. With a count of 0 or 1 the loop does not run.
         for (S32 i = 1; i <= count - 1; ++i)
         {
            emit(0, i);
            if (i + 1 < count)
               emit(i, i + 1);
         }
         break;
      case GL_QUADS:
         // Only the four sides are emitted, no diagonal. Elements left over after the last full
         // group of four are ignored.
         for (S32 q = 0; q + 3 < count; q += 4)
            emit(q, q + 1), emit(q + 1, q + 2), emit(q + 2, q + 3), emit(q, q + 3);
         break;
      case GL_QUAD_STRIP:
         // Fewer than four elements make no quad, so not even the leading edge may be drawn.
         if (count < 4)
            break;
         emit(0, 1);
         // Each pair of elements after the first adds two rails and a rung. Six elements make two
         // steps: 0-2, 1-3, 2-3, then 2-4, 3-5, 4-5, which with the opening 0-1 is seven edges. An
         // odd last element is dropped by the integer division.
         for (S32 step = 0, p = 2; step < (count - 2) / 2; ++step, p += 2)
            emit(p - 2, p), emit(p - 1, p + 1), emit(p, p + 1);
         break;
      // Points and lines do not get here, because the callers draw them directly, and a polygon
      // has been turned into a line loop by then.
      default:
         break;
      }
   }

   /// Draws the edges as separate lines; element(k) gives the array element of vertex k. No edge,
   /// no batch: glBegin is never left open.
   template <class Element>
   void drawEdges(GLenum mode, S32 count, Element element)
   {
      bool begun = false;
      // glArrayElement takes its vertex from the client arrays that are enabled, so the outline
      // uses the same vertex data as the draw call it replaces.
      auto arrayElement = ZEMORA_GL_ENTRY(glArrayElement).library;
      forEachEdge(mode, count, [&](S32 a, S32 b) {
         // The batch is opened by the first edge. A primitive with too few elements emits none,
         // and then neither glBegin nor glEnd is called.
         if (!begun)
         {
            ZEMORA_GL_ENTRY(glBegin).active(GL_LINES);
            begun = true;
         }
         arrayElement(element(a));
         arrayElement(element(b));
      });
      if (begun)
         ZEMORA_GL_ENTRY(glEnd).active();
   }

   bool drawnUnchanged(GLenum mode)
   {
      // Relies on the values GL gives its modes: GL_POINTS, GL_LINES, GL_LINE_LOOP and
      // GL_LINE_STRIP are 0 to 3, and the filled primitives start at GL_TRIANGLES with 4.
      return mode <= GL_LINE_STRIP;
   }

   // ---- metrics ------------------------------------------------------------------------------------
   void countPrimitive(GLenum mode, GLsizei count)
   {
      OpenGL::ExtensionState& state = OpenGL::gExtensionState;
      // The class indexes arrays of four, so anything above 3 is counted in slot 3, the one the
      // script help calls uncategorized.
      const U32 slot = state.metricsClass < 4 ? state.metricsClass : 3;
      // Counts draw calls, whatever their mode and even when they hold no elements.
      state.primitiveCount[slot] += 1;
      // Seven elements of GL_TRIANGLES count as 2 triangles, a strip or fan of five as 3. Other
      // modes, quads and polygons among them, leave this at 0 and show up only in the primitive
      // count.
      S32 triangles = 0;
      if (mode == GL_TRIANGLES)
         triangles = count / 3;
      else if (mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN)
         triangles = count - 2;
      // A strip of fewer than 3 elements draws no triangle (and must not count minus one).
      if (triangles > 0)
         state.triangleCount[slot] += U32(triangles);
   }

   // Binds eight variables, $OpenGL::triCount0 to 3 and $OpenGL::primCount0 to 3, to the counters
   // that countPrimitive raises, so script reads the running totals directly.
   void bindMetricsVariables()
   {
      char name[64];
      for (S32 slot = 0; slot < 4; ++slot)
      {
         std::snprintf(name, sizeof(name), "$OpenGL::triCount%d", slot);
         Con::bindVariable(name, TypeS32, &OpenGL::gExtensionState.triangleCount[slot]);
         std::snprintf(name, sizeof(name), "$OpenGL::primCount%d", slot);
         Con::bindVariable(name, TypeS32, &OpenGL::gExtensionState.primitiveCount[slot]);
      }
   }
}

void OpenGL::outlineDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
   // The outline of a polygon is its vertices joined in a closed loop, which GL can draw by
   // itself. As a line loop it then passes the test below and needs no edge list.
   if (mode == GL_POLYGON)
      mode = GL_LINE_LOOP;
   if (drawnUnchanged(mode))
   {
      // Must go through library: while outlining is on, active is this very function and the call
      // would never end.
      ZEMORA_GL_ENTRY(glDrawElements).library(mode, count, type, indices);
      return;
   }
   // The indices are read here on the CPU to find each edge's elements, so without them there is
   // nothing to draw.
   if (!indices)
      return;
   // Turns a position in the primitive into the array element stored there: with 16-bit indices,
   // the edge 3-4 draws the elements indices[3] and indices[4].
   drawEdges(mode, count, [&](S32 k) -> GLint {
      if (type == GL_UNSIGNED_BYTE)
         return static_cast<const U8*>(indices)[k];
      if (type == GL_UNSIGNED_SHORT)
         return static_cast<const U16*>(indices)[k];
      // Any type other than the two above is read as 32-bit indices.
      return GLint(static_cast<const U32*>(indices)[k]);
   });
}

void OpenGL::outlineDrawArrays(GLenum mode, GLint first, GLsizei count)
{
   if (mode == GL_POLYGON)
      mode = GL_LINE_LOOP;
   if (drawnUnchanged(mode))
   {
      ZEMORA_GL_ENTRY(glDrawArrays).library(mode, first, count);
      return;
   }
   // There is no index list, so the elements simply follow one another: with first 10, the edge
   // 0-1 draws elements 10 and 11.
   drawEdges(mode, count, [&](S32 k) -> GLint { return first + k; });
}

WglBool OpenGL::outlineSwapBuffers(WglDrawable drawable)
{
   // The swap comes before the clear, so the finished outlines are shown before the buffer is
   // wiped for the next frame. It uses the library pointer because active leads back here.
   WglBool swapped = ZEMORA_GL_ENTRY(wglSwapBuffers).library(drawable);
   // Each frame starts cleared, so only the outlines drawn since the last swap show.
   ZEMORA_GL_ENTRY(glClear).active(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   // Turns any non-zero answer of the library into exactly 1.
   return swapped ? 1 : 0;
}

void OpenGL::metricsDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
   // Counting only looks at mode and count; the draw call then goes to the library with its
   // arguments unchanged, so the picture is the same as with metrics off.
   countPrimitive(mode, count);
   ZEMORA_GL_ENTRY(glDrawElements).library(mode, count, type, indices);
}

void OpenGL::metricsDrawArrays(GLenum mode, GLint first, GLsizei count)
{
   countPrimitive(mode, count);
   ZEMORA_GL_ENTRY(glDrawArrays).library(mode, first, count);
}

bool OpenGL::isLogging()
{
   return gLogging;
}

bool OpenGL::isOutlining()
{
   return gOutline;
}

bool OpenGL::isCountingMetrics()
{
   return gMetrics;
}

// Returns true only when the mode really changed. The result is false when logging is already in
// the requested state, when another mode is on, or when the file cannot be created.
bool OpenGL::enableLogging(bool enable)
{
   // Queued drawing reaches GL before the pointers change, so it is logged or counted as drawn.
   settleDrawHook(false);
   // The other modes matter only when turning on; turning off a running mode is never refused.
   if (enable == gLogging || (enable && modesOn() > 0))
      return false;
   if (enable)
   {
      if (!gLog)
      {
         // "w" empties an existing file, so each time logging is turned on a new log begins in the
         // current directory. "b" keeps the C library from translating the line ends, which
         // already hold their carriage return.
         gLog = std::fopen("gl_log.txt", "wb");
         // Without a file there is nowhere to log to: the mode stays off.
         if (!gLog)
            return false;
         // The C library's time line, with its own line end written as the log's, then an empty line.
         std::time_t now = std::time(nullptr);
         char stamp[64];
         std::snprintf(stamp, sizeof(stamp), "%s", std::asctime(std::localtime(&now)));
         // asctime ends its text with a line feed; cutting there leaves the bare date and time. If
         // there were none, strcspn would give the length and the write would only replace the
         // terminator.
         stamp[std::strcspn(stamp, "\n")] = '\0';
         logText("%s" ZEMORA_LOG_END ZEMORA_LOG_END, stamp);
         std::fflush(gLog);
      }
      gLogging = true;
      // Comes after the file is open and its heading is on disk, so the first logged call follows
      // the time stamp.
      installLoggingWrappers(true);
   }
   else
   {
      gLogging = false;
      if (gLog)
      {
         logText("*** CLOSING LOG ***" ZEMORA_LOG_END);
         std::fflush(gLog);
         std::fclose(gLog);
         // A null handle makes logText and the flush in the wrappers do nothing, and lets the next
         // enable open a new file.
         gLog = nullptr;
      }
      installLoggingWrappers(false);
   }
   return true;
}

// Returns true only when the mode changed: false means it was already in that state or that
// another mode is on.
bool OpenGL::enableOutline(bool enable)
{
   // Queued drawing reaches GL before the pointers change, so it is logged or counted as drawn.
   settleDrawHook(false);
   if (enable == gOutline || (enable && modesOn() > 0))
      return false;
   gOutline = enable;
   // The two draw calls are replaced by versions that draw edges. The swap is replaced too,
   // because it must clear the buffers: lines do not cover the whole window, so earlier frames
   // would show through. Turning the mode off copies the three library pointers back.
   ZEMORA_GL_ENTRY(glDrawElements).active = enable ? &outlineDrawElements : ZEMORA_GL_ENTRY(glDrawElements).library;
   ZEMORA_GL_ENTRY(glDrawArrays).active = enable ? &outlineDrawArrays : ZEMORA_GL_ENTRY(glDrawArrays).library;
   ZEMORA_GL_ENTRY(wglSwapBuffers).active = enable ? &outlineSwapBuffers : ZEMORA_GL_ENTRY(wglSwapBuffers).library;
   return true;
}

bool OpenGL::enableMetrics(bool enable)
{
   // Queued drawing reaches GL before the pointers change, so it is logged or counted as drawn.
   settleDrawHook(false);
   // Done before the test below, so the variables exist after the first call even if that call is
   // refused or turns metrics off.
   if (!gMetricsVariablesBound)
   {
      bindMetricsVariables();
      gMetricsVariablesBound = true;
   }
   if (enable == gMetrics || (enable && modesOn() > 0))
      return false;
   // The counters are left as they are, so counting goes on from the earlier totals when the mode
   // is turned on again.
   gMetrics = enable;
   ZEMORA_GL_ENTRY(glDrawElements).active = enable ? &metricsDrawElements : ZEMORA_GL_ENTRY(glDrawElements).library;
   ZEMORA_GL_ENTRY(glDrawArrays).active = enable ? &metricsDrawArrays : ZEMORA_GL_ENTRY(glDrawArrays).library;
   return true;
}

CONSOLE_FUNCTION(GLEnableLogging, void, 2, 2,
                 "( enable ) Use the GLEnableLogging function to enable/disable the gathering of OpenGL metrics.\n"
                 "For this to work, the engine must have been compiled with either ZEMORA_DEBUG or INTERNAL_RELEASE "
                 "defined. Always be sure to do a disable after an enable to flush the last log data to the log "
                 "file.\n@param enable A boolean value. If set to true, the engine will gather various OpenGL "
                 "metrics and dump them to a file named gl_log.txt. If set to false, logging is stopped, the last "
                 "writes to the log are flushed, and the file is closed.\n@return No return value.\n@sa "
                 "GLEnableMetrics, metrics")
{
   // The result is dropped, so script is not told when the change was refused; OpenGL::isLogging
   // gives C++ code the actual state.
   OpenGL::enableLogging(Str::toBool(argv[1]));
}

CONSOLE_FUNCTION(GLEnableOutline, void, 2, 2,
                 "GLEnableOutline(bool); Enables outlines with OpenGL\n@param enable Boolean value representing "
                 "whether or not outlines should be enabled.\n@return No Return Value.")
{
   // While logging or metrics is on, a request to enable outlines changes nothing; that mode has
   // to be turned off first.
   OpenGL::enableOutline(Str::toBool(argv[1]));
}

CONSOLE_FUNCTION(GLEnableMetrics, void, 2, 2,
                 "( enable ) Use the GLEnableMetrics function to enable or disable logging of OpenGL texture and "
                 "video metrics.\nFor this to work, the engine must have been compiled with either ZEMORA_DEBUG or "
                 "INTERNAL_RELEASE defined. Use the metrics function to get at this information. Also, once this "
                 "feature is enabled, the following globals will be available for inspection/examination: "
                 "<OpenGL::triCount0 \xe2\x80\x93 Terrain triangles, OpenGL::triCount1\xe2\x80\x93 DIF triangles, "
                 "OpenGL::triCount2 \xe2\x80\x93 DTS triangles, OpenGL::triCount3 \xe2\x80\x93 Uncategorized "
                 "triangles, OpenGL::primCount0 - Terrain primitives, OpenGL::primCount1 \xe2\x80\x93 DIF "
                 "primitives, OpenGL::primCount2 \xe2\x80\x93 DTS primitives, OpenGL::primCount3 \xe2\x80\x93 "
                 "Uncategorized primitives>\n@param enable A boolean value. When this is set to true, texture and "
                 "video (triangles and primitives) logging is enabled and dumped as part of calls to certain "
                 "metrics.\n@return No return value.\n@sa GLEnableLogging, metrics")
{
   // Even a false argument is of use at first: it binds the counter variables without starting to
   // count.
   OpenGL::enableMetrics(Str::toBool(argv[1]));
}

// Local to this file: a unity build compiles the next file right after it.
#undef ZEMORA_LOG_END
