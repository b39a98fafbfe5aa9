// Particles as the emitter simulates them: emission over ticks and the pool, the quad matrix,
// emission direction and the orientation modes, life graphs, the number and order of random
// draws (a reseeded generator replays an effect exactly), attachment, the responses of
// per-particle collisions against one static box, and live particles in emitter streams.

#include "scene/debugStats.h"
#include "scene/particles/particleEffect.h"
#include "scene/particles/particleEmitter.h"
#include "scene/streamBytes.h"
#include "console/console.h"
#include "core/memStream.h"
#include "math/mRandom.h"
#include "particleStreamFixtures.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
   // Drives one emitter step by step, without a game loop, and compares its particles with numbers
   // worked out by hand. EffectFixture supplies a scene, an effect and an emitter; the tests shape
   // graphs through key and keys, then either advance whole ticks or call createParticle,
   // updateParticle and collideParticles on a single particle, passing the life fraction and the
   // elapsed time themselves. Console preferences and the random generator are global, so tests
   // that depend on them set or seed them first. At 0.032 s a tick, 31 ticks make 0.992 s and 32
   // make 1.024 s, the first count past one second.
   constexpr F32 kTick = 0.032f;

   /// A new playing effect named name, in a new scene, with one emitter of default graphs.
   struct EffectFixture
   {
      std::string name;
      z2dParticleEffect* effect = nullptr;
      z2dParticleEmitter* emitter = nullptr;
      // Reset by tick before every step, so after tick(n) it describes the last step and not the
      // sum of all n.
      z2dDebugStats stats;

      // Deletes an effect left under the same name before making its own, and sets the quantity
      // scale to 1 so that emission follows the graphs alone. If the script makes no effect,
      // effect and emitter both stay null, and the helpers below dereference emitter without a
      // check.
      explicit EffectFixture(const std::string& effectName) : name(effectName)
      {
         startSimForTests();
         Con::setVariable("$pref::Z2D::particleEngineQuantityScale", "1");
         runScript("if (isObject(" + name + ")) " + name + ".delete();"
                   "$ParticleSimScene = new z2dSceneGraph();"
                   "new z2dParticleEffect(" + name + ");" + name + ".addToScene($ParticleSimScene);");
         effect = dynamic_cast<z2dParticleEffect*>(scriptObject(name));
         emitter = effect ? effect->addEmitter(nullptr) : nullptr;
      }
      // The isObject test lets a script delete the effect before the fixture goes out of scope.
      ~EffectFixture() { runScript("if (isObject(" + name + ")) " + name + ".delete();"); }

      std::string emitterName() const { return emitter->getIdString(); }
      /// Sets one key on a graph of the emitter (or, with onEffect, of the effect).
      void key(const char* graph, F32 value, bool onEffect = false)
      {
         // Graphs of the same kind of quantity exist on both objects, so the target decides which
         // one changes. After clearDataKeys the value goes to key 0 alone, which makes the graph
         // constant.
         const std::string object = onEffect ? name : emitterName();
         runScript(object + ".selectGraph(" + graph + ");" + object + ".clearDataKeys();" + object + ".setDataKeyValue(0, " +
                   std::to_string(value) + ");");
      }
      // Builds one script for all pairs and runs it once. The pairs must be in order of time,
      // starting at time 0.
      void keys(const char* graph, std::initializer_list<std::pair<F32, F32>> timeValues)
      {
         std::string script = emitterName() + ".selectGraph(" + graph + ");" + emitterName() + ".clearDataKeys();";
         bool first = true;
         for (const auto& [time, value] : timeValues)
         {
            // The first pair rewrites the value of the key that clearing leaves, and its time is
            // not used; later pairs add keys. So {{0, 1}, {1, 0}} sets key 0 to 1 and adds a key
            // of value 0 at time 1, a straight fall from 1 to 0.
            script += first ? emitterName() + ".setDataKeyValue(0, " + std::to_string(value) + ");"
                            : emitterName() + ".addDataKey(" + std::to_string(time) + ", " + std::to_string(value) + ");";
            first = false;
         }
         runScript(script);
      }
      // Steps the emitter alone; the effect's own age and life mode do not advance here. Tests of
      // those call integrateObject on the effect instead.
      void tick(U32 count = 1)
      {
         for (U32 i = 0; i < count; ++i)
         {
            stats.reset();
            emitter->integrateParticles(0.0f, kTick, stats);
         }
      }
   };

   // The tolerance is absolute, not relative, which suits the small coordinates compared here.
   bool near(F32 a, F32 b, F32 tolerance = 1e-4f) { return std::fabs(a - b) <= tolerance; }
}

