// Feeds arbitrary text to the lexer, the parser and the code generator. Nothing may crash, and
// whatever compiles must load back through the compiled-script reader's verification: the
// compiler never writes a file the reader would refuse.

#include "fuzzConsole.h"

#include "script/codeBlock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   FuzzConsole::startOnce();
   if (size > 64 * 1024)
      return 0;
   std::string text(reinterpret_cast<const char*>(data), size);
   CodeBlock compiler;
   U8* compiled = nullptr;
   U32 compiledSize = 0;
   if (!compiler.compileToBuffer("fuzz.cs", text.c_str(), compiled, compiledSize))
      return 0;
   CodeBlock loaded;
   bool accepted = loaded.readFromMemory(nullptr, compiled + 4, compiledSize - 4);
   delete[] compiled;
   if (!accepted)
      std::abort();
   return 0;
}
