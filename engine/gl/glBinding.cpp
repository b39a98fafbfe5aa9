// Loading the GL and GLU libraries and binding the function table.

#include "gl/glFunctionTable.h"

#include "gl/glDrawHook.h"

#include "console/console.h"
#include "host/glContext.h"
#include "host/sharedLibrary.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <unordered_set>

namespace
{
   // Both handles are null until init opens them and again after shutdown. They are opened one
   // after the other, so the GL handle can be set while the GLU one is still null.
   Host::SharedLibrary* gGLLibrary = nullptr;
   Host::SharedLibrary* gGLULibrary = nullptr;
   /// The system library exports no context functions: the host layer supplies them.
   bool gSystemGLLibrary = false;

   /// The names whose placeholders have spoken since the table was last reset.
   std::unordered_set<const char*>& reportedMissing()
   {
      // The set compares addresses, not text, which works because a placeholder passes the same
      // literal on every call. Being local to the function, it is built on first use, so a
      // placeholder called during static initialisation finds it ready.
      static std::unordered_set<const char*> names;
      return names;
   }

   template <class Result>
   Result reportMissing(const char* format, const char* name)
   {
      // A missing function tends to be called over and over (every texture of every font a tool
      // makes without a display): each one says so once until the table is bound again.
      if (reportedMissing().insert(name).second)
         Con::print(format, name);
      // A caller that expects a value gets zero, false or null; a void entry has nothing to
      // return.
      if constexpr (!std::is_void_v<Result>)
         return Result{};
   }

