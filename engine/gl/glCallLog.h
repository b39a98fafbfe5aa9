#pragma once
// The OpenGL call log: three debugging modes that work by pointing the active pointers of the
// function table elsewhere and putting the library pointers back afterwards, so no caller changes.
// Logging writes one line per call to "gl_log.txt"; outline draws every filled primitive of the
// array drawing calls as its edges; metrics counts primitives and triangles. At most one mode is
// on at a time; the script functions GLEnableLogging, GLEnableOutline and GLEnableMetrics switch
// them.

#include "gl/glFunctionTable.h"

namespace OpenGL
{
   /// Each answers false when the request was refused (another mode is on) or changed nothing.
   bool enableLogging(bool enable);
   bool enableOutline(bool enable);
   bool enableMetrics(bool enable);

   bool isLogging();
   bool isOutlining();
   bool isCountingMetrics();

   // The replacements the outline and metrics modes install.
   void outlineDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices);
   void outlineDrawArrays(GLenum mode, GLint first, GLsizei count);
   WglBool outlineSwapBuffers(WglDrawable drawable);
   void metricsDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices);
   void metricsDrawArrays(GLenum mode, GLint first, GLsizei count);
}
