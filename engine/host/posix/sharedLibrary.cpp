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

   // Mesa's libraries stand for the system OpenGL and GLU.
   constexpr KnownLibrary kKnownLibraries[] = {
      {"opengl32", "libGL.so.1"},
      {"glu32", "libGLU.so.1"},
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
