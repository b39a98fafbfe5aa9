// A stand-in OpenGL library for the binding's tests. It exports every name of the engine's list
// and records each call ("glArrayElement(3)") so that a test can read back what reached the
// "driver". A few functions answer like a driver would: the extension string, two limits, the
// procedure-address function, contexts and swaps. Variants of this library hide some names with
// a linker version script (see tests/CMakeLists.txt).

#include "host/glContext.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

// C linkage keeps each name unmangled, so a look-up by its plain text finds it; default visibility
// keeps it exported in a build that hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
   // One line per call, in call order, growing until fakeGLClearCalls. No lock guards it, so calls
   // must not come from two threads at once.
   std::string gCalls;
   std::string gExtensions = "GL_ARB_multitexture GL_EXT_blend_color";
   int gContext = 0;
   std::vector<WglPixelFormat> gPixelFormats;

   // The argument's type picks its text: a const char* goes in verbatim, any other pointer only as
   // "ptr" or "null" so that a record does not change with addresses, and 0.5f becomes "0.5".
   template <class T>
   void appendArgument(std::string& out, T value)
   {
      char text[64];
      // The branches must be constexpr: a pointer would not compile in the number casts further
      // down. Strings return early because they may be longer than the 64 characters of text.
      if constexpr (std::is_same_v<T, const char*>)
      {
         out += value ? value : "(null)";
         return;
      }
      else if constexpr (std::is_pointer_v<T>)
         std::snprintf(text, sizeof(text), "%s", value ? "ptr" : "null");
      else if constexpr (std::is_floating_point_v<T>)
         std::snprintf(text, sizeof(text), "%g", double(value));
      else if constexpr (std::is_signed_v<T>)
         std::snprintf(text, sizeof(text), "%lld", (long long)value);
      else
         std::snprintf(text, sizeof(text), "%llu", (unsigned long long)value);
      out += text;
   }

   template <class... Arguments>
   void record(const char* name, Arguments... arguments)
   {
      gCalls += name;
      gCalls += '(';
      // The fold runs from left to right: the first argument adds no separator and clears the
      // flag, later ones add ", ". So record("f", 1, 2) appends "f(1, 2)" and a newline, and
      // record("f") appends "f()".
      bool first = true;
      ((gCalls += first ? "" : ", ", first = false, appendArgument(gCalls, arguments)), ...);
      gCalls += ")\n";
   }

   // How a function answers; the default is "nothing" (0, null or no result).
   template <class Tag>
   struct Answer
   {
      // The caller names Result and the arguments are deduced, so this one template fits any
      // signature. Result{} is 0 or null; for void the body is empty.
      template <class Result, class... Arguments>
      static Result call(Arguments...)
      {
         if constexpr (!std::is_void_v<Result>)
            return Result{};
      }
   };

// An empty type per function gives Answer something to be specialised on. The tags have to come
// before the specialisations, so the list is included here once just for them.
#define ZEMORA_FAKE_TAG(name) struct name##Tag {};
#define ZEMORA_GL_CORE(result, name, parameters, arguments) ZEMORA_FAKE_TAG(name)
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) ZEMORA_FAKE_TAG(name)
#define ZEMORA_GLU(result, name, parameters, arguments) ZEMORA_FAKE_TAG(name)
#define ZEMORA_WGL_PREFIXED(result, name, parameters, arguments) ZEMORA_FAKE_TAG(name)
#define ZEMORA_WGL(result, name, parameters, arguments) ZEMORA_FAKE_TAG(name)
#define ZEMORA_WGL_EXTENSION(result, name, parameters, arguments, groupBit) ZEMORA_FAKE_TAG(name)
#include "gl/glFunctionList.h"

   template <>
   struct Answer<glGetStringTag>
   {
      template <class Result>
      static Result call(GLenum name)
      {
         static const char* const kVendor = "Zemora test vendor";
         static const char* const kRenderer = "Fake renderer";
         static const char* const kVersion = "1.1 fake";
         // The extension text points into gExtensions, so the pointer holds only until the next
         // fakeGLSetExtensions. A name not handled here answers null.
         const char* text = name == GL_EXTENSIONS ? gExtensions.c_str()
                            : name == GL_VENDOR   ? kVendor
                            : name == GL_RENDERER ? kRenderer
                            : name == GL_VERSION  ? kVersion
                                                  : nullptr;
         return reinterpret_cast<Result>(text);
      }
   };

   template <>
   struct Answer<glGetIntegervTag>
   {
      template <class Result>
      static Result call(GLenum name, GLint* values)
      {
         // Writes a single value: 4 for the texture unit limit, 0 for any other name.
         if (values)
            *values = name == GL_MAX_TEXTURE_UNITS_ARB ? 4 : 0;
      }
   };

   template <>
   struct Answer<glGetFloatvTag>
   {
      template <class Result>
      static Result call(GLenum name, GLfloat* values)
      {
         if (values)
            *values = name == GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT ? 16.0f : 0.0f;
      }
   };

   template <>
   struct Answer<wglCreateContextTag>
   {
      // Each context is the address of the same variable: never null, and equal to any other
      // context made here.
      template <class Result>
      static Result call(WglDrawable) { return &gContext; }
   };

   template <>
   struct Answer<wglMakeCurrentTag>
   {
      template <class Result>
      static Result call(WglDrawable, WglContext) { return 1; }
   };

   template <>
   struct Answer<wglSwapBuffersTag>
   {
      // Fails for a null drawable, which lets a test see a failed swap.
      template <class Result>
      static Result call(WglDrawable drawable) { return drawable != nullptr; }
   };

   template <>
   struct Answer<wglDescribePixelFormatTag>
   {
      template <class Result>
      static Result call(WglDrawable, int format, unsigned bytes, WglPixelFormat* description)
      {
         // Formats count from 1 and the vector from 0. With three formats set, format 3 copies
         // element 2, while 0 and 4 leave the description untouched. A description smaller than
         // the structure is not written either.
         if (description && format >= 1 && format <= int(gPixelFormats.size()) && bytes >= sizeof(WglPixelFormat))
            *description = gPixelFormats[size_t(format - 1)];
         // The number of formats comes back whatever was asked, so a caller can pass a null
         // description first to learn how far to count.
         return int(gPixelFormats.size());
      }
   };

   struct Named
   {
      const char* name;
      void* address;
   };
   // Declared ahead of its contents: the look-up below needs the table, but the table needs the
   // addresses of functions that are defined after the look-up.
   extern const Named kExported[];

   template <>
   struct Answer<wglGetProcAddressTag>
   {
      template <class Result>
      static Result call(const char* name)
      {
         // The scan ends at the entry with a null name; a null argument never enters it. Only
         // extension rows are in the table, so a core function's name gets null, as
         // wglGetProcAddress does on Windows.
         for (const Named* entry = kExported; name && entry->name; ++entry)
            if (std::strcmp(entry->name, name) == 0)
               return reinterpret_cast<Result>(entry->address);
         return nullptr;
      }
   };
}

