#pragma once
// Tables of functions bound by name from a library loaded at run time. The engine binds the
// libraries that only some runs need (SDL, GTK, xkbcommon, RandR's client library, Theora) this
// way rather than linking them: a run that never opens a window, a menu, a gamma ramp or a video
// never pays the dynamic loader for them.
//
// A binding lists its functions once, as an X-macro, and its table takes its members and its
// look-ups from that list:
//
//    #define ZEMORA_XRANDR_FUNCTIONS(X) X(XRRAllocGamma) X(XRRFreeGamma)
//    struct XrandrFunctions
//    {
//       ZEMORA_XRANDR_FUNCTIONS(ZEMORA_LIBRARY_FUNCTION)
//       void findAll(Host::LibraryFunctionFinder& finder) { ZEMORA_XRANDR_FUNCTIONS(ZEMORA_FIND_LIBRARY_FUNCTION) }
//    };
//
// bindLibraryFunctions then fills a table whole or not at all: a library older than the one the
// engine was built with leaves the table empty rather than half callable.

#include "host/sharedLibrary.h"

/// A table's member for the library function `name`, typed as the library's header declares it.
#define ZEMORA_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
/// In a table's findAll(finder): looks the member `name` up under its own name.
#define ZEMORA_FIND_LIBRARY_FUNCTION(name) finder.find(name, #name);

namespace Host
{
   /// Looks functions up in one library, remembering the first it lacks.
   class LibraryFunctionFinder
   {
   public:
      explicit LibraryFunctionFinder(SharedLibrary* library) : mLibrary(library) {}

      template <class Function>
      void find(Function*& function, const char* name)
      {
         function = reinterpret_cast<Function*>(findSharedLibrarySymbol(mLibrary, name));
         if (!function && !mMissing)
            mMissing = name;
      }

      /// The first function not found; null while every one was.
      const char* missing() const { return mMissing; }

   private:
      SharedLibrary* mLibrary;
      const char* mMissing = nullptr;
   };

   /// How binding a table went.
   struct LibraryBinding
   {
      /// The library was found and loaded (sharedLibraryError says why not).
      bool loaded = false;
      /// The first function the library lacks; null when it has them all.
      const char* missing = nullptr;

      bool bound() const { return loaded && !missing; }
   };

   /// Loads `libraryName` and fills `table` with every function its findAll looks up. When the
   /// library lacks any of them the library is closed again and `table` is left as it was; once
   /// bound, the library stays loaded for the rest of the run.
   template <class Table>
   LibraryBinding bindLibraryFunctions(const char* libraryName, Table& table)
   {
      LibraryBinding binding;
      SharedLibrary* library = openSharedLibrary(libraryName);
      if (!library)
         return binding;
      binding.loaded = true;
      LibraryFunctionFinder finder(library);
      Table found;
      found.findAll(finder);
      binding.missing = finder.missing();
      if (binding.missing)
         closeSharedLibrary(library);
      else
         table = found;
      return binding;
   }
}
