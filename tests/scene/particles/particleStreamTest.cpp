// The particle streams against bytes Python's construct wrote from the layouts: emitters of the
// three versions, saved again byte for byte, broken emitter streams that must change nothing, and
// live particles carried through a stream.

#include "scene/particles/particleStreamFixtures.h"
#include "scene/particles/particleEffect.h"
#include "scene/debugStats.h"
#include "scene/particles/particleEmitter.h"
#include "core/memStream.h"
#include "sim/simManager.h"
#include "sim/simSet.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
   // Feeds prepared byte strings to emitters and effects through memory streams, looks at the
   // result through script calls, then saves the object and compares bytes. newEffect starts the
   // simulation and replaces an effect of the same name; emitters are then added to it or created
   // by a load. Saving is also how the tests prove that a failed load changed nothing: the bytes
   // before and after must be equal. Repeated saves of one emitter need different keys, since a
   // second save under the same key writes nothing. Emitters are counted over the whole
   // simulation, so tests delete their effects at the end.
   z2dParticleEffect* newEffect(const std::string& name)
   {
      startSimForTests();
      runScript("if (isObject(" + name + ")) " + name + ".delete();"
                "$ParticleStreamScene = new z2dSceneGraph();"
                "new z2dParticleEffect(" + name + ");" + name + ".addToScene($ParticleStreamScene);");
      return dynamic_cast<z2dParticleEffect*>(scriptObject(name));
   }

   // Takes the bytes by value, so the stream points into a writable copy that lives until the load
   // has returned.
   bool loadEmitter(z2dParticleEmitter& emitter, std::string bytes)
   {
      MemStream stream(U32(bytes.size()), bytes.data(), true, false);
      return emitter.loadStream(stream);
   }

   // Returns just the bytes written, up to the stream's position, including zero bytes; a save
   // that writes nothing gives an empty string. The stream must fit into 65536 bytes. The caller
   // picks a key not yet used for this emitter.
   std::string saveEmitter(z2dParticleEmitter& emitter, S32 key)
   {
      std::vector<char> buffer(1 << 16);
      MemStream stream(U32(buffer.size()), buffer.data(), false, true);
      EXPECT_TRUE(emitter.saveStream(stream, key, 1));
      return std::string(buffer.data(), stream.getPosition());
   }

   /// The results of calls on the emitter, joined by blanks.
   std::string read(z2dParticleEmitter* emitter, std::initializer_list<const char*> calls)
   {
      std::string joined;
      for (const char* call : calls)
         joined += (joined.empty() ? "" : " ") + runScript("return " + std::string(emitter->getIdString()) + "." + call + ";");
      return joined;
   }
}