// Every name of the list, exported.
#define ZEMORA_FAKE_FUNCTION(result, name, parameters, arguments)                                  \
   FAKE_EXPORT result name parameters                                                              \
   {                                                                                               \
      record arguments_with_name(#name, arguments);                                                \
      return Answer<name##Tag>::call<result> arguments;                                            \
   }
// The list's arguments come with their own parentheses. Placing ZEMORA_FAKE_REST before them turns
// the pair into a macro call that strips them: "f" with (a, b) becomes ("f", a, b).
#define arguments_with_name(name, arguments) (name ZEMORA_FAKE_REST arguments)
// The comma appears only when there are arguments, so a function without any gives ("f") and not
// ("f", ).
#define ZEMORA_FAKE_REST(...) __VA_OPT__(, ) __VA_ARGS__
// Every kind of row gets the same body: record first, then answer. A look-up through
// wglGetProcAddress therefore shows up among the calls too.
#define ZEMORA_GL_CORE(result, name, parameters, arguments) ZEMORA_FAKE_FUNCTION(result, name, parameters, arguments)
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) ZEMORA_FAKE_FUNCTION(result, name, parameters, arguments)
#define ZEMORA_GLU(result, name, parameters, arguments) ZEMORA_FAKE_FUNCTION(result, name, parameters, arguments)
#define ZEMORA_WGL_PREFIXED(result, name, parameters, arguments) ZEMORA_FAKE_FUNCTION(result, name, parameters, arguments)
#define ZEMORA_WGL(result, name, parameters, arguments) ZEMORA_FAKE_FUNCTION(result, name, parameters, arguments)
#define ZEMORA_WGL_EXTENSION(result, name, parameters, arguments, groupBit) ZEMORA_FAKE_FUNCTION(result, name, parameters, arguments)
#include "gl/glFunctionList.h"

namespace
{
   // This third pass over the list takes only the extension rows and must follow the function
   // definitions, whose addresses it stores.
   const Named kExported[] = {
#define ZEMORA_FAKE_NAMED(name) {#name, reinterpret_cast<void*>(&name)},
#define ZEMORA_GL_EXTENSION(result, name, parameters, arguments, groupBit) ZEMORA_FAKE_NAMED(name)
#define ZEMORA_WGL_EXTENSION(result, name, parameters, arguments, groupBit) ZEMORA_FAKE_NAMED(name)
#include "gl/glFunctionList.h"
      {nullptr, nullptr},
   };
}

// ---- what the tests ask of the stand-in ------------------------------------------------------------
FAKE_EXPORT const char* fakeGLCalls()
{
   // Points into the live record: copy the text before the next GL call or clear, either of which
   // may change or move it.
   return gCalls.c_str();
}

FAKE_EXPORT void fakeGLClearCalls()
{
   gCalls.clear();
}

FAKE_EXPORT void fakeGLSetExtensions(const char* extensions)
{
   // The text is copied, so the caller's buffer may go. Null is turned into "" because a
   // std::string cannot be assigned from a null pointer.
   gExtensions = extensions ? extensions : "";
}

/// The formats wglDescribePixelFormat describes, numbered from 1.
FAKE_EXPORT void fakeGLSetPixelFormats(const WglPixelFormat* formats, int count)
{
   // Replaces the earlier formats with copies; a count of 0 or less leaves none.
   gPixelFormats.assign(formats, formats + (count > 0 ? count : 0));
}