TEST(Z2DParticleSimulation, EmissionFollowsTheRateTheAccumulatorAndTheQuantityScale)
{
   EffectFixture f("EmissionEffect");
   ASSERT_NE(f.emitter, nullptr);
   // Quantity 10 per second: 0.032, 0.064, 0.096 s emit nothing; 0.128 s emits one, 0.028 stays.
   const U32 expected[] = {0, 0, 0, 1};
   for (U32 i = 0; i < 4; ++i)
   {
      f.tick();
      EXPECT_EQ(f.emitter->getActiveCount(), expected[i]) << "tick " << i + 1;
   }
   // Four ticks gather 0.128 s, and one particle at 10 per second costs 0.1 s. The remainder must
   // be kept, or the average rate would fall below the graph's.
   EXPECT_NEAR(f.emitter->getEmissionAccumulator(), 0.028f, 1e-4f);
   EXPECT_EQ(f.stats.particlesUsed, 1u);
   EXPECT_EQ(f.stats.particlesFree, 16u) << "one block of sixteen nodes";

   // One row per way the preference and the graph combine; count is what must be alive after ticks
   // steps from an empty emitter.
   struct Case
   {
      const char* scale;
      F32 quantity;
      U32 ticks;
      U32 count;
   } const cases[] = {
      {"0", 10, 100, 0},        // the preference stops emission
      {"2", 10, 32, 20},        // 1.024 s at 20 per second
      {"2", 1000, 10, 320},     // doubling stops at the graph's maximum of 1000 per second
      {"1", 0, 100, 0},         // a rate of 0 never divides
   };
   for (const Case& c : cases)
   {
      Con::setVariable("$pref::Z2D::particleEngineQuantityScale", c.scale);
      f.key("quantity_base", c.quantity);
      // A lifetime of 100 s is far beyond the longest run of 100 ticks, 3.2 s, so nothing dies and
      // the live count equals the number emitted.
      f.key("particlelife_base", 100);
      // Restarting empties the emitter between rows. Without it the 20 long-lived particles of the
      // second row would still be there in the third, giving 340 instead of 320.
      f.emitter->playEmitter(true);
      f.tick(c.ticks);
      EXPECT_EQ(f.emitter->getActiveCount(), c.count) << "scale " << c.scale << " quantity " << c.quantity;
   }
   // The preference is a console variable and outlives the fixture, so it goes back to its neutral
   // value.
   Con::setVariable("$pref::Z2D::particleEngineQuantityScale", "1");
}

TEST(Z2DParticleSimulation, ThePoolAllocatesNothingOnceWarm)
{
   EffectFixture f("PoolEffect");
   // 500 per second is 16 particles a tick, and 0.2 s is a little over six ticks, so about 100 are
   // alive at once. The 30 ticks of warming up cover 0.96 s, nearly five lifetimes, which is
   // enough for deaths to balance births.
   f.key("quantity_base", 500);
   f.key("particlelife_base", 0.2f);
   f.tick(30);
   const U32 pool = f.emitter->getPoolSize();
   EXPECT_GT(pool, 0u);
   // Nodes are allocated in blocks of sixteen, so the pool size is a multiple of 16 however many
   // particles are alive.
   EXPECT_EQ(pool % 16, 0u);
   // Steady state: particles die as fast as they come; the pool neither grows nor shrinks.
   f.tick(200);
   EXPECT_EQ(f.emitter->getPoolSize(), pool);
   f.emitter->clearParticles();
   EXPECT_EQ(f.emitter->getActiveCount(), 0u);
   EXPECT_EQ(f.emitter->getPoolSize(), pool) << "clearing keeps the blocks";
}

