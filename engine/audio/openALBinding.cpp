#include "audio/openALBinding.h"

#include "console/console.h"
#include "host/sharedLibrary.h"

#include <cstring>

#include <type_traits>

OpenAL::FunctionTable gOpenAL;

namespace
{
   Host::SharedLibrary* gLibrary = nullptr;

   /// The fallback of an entry point: does nothing and answers the type's zero (false, 0, 0.0,
   /// null), which reads as "no device". Output arguments stay as the caller preset them.
   template <typename Function>
   struct Fallback;
   template <typename Result, typename... Arguments>
   struct Fallback<Result (*)(Arguments...)>
   {
      static Result call(Arguments...)
      {
         if constexpr (!std::is_void_v<Result>)
            return Result{};
      }
   };

   // The error getters answer an error code, so a caller that checks for errors sees one.
   ALenum invalidValue() { return AL_INVALID_VALUE; }
   ALenum invalidEnum(const ALchar*) { return AL_INVALID_ENUM; }
   ALCenum invalidDevice(ALCdevice*) { return ALC_INVALID_DEVICE; }

   /// Sets the table entry from an untyped address.
   template <typename Function>
   void assign(Function& entry, void* address)
   {
      entry = reinterpret_cast<Function>(address);
   }

   /// Keeps the table whole once loaded: static construction fills the fallbacks before any code
   /// can call through it.
   struct FallbackInstaller
   {
      FallbackInstaller() { OpenAL::resetFunctions(); }
   } gFallbackInstaller;
}

void OpenAL::resetFunctions()
{
#define ZEMORA_OPENAL_FALLBACK(result, name, parameters) gOpenAL.name = &Fallback<result(*) parameters>::call;
   ZEMORA_OPENAL_CORE_FUNCTIONS(ZEMORA_OPENAL_FALLBACK)
   ZEMORA_OPENAL_EXTENSION_FUNCTIONS(ZEMORA_OPENAL_FALLBACK)
#undef ZEMORA_OPENAL_FALLBACK
   gOpenAL.alGetError = &invalidValue;
   gOpenAL.alGetEnumValue = &invalidEnum;
   gOpenAL.alcGetError = &invalidDevice;
}

bool OpenAL::bindFunctions()
{
   bool complete = true;
#define ZEMORA_OPENAL_BIND(result, name, parameters)                   \
   assign(gOpenAL.name, Host::findSharedLibrarySymbol(gLibrary, #name));                   \
   if (!gOpenAL.name)                                                  \
   {                                                                   \
      Con::error(" Missing OpenAL function '%s'", #name);              \
      complete = false;                                                \
   }
   ZEMORA_OPENAL_CORE_FUNCTIONS(ZEMORA_OPENAL_BIND)
#undef ZEMORA_OPENAL_BIND
   return complete;
}

bool OpenAL::bindExtensions()
{
   bool complete = true;
#define ZEMORA_OPENAL_BIND_EXTENSION(result, name, parameters)         \
   assign(gOpenAL.name, gOpenAL.alGetProcAddress(#name));              \
   if (!gOpenAL.name)                                                  \
   {                                                                   \
      Con::error(" Missing OpenAL Extension function '%s'", #name);    \
      gOpenAL.name = &Fallback<result(*) parameters>::call;            \
      complete = false;                                                \
   }
   ZEMORA_OPENAL_EXTENSION_FUNCTIONS(ZEMORA_OPENAL_BIND_EXTENSION)
#undef ZEMORA_OPENAL_BIND_EXTENSION
   return complete;
}

bool OpenAL::load(const char* soname)
{
   unload();
   // A bare soname only: a name with a directory part would let a file in the game's tree (which
   // downloads write into) stand in for the system library.
   if (!soname || !*soname || std::strchr(soname, '/'))
      return false;
   gLibrary = Host::openSharedLibrary(soname);
   if (!gLibrary)
      return false;
   if (!bindFunctions())
   {
      unload();
      return false;
   }
   bindExtensions();
   return true;
}

void OpenAL::unload()
{
   Host::closeSharedLibrary(gLibrary);
   gLibrary = nullptr;
   resetFunctions();
}

bool OpenAL::isLoaded()
{
   return gLibrary != nullptr;
}
