// Reads arbitrary bytes as a network packet of mixed fields: flags, integers of every width, ranged
// integers, quantised floats, unit vectors, raw bytes and compressed strings with prefix reuse.
// Nothing may crash or read outside the packet, whatever lengths and prefixes the bytes claim.

#include "core/bitStream.h"
#include "math/mPoint3.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size == 0 || size > 4096)
      return 0;
   // The first byte picks the order of the reads; the rest is the packet.
   const U8 plan = data[0];
   std::vector<U8> packet(data + 1, data + size);
   BitStream stream(packet.data(), U32(packet.size()));
   char history[256] = "";
   if (plan & 1)
      stream.setStringBuffer(history);

   char text[256];
   U8 raw[64];
   Point3F v;
   // Bounded: every field reads at least one bit or the stream has failed.
   for (int field = 0; field < 512 && stream.getCurPos() < stream.getReadLimit(); field++)
   {
      switch ((field + plan) % 9)
      {
      case 0: stream.readFlag(); break;
      case 1: stream.readInt(1 + (field * 7) % 32); break;
      case 2: stream.readIntInRange(-1000, 1000); break;
      case 3: stream.readFloat(1 + field % 31); break;
      case 4: stream.readSignedFloat(1 + field % 31); break;
      case 5: stream.readUnitVector(&v, 1 + field % 30); break;
      case 6: stream.readString(text); break;
      case 7: stream.readBytes(U32(field % sizeof(raw)), raw); break;
      default: stream.readString(text); break;
      }
      if (std::strlen(text) > 255 || std::strlen(history) > 255)
         __builtin_trap();
   }
   return 0;
}