TEST(Z2DParticleStreams, EmitterStreamsOfEveryVersionLoadAndTheCurrentOneSavesByteForByte)
{
   z2dParticleEffect* effect = newEffect("EmitterStreamEffect");
   for (int version : {1, 2, 3})
   {
      z2dParticleEmitter* emitter = effect->addEmitter(nullptr);
      ASSERT_NE(emitter, nullptr);
      // Gives the collision status a known value before the load. Versions 1 and 2 do not carry it
      // and must leave the 1 in place, while version 3 overwrites it with 0.
      runScript(std::string(emitter->getIdString()) + ".setEmitterCollisionStatus(true);");
      ASSERT_TRUE(loadEmitter(*emitter, particleStreamFixture("emitter-" + std::to_string(version) + ".bin"))) << version;
      EXPECT_EQ(read(emitter, {"getEmitterName()"}), "Sparks");
      EXPECT_EQ(read(emitter, {"getEmitterType()"}), "AREA");
      EXPECT_EQ(read(emitter, {"getParticleOrientationMode()"}), "RANDOM");
      EXPECT_EQ(read(emitter, {"getPivotPoint()"}), "0.250000 0.750000");
      EXPECT_EQ(read(emitter, {"getFixedForceAngle()", "getAlignAngleOffset()", "getRandomAngleOffset()", "getRandomArc()",
                               "getFixedAngleOffset()"}),
                "90 15 -30 45 12.5");
      EXPECT_EQ(read(emitter, {"getAlignKeepAligned()", "getFixedAspect()", "getUseEffectEmission()", "getLinkEmissionRotation()",
                               "getIntenseParticles()", "getSingleParticle()", "getAttachPositionToEmitter()",
                               "getAttachRotationToEmitter()", "getFirstInFrontOrder()"}),
                "1 0 0 1 1 0 1 1 0");
      EXPECT_EQ(read(emitter, {"getBlending()"}), version >= 2 ? "0 ONE ONE" : "1 SRC_ALPHA ONE_MINUS_SRC_ALPHA")
         << "version 1 keeps the blending the emitter had";
      EXPECT_EQ(read(emitter, {"getEffectCollisionStatus()"}), version >= 3 ? "0" : "1")
         << "versions before 3 keep the collision status";
      // Compares pointers, not text: the string table returns the same pointer for the same name.
      EXPECT_EQ(emitter->getGraphs().selectedName(), StringTable->insert("speed_life"));
      runScript(std::string(emitter->getIdString()) + ".selectGraph(quantity_base);");
      EXPECT_EQ(read(emitter, {"getGraphValue(250)"}), "25");
      runScript(std::string(emitter->getIdString()) + ".selectGraph(red_life);");
      EXPECT_EQ(read(emitter, {"getTimeRepeat()", "getValueScale()"}), "1 0.5");
      // The selected graph is part of the stream. Selecting the loaded one again undoes the
      // selections made for reading, or the save after the loop would differ from the fixture.
      runScript(std::string(emitter->getIdString()) + ".selectGraph(speed_life);");
   }
   // Emitters were added in the order of versions 1, 2 and 3, so index 2 is the one loaded from
   // the current version.
   z2dParticleEmitter* emitter = effect->getEmitter(2);
   const std::string current = particleStreamFixture("emitter-3.bin");
   EXPECT_EQ(saveEmitter(*emitter, 7), current) << "the loaded emitter writes the same bytes";
   EXPECT_EQ(saveEmitter(*emitter, 7), "") << "a second save under the same key writes nothing";

   // Saved, then loaded into another emitter, then saved again: the same bytes.
   z2dParticleEmitter* other = effect->addEmitter(nullptr);
   // Key 7 is spent for this emitter, so the save uses 8. The key itself leaves no trace in the
   // bytes, as the saves under 7 and 9 both equal the fixture.
   ASSERT_TRUE(loadEmitter(*other, saveEmitter(*emitter, 8)));
   EXPECT_EQ(saveEmitter(*other, 9), current);
   runScript("EmitterStreamEffect.delete();");
}

TEST(Z2DParticleStreams, BrokenEmitterStreamsFailAndChangeNothing)
{
   z2dParticleEffect* effect = newEffect("BrokenEmitterEffect");
   z2dParticleEmitter* emitter = effect->addEmitter(nullptr);
   // Gives the emitter a name, a selected graph and an extra key that differ from a new emitter's,
   // so that a load which resets it to defaults is noticed as well.
   runScript(std::string(emitter->getIdString()) + ".setEmitterName(Kept); " + emitter->getIdString() +
             ".selectGraph(quantity_base); " + emitter->getIdString() + ".addDataKey(1, 99);");
   const std::string original = saveEmitter(*emitter, 100);
   // Counts up with every save, since a repeated key would give an empty string and fail the
   // comparison.
   S32 key = 101;
   for (const char* kind : {"unknown-type", "unknown-orientation", "bad-blend", "particles", "truncated", "unknown-graph",
                            "huge-graph-count", "huge-particle-count"})
   {
      // A load may meet the error after reading many valid fields, so comparing the whole saved
      // stream also catches fields applied too early.
      EXPECT_FALSE(loadEmitter(*emitter, particleStreamFixture(std::string("emitter-") + kind + ".bin"))) << kind;
      EXPECT_EQ(saveEmitter(*emitter, key++), original) << kind << " changed the emitter";
   }
   runScript("BrokenEmitterEffect.delete();");
}

