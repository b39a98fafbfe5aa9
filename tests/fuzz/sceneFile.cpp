// Reads arbitrary bytes as a scene file into a scene graph: the "2DSG" header and fields, class
// names, and every object's "2DSO" stream with its "2DPM" physics and its kind's stream. Nothing may
// crash, loop or allocate without bound, whatever counts, names and values the bytes claim, and a
// failed load must leave the graph empty.

#include "scene/sceneGraph.h"
#include "console/console.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "sim/simBase.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
void quietListener(U32, const char*) {}

/// The console, the simulation and one scene graph, made on the first input; messages are not
/// printed.
z2dSceneGraph* startScene()
{
   if (!StringTable)
      _StringTable::create();
   Con::init();
   Sim::init();
   Con::addOutputListener(&quietListener);
   z2dSceneGraph* graph = new z2dSceneGraph;
   if (!graph->registerObject())
      std::abort();
   return graph;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 65536)
      return 0;
   static z2dSceneGraph* const graph = startScene();
   std::vector<U8> bytes(data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   z2dLoadedObjects loaded;
   const bool read = graph->loadStream(stream, graph, loaded, false);
   if (!read)
   {
      // What loadScene does after a failed read: the graph is emptied.
      graph->clearScene(true);
      if (graph->getSceneObjectCount() != 0)
         std::abort();
   }
   // A loaded scene is mounted again and then taken down for the next input.
   graph->performPostInit();
   graph->clearScene(true);
   graph->processSafeDeletes(true);
   return 0;
}
