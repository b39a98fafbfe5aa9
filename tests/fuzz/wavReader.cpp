// Reads arbitrary bytes as a RIFF WAV file: chunk sizes that lie, chunks in any order, odd sizes,
// truncated data. Nothing may crash, read outside the file or allocate more than the file holds.
//
// Seeds from sox: float32.wav is `sox -n -r 8000 -c 1 -b 32 -e floating-point float32.wav synth
// 0.01 sine 440` (format tag 3), extensible6.wav `sox -n -r 8000 -c 6 -b 16 extensible6.wav synth
// 0.005 sine 440` (format tag 0xFFFE).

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