namespace
{
   // Uses a larger buffer than saveEmitter, 262144 bytes, because the effect's stream contains its
   // emitters. A new key from z2dNextSerialiseKey on each call lets the same effect be saved any
   // number of times.
   std::string saveEffect(z2dParticleEffect& effect)
   {
      std::vector<char> buffer(1 << 18);
      MemStream stream(U32(buffer.size()), buffer.data(), false, true);
      EXPECT_TRUE(effect.saveStream(stream, z2dNextSerialiseKey(), 1));
      return std::string(buffer.data(), stream.getPosition());
   }

   /// The scene object's part of an effect's stream: what comes before "2DPF".
   std::string sceneObjectPart(z2dParticleEffect& effect)
   {
      // The effect-body fixtures start at the marker, so tests put this part in front of them to
      // get a complete stream. If the marker is absent, the check fails and the whole stream is
      // returned.
      const std::string bytes = saveEffect(effect);
      const size_t at = bytes.find("2DPF");
      EXPECT_NE(at, std::string::npos);
      return bytes.substr(0, at);
   }

   // Loads into the scene the effect is already in, with an empty table of loaded objects.
   bool loadEffect(z2dParticleEffect& effect, std::string bytes)
   {
      MemStream stream(U32(bytes.size()), bytes.data(), true, false);
      z2dLoadedObjects none;
      return effect.loadStream(stream, effect.getSceneGraph(), none, true);
   }

   std::string names(z2dParticleEffect& effect)
   {
      std::string joined;
      // An empty slot shows as "?", so a missing emitter gives a readable failure instead of a
      // crash.
      for (U32 i = 0; i < effect.getEmitterCount(); ++i)
         joined += std::string(i ? " " : "") + (effect.getEmitter(i) ? effect.getEmitter(i)->getEmitterName() : "?");
      return joined;
   }

   // Counts the emitters directly in the root group, whichever effect they belong to; it does not
   // descend into nested groups. An emitter that a load created and forgot therefore still counts.
   U32 emittersInTheSimulation()
   {
      U32 count = 0;
      SimGroup* root = Sim::getRootGroup();
      for (U32 i = 0; i < root->size(); ++i)
         count += dynamic_cast<z2dParticleEmitter*>(root->at(i)) != nullptr;
      return count;
   }
}

TEST(Z2DParticleStreams, EffectStreamsOfBothVersionsRecreateTheEmittersAndSaveAgainByteForByte)
{
   z2dParticleEffect* effect = newEffect("EffectStreamEffect");
   const std::string prefix = sceneObjectPart(*effect);
   // An emitter that exists before the first load, so that replacing it can be seen in the names.
   effect->addEmitter(nullptr);
   for (int version : {1, 2})
   {
      ASSERT_TRUE(loadEffect(*effect, prefix + particleStreamFixture("effect-body-" + std::to_string(version) + ".bin"))) << version;
      // Places count from 0, so the unnamed second emitter of version 1 becomes Emitter_1.
      EXPECT_EQ(names(*effect), version == 1 ? "Sparks Emitter_1" : "Sparks Second")
         << "the loaded emitters replace the old; an unnamed one is named by its place in the stream";
      EXPECT_EQ(effect->getGraphs().selectedName(), StringTable->insert("quantity_scale"));
      EXPECT_EQ(runScript("return EffectStreamEffect.getEffectLifeMode();"), "CYCLE 2.500000");
      EXPECT_EQ(runScript("return EffectStreamEffect.getEffectCollisionStatus();"), version == 1 ? "1" : "0");
      runScript("EffectStreamEffect.selectGraph(speed_scale);");
      EXPECT_EQ(runScript("return EffectStreamEffect.getGraphValue(250);"), "2");
      EXPECT_EQ(runScript("return " + std::string(effect->getEmitter(1)->getIdString()) + ".getBlending();"),
                "0 ONE ONE");
      // The selection is saved too, and speed_scale was selected above for reading; the comparison
      // with the fixture after the loop needs quantity_scale back.
      runScript("EffectStreamEffect.selectGraph(quantity_scale);");
   }
   // One emitter was added by hand and two came with each load. If the replaced ones had stayed,
   // five would be found.
   EXPECT_EQ(emittersInTheSimulation(), 2u) << "the replaced emitters are gone";
   const std::string saved = saveEffect(*effect);
   // Compares from the marker on, since the part before it came from this effect and not from the
   // fixture.
   EXPECT_EQ(saved.substr(saved.find("2DPF")), particleStreamFixture("effect-body-2.bin")) << "the effect part is written as read";

   z2dParticleEffect* other = newEffect("EffectStreamOther");
   ASSERT_TRUE(loadEffect(*other, saved));
   const std::string again = saveEffect(*other);
   EXPECT_EQ(again.substr(again.find("2DPF")), saved.substr(saved.find("2DPF"))) << "save, load and save again";
   runScript("EffectStreamEffect.delete(); EffectStreamOther.delete();");
   // Deleting the effects must take their emitters with them.
   EXPECT_EQ(emittersInTheSimulation(), 0u);
}

