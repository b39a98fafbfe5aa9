// Threads over a synthetic shape: key frames, triggers by direction and loops, priority and blend
// order, transitions, zero lengths, dirty bits, object states, image-file lists, the rotation
// blend, and billboard view choice.

#include "shapeFixtures.h"

#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "dgl/gTexManager.h"
#include "math/mRandom.h"
#include "platform/platformWindow.h"
#include "support/consoleTestSupport.h"
#include "support/gameTreeSupport.h"
#include "support/glRecorder.h"
#include "ts/tsLastDetail.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
   enum Sequences
   {
      SeqA,
      SeqB,
      SeqC,
      SeqD,
      SeqT,
      SeqV,
      SeqW,
      SeqI,
      SeqZ
   };

   class AnimationTest : public ::testing::Test
   {
   protected:
      void SetUp() override
      {
         startConsoleForTests();
         shape = readShapeFixture("anim.dts");
         ASSERT_TRUE(shape);
         instance = std::make_unique<TSShapeInstance>(shape.get(), false);
      }
      /// The node's rotation as a matrix, compared with a rotation of 90 degrees about an axis.
      void expectRotation(const MatrixF& expected)
      {
         const MatrixF& actual = instance->getNodeTransforms()[0];
         for (U32 i = 0; i < 16; i++)
            EXPECT_NEAR(actual[i], expected[i], 2e-3f) << "element " << i;
      }
      static MatrixF turn(F32 x, F32 y, F32 z)
      {
         QuatF q(x * F32(M_SQRT1_2), y * F32(M_SQRT1_2), z * F32(M_SQRT1_2), F32(M_SQRT1_2));
         MatrixF m;
         q.toMatrix(&m);
         return m;
      }
      std::unique_ptr<TSShape> shape;
      std::unique_ptr<TSShapeInstance> instance;
   };

   TSShape::Sequence sequenceOf(S32 keys, bool cyclic)
   {
      TSShape::Sequence sequence;
      sequence.numKeyframes = keys;
      sequence.flags = cyclic ? U32(TSShape::Sequence::Cyclic) : 0u;
      return sequence;
   }
}

TEST(TSThreadKeyframes, PickTheTwoKeysAroundAPosition)
{
   struct Case
   {
      S32 keys;
      bool cyclic;
      F32 pos;
      S32 key1, key2;
      F32 keyPos;
   };
   const Case cases[] = {
      {10, true, 0.95f, 9, 0, 0.5f}, {10, false, 1.0f, 9, 9, 0.0f}, {10, false, 0.5f, 4, 5, 0.5f},
      {10, true, 0.0f, 0, 1, 0.0f},  {1, false, 0.5f, 0, 0, 0.0f},  {1, false, 1.0f, 0, 0, 0.0f},
      {1, true, 0.7f, 0, 0, 0.0f},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(testing::Message() << c.keys << " keys at " << c.pos << (c.cyclic ? " cyclic" : ""));
      S32 k1 = -1, k2 = -1;
      F32 kp = -1;
      TSThread::selectKeyframes(c.pos, sequenceOf(c.keys, c.cyclic), &k1, &k2, &kp);
      EXPECT_EQ(k1, c.key1);
      EXPECT_EQ(k2, c.key2);
      EXPECT_NEAR(kp, c.keyPos, 1e-5f);
   }
}

TEST_F(AnimationTest, ThreadsNeedSequencesAndNullIsIgnored)
{
   auto plain = readShapeFixture("details.dts");
   ASSERT_TRUE(plain);
   TSShapeInstance still(plain.get(), false);
   EXPECT_EQ(still.addThread(), nullptr);
   still.destroyThread(nullptr);
   TSThread* thread = instance->addThread();
   ASSERT_NE(thread, nullptr);
   EXPECT_EQ(thread->getSequenceIndex(), 0);
   EXPECT_FLOAT_EQ(thread->getTimeScale(), 1.0f);
   instance->setSequence(thread, SeqT, 1.0f);
   EXPECT_FLOAT_EQ(thread->getPos(), 0.9999f);
   instance->destroyThread(thread);
   EXPECT_EQ(instance->threadCount(), 0u);
}