TEST(Z2DParticleSimulation, SingleParticleOutlivesItsLifetimeUnlessTheLifetimeIsZero)
{
   EffectFixture f("SingleEffect");
   f.emitter->setSingleParticle(true);
   f.key("particlelife_base", 0.1f);
   f.tick(20);
   ASSERT_EQ(f.emitter->getActiveCount(), 1u);
   z2dParticleNode* only = f.emitter->getOldestParticle();
   // Twenty ticks are 0.64 s, over six times the lifetime. A particle replaced at each expiry
   // could be no older than about 0.1 s, so an age above 0.5 s shows that the first one was kept.
   EXPECT_GT(only->age, 0.5f) << "still the first particle, past its lifetime";
   EXPECT_EQ(only->velocity.x, 0.0f);
   EXPECT_EQ(only->velocity.y, 0.0f) << "a single particle does not move by itself";

   f.key("particlelife_base", 0.0f);
   // The living particle took its lifetime when it was created; clearing makes the next tick
   // create one with the new lifetime of 0.
   f.emitter->clearParticles();
   f.tick();
   ASSERT_EQ(f.emitter->getActiveCount(), 1u) << "recreated when cleared";
   f.tick();
   // Freed for its zero lifetime, then made again in the same tick: a fresh one each tick.
   EXPECT_EQ(f.emitter->getActiveCount(), 1u);
   // An age of 0 after a second tick tells a fresh particle from the previous one, which would
   // have aged by 0.032 s.
   EXPECT_EQ(f.emitter->getOldestParticle()->age, 0.0f);
}

// Checks two opposite corners, which fix the turn, the size and the pivot together. A corner is
// the unit quad's corner minus the pivot, times the size, then turned: with pivot (1, 1), size 2
// and 180 degrees, corner 0 goes from (0, 0) to (-2, -2) to (2, 2), while corner 2 sits on the
// pivot and stays at (0, 0).
TEST(Z2DParticleSimulation, QuadMatrixTurnsAndSizesTheUnitQuad)
{
   struct Case
   {
      F32 rotation;
      Point2F size;
      Point2F pivot;
      Point2F corner0;
      Point2F corner2;
   } const cases[] = {
      {0, {2, 2}, {0.5f, 0.5f}, {-1, -1}, {1, 1}},
      // A quarter turn the other way from a scene object's positive rotation.
      {90, {2, 2}, {0.5f, 0.5f}, {-1, 1}, {1, -1}},
      {0, {4, 1}, {0, 0}, {0, 0}, {4, 1}},
      {180, {2, 2}, {1, 1}, {2, 2}, {0, 0}},
   };
   EffectFixture f("QuadEffect");
   for (const Case& c : cases)
   {
      // The pivot is part of the emitter's quad corners, not of the node's matrix, so it must be
      // set before getQuadCorners is read below.
      f.emitter->setPivotPoint(c.pivot);
      // A plain local node is enough, since the matrix and the corners need no pool and no
      // emission.
      z2dParticleNode node;
      node.setRenderMatrix(c.rotation, c.size);
      node.placeCorners(f.emitter->getQuadCorners(), Point2F(0, 0));
      EXPECT_TRUE(near(node.worldCorners[0].x, c.corner0.x) && near(node.worldCorners[0].y, c.corner0.y))
         << c.rotation << ": " << node.worldCorners[0].x << " " << node.worldCorners[0].y;
      EXPECT_TRUE(near(node.worldCorners[2].x, c.corner2.x) && near(node.worldCorners[2].y, c.corner2.y))
         << c.rotation << ": " << node.worldCorners[2].x << " " << node.worldCorners[2].y;
   }
}

