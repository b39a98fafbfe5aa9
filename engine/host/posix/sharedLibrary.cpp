#include "host/sharedLibrary.h"

#include <cstring>
#include <dlfcn.h>

bool Host::SharedLibrary::open(const char* soname)
{
   close();
   if (!soname || !*soname || std::strchr(soname, '/'))
      return false;
   // Local binding keeps the library's symbols out of the global scope, so nothing else the
   // process loads later binds to them by accident.
   mHandle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
   return mHandle != nullptr;
}

void Host::SharedLibrary::close()
{
   if (mHandle)
      ::dlclose(mHandle);
   mHandle = nullptr;
}

void* Host::SharedLibrary::findSymbol(const char* name) const
{
   return mHandle && name ? ::dlsym(mHandle, name) : nullptr;
}