TEST_F(AnimationTest, TriggersByDirectionAndLoops)
{
   TSThread* thread = instance->addThread();
   instance->setSequence(thread, SeqT, 0.9f);
   instance->setTriggerStateBit(4, true);
   instance->advanceTime(0.3f, thread);
   EXPECT_NEAR(thread->getPos(), 0.2f, 1e-5f);
   EXPECT_EQ(thread->loops, 1);
   // 0.95 (mask 4, neither top bit) cleared bit 4 going forward; 0.1 set bit 1; 0.5 untouched.
   EXPECT_EQ(instance->getTriggerStates(), 0x1u);
   EXPECT_TRUE(instance->getTriggerState(1, true));
   EXPECT_FALSE(instance->getTriggerState(1, false));

   // Forward over 0.5 sets bit 2; backward over it clears it (its state is inverted backward);
   // backward over 0.1 still sets bit 1.
   instance->advanceTime(0.4f, thread);
   EXPECT_EQ(instance->getTriggerStates(), 0x2u);
   instance->setTimeScale(thread, -1.0f);
   instance->advanceTime(0.55f, thread);
   EXPECT_NEAR(thread->getPos(), 0.05f, 1e-5f);
   EXPECT_EQ(instance->getTriggerStates(), 0x1u);

   // Loops of -1, below -1 and above 1 walk the whole sequence in their directions.
   struct Case
   {
      F32 start, delta;
      S32 loops;
      U32 before, after;
   };
   const Case cases[] = {
      {0.05f, -0.1f, -1, 0x4, 0x0},  // 0.05 down to 0, then 1 down to 0.95: 0.95 clears bit 4
      {0.2f, -2.3f, -3, 0x6, 0x1},   // newPos to 0, then 1 to newPos: every trigger backward
      {0.9f, 2.2f, 3, 0x0, 0x3},     // newPos to 1, then 0 to newPos: every trigger forward
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(testing::Message() << c.start << " by " << c.delta);
      instance->setTimeScale(thread, 1.0f);
      instance->setSequence(thread, SeqT, c.start);
      instance->setTriggerStateBit(0x7, false);
      instance->setTriggerStateBit(c.before, true);
      thread->advancePos(c.delta);
      EXPECT_EQ(thread->loops, c.loops);
      EXPECT_EQ(instance->getTriggerStates(), c.after);
   }
   EXPECT_FALSE(instance->getTriggerState(0));
   EXPECT_FALSE(instance->getTriggerState(33));
   instance->setTriggerStateBit(0x80000000u, true);
   EXPECT_TRUE(instance->getTriggerState(32));
}

TEST_F(AnimationTest, HigherPriorityWinsAndBlendsMultiplyOnTheRight)
{
   TSThread* a = instance->addThread();
   TSThread* b = instance->addThread();
   // Equal priorities keep their order: A (about Z) was added before D (about Y).
   instance->setSequence(a, SeqA, 0.0f);
   instance->setSequence(b, SeqD, 0.0f);
   instance->animate();
   expectRotation(turn(0, 0, 1));

   // B (about X) has the higher priority.
   instance->setSequence(b, SeqB, 0.0f);
   instance->animate();
   expectRotation(turn(1, 0, 0));

   // A blend thread turns the node further about Z, multiplied on the right.
   TSThread* blend = instance->addThread();
   instance->setSequence(blend, SeqC, 0.0f);
   instance->animate();
   MatrixF expected;
   expected.mul(turn(1, 0, 0), turn(0, 0, 1));
   expectRotation(expected);
   blend->blendDisabled = true;
   instance->setDirty(TSShapeInstance::TransformDirty);
   instance->animate();
   expectRotation(turn(1, 0, 0));
}

TEST_F(AnimationTest, TransitionHoldsTheNewSequenceAtItsStart)
{
   TSThread* thread = instance->addThread();
   instance->setSequence(thread, SeqA, 0.0f);
   instance->animate();
   instance->transitionToSequence(thread, SeqB, 0.0f, 0.5f, false);
   EXPECT_TRUE(thread->isInTransition());
   instance->advanceTime(0.25f, thread);
   EXPECT_FLOAT_EQ(thread->getPos(), 0.0f);
   EXPECT_TRUE(thread->isInTransition());
   instance->animate();
   // Halfway from the saved pose (90 degrees about Z) to the new one (90 degrees about X).
   const F32 s = F32(M_SQRT1_2);
   MatrixF halfway;
   quatInterpolate(QuatF(0, 0, s, s), QuatF(s, 0, 0, s), 0.5f).toMatrix(&halfway);
   expectRotation(halfway);
   instance->advanceTime(0.3f, thread);
   EXPECT_FALSE(thread->isInTransition());
   EXPECT_FLOAT_EQ(thread->getPos(), 0.0f);
   instance->animate();
   expectRotation(turn(1, 0, 0));

   // A transition of no length is a switch.
   instance->transitionToSequence(thread, SeqA, 0.5f, 0.0f, true);
   EXPECT_FALSE(thread->isInTransition());
   EXPECT_EQ(thread->getSequenceIndex(), SeqA);
}

