#include "host/sharedLibrary.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstring>

namespace
{
   struct KnownLibrary
   {
      const char* engineName;
      const char* fileName;
   };

   // Mesa's libraries stand for the system OpenGL and GLU. The optional libraries of the display
   // devices (the Direct3D wrapper's pair, the 3dfx OpenGL and the Glide libraries) keep their
   // names in Linux form and are found by the loader's usual search.
   constexpr KnownLibrary kKnownLibraries[] = {
      {"opengl32", "libGL.so.1"},
      {"glu32", "libGLU.so.1"},
      {"opengl2d3d", "libopengl2d3d.so"},
      {"glu2d3d", "libglu2d3d.so"},
      {"3dfxvgl", "lib3dfxvgl.so"},
      {"glide2x", "libglide2x.so"},
      {"glide3x", "libglide3x.so"},
   };

   /// Windows names ignore case and may carry ".dll".
   bool sameLibraryName(const char* name, const char* engineName)
   {
      size_t length = std::strlen(engineName);
      if (strncasecmp(name, engineName, length) != 0)
         return false;
      return name[length] == '\0' || strcasecmp(name + length, ".dll") == 0;
   }
}

const char* Host::sharedLibraryFileName(const char* name)
{
   for (const KnownLibrary& known : kKnownLibraries)
      if (sameLibraryName(name, known.engineName))
         return known.fileName;
   return name;
}

Host::SharedLibrary* Host::openSharedLibrary(const char* name)
{
   if (!name || !*name)
      return nullptr;
   // RTLD_LOCAL keeps a stand-in library's names from answering for another library's.
   return static_cast<SharedLibrary*>(dlopen(sharedLibraryFileName(name), RTLD_NOW | RTLD_LOCAL));
}

const char* Host::sharedLibraryError()
{
   return dlerror();
}

void* Host::findSharedLibrarySymbol(SharedLibrary* library, const char* symbol)
{
   if (!library || !symbol)
      return nullptr;
   return dlsym(library, symbol);
}

void Host::closeSharedLibrary(SharedLibrary* library)
{
   if (library)
      dlclose(library);
}
