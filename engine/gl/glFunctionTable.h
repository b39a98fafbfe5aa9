#pragma once
// The OpenGL binding: one table of function pointers that every OpenGL, GLU and context call of
// the engine goes through. Nothing links against OpenGL; a display device loads a GL library and
// a GLU library by name (`OpenGL::init`) and the table is filled by looking each name up. Until a
// function is bound, and whenever a library lacks it, its entry points at a placeholder that
// prints "Could not load this GL function: <name>" and returns 0, so a missing function never
// crashes the engine.
//
// Each bound function is a pair: the active pointer, which every call goes through, and the
// library pointer, which keeps what the library supplied so that the call log can redirect the
// active pointer and put it back later.
//
// Code that draws includes "gl/platformGL.h" and calls OpenGL by its usual names. Code
// that inspects or replaces entries (the call log, tests installing a recording table) reaches an
// entry with ZEMORA_GL_ENTRY(glBindTexture), which works whether the call names are defined or not.

#include "gl/glTypes.h"
#include "host/glContext.h"
#include "platform/types.h"

namespace OpenGL
{
   template <class Function>
   struct FunctionPair
   {
      /// What callers call.
      Function active;
      /// What the library supplied (or the placeholder).
      Function library;
   };

   /// One member per entry point, in the list's order: 344 core, 22 extension, 9 GLU and 14
   /// context pairs, then 5 single context-extension pointers.
   struct FunctionTable
   {
#define ZEMORA_GL_CORE(result, name, parameters, arguments) FunctionPair<result(*) parameters> name##Entry;
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) FunctionPair<result(*) parameters> name##Entry;
#define ZEMORA_GLU(result, name, parameters, arguments) FunctionPair<result(*) parameters> name##Entry;
#define ZEMORA_WGL_PREFIXED(result, name, parameters, arguments) FunctionPair<result(*) parameters> name##Entry;
#define ZEMORA_WGL(result, name, parameters, arguments) FunctionPair<result(*) parameters> name##Entry;
#define ZEMORA_WGL_EXTENSION(result, name, parameters, arguments, groupBit) result(*name##Entry) parameters;
#include "gl/glFunctionList.h"
   };

   extern FunctionTable gFunctionTable;

   enum
   {
      CoreFunctionCount = 344,
      ExtensionFunctionCount = 22,
      GLUFunctionCount = 9,
      WGLFunctionCount = 14,
      WGLExtensionFunctionCount = 5,
      /// The pairs the call log can redirect: core, extension and GLU entries.
      LoggedFunctionCount = CoreFunctionCount + ExtensionFunctionCount + GLUFunctionCount,
   };

   /// Extension groups (`bindExtensionFunctions`).
   enum ExtensionGroup : U32
   {
      ExtMultitexture = 0x01,
      ExtTextureCompression = 0x02,
      ExtCompiledVertexArray = 0x04,
      ExtFogCoord = 0x08,
      ExtPalettedTexture = 0x10,
      ExtVertexArrayRange = 0x20,
      ExtBlendColor = 0x40,
      ExtBlendMinMax = 0x80,
   };

   /// Context extension groups (`bindWGLEXTFunctions`).
   enum WGLExtensionGroup : U32
   {
      WGLExtExtensionsString = 0x01,
      WGLExtSwapControl = 0x02,
      WGLExtGammaRamp3DFX = 0x04,
   };

   /// What the current rendering context offers, filled by `initExtensions`.
   struct ExtensionState
   {
      bool multitexture;
      bool blendColor;
      bool blendMinMax;
      bool packedPixels;
      bool textureEnvAdd;
      bool compiledVertexArray;
      bool textureEnvCombine;
      bool vertexArrayRange;
      bool fogCoord;
      bool edgeClamp;
      bool arbTextureCompression;
      bool s3tc;
      bool fxt1;
      bool anisotropic;
      bool palettedTexture;
      /// The vertex-buffer extension of the Direct3D wrapper library; the 3D shape renderer tests
      /// it, and nothing sets it.
      bool vertexBuffer;
      bool swapInterval;

      /// Counted by the call log's metrics mode, one slot per primitive class.
      U32 triangleCount[4];
      U32 primitiveCount[4];
      /// The slot the counters use (3 while shapes draw); every extension scan resets it to 0.
      U32 metricsClass;

      F32 maxAnisotropy;
      U32 maxTextureUnits;
   };

   extern ExtensionState gExtensionState;

   // ---- loading and binding ---------------------------------------------------------------------
   /// Loads both libraries (each unless already loaded) and binds the core, GLU and context
   /// entries. False only when a library cannot be loaded; missing functions are reported.
   bool init(const char* glLibrary, const char* gluLibrary);
   /// Frees both libraries, puts every entry back to its placeholder and clears swapInterval.
   void shutdown();
   /// Scans the current context's extensions, binds their entries and prints what it found.
   bool initExtensions();

   bool bindGLFunctions();
   bool bindGLUFunctions();
   bool bindWGLFunctions(const char* prefix);
   bool bindExtensionFunctions(U32 groupBits);
   bool bindWGLEXTFunctions(U32 groupBits);
   void resetFunctions();
   /// True for the vertex-buffer names a library may lack without complaint.
   bool isOptionalFunction(const char* name);
   /// The prefix of the nine context functions in a GL library: the Direct3D wrapper's own
   /// ("wd3d") when the name contains "d3d" (in lower case), else "wgl".
   const char* contextFunctionPrefix(const char* glLibrary);
   /// True while both libraries are loaded.
   bool isLoaded();
   /// True while the loaded GL library is the system's, whose context functions the host layer
   /// supplies.
   bool usesSystemLibrary();

   // ---- names of enum values, for the call log ---------------------------------------------------
   const char* booleanName(U8 value);
   const char* compareFuncName(GLenum function);
   const char* texGenCoordName(GLenum coordinate);
   /// Written into one static buffer that the next call overwrites.
   const char* primitiveName(GLenum mode);
   /// Unknown values are written into one static buffer that the next call overwrites.
   const char* capabilityName(GLenum capability);
   const char* dataTypeName(GLenum type);
   /// Writes the factor's name, or "0x%x" for any other value, into buffer (128 characters).
   const char* blendFactorName(GLenum factor, char* buffer);
   /// "GL_TEXTURE0_ARB" .. "GL_TEXTURE31_ARB"; any other unit as "0x%x" in buffer (32 characters).
   const char* textureUnitName(GLenum unit, char* buffer);
}

/// The entry of a function in the table, by its usual name.
#define ZEMORA_GL_ENTRY(name) (OpenGL::gFunctionTable.name##Entry)
