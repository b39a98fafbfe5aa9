// Feeds arbitrary bytes to the compiled-script reader: a damaged file must be refused with a
// console error, never crash, and a file that is accepted must be safe to list and to patch with
// breakpoints.

#include "fuzzConsole.h"

#include "script/codeBlock.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   FuzzConsole::startOnce();
   // Inputs are whole files; the reader gets what follows the version word, as exec hands it.
   if (size < 4 || size > (1u << 20))
      return 0;
   CodeBlock block;
   if (!block.readFromMemory(nullptr, data + 4, U32(size - 4)))
      return 0;
   block.disassemble();
   for (U32 i = 0; i < block.lineBreakPairCount; i++)
   {
      U32 line, opcode;
      block.lineAtIp(block.lineBreakPairs[i * 2 + 1], line, opcode);
      block.setBreakAtLine(line);
   }
   block.breakEverywhere();
   block.restoreAllBreaks();
   if (block.code[0] == Compiler::DeclareFunction)
   {
      char parameters[256];
      block.describeParameters(parameters, sizeof(parameters), 1);
   }
   return 0;
}