TEST(Z2DParticleStreams, HostileEffectStreamsFailQuicklyAndLeaveTheEffectAsItWas)
{
   z2dParticleEffect* effect = newEffect("HostileEffect");
   const std::string prefix = sceneObjectPart(*effect);
   // Sets a name, a graph key, a selection and a life mode that a new effect does not have, so
   // that a partial load or a reset shows up in the saved bytes.
   runScript("HostileEffect.addEmitter().setEmitterName(Kept); HostileEffect.selectGraph(sizex_scale);"
             "HostileEffect.addDataKey(10, 7); HostileEffect.setEffectLifeMode(KILL, 4);");
   const std::string before = saveEffect(*effect);
   const std::string effectPart = before.substr(before.find("2DPF"));
   for (const char* kind : {"huge-emitter-count", "truncated", "unknown-mode", "bad-emitter", "unknown-graph"})
   {
      EXPECT_FALSE(loadEffect(*effect, prefix + particleStreamFixture(std::string("effect-body-") + kind + ".bin"))) << kind;
      EXPECT_EQ(names(*effect), "Kept") << kind;
      // The load can fail after some emitters have been created, as with a bad emitter in the
      // list. Those must be gone, and the one named Kept must remain.
      EXPECT_EQ(emittersInTheSimulation(), 1u) << kind << ": no emitter made for the stream stays behind";
      const std::string after = saveEffect(*effect);
      EXPECT_EQ(after.substr(after.find("2DPF")), effectPart) << kind << " changed the effect";
   }
   runScript("HostileEffect.delete();");
}

