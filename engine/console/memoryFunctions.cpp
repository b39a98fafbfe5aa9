// The script functions of the memory manager.

#include "console/console.h"
#include "platform/platformMemory.h"

CONSOLE_FUNCTION_GROUP_BEGIN(Memory, "Memory manager utility functions.");

// The bounds 1, 1 count the function's own name, so scripts pass no arguments; the report goes to
// the console and nothing comes back to the caller.
CONSOLE_FUNCTION(FreeMemoryDump, void, 1, 1,
                 "() Use the freeMemoryDump function to dump the current 'memory free' statistics to the console.\n"
                 "This does not print how much memory is free, but rather an analysis of 'free chunks' of memory\n"
                 "@return No return value.")
{
   Memory::freeMemoryDump();
}

CONSOLE_FUNCTION_GROUP_END(Memory);
