/*
 * Loads SDL at most once and routes the calls that may come before loading. The outcome stays in
 * gState: only loadSdl changes it, and gFunctions is called only when it is Loaded. The define
 * must precede the header, or SDL_WasInit below would expand to wasInit itself.
 */
#define ZEMORA_SDL_TABLE_ITSELF
#include "host/sdl/sdlFunctions.h"

#include <string>

namespace
{
   enum class State
   {
      Untried,
      Loaded,
      Missing,
   };
   State gState = State::Untried;
   std::string gLoadError;
}

Host::Sdl::Functions Host::Sdl::gFunctions;

bool Host::Sdl::loadSdl()
{
   if (gState != State::Untried)
      return gState == State::Loaded;
   // Set before the attempt, so both failure returns leave Missing and later calls answer false
   // without retrying.
   gState = State::Missing;
   // The library's run-time name: the one its development package links against.
   static const char* const kLibrary = "libSDL2-2.0.so.0";
   const LibraryBinding binding = bindLibraryFunctions(kLibrary, gFunctions);
   if (!binding.loaded)
   {
      const char* reason = sharedLibraryError();
      gLoadError = std::string(kLibrary) + " could not be loaded: " + (reason ? reason : "not found");
      return false;
   }
   if (binding.missing)
   {
      // An SDL older than the one the engine was built with: nothing of it is used.
      gLoadError = std::string(kLibrary) + " has no " + binding.missing;
      return false;
   }
   gState = State::Loaded;
   return true;
}

bool Host::Sdl::isSdlLoaded()
{
   return gState == State::Loaded;
}

Uint32 Host::Sdl::wasInit(Uint32 flags)
{
   return gState == State::Loaded ? gFunctions.SDL_WasInit(flags) : 0;
}

int Host::Sdl::initSubSystem(Uint32 flags)
{
   // SDL's own failure value, so callers comparing with 0 need no separate load check.
   return loadSdl() ? gFunctions.SDL_InitSubSystem(flags) : -1;
}

const char* Host::Sdl::getError()
{
   if (gState == State::Loaded)
      return gFunctions.SDL_GetError();
   return gLoadError.empty() ? "SDL is not loaded" : gLoadError.c_str();
}