TEST(Z2DParticleSimulation, EmissionDirectionAndOrientationModes)
{
   EffectFixture f("DirectionEffect");
   // Without this the effect's emission graphs supply the angle and the arc, as in the attachment
   // and collision tests, and the emitter's keys below would have no effect.
   f.emitter->setUseEffectEmission(false);
   f.key("emissionangle_base", 90);
   // An arc of 0 leaves one possible direction, so the path can be predicted although the angle is
   // still drawn at random.
   f.key("emissionarc_base", 0);
   f.key("emissionforce_base", 5);
   f.key("speed_base", 10);
   f.key("particlelife_base", 10);
   f.emitter->setSingleParticle(false);
   z2dParticleNode* node = f.emitter->createParticle();
   ASSERT_NE(node, nullptr);
   // Movement is measured from here, so the test does not depend on where the emitter places a new
   // particle.
   const Point2F start = node->position;
   for (int i = 0; i < 31; ++i)
      f.emitter->updateParticle(*node, 0.1f, kTick);
   // 31 ticks of 0.032 s at 5 x 10 units per second to the right.
   EXPECT_NEAR(node->position.x - start.x, 50.0f * 31 * kTick, 1e-3f);
   EXPECT_NEAR(node->position.y - start.y, 0.0f, 1e-4f);

   // In every row the particle moves right, at emission angle 90, so the expected rotation follows
   // from the mode and the offset: 90 - 10 = 80 when aligned once, -90 - 10 = -100 when kept
   // aligned.
   struct Case
   {
      const char* mode;
      bool keepAligned;
      F32 offset;
      F32 expected;
   } const cases[] = {
      {"ALIGNED", false, 10, 80},  // emission angle minus the offset
      {"ALIGNED", true, 10, -100}, // moving right: -90 minus the offset, every tick
      {"FIXED", false, 45, 45},
      {"RANDOM", false, 30, 30},   // an arc of 0 about the offset
   };
   for (const Case& c : cases)
   {
      f.emitter->setParticleOrientationMode(z2dParticleEmitter::orientationFromName(c.mode));
      f.emitter->setAlignKeepAligned(c.keepAligned);
      f.emitter->setAlignAngleOffset(c.offset);
      // All three modes get the same offset, so a row needs one number and the mode decides which
      // setting is read.
      f.emitter->setFixedAngleOffset(c.offset);
      f.emitter->setRandomAngleOffset(c.offset);
      f.emitter->setRandomArc(0);
      z2dParticleNode* made = f.emitter->createParticle();
      ASSERT_NE(made, nullptr);
      // The update matters to the keep-aligned row, where the rotation is worked out again from
      // the direction of movement.
      f.emitter->updateParticle(*made, 0.5f, kTick);
      EXPECT_NEAR(made->rotation, c.expected, 1e-3f) << c.mode << (c.keepAligned ? " keep-aligned" : "");
   }
}

TEST(Z2DParticleSimulation, LifeGraphsShapeTheParticle)
{
   EffectFixture f("LifeEffect");
   // The width falls from 1 to 0 over the life while the height factor stays at 3, so a height
   // equal to the width can come from fixedAspect alone and not from matching graphs.
   f.keys("sizex_life", {{0, 1}, {1, 0}});
   f.keys("sizey_life", {{0, 3}, {1, 3}});
   f.key("sizex_base", 4);
   z2dParticleNode* node = f.emitter->createParticle();
   ASSERT_NE(node, nullptr);
   struct Case
   {
      // The fraction of the lifetime that has passed, from 0 to 1. The width is the base times the
      // graph at that point: at 0.25 it is 4 x 0.75 = 3.
      F32 life;
      F32 width;
   } const cases[] = {{0, 4}, {0.25f, 3}, {0.5f, 2}, {1, 0}};
   for (const Case& c : cases)
   {
      // An elapsed time of 0 applies the graphs without moving the particle.
      f.emitter->updateParticle(*node, c.life, 0.0f);
      EXPECT_NEAR(node->size.x, c.width, 1e-4f) << c.life;
      EXPECT_EQ(node->size.y, node->size.x) << "fixedAspect keeps the height equal to the width";
   }
   f.emitter->setFixedAspect(false);
   // A new particle is needed because the base height is drawn at creation, and only when
   // fixedAspect is off; the first node has none of its own.
   z2dParticleNode* loose = f.emitter->createParticle();
   f.emitter->updateParticle(*loose, 0.5f, 0.0f);
   EXPECT_NEAR(loose->size.y, 6.0f, 1e-4f) << "sizey_life x sizey_base without fixedAspect";

   f.keys("red_life", {{0, 1}, {1, 0}});
   // The effect's scale multiplies the emitter's visibility, so an alpha of 1 becomes 0.5. Both
   // colour changes reach the particle made before them, since these graphs are read at each
   // update and not at creation.
   f.key("visibility_scale", 0.5f, true);
   f.emitter->updateParticle(*loose, 0.25f, 0.0f);
   EXPECT_NEAR(loose->colour.red, 0.75f, 1e-4f);
   EXPECT_NEAR(loose->colour.alpha, 0.5f, 1e-4f);
}