TEST(Z2DParticleStreams, LiveParticlesReadFromAStreamAndRoundTrip)
{
   z2dParticleEffect* effect = newEffect("LiveParticleEffect");
   z2dParticleEmitter* emitter = effect->addEmitter(nullptr);
   ASSERT_TRUE(loadEmitter(*emitter, particleStreamFixture("emitter-live.bin")));
   ASSERT_EQ(emitter->getActiveCount(), 2u);
   const z2dParticleNode* oldest = emitter->getOldestParticle();
   EXPECT_EQ(oldest->lifetime, 5.0f);
   EXPECT_EQ(oldest->age, 1.5f);
   EXPECT_EQ(oldest->position.x, 3.0f);
   EXPECT_EQ(oldest->position.y, 4.0f);
   // Colours travel as bytes, so 128 comes back as exactly 128 / 255 and needs no tolerance.
   EXPECT_EQ(oldest->colour.green, 128 / 255.0f);
   EXPECT_EQ(oldest->colour.alpha, 200 / 255.0f);
   EXPECT_EQ(oldest->next->position.x, -7.0f);

   // A simulated emitter saved and read into another keeps ages, positions and colours (to 1/255).
   z2dParticleEmitter* source = effect->addEmitter(nullptr);
   // 0.3 x 255 is 76.5, not a whole byte, so the green channel really loses precision in the
   // stream and puts the tolerance below to use.
   runScript(std::string(source->getIdString()) + ".selectGraph(quantity_base);" + source->getIdString() +
             ".setDataKeyValue(0, 300);" + source->getIdString() + ".selectGraph(green_life);" + source->getIdString() +
             ".setDataKeyValue(0, 0.3);");
   z2dDebugStats stats;
   // Twenty ticks are 0.64 s, at 300 per second about 192 particles.
   for (int i = 0; i < 20; ++i)
      source->integrateParticles(0, 0.032f, stats);
   ASSERT_GT(source->getActiveCount(), 100u);
   const std::string bytes = saveEmitter(*source, 500);
   z2dParticleEmitter* copy = effect->addEmitter(nullptr);
   ASSERT_TRUE(loadEmitter(*copy, bytes));
   ASSERT_EQ(copy->getActiveCount(), source->getActiveCount());
   // Walks both lists in step from the oldest particle. The equal counts asserted above make them
   // end together, so no particle is left out.
   for (const z2dParticleNode *a = source->getOldestParticle(), *b = copy->getOldestParticle(); a && b; a = a->next, b = b->next)
   {
      EXPECT_EQ(a->age, b->age);
      EXPECT_EQ(a->position.x, b->position.x);
      EXPECT_EQ(a->position.y, b->position.y);
      EXPECT_EQ(a->velocity.x, b->velocity.x);
      EXPECT_NEAR(a->colour.green, b->colour.green, 1.0f / 255.0f);
   }
   // Holds although colours were rounded, because a value already rounded to a byte gives the same
   // byte again.
   EXPECT_EQ(saveEmitter(*copy, 501), bytes) << "the copy writes what it read";
   runScript("LiveParticleEffect.delete();");
}

TEST(Z2DParticleStreams, HostileEmissionGraphsAndAccumulatorsEmitNothing)
{
   z2dParticleEffect* effect = newEffect("HostileEmissionEffect");
   z2dParticleEmitter* emitter = effect->addEmitter(nullptr);
   // The accumulator expected directly after loading: 1e30 is kept as read, whereas the negative
   // one has become 0.
   struct Case
   {
      const char* name;
      F32 accumulator; // as read
   } const cases[] = {{"emitter-negative-quantity.bin", 1e30f}, {"emitter-negative-accumulator.bin", 0.0f}};
   for (const auto& [name, accumulator] : cases)
   {
      ASSERT_TRUE(loadEmitter(*emitter, particleStreamFixture(name))) << name;
      EXPECT_EQ(emitter->getEmissionAccumulator(), accumulator) << name;
      z2dDebugStats stats;
      // A hundred ticks, 3.2 s, let an error build up: a negative rate must neither emit from the
      // stored 1e30 nor drive the accumulator to infinity.
      for (int i = 0; i < 100; ++i)
         emitter->integrateParticles(0, 0.032f, stats);
      EXPECT_EQ(emitter->getActiveCount(), 0u) << name;
      EXPECT_TRUE(std::isfinite(emitter->getEmissionAccumulator())) << name;
   }
   // A huge accumulator with a real rate emits at most the live limit, once, and drops the rest.
   z2dParticleEmitter* flooded = effect->addEmitter(nullptr);
   // At 1000 per second a particle costs 0.001 s, so this would ask for about 1e33 particles in
   // one tick. The limit has to end the emission, or the loop would not finish.
   flooded->setEmissionAccumulator(1e30f);
   runScript(std::string(flooded->getIdString()) + ".selectGraph(quantity_base);" + flooded->getIdString() +
             ".setDataKeyValue(0, 1000);");
   z2dDebugStats stats;
   flooded->integrateParticles(0, 0.032f, stats);
   EXPECT_EQ(flooded->getActiveCount(), z2dParticleEmitter::MaxLiveParticles);
   // The excess is thrown away rather than kept, so the next tick does not start another flood.
   EXPECT_EQ(flooded->getEmissionAccumulator(), 0.0f);
   flooded->clearParticles();
   runScript("HostileEmissionEffect.delete();");
}
