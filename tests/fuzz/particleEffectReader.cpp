// Reads arbitrary bytes as the effect part of a particle effect's stream (what loadEffect reads
// after the scene object's own part): graphs by name, the selection, emitters with their graphs
// and settings, the play state. Nothing may crash, loop or allocate without bound, whatever counts,
// names, versions and values the bytes claim; a failed load leaves the effect's emitters alone.
// What loaded is then played for a few ticks, so that the emitters' update path (emission,
// particle set-up from the graphs, ageing, motion, the effect's life mode) meets the hostile
// values too.

#include "scene/particles/particleEffect.h"
#include "scene/particles/particleEmitter.h"
#include "scene/sceneGraph.h"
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
/// Plays the effect as loaded for a few ticks, then stops it and drops its particles. Kept well
/// inside a run's time: at most a few emitters, each emitting at most what its quantity graph's
/// upper bound allows (the bound an effect is made with, 1000 a second) over a fraction of a
/// second, so a hostile input cannot ask for hundreds of thousands of particles a tick.
void playBriefly(z2dParticleEffect* effect)
{
   constexpr U32 MaxEmitters = 4;
   constexpr F32 MaxQuantity = 1000.0f;
   constexpr U32 Ticks = 6;
   constexpr F32 Tick = 1.0f / 30.0f;
   const U32 emitters = effect->getEmitterCount();
   if (emitters == 0 || emitters > MaxEmitters)
      return;
   for (U32 i = 0; i < emitters; i++)
   {
      z2dParticleEmitter* emitter = effect->getEmitter(i);
      const z2dGraphField* quantity = emitter ? emitter->getGraphs().find("quantity_base") : nullptr;
      if (!quantity || !(quantity->getMinValue() <= quantity->getMaxValue()) || !(quantity->getMaxValue() <= MaxQuantity))
         return;
   }
   // Playing starts every emitter's emission afresh (no backlog carried from the stream).
   if (!effect->playEffect(false))
      return;
   z2dDebugStats stats;
   for (U32 tick = 0; tick < Ticks && effect->getIsEffectPlaying(); tick++)
      effect->integrateObject(F32(tick) * Tick, Tick, stats);
   effect->stopEffect(false, false);
   for (U32 i = 0; i < effect->getEmitterCount(); i++)
      if (z2dParticleEmitter* emitter = effect->getEmitter(i))
         emitter->clearParticles();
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
   if (!target.effect->loadStream(stream, target.effect->getSceneGraph(), none, true))
   {
      if (target.effect->getEmitterCount() != before)
         __builtin_trap();
      return 0;
   }
   playBriefly(target.effect);
   return 0;
}