TEST_F(AnimationTest, ZeroLengthSequenceStaysPut)
{
   TSThread* thread = instance->addThread();
   instance->setSequence(thread, SeqZ, 0.25f);
   instance->advanceTime(0.5f, thread);
   EXPECT_FLOAT_EQ(thread->getPos(), 0.25f);
   EXPECT_TRUE(std::isfinite(thread->keyPos));
   EXPECT_EQ(instance->getTriggerStates(), 0u);
}

TEST_F(AnimationTest, SequenceOfNextToNoDurationTurnsWithoutOverflow)
{
   // A duration read from a file can be tiny: one step then covers more turns than a count holds.
   for (const F32 duration : {1e-30f, 1e-38f})
   {
      TSShape::Sequence& sequence = shape->sequences[SeqA];
      sequence.flags |= U32(TSShape::Sequence::Cyclic);
      sequence.duration = duration;
      TSThread* thread = instance->addThread();
      instance->setSequence(thread, SeqA, 0.25f);
      instance->advanceTime(0.5f, thread);
      EXPECT_GE(thread->getPos(), 0.0f) << duration;
      EXPECT_LT(thread->getPos(), 1.0f) << duration;
      EXPECT_TRUE(std::isfinite(thread->keyPos)) << duration;
      instance->destroyThread(thread);
   }
}

TEST_F(AnimationTest, DirtyBitsLimitTheWork)
{
   TSThread* thread = instance->addThread();
   instance->setSequence(thread, SeqV, 0.0f);
   instance->animate();
   EXPECT_EQ(instance->getSubShapeDirty(0), 0u);
   instance->advanceTime(0.5f, thread);
   EXPECT_EQ(instance->getSubShapeDirty(0), U32(TSShapeInstance::VisDirty));
   instance->animate();
   EXPECT_EQ(instance->getSubShapeDirty(0), 0u);
   // A step too small to matter marks nothing.
   thread->advancePos(0.000001f);
   EXPECT_EQ(instance->getSubShapeDirty(0), 0u);
}

TEST_F(AnimationTest, VisibilityJumpsOrBlends)
{
   TSThread* thread = instance->addThread();
   struct Case
   {
      S32 sequence;
      F32 pos;
      F32 vis;
   };
   // From 1 to 0 the step is too big to blend: it jumps at the middle. From 1 to 0.5 it blends.
   const Case cases[] = {{SeqV, 0.3f, 1.0f}, {SeqV, 0.6f, 0.0f}, {SeqW, 0.3f, 0.85f}, {SeqW, 0.6f, 0.7f}};
   for (const Case& c : cases)
   {
      instance->setSequence(thread, c.sequence, c.pos);
      instance->animate();
      EXPECT_NEAR(instance->getMeshObjects()[0].visible, c.vis, 1e-5f) << c.sequence << " at " << c.pos;
   }
   instance->destroyThread(thread);
   instance->animate();
   EXPECT_FLOAT_EQ(instance->getMeshObjects()[0].visible, 1.0f);
}

