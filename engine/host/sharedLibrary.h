#pragma once
// Libraries loaded by name at run time (the OpenGL and GLU libraries, the sound library, the
// optional libraries of the display devices). The engine asks for libraries by the names it has
// always used ("opengl32", "glu32", "opengl2d3d.dll", "glide2x" ...); the host maps those to the
// Linux files that stand for them and passes any other name (a path, or a file name the loader
// searches for) unchanged.

namespace Host
{
   struct SharedLibrary;

   /// The file the loader is asked for: the Linux name of a known system library, else `name`.
   const char* sharedLibraryFileName(const char* name);

   /// Loads the library; null when it cannot be found or loaded.
   SharedLibrary* openSharedLibrary(const char* name);
   /// Why the last openSharedLibrary on this thread failed, in the loader's words; null when it
   /// does not say. Read it right after the failure: the loader keeps only its latest reason.
   const char* sharedLibraryError();
   /// The address of an exported symbol; null when the library does not export it.
   void* findSharedLibrarySymbol(SharedLibrary* library, const char* symbol);
   void closeSharedLibrary(SharedLibrary* library);
}
