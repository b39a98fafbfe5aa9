// Feeds arbitrary bytes to the zip archive reader: the directory, every entry's local header and
// its decrypting and inflating streams. Nothing may crash, hang or read outside the input.

#include "console/console.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "core/zip/zipArchive.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
   if (!StringTable)
      _StringTable::create();
   Con::init();
   Con::setVariable("$Pref::Zip::Verbose", "1");
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > (1u << 20))
      return 0;
   std::vector<uint8_t> bytes(data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   Zip::ZipArchive archive;
   if (!archive.openArchiveStream(&stream, Zip::ZipArchive::Read))
      return 0;

   std::vector<uint8_t> buffer(4096);
   for (U32 i = 0; i < archive.numEntries() && i < 64; ++i)
   {
      Stream* entry = archive.openFile(&archive[i]);
      if (!entry)
         continue;
      // Bound the work: a tiny entry may claim gigabytes.
      for (int piece = 0; piece < 64; ++piece)
      {
         const U32 before = entry->getPosition();
         if (!entry->read(U32(buffer.size()), buffer.data()) || entry->getStatus() != Stream::Ok ||
             entry->getPosition() == before)
            break;
      }
      entry->setPosition(0);
      if (entry->getStreamSize() < (1u << 22))
         entry->setPosition(entry->getStreamSize() / 2);
      archive.closeFile(entry);
   }
   archive.findNode("a/b/c.txt");
   archive.closeArchive();
   return 0;
}
