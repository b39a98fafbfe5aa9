// Reads arbitrary bytes as an Ogg Vorbis file through the engine's stream callbacks and decodes
// it whole: damaged pages, lying lengths, odd channel counts. Nothing may crash or read outside
// the file.

#include "audio/audioBuffer.h"
#include "core/memStream.h"
#include "fuzzConsole.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 16384)
      return 0;
   FuzzConsole::startOnce();
   std::vector<U8> bytes(data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   AudioBuffer::Pcm pcm;
   AudioBuffer::decodeOgg(stream, "fuzz.ogg", pcm);
   return 0;
}
