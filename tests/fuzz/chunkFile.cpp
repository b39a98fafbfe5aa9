// Loads arbitrary bytes as a chunk file. Nothing may crash, and a load that fails must leave no
// chunk behind; one that succeeds is deleted again.

#include "console/console.h"
#include "sim/simManager.h"
#include "sim/chunkFile.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
   if (!StringTable)
      _StringTable::create();
   Con::init();
   Sim::init();
   ResourceManager::create();
   initChunkMappings();
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > (1u << 20))
      return 0;
   std::vector<uint8_t> bytes(data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   const U32 before = Sim::getRootGroup()->size();
   ChunkFile file;
   const bool loaded = file.load(stream);
   if (loaded && file.mRoot)
      file.mRoot->deleteObject();
   if (Sim::getRootGroup()->size() != before)
      __builtin_trap();
   return 0;
}
