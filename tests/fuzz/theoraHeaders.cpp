// Reads arbitrary bytes as an Ogg Theora video: the page sync, the search for the Theora and
// Vorbis streams, their header packets, and the size checks before any frame is allocated.
// Nothing may crash, read outside the input or allocate what a lying header asks for.

#include "core/memStream.h"
#include "video/theoraPlayer.h"
#include "fuzzConsole.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 65536)
      return 0;
   FuzzConsole::startOnce();
   std::vector<U8> bytes(data, data + size);
   TheoraTexture player;
   // No decode thread: the headers alone are under test here, and the player owns the stream.
   player.setStream(new MemStream(U32(bytes.size()), bytes.data(), true, false), "fuzz.ogv", false, false);
   return 0;
}