// Pins how many numbers each operation takes from the shared generator. One draw more or fewer
// would shift all later draws and change every seeded replay.
TEST(Z2DParticleSimulation, RandomDrawsComeInAFixedOrderAndNumber)
{
   EffectFixture f("DrawsEffect");
   // The draws one emission takes with default graphs and FIXED orientation: lifetime, width,
   // speed, spin, fixed force, random motion, emission force, angle, arc, and the angle itself.
   const auto drawsAfter = [&](auto action) {
      // Must come directly before the action, so that nothing else draws in between.
      gRandomGenerator.setSeed(1234);
      action();
      const F32 next = getRandomF(0, 1);
      for (U32 count = 0; count < 40; ++count)
      {
         gRandomGenerator.setSeed(1234);
         for (U32 i = 0; i < count; ++i)
            getRandomF(0, 1);
         // Exact comparison of floats is right here, since the same seed and the same number of
         // draws give the same bits.
         if (getRandomF(0, 1) == next)
            return count;
      }
      return 999u;
   };
   EXPECT_EQ(drawsAfter([&] { f.emitter->createParticle(); }), 10u);
   f.emitter->setFixedAspect(false);
   EXPECT_EQ(drawsAfter([&] { f.emitter->createParticle(); }), 11u) << "the height is drawn too";
   f.emitter->setParticleOrientationMode(z2dParticleEmitter::RANDOM);
   EXPECT_EQ(drawsAfter([&] { f.emitter->createParticle(); }), 12u) << "and the random rotation";
   f.emitter->setSingleParticle(true);
   f.emitter->setParticleOrientationMode(z2dParticleEmitter::FIXED);
   // The height is still drawn, as fixedAspect stays off. Of the 11 draws with a height, six fall
   // away: speed, random motion, emission force, angle, arc and the angle itself.
   EXPECT_EQ(drawsAfter([&] { f.emitter->createParticle(); }), 5u) << "no speed, random motion or emission";
   f.emitter->setSingleParticle(false);

   z2dParticleNode* node = f.emitter->createParticle();
   const Point2F velocity = node->velocity;
   EXPECT_EQ(drawsAfter([&] { f.emitter->updateParticle(*node, 0.5f, kTick); }), 0u)
      << "no random motion and no fixed force: no draw";
   EXPECT_EQ(node->velocity.x, velocity.x);
   EXPECT_EQ(node->velocity.y, velocity.y);
   f.key("randommotion_base", 10);
   // The strength of the random motion is drawn at creation, so the earlier node would keep its 0
   // and draw nothing.
   node = f.emitter->createParticle();
   EXPECT_EQ(drawsAfter([&] { f.emitter->updateParticle(*node, 0.5f, kTick); }), 2u) << "x, then y";
   // The emitter's tick draws once for the rate.
   f.emitter->clearParticles();
   // The emitter is empty and a quantity of 0 adds nothing, so no particle's creation or motion
   // adds draws to the one under test.
   f.key("quantity_base", 0);
   EXPECT_EQ(drawsAfter([&] { f.tick(); }), 1u);
}

// Gives variation to size, speed, motion, arc and rotation at once, so that a changed order of
// draws anywhere shows in the recorded values.
TEST(Z2DParticleSimulation, AReseededGeneratorReplaysAnEffectExactly)
{
   EffectFixture f("ReplayEffect");
   f.emitter->setEmitterType(z2dParticleEmitter::AREA);
   f.emitter->setParticleOrientationMode(z2dParticleEmitter::RANDOM);
   f.emitter->setFixedAspect(false);
   f.key("quantity_base", 200);
   f.key("quantity_var", 50);
   f.key("sizex_var", 1);
   f.key("speed_var", 4);
   f.key("randommotion_base", 20);
   f.key("fixedforce_base", 3);
   f.key("emissionarc_var", 30, true);
   runScript(f.name + ".setSize(10, 4);");
   const auto run = [&] {
      // Seeding comes before the restart, so both runs begin from the same generator state and an
      // empty emitter.
      gRandomGenerator.setSeed(77);
      f.emitter->playEmitter(true);
      f.tick(60);
      std::vector<F32> values;
      // Walks from the oldest particle to the newest, so the order of the list is compared as well
      // as its values. Six numbers are kept per particle, hence the 6u * 100 below for more than a
      // hundred particles.
      for (z2dParticleNode* node = f.emitter->getOldestParticle(); node; node = node->next)
         values.insert(values.end(), {node->position.x, node->position.y, node->velocity.x, node->rotation,
                                      node->size.y, node->lifetime});
      return values;
   };
   const std::vector<F32> first = run();
   EXPECT_GT(first.size(), 6u * 100);
   // No tolerance: the replay must agree to the last bit.
   EXPECT_EQ(run(), first);
}