   // ---- placeholders: one per entry, with the entry's own signature ----------------------------
#define ZEMORA_GL_PLACEHOLDER(result, name, parameters, message, shownName) \
   result name##Placeholder parameters { return reportMissing<result>(message, shownName); }
#define ZEMORA_GL_CORE(result, name, parameters, arguments) \
   ZEMORA_GL_PLACEHOLDER(result, name, parameters, "Could not load this GL function: %s", #name)
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) \
   ZEMORA_GL_PLACEHOLDER(result, name, parameters, "Could not load this GL function: %s", #name)
#define ZEMORA_GLU(result, name, parameters, arguments) \
   ZEMORA_GL_PLACEHOLDER(result, name, parameters, "Could not load this GL function: %s", #name)
   // The message names the function by its base name after its own "wgl".
#define ZEMORA_WGL_PREFIXED(result, name, parameters, arguments) \
   ZEMORA_GL_PLACEHOLDER(result, name, parameters, "Could not load this WGLD3D function: wgl%s", &#name[3])
#define ZEMORA_WGL(result, name, parameters, arguments) \
   ZEMORA_GL_PLACEHOLDER(result, name, parameters, "Could not load this WGL function: %s", #name)
#define ZEMORA_WGL_EXTENSION(result, name, parameters, arguments, groupBit) \
   ZEMORA_GL_PLACEHOLDER(result, name, parameters, "Could not load this WGLEXT function: %s", #name)
#include "gl/glFunctionList.h"
#undef ZEMORA_GL_PLACEHOLDER

   // Being constexpr, the filled table can initialise gFunctionTable at compile time. Calls
   // through the table therefore reach a placeholder, not a null pointer, even before init has
   // run.
   constexpr OpenGL::FunctionTable placeholderTable()
   {
      OpenGL::FunctionTable table{};
#define ZEMORA_GL_PAIR(name) table.name##Entry = {&name##Placeholder, &name##Placeholder};
#define ZEMORA_GL_CORE(result, name, parameters, arguments) ZEMORA_GL_PAIR(name)
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) ZEMORA_GL_PAIR(name)
#define ZEMORA_GLU(result, name, parameters, arguments) ZEMORA_GL_PAIR(name)
#define ZEMORA_WGL_PREFIXED(result, name, parameters, arguments) ZEMORA_GL_PAIR(name)
#define ZEMORA_WGL(result, name, parameters, arguments) ZEMORA_GL_PAIR(name)
// These entries are one plain pointer, without the library and active pair of the others, so no
// mode can redirect them.
#define ZEMORA_WGL_EXTENSION(result, name, parameters, arguments, groupBit) table.name##Entry = &name##Placeholder;
#include "gl/glFunctionList.h"
#undef ZEMORA_GL_PAIR
      return table;
   }

   /// Stores a found address in the library pointer; a missing one leaves what is there.
   template <class Function>
   void storeFound(Function& library, void* address)
   {
      // After a reset, what is there is the placeholder, so a function that was not found stays
      // callable and prints its message.
      if (address)
         library = reinterpret_cast<Function>(address);
   }

   void* lookupGLFunction(const char* name)
   {
      void* address = Host::findSharedLibrarySymbol(gGLLibrary, name);
      // A missing optional function is passed over silently here, and bindGLFunctions does not
      // count it against its result either.
      if (!address && !OpenGL::isOptionalFunction(name))
         Con::error(" Missing OpenGL function '%s'", name);
      return address;
   }

   void* lookupGLUFunction(const char* name)
   {
      void* address = Host::findSharedLibrarySymbol(gGLULibrary, name);
      if (!address)
         Con::error(" Missing GLU function '%s'", name);
      return address;
   }

   /// `lookupName` is what the library exports; `usualName` what the host's own version is called.
   void* lookupWGLFunction(const char* lookupName, const char* usualName)
   {
      // With the system library the prefixed name serves only the error message below; the lookup
      // itself uses the usual name.
      void* address = gSystemGLLibrary ? Host::findContextFunction(usualName)
                                       : Host::findSharedLibrarySymbol(gGLLibrary, lookupName);
      if (!address)
         Con::error(" Missing WGL function '%s'", lookupName);
      return address;
   }

   /// Extension functions come from the bound procedure-address function, so they need a
   /// current context.
   void* lookupExtensionFunction(const char* name)
   {
      // This relies on bindWGLFunctions having stored wglGetProcAddress. Until then the call lands
      // on its placeholder, which returns null, and the extension is reported as missing.
      void* address = reinterpret_cast<void*>(ZEMORA_GL_ENTRY(wglGetProcAddress).library(name));
      if (!address)
         Con::error(" Missing OpenGL extension '%s'", name);
      return address;
   }

   void* lookupWGLEXTFunction(const char* name)
   {
      // The swap-interval pair of the system library is the host's (SDL's swap interval).
      void* address = gSystemGLLibrary ? Host::findContextFunction(name) : nullptr;
      // Reached when the library is not the system's, or when the host has no function of that
      // name.
      if (!address)
         address = reinterpret_cast<void*>(ZEMORA_GL_ENTRY(wglGetProcAddress).library(name));
      if (!address)
         Con::error(" Missing WGLEXT function '%s'", name);
      return address;
   }

}

constinit OpenGL::FunctionTable OpenGL::gFunctionTable = placeholderTable();
OpenGL::ExtensionState OpenGL::gExtensionState = {};

// Matches whole names, case included. Null is tested first because strcmp must not be given it.
bool OpenGL::isOptionalFunction(const char* name)
{
   static const char* const kOptional[] = {
      "glAvailableVertexBufferEXT", "glAllocateVertexBufferEXT", "glLockVertexBufferEXT",
      "glUnlockVertexBufferEXT",    "glSetVertexBufferEXT",      "glOffsetVertexBufferEXT",
      "glFillVertexBufferEXT",      "glFreeVertexBufferEXT",
   };
   if (!name)
      return false;
   for (const char* optional : kOptional)
      if (std::strcmp(optional, name) == 0)
         return true;
   return false;
}

void OpenGL::resetFunctions()
{
   // Queued drawing belongs to the table being replaced.
   settleDrawHook(true);
   // Both pointers of a paired entry go back to the placeholder, so no address from a library that
   // has been closed remains in the table.
   gFunctionTable = placeholderTable();
   // With the set emptied, a name that was already reported can be reported once more.
   reportedMissing().clear();
}

// Tries every core entry instead of stopping at the first gap, so one call reports all that is
// missing. The result is false when a function that is not optional was not found; the entries
// that were found are bound all the same.
bool OpenGL::bindGLFunctions()
{
   // Queued drawing belongs to the table being replaced.
   settleDrawHook(true);
   bool complete = true;
#define ZEMORA_GL_CORE(result, name, parameters, arguments)                                     \
   {                                                                                           \
      void* address = lookupGLFunction(#name);                                                 \
      if (!address && !isOptionalFunction(#name))                                              \
         complete = false;                                                                     \
      storeFound(ZEMORA_GL_ENTRY(name).library, address);                                      \
      ZEMORA_GL_ENTRY(name).active = ZEMORA_GL_ENTRY(name).library;                            \
   }
#include "gl/glFunctionList.h"
   return complete;
}

bool OpenGL::bindGLUFunctions()
{
   // Queued drawing belongs to the table being replaced.
   settleDrawHook(true);
   bool complete = true;
// The lookup runs before the && and not inside it, so an earlier failure does not keep later
// functions from being looked up. The active pointer is copied even after a failed lookup, and
// then equals whatever the library pointer still holds.
#define ZEMORA_GLU(result, name, parameters, arguments)                                         \
   {                                                                                           \
      void* address = lookupGLUFunction(#name);                                                \
      complete = complete && address;                                                          \
      storeFound(ZEMORA_GL_ENTRY(name).library, address);                                      \
      ZEMORA_GL_ENTRY(name).active = ZEMORA_GL_ENTRY(name).library;                            \
   }
#include "gl/glFunctionList.h"
   return complete;
}

// Entries of the prefixed kind swap their first three letters for the prefix: with "wd3d", an
// entry called wglFoo is looked up as wd3dFoo. A null prefix means "wgl". Entries of the plain
// kind are looked up under their own name whatever the prefix.
bool OpenGL::bindWGLFunctions(const char* prefix)
{
   // Queued drawing belongs to the table being replaced.
   settleDrawHook(true);
   bool complete = true;
   // One buffer serves all prefixed entries in turn; each name is used by the bind block directly
   // after it, before the next one overwrites it.
   char lookupName[128];
#define ZEMORA_WGL_BIND(name, lookup)                                                           \
   {                                                                                           \
      void* address = lookupWGLFunction(lookup, #name);                                        \
      complete = complete && address;                                                          \
      storeFound(ZEMORA_GL_ENTRY(name).library, address);                                      \
      ZEMORA_GL_ENTRY(name).active = ZEMORA_GL_ENTRY(name).library;                            \
   }
#define ZEMORA_WGL_PREFIXED(result, name, parameters, arguments)                                \
   std::snprintf(lookupName, sizeof(lookupName), "%s%s", prefix ? prefix : "wgl", &#name[3]);  \
   ZEMORA_WGL_BIND(name, lookupName)
#define ZEMORA_WGL(result, name, parameters, arguments) ZEMORA_WGL_BIND(name, #name)
#include "gl/glFunctionList.h"
#undef ZEMORA_WGL_BIND
   return complete;
}

// Only entries whose group bit is set in groupBits are looked up; the others keep their pointers
// and do not affect the result. With groupBits 0 nothing is bound and the result is true.
bool OpenGL::bindExtensionFunctions(U32 groupBits)
{
   // Queued drawing belongs to the table being replaced.
   settleDrawHook(true);
   bool complete = true;
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit)                      \
   if (groupBits & groupBit)                                                                   \
   {                                                                                           \
      void* address = lookupExtensionFunction(#name);                                          \
      complete = complete && address;                                                          \
      storeFound(ZEMORA_GL_ENTRY(name).library, address);                                      \
      ZEMORA_GL_ENTRY(name).active = ZEMORA_GL_ENTRY(name).library;                            \
   }
#include "gl/glFunctionList.h"
   return complete;
}

bool OpenGL::bindWGLEXTFunctions(U32 groupBits)
{
   bool complete = true;
// The entry is itself the pointer, so the address is stored straight into it and there is no
// active copy to set.
#define ZEMORA_WGL_EXTENSION(result, name, parameters, arguments, groupBit)                     \
   if (groupBits & groupBit)                                                                   \
   {                                                                                           \
      void* address = lookupWGLEXTFunction(#name);                                             \
      complete = complete && address;                                                          \
      storeFound(ZEMORA_GL_ENTRY(name), address);                                              \
   }
#include "gl/glFunctionList.h"
   return complete;
}

// The test is a case-sensitive search anywhere in the name, so a path containing "d3d" gives
// "wd3d", while "opengl32" or null gives "wgl".
const char* OpenGL::contextFunctionPrefix(const char* glLibrary)
{
   return glLibrary && std::strstr(glLibrary, "d3d") ? "wd3d" : "wgl";
}

bool OpenGL::usesSystemLibrary()
{
   return gGLLibrary && gSystemGLLibrary;
}

bool OpenGL::isLoaded()
{
   return gGLLibrary && gGLULibrary;
}

// False means that a library could not be opened. Missing functions are only reported, since
// placeholders stand in for them, and the result is still true. If GLU fails to open, the GL
// library stays open and a later call goes straight on to GLU.
bool OpenGL::init(const char* glLibrary, const char* gluLibrary)
{
   if (isLoaded())
      return true;
   if (!gGLLibrary)
   {
      gGLLibrary = Host::openSharedLibrary(glLibrary);
      if (!gGLLibrary)
         return false;
      // True only when the host gives the requested name a different file name and "opengl32"
      // leads to that same file. On a host that leaves "opengl32" unchanged the first comparison
      // finds equal strings, so the flag is false and the context functions come from the
      // library's own exports.
      gSystemGLLibrary = std::strcmp(Host::sharedLibraryFileName(glLibrary), glLibrary) != 0 &&
                         std::strcmp(Host::sharedLibraryFileName("opengl32"),
                                     Host::sharedLibraryFileName(glLibrary)) == 0;
   }
   if (!gGLULibrary)
   {
      gGLULibrary = Host::openSharedLibrary(gluLibrary);
      if (!gGLULibrary)
         return false;
   }

   // Extension entries are not bound here, because their lookup needs a current context;
   // bindExtensionFunctions and bindWGLEXTFunctions do that separately.
   if (!bindGLFunctions())
      Con::error("You are missing some OpenGL functions.  That's bad.");
   if (!bindGLUFunctions())
      Con::error("You are missing some GLU functions.  That's bad.");
   if (!bindWGLFunctions(contextFunctionPrefix(glLibrary)))
      Con::error("You are missing some WGL Functions.  That's REALLY bad.");
   return true;
}

void OpenGL::shutdown()
{
   // The handles are checked one by one, so this also cleans up after an init that opened only the
   // GL library.
   if (gGLLibrary)
   {
      Host::closeSharedLibrary(gGLLibrary);
      gGLLibrary = nullptr;
   }
   if (gGLULibrary)
   {
      Host::closeSharedLibrary(gGLULibrary);
      gGLULibrary = nullptr;
   }
   gSystemGLLibrary = false;
   resetFunctions();
   gExtensionState.swapInterval = false;
}
