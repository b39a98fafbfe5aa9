// Reads arbitrary bytes as a RIFF WAV file: chunk sizes that lie, chunks in any order, odd sizes,
// truncated data. Nothing may crash, read outside the file or allocate more than the file holds.

#include "audio/audioBuffer.h"
#include "core/memStream.h"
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
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   AudioBuffer::Pcm pcm;
   if (AudioBuffer::decodeWAV(stream, "fuzz.wav", pcm) && pcm.data.size() > size)
      __builtin_trap();
   return 0;
}