TEST(Z2DParticleSimulation, SettingsThatClearTheParticlesAndAttachingKeepsThemInPlace)
{
   EffectFixture f("ClearingEffect");
   f.key("quantity_base", 100);
   // Restarts and runs 0.32 s at 100 per second, about 32 particles, so that each setting below
   // has something to clear.
   const auto warm = [&] {
      f.emitter->playEmitter(true);
      f.tick(10);
      return f.emitter->getActiveCount();
   };
   ASSERT_GT(warm(), 0u);
   f.emitter->setVisible(false);
   EXPECT_EQ(f.emitter->getActiveCount(), 0u) << "setVisible(false)";
   f.emitter->setVisible(true);
   warm();
   // The emitter was not in single-particle mode before, so this shows that the call clears even
   // when the value does not change.
   f.emitter->setSingleParticle(false);
   EXPECT_EQ(f.emitter->getActiveCount(), 0u) << "setSingleParticle";
   const U32 live = warm();
   f.emitter->setAnimationName("NoSuchAnimation");
   EXPECT_EQ(f.emitter->getActiveCount(), live) << "setAnimationName keeps them";

   runScript(f.name + ".setPosition(30, -20);");
   f.emitter->playEmitter(true);
   f.tick(10);
   // World positions, taken while the particles are still detached, to compare with after the
   // round trip.
   std::vector<Point2F> before;
   for (z2dParticleNode* node = f.emitter->getOldestParticle(); node; node = node->next)
      before.push_back(node->position);
   f.emitter->setAttachPositionToEmitter(true);
   EXPECT_NEAR(f.emitter->getOldestParticle()->position.x, before[0].x - 30.0f, 1e-4f) << "now relative";
   // Setting the same value again must not convert twice. A second subtraction of (30, -20) would
   // leave the particles displaced after the detach on the next line.
   f.emitter->setAttachPositionToEmitter(true);
   f.emitter->setAttachPositionToEmitter(false);
   size_t i = 0;
   for (z2dParticleNode* node = f.emitter->getOldestParticle(); node; node = node->next, ++i)
      EXPECT_TRUE(near(node->position.x, before[i].x) && near(node->position.y, before[i].y)) << i;
}

TEST(Z2DParticleSimulation, AttachedParticlesMoveAndTurnWithTheEffect)
{
   EffectFixture f("AttachedEffect");
   f.emitter->setAttachPositionToEmitter(true);
   f.emitter->setAttachRotationToEmitter(true);
   f.key("emissionangle_base", 90, true);
   f.key("emissionarc_base", 0, true);
   z2dParticleNode* node = f.emitter->createParticle();
   // Speed 10 times emission force 5 for 0.1 s is 5 units.
   f.emitter->updateParticle(*node, 0.1f, 0.1f);
   // Five units to the right of the effect, relative to it.
   EXPECT_NEAR(node->position.x, 5.0f, 1e-4f);
   EXPECT_NEAR(node->position.y, 0.0f, 1e-4f);
   // The collision frame places it as the drawing does: moved and turned with the effect. A box
   // straight below the turned effect catches the particle's next step.
   runScript(f.name + ".setPosition(100, 100);" + f.name + ".setRotation(90);" + f.name + ".setCollisionResponse(STICKY);"
             "$AttachedBox = new z2dSceneObject() { position = \"100 109\"; size = \"4 4\"; };"
             "$AttachedBox.setCollisionActive(false, true); $AttachedBox.addToScene($ParticleSimScene);");
   f.effect->interpolateObject(0.0f);
   // The turn of 90 degrees maps the particle's right to down, so (5, 0) is (100, 105) in the
   // world and the next 0.1 s would take it to y = 110. The box is centred at y = 109 and 4 high,
   // so its top at 107 lies in between.
   EXPECT_TRUE(f.emitter->collideParticles(*f.effect, 0.1f));
   EXPECT_TRUE(node->collided);
   EXPECT_NEAR(node->position.y, 0.0f, 1e-3f);
   EXPECT_NEAR(node->position.x, 7.0f, 1e-3f) << "the contact (100, 107) back in the effect's frame";
   runScript("$AttachedBox.delete();");
}

