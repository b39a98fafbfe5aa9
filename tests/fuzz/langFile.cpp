// Loads arbitrary bytes as a language file. Nothing may crash, and every string read must fit the
// bytes it came from.

#include "core/memStream.h"
#include "core/stringTable.h"
#include "i18n/lang.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
   if (!StringTable)
      _StringTable::create();
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > (1u << 20))
      return 0;
   std::vector<uint8_t> bytes(data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   LangFile lang("fuzz");
   lang.load(&stream);
   size_t total = 0;
   for (U32 i = 0; i < lang.getStringCount(); i++)
      total += 1 + std::strlen(lang.getString(i));
   if (total > size || lang.getString(lang.getStringCount()))
      __builtin_trap();
   return 0;
}
