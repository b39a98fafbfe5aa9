#pragma once
// Libraries the engine binds by name at run time instead of linking (OpenAL, OpenGL): opened by
// their soname through the system's normal library search, looked up by symbol, closed.
//
// Only bare sonames are accepted. A name with a directory part would let a file inside the game's
// tree (which downloads write into) or the working directory stand in for a system library; the
// system search never looks there unless the environment asks it to.

namespace Host
{
   class SharedLibrary
   {
   public:
      SharedLibrary() = default;
      ~SharedLibrary() { close(); }
      SharedLibrary(const SharedLibrary&) = delete;
      SharedLibrary& operator=(const SharedLibrary&) = delete;

      /// Closes any library held, then opens soname (a bare file name such as "libopenal.so.1").
      /// False when the name has a directory part or the library cannot be loaded.
      bool open(const char* soname);
      void close();
      bool isOpen() const { return mHandle != nullptr; }
      /// The address of an exported symbol, or null.
      void* findSymbol(const char* name) const;

   private:
      void* mHandle = nullptr;
   };
}
