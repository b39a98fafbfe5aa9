// What script objects cost in the engine's heap. A scene keeps tens of thousands of objects, each
// usually with a few fields and filed in a global array, so the bytes of one such object (its
// blocks with their headers, its fields, its array element and that element's name) are held to
// a bound: a layout or allocation change that makes every object dearer shows here.

#include "platform/memoryManager.h"
#include "platform/threadHeapCache.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>

// The sanitizer builds hand allocations to their runtime, where the manager sees none of them.
#if !defined(ZEMORA_SYSTEM_ALLOCATOR) && !defined(ZEMORA_SANITIZER_OWNS_OPERATOR_NEW)
namespace
{
   /// Bytes of the engine's heap in blocks not free (payloads and headers), once the calling
   /// thread's cache has gone back to the manager.
   U64 heapBytesInUse()
   {
      ThreadHeapCache::flushCurrentThread();
      const MemoryManager::Stats s = MemoryManager::global().stats();
      return s.pageBytes - s.freeBytes - U64(s.freeBlocks) * MemoryManager::BlockHeaderSize;
   }

   /// Heap bytes per object of `count` script objects made and kept in a global array, with the
   /// three fields of the object benchmark or with none. Each call uses indexes of its own, as the
   /// names of array elements stay interned. Many objects, so that a table doubling on the way
   /// counts as the few bytes per object it is.
   double bytesPerObject(S32 firstIndex, S32 count, bool withFields)
   {
      runScript("function objectMemoryFill(%from, %to, %withFields) {"
                "  for (%i = %from; %i < %to; %i++) {"
                "    %o = new ScriptObject();"
                "    if (%withFields) { %o.x = %i; %o.y = %i * 2; %o.label = \"item\" @ %i; }"
                "    $ObjectMemory::kept[%i] = %o; } }");
      // A first round settles what the first call of anything allocates once.
      const std::string fields = withFields ? "1" : "0";
      runScript("objectMemoryFill(" + std::to_string(firstIndex) + ", " + std::to_string(firstIndex + 64) + ", " +
                fields + ");");
      const U64 before = heapBytesInUse();
      runScript("objectMemoryFill(" + std::to_string(firstIndex + 64) + ", " + std::to_string(firstIndex + 64 + count) +
                ", " + fields + ");");
      return double(heapBytesInUse() - before) / count;
   }
}

TEST(ObjectMemory, ScriptObjectsCostWhatTheyHold)
{
   startSimForTests();
   struct Case
   {
      bool withFields;
      double mostBytes;
   };
   // Today an object takes 144 bytes with its header, its array element 48, the element's
   // interned name about 48, the field dictionary 48 and three entries 112; the bounds leave room
   // for what the tables that grow by doubling (the string table's buckets, the root group's
   // list) add per object.
   const Case cases[] = {{false, 300}, {true, 470}};
   S32 firstIndex = 0;
   for (const Case& c : cases)
   {
      const double bytes = bytesPerObject(firstIndex, 20000, c.withFields);
      testing::Test::RecordProperty(c.withFields ? "bytesWithThreeFields" : "bytesEmpty", std::to_string(bytes));
      EXPECT_LE(bytes, c.mostBytes) << (c.withFields ? "three fields" : "no field");
      firstIndex += 30000;
   }
   runScript("for (%i = 0; %i < 60000; %i++) if (isObject($ObjectMemory::kept[%i])) $ObjectMemory::kept[%i].delete();"
             "deleteVariables(\"$ObjectMemory::*\");");
}
#endif