TEST(QuatInterpolate, KeepsTheDirectionAndNearlyUnitLength)
{
   MRandomLCG random(7);
   F32 worst = 0.0f;
   for (U32 i = 0; i < 2000; i++)
   {
      QuatF a(random.nextFloat() - 0.5f, random.nextFloat() - 0.5f, random.nextFloat() - 0.5f, random.nextFloat() - 0.5f);
      QuatF b(random.nextFloat() - 0.5f, random.nextFloat() - 0.5f, random.nextFloat() - 0.5f, random.nextFloat() - 0.5f);
      a.normalize();
      b.normalize();
      const F32 t = random.nextFloat();
      const QuatF q = quatInterpolate(a, b, t);
      // The plain blend along the shorter arc, normalised.
      const F32 sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0 ? -1.0f : 1.0f;
      F32 l[4] = {sign * a.x + (b.x - sign * a.x) * t, sign * a.y + (b.y - sign * a.y) * t,
                  sign * a.z + (b.z - sign * a.z) * t, sign * a.w + (b.w - sign * a.w) * t};
      const F32 norm = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2] + l[3] * l[3]);
      const F32 length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
      const F32 cosine = (q.x * l[0] + q.y * l[1] + q.z * l[2] + q.w * l[3]) / (norm * length);
      EXPECT_NEAR(cosine, 1.0f, 1e-5f);
      worst = std::max(worst, std::fabs(length - 1.0f));
   }
   EXPECT_LT(worst, 0.02f);
}

namespace
{
   class AnimationFilesTest : public ShapeTreeTest
   {
   };
}

TEST_F(AnimationFilesTest, ImageFileListFramesWrapByTheLastOffTime)
{
   dir.writeFile("anim.ifl", "a 2\nb 1\n");
   dir.writeFile("anim.dts", shapeFixtureBytes("anim.dts"));
   ResourceManager::addPath(dir.path().c_str());
   Resource<TSShape> shape("anim.dts");
   ASSERT_TRUE(shape);
   TSShapeInstance instance(shape, true);
   ASSERT_EQ(instance.getIflMaterials().size(), 1u);
   TSThread* thread = instance.addThread();
   // Off times 2/30 and 3/30: t = 0.08 is frame 1; t = 0.12 wraps to 0.02, frame 0.
   for (const auto& [pos, frame] : {std::pair{0.08f, 1}, std::pair{0.12f, 0}, std::pair{0.05f, 0}})
   {
      instance.setSequence(thread, SeqI, pos);
      instance.animate();
      EXPECT_EQ(instance.getIflMaterials()[0].frame, frame) << "at " << pos;
   }
}

TEST_F(AnimationFilesTest, BillboardPicturesAndTheViewChoice)
{
   startConsoleForTests();
   auto shape = readShapeFixture("cube.dts");
   ASSERT_TRUE(shape);
   TSShapeInstance instance(shape.get(), false);
   constexpr F32 Pi = std::numbers::pi_v<F32>;
   // Poles, 8 equator steps, no polar steps, a polar angle of pi/8, detail 0, 16 pixels; without
   // a window every picture is null.
   const U32 packed = 8u | (16u << 13) | (16u << 23) | 0x80000000u;
   TSLastDetail billboard(&instance, packed);
   ASSERT_EQ(billboard.bitmaps.size(), 10u);
   EXPECT_FLOAT_EQ(billboard.polarAngle, Pi / 8);
   for (size_t i = 0; i < billboard.textures.size(); i++)
      EXPECT_EQ(billboard.textures[i], nullptr);

   struct Case
   {
      Point3F position;
      S32 picture;
   };
   const Case cases[] = {{{0, 0, 5}, 8},  {{0, 0, -5}, 9}, {{0.5f, 0, 5}, 8}, {{0, 5, 0}, 3},
                         {{5, 0, 0}, 5},  {{0, -5, 0}, 7}, {{-5, 0, 0}, 1}};
   for (const Case& c : cases)
   {
      MatrixF view(true);
      view.setPosition(c.position);
      billboard.chooseView(view, nullptr);
      EXPECT_EQ(billboard.bitmapIndex, c.picture) << c.position.x << " " << c.position.y << " " << c.position.z;
   }

   // No equator steps: no pictures, and drawing does nothing.
   TSLastDetail empty(&instance, 16u << 23);
   EXPECT_TRUE(empty.bitmaps.empty());
   gl->clear();
   empty.render(1.0f, false);
   EXPECT_EQ(gl->count("glDrawArrays"), 0u);

   // With a large window supersampling doubles the picture once, no more.
   Platform::setWindowSize(1024, 1024);
   gl->clear();
   delete instance.snapshot(16, 16, false, MatrixF(true), 0, 1.0f, true);
   ASSERT_EQ(gl->count("glReadPixels"), 2u);
   EXPECT_EQ(gl->callsNamed("glReadPixels")[0].arg(2), 32);
}
