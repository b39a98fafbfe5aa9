// Feeds arbitrary bytes to the debugger's input side as a client would send them, in chunks of
// varying size: the line buffer cuts them into lines and the parser reads each as a command.
// Nothing may crash, read outside the buffer or lose the protocol's rules on what a line is.

#include "remote/telnetDebuggerCommands.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size == 0 || size > 16384)
      return 0;
   // The first byte sets the chunk size of the reads; the rest is what the client sent.
   const size_t chunk = size_t(data[0] % 64) + 1;
   DebuggerLineBuffer buffer;
   std::string line;
   for (size_t at = 1; at < size;)
   {
      U32 count = U32(size - at < chunk ? size - at : chunk);
      if (count > buffer.freeBytes())
         count = buffer.freeBytes();
      std::memcpy(buffer.freeSpace(), data + at, count);
      buffer.commit(count);
      at += count;
      while (buffer.nextLine(line))
      {
         // A line is never empty, ends in its one line feed and holds no other line end or zero.
         if (line.size() < 2 || line.back() != '\n' || line.find_first_of(std::string("\r\n\0", 3)) != line.size() - 1)
            std::abort();
         DebuggerCommand command = parseDebuggerCommand(line);
         if (command.kind == DebuggerCommand::BreakSet && command.text.empty())
            std::abort();
      }
      if (buffer.isFull())
         buffer.clear();  // the debugger cuts such a client off
   }
   return 0;
}
