// The particle streams against bytes Python's construct wrote from the layouts: emitters of the
// three versions, saved again byte for byte, and broken emitter streams that must change nothing.

#include "Z2D/particleStreamFixtures.h"
#include "Z2D/z2dParticleEffect.h"
#include "Z2D/z2dParticleEmitter.h"
#include "core/memStream.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
   // Deletes a leftover object of that name before creating the new one, so the closing lookup by
   // name finds the fresh effect. The result is null when the object found is no particle effect.
   z2dParticleEffect* newEffect(const std::string& name)
   {
      startSimForTests();
      runScript("if (isObject(" + name + ")) " + name + ".delete();"
                "$ParticleStreamScene = new z2dSceneGraph();"
                "new z2dParticleEffect(" + name + ");" + name + ".addToScene($ParticleStreamScene);");
      return dynamic_cast<z2dParticleEffect*>(scriptObject(name));
   }

   // Takes the bytes by value because the stream needs a writable pointer, which a const string
   // would not give.
   bool loadEmitter(z2dParticleEmitter& emitter, std::string bytes)
   {
      MemStream stream(U32(bytes.size()), bytes.data(), true, false);
      return emitter.loadStream(stream);
   }

   // Returns just the bytes up to the stream's position, so an empty string means the save
   // succeeded but wrote nothing. That is what a repeated key gives, so callers pass a new key
   // whenever they want the full bytes. Streams must fit in 65536 bytes.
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
      // Asks through script by object id, so each value is compared as the text the console
      // prints.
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
      // Sets the status to the opposite of what the version 3 stream holds. After the load "0" can
      // then only come from the stream, and "1" shows that versions 1 and 2 left it alone.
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
      EXPECT_EQ(emitter->getGraphs().selectedName(), StringTable->insert("speed_life"));
      // The value getters work on the selected graph, so each graph has to be selected before it
      // is read.
      runScript(std::string(emitter->getIdString()) + ".selectGraph(quantity_base);");
      EXPECT_EQ(read(emitter, {"getGraphValue(250)"}), "25");
      runScript(std::string(emitter->getIdString()) + ".selectGraph(red_life);");
      EXPECT_EQ(read(emitter, {"getTimeRepeat()", "getValueScale()"}), "1 0.5");
      // Returns to the graph that was selected right after the load, so the byte comparison below
      // starts from the state the stream left.
      runScript(std::string(emitter->getIdString()) + ".selectGraph(speed_life);");
   }
   // Emitters count from 0 in the order they were added, so index 2 is the one loaded from version
   // 3.
   z2dParticleEmitter* emitter = effect->getEmitter(2);
   const std::string current = particleStreamFixture("emitter-3.bin");
   EXPECT_EQ(saveEmitter(*emitter, 7), current) << "the loaded emitter writes the same bytes";
   EXPECT_EQ(saveEmitter(*emitter, 7), "") << "a second save under the same key writes nothing";

   // Saved, then loaded into another emitter, then saved again: the same bytes.
   z2dParticleEmitter* other = effect->addEmitter(nullptr);
   ASSERT_TRUE(loadEmitter(*other, saveEmitter(*emitter, 8)));
   // Key 9 differs from the 8 used for the copy; the result must match the fixture, not merely the
   // first save.
   EXPECT_EQ(saveEmitter(*other, 9), current);
   runScript("EmitterStreamEffect.delete();");
}

TEST(Z2DParticleStreams, BrokenEmitterStreamsFailAndChangeNothing)
{
   z2dParticleEffect* effect = newEffect("BrokenEmitterEffect");
   z2dParticleEmitter* emitter = effect->addEmitter(nullptr);
   // Gives the emitter a name, a selected graph and a data key of its own, so that a load that
   // replaced part of them before failing would show in the saved bytes.
   runScript(std::string(emitter->getIdString()) + ".setEmitterName(Kept); " + emitter->getIdString() +
             ".selectGraph(quantity_base); " + emitter->getIdString() + ".addDataKey(1, 99);");
   // The saved bytes stand for the whole state of the emitter in the comparisons below.
   const std::string original = saveEmitter(*emitter, 100);
   // Goes up with each save, because a save under a used key is empty and would look like a
   // changed emitter.
   S32 key = 101;
   for (const char* kind : {"unknown-type", "unknown-orientation", "bad-blend", "particles", "truncated", "unknown-graph",
                            "huge-graph-count"})
   {
      EXPECT_FALSE(loadEmitter(*emitter, particleStreamFixture(std::string("emitter-") + kind + ".bin"))) << kind;
      // The same emitter serves all kinds, so a change made by one failed load is reported at that
      // kind first.
      EXPECT_EQ(saveEmitter(*emitter, key++), original) << kind << " changed the emitter";
   }
   runScript("BrokenEmitterEffect.delete();");
}