TEST(Z2DParticleSimulation, CollisionResponsesAgainstAStaticBox)
{
   struct Case
   {
      const char* response;
      F32 restitution;
      // The stored velocity leaves out the speed factor: a particle covering 50 units per second
      // has velocity 5 and speed 10. BOUNCE takes away twice the restitution times the normal
      // part: 5 - 2 x 1 x 5 = -5, and 5 - 2 x 0.5 x 5 = 0.
      Point2F velocity; // after the contact, for the survivors
      bool survives;
   } const cases[] = {
      {"BOUNCE", 1.0f, {-5, 0}, true}, // mirrored about the surface
      {"BOUNCE", 0.5f, {0, 0}, true},  // half the normal part taken back twice
      {"CLAMP", 1.0f, {0, 0}, true},
      {"STICKY", 1.0f, {0, 0}, true},
      {"KILL", 1.0f, {0, 0}, false},
   };
   for (const Case& c : cases)
   {
      // Made inside the loop, so each response starts with a new effect and scene and no particle
      // from the row before.
      EffectFixture f("CollidingEffect");
      runScript(f.name + ".setCollisionResponse(" + c.response + ");" + f.name + ".setRestitution(" +
                std::to_string(c.restitution) + ");" + f.name + ".setEffectCollisionStatus(false);"
                "$Wall = new z2dSceneObject() { position = \"10 0\"; size = \"4 40\"; };"
                "$Wall.setCollisionActive(false, true); $Wall.addToScene($ParticleSimScene);");
      f.key("emissionangle_base", 90, true);
      f.key("emissionarc_base", 0, true);
      z2dParticleNode* node = f.emitter->createParticle();
      ASSERT_NE(node, nullptr);
      // Moving right at 5 x 10 units per second: the wall's left face at x = 8 is 8 units away.
      EXPECT_TRUE(f.emitter->collideParticles(*f.effect, 0.5f)) << c.response;
      // KILL has released the node, so its fields are read in the surviving branch alone.
      if (!c.survives)
         EXPECT_EQ(f.emitter->getActiveCount(), 0u) << c.response;
      else
      {
         ASSERT_EQ(f.emitter->getActiveCount(), 1u) << c.response;
         EXPECT_NEAR(node->position.x, 8.0f, 1e-3f) << c.response << " stops at the contact";
         EXPECT_NEAR(node->velocity.x, c.velocity.x, 1e-3f) << c.response << " " << c.restitution;
         EXPECT_NEAR(node->velocity.y, c.velocity.y, 1e-3f) << c.response << " " << c.restitution;
         EXPECT_TRUE(node->collided);
         // The contact holds it for this tick; the new velocity carries it from the next.
         f.emitter->updateParticle(*node, 0.1f, kTick);
         EXPECT_NEAR(node->position.x, 8.0f, 1e-3f) << c.response;
      }
      f.emitter->setEmitterCollisionStatus(false);
      // The wall is a separate object which the fixture's destructor does not delete.
      runScript("$Wall.delete();");
   }
}

