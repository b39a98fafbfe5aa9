// Reads arbitrary bytes as the effect part of a particle effect's stream (what loadEffect reads
// after the scene object's own part): graphs by name, the selection, emitters with their graphs
// and settings, the play state. Nothing may crash, loop or allocate without bound, whatever counts,
// names, versions and values the bytes claim; a failed load leaves the effect's emitters alone.

#include "Z2D/z2dParticleEffect.h"
#include "Z2D/z2dSceneGraph.h"
#include "console/console.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "sim/simBase.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
void quietListener(U32, const char*) {}

struct Target
{
   z2dParticleEffect* effect = nullptr;
   /// The scene object's part of the effect's stream, which every input follows.
   std::vector<U8> prefix;
};

/// The console, the simulation and one effect in a scene, made on the first input.
Target start()
{
   if (!StringTable)
      _StringTable::create();
   Con::init();
   Sim::init();
   Con::addOutputListener(&quietListener);
   Target target;
   z2dSceneGraph* graph = new z2dSceneGraph();
   graph->registerObject();
   target.effect = new z2dParticleEffect();
   target.effect->registerObject();
   graph->addToScene(target.effect);
   std::vector<U8> buffer(1 << 16);
   MemStream out(U32(buffer.size()), buffer.data(), false, true);
   target.effect->saveStream(out, z2dNextSerialiseKey(), 1);
   const std::string saved(reinterpret_cast<const char*>(buffer.data()), out.getPosition());
   target.prefix.assign(buffer.begin(), buffer.begin() + saved.find("2DPF"));
   return target;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 65536)
      return 0;
   static Target target = start();
   std::vector<U8> bytes = target.prefix;
   bytes.insert(bytes.end(), data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   z2dLoadedObjects none;
   const U32 before = target.effect->getEmitterCount();
   if (!target.effect->loadStream(stream, target.effect->getSceneGraph(), none, true) &&
       target.effect->getEmitterCount() != before)
      __builtin_trap();
   return 0;
}
