// The effect's "2DPF" stream after the scene object's: the effect graphs by name, the selected
// graph, the collision switch (from version 2), every emitter's "2DPE" stream in list order, and
// the play state. Versions 1 and 2 are read; version 2 is written.
//
// Reading is all or nothing for the effect's own part: the graphs are read into copies and the
// emitters into new emitters, and only a stream that read whole replaces the effect's graphs and
// emitters. The emitter count is only believed as far as the bytes left can hold emitters, and the
// read stops at the first emitter whose stream fails, so a hostile file never makes emitters
// beyond what it holds. A life mode outside its table fails the load.

#include "scene/particles/particleEffect.h"
#include "scene/particles/particleEmitter.h"
#include "console/console.h"
#include "sim/simManager.h"

#include <utility>
#include <vector>

namespace
{
   /// The fewest bytes an emitter's stream can take (a header and a body with no graphs).
   constexpr U32 kSmallestEmitterStream = 100;
}

struct z2dParticleEffectStream
{
   static bool read(z2dParticleEffect& effect, z2dStreamReader& in, S32 version)
   {
      U32 graphCount = 0;
      if (!in.read(graphCount).ok() || U64(graphCount) * 9 > in.bytesLeft())
         return false;
      std::vector<std::pair<z2dGraphField*, z2dGraphField>> graphs;
      for (U32 i = 0; i < graphCount; ++i)
      {
         char name[256];
         if (!in.readString(name).ok())
            return false;
         z2dGraphField* target = effect.mGraphs.find(name);
         if (!target)
            return false;
         z2dGraphField graph = *target;
         if (!graph.loadStream(in.stream()))
            return false;
         graphs.emplace_back(target, graph);
      }
      bool selected = false;
      char selectedName[256] = "";
      if (in.read(selected).ok() && selected)
         in.readString(selectedName);
      bool useEffectCollisions = effect.mUseEffectCollisions;
      if (version >= 2)
         in.read(useEffectCollisions);
      U32 emitterCount = 0;
      if (!in.read(emitterCount).ok() || U64(emitterCount) * kSmallestEmitterStream > in.bytesLeft())
         return false;

      // The emitters are made one by one as their streams read; the first that fails ends the
      // load and every emitter made for it goes again.
      std::vector<SimObjectId> made;
      auto discard = [&made] {
         for (SimObjectId id : made)
            if (SimObject* emitter = Sim::findObjectById(id))
               emitter->deleteObject();
         return false;
      };
      for (U32 i = 0; i < emitterCount; ++i)
      {
         z2dParticleEmitter* emitter = effect.makeEmitter();
         if (!emitter)
         {
            Con::warn("z2dParticleEmitter::loadStream - Unable to properly add emitter from disk");
            return discard();
         }
         made.push_back(emitter->getId());
         if (!emitter->loadStream(in.stream()))
            return discard();
         if (!*emitter->getEmitterName())
         {
            char name[32];
            std::snprintf(name, sizeof(name), "Emitter_%u", i);
            emitter->setEmitterName(name);
         }
      }
      bool playing = false, waiting = false, killOnStop = false;
      F32 age = 0.0f, effectTime = 0.0f;
      S32 mode = 0;
      in.read(playing).read(age).read(waiting).read(killOnStop).read(mode).read(effectTime);
      if (!in.ok() || !z2dParticleEffect::isLifeMode(mode))
         return discard();

      // Everything read: the effect takes it.
      for (auto& [target, graph] : graphs)
         *target = graph;
      if (selected)
         effect.mGraphs.select(selectedName);
      else
         effect.mGraphs.clearSelection();
      effect.mUseEffectCollisions = useEffectCollisions;
      effect.clearEmitters();
      for (SimObjectId id : made)
         if (Sim::findObjectById(id))
            effect.mEmitters.push_back(id);
      effect.mEffectPlaying = playing;
      effect.mEffectAge = age;
      effect.mWaitingForParticles = waiting;
      effect.mKillOnStop = killOnStop;
      effect.mEffectMode = mode;
      effect.mEffectTime = effectTime;
      return true;
   }

   static bool readVersion1(z2dParticleEffect& effect, z2dStreamReader& in, const z2dStreamContext&)
   {
      return read(effect, in, 1);
   }
   static bool readVersion2(z2dParticleEffect& effect, z2dStreamReader& in, const z2dStreamContext&)
   {
      return read(effect, in, 2);
   }

   static bool writeVersion2(z2dParticleEffect& effect, z2dStreamWriter& out, U32 key, U32 serial)
   {
      const std::vector<z2dGraphSelection>& graphs = effect.mGraphs.list();
      out.write(U32(graphs.size()));
      for (const z2dGraphSelection& entry : graphs)
         out.writeString(entry.name).require(out.ok() && entry.graph->saveStream(out.stream(), key));
      const bool selected = effect.mGraphs.selected() != nullptr;
      out.write(selected);
      if (selected)
         out.writeString(effect.mGraphs.selectedName());
      out.write(effect.mUseEffectCollisions);
      // Only live emitters are listed, so the count written is the count of streams that follow.
      std::vector<z2dParticleEmitter*> emitters;
      for (U32 i = 0; i < effect.getEmitterCount(); ++i)
         if (z2dParticleEmitter* emitter = effect.getEmitter(i))
            emitters.push_back(emitter);
      out.write(U32(emitters.size()));
      for (z2dParticleEmitter* emitter : emitters)
         out.require(out.ok() && emitter->saveStream(out.stream(), key, serial));
      out.write(effect.mEffectPlaying).write(effect.mEffectAge).write(effect.mWaitingForParticles);
      out.write(effect.mKillOnStop).write(effect.mEffectMode).write(effect.mEffectTime);
      return out.ok();
   }
};

namespace
{
   const z2dStreamClass kEffectStream{"z2dParticleEffect", z2dParticleEffect::StreamHeaderId};
   const z2dStreamVersion<z2dParticleEffect> kEffectVersions[] = {
      {1, false, z2dParticleEffectStream::readVersion1, nullptr},
      {2, false, z2dParticleEffectStream::readVersion2, z2dParticleEffectStream::writeVersion2},
   };
}

bool z2dParticleEffect::loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy)
{
   if (!Parent::loadStream(stream, graph, loaded, isCopy))
      return false;
   return z2dLoadVersionedStream(*this, kEffectStream, kEffectVersions, stream, {graph, &loaded, isCopy});
}

bool z2dParticleEffect::saveStream(Stream& stream, U32 key, U32 serial)
{
   if (!mEffectStreamKey.claim(key))
      return true;
   if (!Parent::saveStream(stream, key, serial))
      return false;
   return z2dSaveVersionedStream(*this, kEffectStream, kEffectVersions, stream, key, serial);
}