TEST(Z2DParticleSimulation, LifeModesInTheEffectsTick)
{
   EffectFixture f("LifeModeEffect");
   // Ticks the effect rather than the emitter, because the effect holds the age and the life mode
   // and passes the tick on to its emitters.
   const auto tickEffect = [&](U32 count) {
      for (U32 i = 0; i < count; ++i)
         f.effect->integrateObject(0.0f, kTick, f.stats);
   };
   f.effect->setEffectLifeMode(z2dParticleEffect::CYCLE, true, 1.0f);
   ASSERT_TRUE(f.effect->playEffect(true));
   tickEffect(31);
   EXPECT_GT(f.emitter->getActiveCount(), 0u);
   // The 32nd tick takes the age from 0.992 s to 1.024 s, past the cycle of 1 s. The restart sets
   // the age to exactly 0 and does not carry over the extra 0.024 s.
   tickEffect(1);
   EXPECT_TRUE(f.effect->getIsEffectPlaying());
   EXPECT_EQ(f.emitter->getActiveCount(), 0u) << "CYCLE restarts at 1 s and clears the particles";
   EXPECT_EQ(f.effect->getEffectAge(), 0.0f);

   // A short lifetime bounds the wait after STOP: ten more ticks are 0.32 s, longer than the 0.2 s
   // that the last particle can live.
   f.key("particlelife_base", 0.2f);
   f.effect->setEffectLifeMode(z2dParticleEffect::STOP, true, 0.5f);
   ASSERT_TRUE(f.effect->playEffect(true));
   tickEffect(16);
   EXPECT_TRUE(f.effect->getIsEffectPlaying());
   EXPECT_TRUE(f.effect->getWaitingForParticles()) << "STOP at 0.512 s waits for the particles";
   tickEffect(10);
   EXPECT_FALSE(f.effect->getIsEffectPlaying());
   EXPECT_FALSE(f.effect->getKillOnStop());

   f.effect->setEffectLifeMode(z2dParticleEffect::INFINITE, false, 0.0f);
   // The effect has just stopped by itself, so if it plays after this call, the call started it.
   f.effect->performPostInit();
   EXPECT_TRUE(f.effect->getIsEffectPlaying()) << "a scene load starts every effect";

   runScript("if (isObject(LifeModeCopy)) LifeModeCopy.delete(); new z2dParticleEffect(LifeModeCopy);"
             "LifeModeCopy.addToScene($ParticleSimScene);");
   auto* copy = dynamic_cast<z2dParticleEffect*>(scriptObject("LifeModeCopy"));
   ASSERT_NE(copy, nullptr);
   f.effect->copyTo(copy);
   EXPECT_TRUE(copy->getIsEffectPlaying()) << "a copy of a playing effect plays";
   runScript("LifeModeCopy.delete();");
}

// The argument of interpolateObject is the part of the tick still to come, so 0.25 draws the
// particle a quarter of the way back: 5 - 0.25 x 5 = 3.75. With interpolation disabled the drawn
// position stays at the tick's end.
TEST(Z2DParticleSimulation, InterpolationUnlessThePreferenceTurnsItOff)
{
   EffectFixture f("InterpolatedEffect");
   f.key("emissionangle_base", 90, true);
   f.key("emissionarc_base", 0, true);
   ASSERT_TRUE(f.effect->playEffect(true));
   z2dParticleNode* node = f.emitter->createParticle();
   f.emitter->updateParticle(*node, 0.1f, 0.1f);
   // From x = 0 to x = 5 in the last tick; a quarter of the next tick still to come.
   struct Case
   {
      const char* disabled;
      F32 renderX;
   } const cases[] = {{"0", 3.75f}, {"1", 5.0f}};
   for (const Case& c : cases)
   {
      Con::setVariable("$pref::Z2D::disableParticleInterpolation", c.disabled);
      // Puts position and corners back at the tick's end. Otherwise the disabled row, which leaves
      // them alone, would still show 3.75 from the row before.
      node->renderPosition = node->currentTickPosition;
      node->placeCorners(f.emitter->getQuadCorners(), node->currentTickPosition);
      f.effect->interpolateObject(0.25f);
      EXPECT_NEAR(node->renderPosition.x, c.renderX, 1e-4f) << c.disabled;
      // The default quad is 2 wide about its centre, so corner 0 lies one unit left of the drawn
      // position.
      EXPECT_NEAR(node->worldCorners[0].x, c.renderX - 1.0f, 1e-4f) << c.disabled;
   }
   // The fixture does not reset this preference, so it has to be put back here for the tests that
   // follow.
   Con::setVariable("$pref::Z2D::disableParticleInterpolation", "0");
}
