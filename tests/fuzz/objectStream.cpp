// Reads arbitrary bytes as a binary object file (what loadObject reads): a class name, the object's
// name, a field count and pairs, and for sets a member count and nested objects. Nothing may crash,
// loop or allocate without bound, whatever counts and nesting the bytes claim.

#include "console/console.h"
#include "sim/simBase.h"
#include "core/memStream.h"
#include "core/stringTable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
void quietListener(U32, const char*) {}

/// The console and the simulation, started on the first input; messages are not printed.
bool startSimulation()
{
   if (!StringTable)
      _StringTable::create();
   Con::init();
   Sim::init();
   Con::addOutputListener(&quietListener);
   return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 65536)
      return 0;
   static const bool started = startSimulation();
   (void)started;
   std::vector<U8> bytes(data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   if (SimObject* object = Sim::restoreObjectStream(&stream))
   {
      // Members of a loaded set are registered objects of their own: delete them with it.
      if (SimSet* set = dynamic_cast<SimSet*>(object); set && !dynamic_cast<SimGroup*>(object))
         while (!set->empty())
            set->last()->deleteObject();
      object->deleteObject();
   }
   return 0;
}
