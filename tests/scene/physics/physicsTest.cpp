// The physics body driven from C++: setters and their clamps, integration, targets and their
// arrival callbacks, interpolation, shapes and their mass, and freedom from NaN.

#include "scene/physics/physics.h"
#include "scene/object/sceneObject.h"
#include "console/console.h"
#include "math/mRandom.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
   /// A body as its owner leaves it after registration.
   struct Body : z2dPhysics
   {
      Body()
      {
         startSimForTests();
         initialise(nullptr, "body");
      }
   };

   /// A script object that stands in for the scene object: it records the target callbacks.
   /// A scene object whose script class counts the arrivals the body tells it of.
   z2dSceneObject* makeOwner()
   {
      startSimForTests();
      // Each call sets both counters back to 0, so a test must read its earlier count after
      // calling this, and then compare differences.
      runScript("function PhysicsTestOwner::onPositionTarget(%this) { $PhysicsTest::position = $PhysicsTest::position + 1; }"
                "function PhysicsTestOwner::onRotationTarget(%this) { $PhysicsTest::rotation = $PhysicsTest::rotation + 1; }"
                "$PhysicsTest::position = 0; $PhysicsTest::rotation = 0;");
      return dynamic_cast<z2dSceneObject*>(
         scriptObject(runScript("return new z2dSceneObject() { class = \"PhysicsTestOwner\"; };")));
   }

   int callbackCount(const char* variable) { return Con::getIntVariable(variable, 0); }
}

TEST(Z2DPhysics, InitialiseGivesTheDefaultBodyByCalculation)
{
   Body body;
   EXPECT_TRUE(body.isInitialised());
   EXPECT_STREQ(body.getName(), "body");
   EXPECT_FLOAT_EQ(body.getMass(), 1.0f);
   // The defaults fit a square with sides of 10 and mass 1: the moment of a rectangle, m(w² +
   // h²)/12, gives 200/12 = 100/6, and corner 2 lies half a side out on each axis.
   EXPECT_FLOAT_EQ(body.getInertialMoment(), 100.0f / 6.0f);
   EXPECT_FLOAT_EQ(body.getInverseMass(), 1.0f);
   EXPECT_FLOAT_EQ(body.getFriction(), 0.3f);
   EXPECT_EQ(body.getCollisionPolyBasis().size(), 4u);
   EXPECT_EQ(body.getCollisionPoly()[2], Point2F(5, 5));
   // A superscribed circle passes through the corners, at about 7.07; the other kind touches the
   // sides, at 5. The setter below must work the radius out again by itself.
   EXPECT_FLOAT_EQ(body.getCollisionCircleRadius(), 5.0f * std::sqrt(2.0f));
   EXPECT_EQ(body.getCollisionDetectionMode(), z2dPhysics::POLYGON);
   body.setCollisionCircleSuperscribed(false);
   EXPECT_FLOAT_EQ(body.getCollisionCircleRadius(), 5.0f);
}

TEST(Z2DPhysics, SettersClampAsTheyMust)
{
   Body body;
   body.setSize(Point2F(0, -4));
   EXPECT_EQ(body.getSize(), Point2F(0.0002f, 0.0002f));
   body.setSize(Point2F(std::numeric_limits<F32>::quiet_NaN(), 8));
   EXPECT_EQ(body.getSize(), Point2F(0.0002f, 8));
   EXPECT_EQ(body.getHalfSize(), Point2F(0.0001f, 4));

   // Slow speeds count as rest.
   struct SpeedCase
   {
      Point2F velocity;
      bool moving;
   };
   // The second case has a length of about 0.000099, just under 0.0001, and 0.0001 itself still
   // counts as rest. Rest is stored as exactly zero, not as the small remainder.
   const SpeedCase speeds[] = {{{0.0001f, 0}, false}, {{0.00007f, 0.00007f}, false}, {{0.0002f, 0}, true}, {{0, -3}, true}};
   for (const SpeedCase& c : speeds)
   {
      body.setGrossLinearVelocity(c.velocity);
      EXPECT_EQ(body.isLinearMoving(), c.moving) << c.velocity.x << "," << c.velocity.y;
      EXPECT_EQ(body.getGrossLinearVelocity(), c.moving ? c.velocity : Point2F(0, 0));
   }

   // A maximum set below the minimum leaves the minimum: faster speeds come down to the maximum,
   // slower ones stop.
   body.setMinLinearVelocity(5);
   // (6, 8) has length 10 and is scaled by 0.2 to length 2. That is below the minimum of 5, yet
   // the body keeps moving, so the minimum must not be tested against the reduced speed. (1, 1),
   // at about 1.41, needs no reduction and is stopped by the minimum.
   body.setMaxLinearVelocity(2);
   EXPECT_FLOAT_EQ(body.getMinLinearVelocity(), 5);
   body.setGrossLinearVelocity(Point2F(6, 8));
   EXPECT_NEAR(body.getGrossLinearVelocity().x, 1.2f, 1e-6f);
   EXPECT_NEAR(body.getGrossLinearVelocity().y, 1.6f, 1e-6f);
   body.setGrossLinearVelocity(Point2F(1, 1));
   EXPECT_FALSE(body.isLinearMoving());
   body.setMaxLinearVelocity(-3);
   EXPECT_FLOAT_EQ(body.getMaxLinearVelocity(), 0);
   // The two setters differ: the maximum may go below a minimum already set, but a new minimum is
   // cut to the current maximum, here from 7 to 0. The order of the calls therefore matters.
   body.setMinLinearVelocity(7);
   EXPECT_FLOAT_EQ(body.getMinLinearVelocity(), 0) << "the minimum never passes the maximum it is set under";

   body.setMaxAngularVelocity(90);
   body.setGrossAngularVelocity(-400);
   EXPECT_FLOAT_EQ(body.getGrossAngularVelocity(), -90);
   body.setMinAngularVelocity(10);
   body.setGrossAngularVelocity(9);
   EXPECT_FALSE(body.isAngularMoving());

   body.setMass(0);
   EXPECT_TRUE(body.getIsImmovable());
   EXPECT_FLOAT_EQ(body.getInverseMass(), 0);
   body.setInertialMoment(4);
   EXPECT_FLOAT_EQ(body.getInverseInertialMoment(), 0.25f);

   body.setPositionTarget(Point2F(1, 1), false, false, false, -0.0000001f);
   EXPECT_FLOAT_EQ(body.getPositionTarget().margin, 0.001f);
   // A target angle is wrapped into one turn, -90 to 270, whereas setRotation keeps the sign it is
   // given. The margins differ too: only the position margin is raised to a minimum.
   body.setRotationTarget(-90, false, false, false, -2);
   EXPECT_FLOAT_EQ(body.getRotationTarget().value, 270);
   EXPECT_FLOAT_EQ(body.getRotationTarget().margin, -2) << "the rotation margin is kept as given";

   body.setConstantForce(Point2F(0, 0.00001f), true);
   EXPECT_FALSE(body.isConstantForceActive());
   body.setConstantForce(Point2F(0, 0.1f), true);
   EXPECT_TRUE(body.isConstantForceActive());
   body.setDamping(0.00005f);
   EXPECT_FALSE(body.isDampingActive());
}

TEST(Z2DPhysics, AZeroMassOrImmovableBodyIgnoresForcesAndStaysPut)
{
   Body body;
   body.setGrossLinearVelocity(Point2F(3, 0));
   body.setAutoMassInertia(false);
   // This mass is small enough to count as zero. The body stays at the origin but still reports
   // the velocity (3, 0) it had before, and the force and the impulse change nothing.
   body.setMass(0.00001f);
   body.addForce(Point2F(100, 0));
   body.addImpulse(Point2F(100, 0));
   body.updateNetVelocity(0.032f);
   body.updateSpatials(0.032f, false);
   EXPECT_EQ(body.getPosition(), Point2F(0, 0));
   EXPECT_EQ(body.getGrossLinearVelocity(), Point2F(3, 0));

   Body held;
   held.setGrossLinearVelocity(Point2F(3, 0));
   held.addForce(Point2F(1, 1));
   // Unlike the tiny mass above, setImmovable clears the velocity and the waiting force at once,
   // without a step.
   held.setImmovable(true);
   EXPECT_FALSE(held.isLinearMoving());
   EXPECT_FALSE(held.isForcePending());

   Body suppressed;
   suppressed.setPhysicsSuppress(false);
   suppressed.addForce(Point2F(10, 0));
   EXPECT_TRUE(suppressed.isForcePending());
   suppressed.setPhysicsSuppress(true);
   EXPECT_FALSE(suppressed.isForcePending());
   suppressed.addForce(Point2F(10, 0));
   suppressed.updateNetVelocity(1);
   EXPECT_FALSE(suppressed.isLinearMoving()) << "a suppressed body drops its forces";
   EXPECT_FALSE(suppressed.isForcePending());
}

TEST(Z2DPhysics, ForcesBecomeVelocityAndVelocityPosition)
{
   Body body;
   body.setAutoMassInertia(false);
   body.setMass(2);
   body.setForceScale(0.5f);
   // Each force is scaled by 0.5: (4, 0) and (0, -2) make (4, -2). Divided by mass 2 and applied
   // for 0.5, that gives (1, -0.5). The update uses up the sum, so a second one would not apply it
   // again.
   body.addForce(Point2F(8, 0));
   body.addForce(Point2F(0, -4));
   EXPECT_EQ(body.getAccumulatedForce(), Point2F(4, -2));
   body.updateNetVelocity(0.5f);
   EXPECT_EQ(body.getGrossLinearVelocity(), Point2F(1, -0.5f));
   EXPECT_FALSE(body.isForcePending());
   body.updateSpatials(2, false);
   EXPECT_EQ(body.getPosition(), Point2F(2, -1));
   body.updateSpatials(2, true);
   EXPECT_EQ(body.getPosition(), Point2F(2, -1)) << "skipLinear moves nothing";

   // Forward-only motion turns the velocity to the facing direction (local (0, -1)).
   Body forward;
   forward.setForwardMovementOnly(true);
   // At 90 degrees the local (0, -1) points along +x. The speed of 5 is kept and only its
   // direction turned, before the move, so the body ends at x = 5 and not at y = 5.
   forward.setRotation(90);
   forward.setGrossLinearVelocity(Point2F(0, 5));
   forward.updateSpatials(1, false);
   EXPECT_NEAR(forward.getGrossLinearVelocity().x, 5, 1e-5f);
   EXPECT_NEAR(forward.getGrossLinearVelocity().y, 0, 1e-5f);
   EXPECT_NEAR(forward.getPosition().x, 5, 1e-5f);
}

TEST(Z2DPhysics, DampingRemovesItsShareOfTheSpeedEachStep)
{
   Body body;
   // The share removed is damping times elapsed time, 2 × 0.25 = 0.5, taken from the current
   // speed: 50 goes to 25, then to 12.5. It must stop at the whole speed, for a share of 1.5 would
   // turn the velocity round.
   body.setDamping(2);
   body.setGrossLinearVelocity(Point2F(30, 40));
   body.setGrossAngularVelocity(-100);
   body.updateGrossVelocity(0.25f); // removes half
   EXPECT_NEAR(body.getGrossLinearVelocity().x, 15, 1e-4f);
   EXPECT_NEAR(body.getGrossLinearVelocity().y, 20, 1e-4f);
   EXPECT_NEAR(body.getGrossAngularVelocity(), -50, 1e-4f);
   body.updateGrossVelocity(0.25f);
   EXPECT_NEAR(body.getGrossLinearVelocity().len(), 12.5f, 1e-4f) << "geometric, not linear";
   body.updateGrossVelocity(0.75f); // a product of 1.5: stops, never reverses
   EXPECT_FALSE(body.isLinearMoving());
   EXPECT_FALSE(body.isAngularMoving());
   EXPECT_EQ(body.getGrossAngularVelocity(), 0.0f);
}

TEST(Z2DPhysics, RotationKeepsItsSignAndAutoRotationReplacesSpin)
{
   Body body;
   // The angle reads back as -30, while its matrix is that of 330. The inverse of a rotation is
   // its transpose, so its element 1 equals element 2 of the matrix.
   body.setRotation(-30);
   EXPECT_FLOAT_EQ(body.getRotation(), -30);
   z2dRotationMatrix expected;
   expected.setDegrees(330);
   for (int i = 0; i < 4; ++i)
      EXPECT_FLOAT_EQ(body.getRotationMatrix().m[i], expected.m[i]);
   EXPECT_FLOAT_EQ(body.getInverseRotationMatrix().m[1], expected.m[2]);
   body.setRotation(725);
   EXPECT_FLOAT_EQ(body.getRotation(), 5);
   body.setRotation(std::numeric_limits<F32>::infinity());
   EXPECT_FLOAT_EQ(body.getRotation(), 5) << "an infinite angle is no rotation";

   body.setRotation(0);
   body.setGrossAngularVelocity(100);
   // With auto-rotation on, the step adds 10 and the spin of 100 adds nothing. The spin is kept
   // meanwhile: once auto-rotation is 0, the next step goes from 10 to 110.
   body.setAutoRotation(10);
   body.updateSpatials(1, false);
   EXPECT_FLOAT_EQ(body.getRotation(), 10);
   body.setAutoRotation(0);
   body.updateSpatials(1, false);
   EXPECT_FLOAT_EQ(body.getRotation(), 110);
}

TEST(Z2DPhysics, TickHistoryInterpolatesTheShorterWay)
{
   Body body;
   body.setRotation(350);
   body.resetTickRotation();
   // From 350 to 10 the short way is 20 degrees forwards. The previous angle is therefore stored
   // as -10, so that a plain blend passes through 0 instead of going back through 180.
   body.setRotation(10);
   body.updateTickRotation();
   EXPECT_FLOAT_EQ(body.getPreviousTickRotation(), -10);
   EXPECT_FLOAT_EQ(body.getCurrentTickRotation(), 10);
   body.interpolateRotation(0.5f);
   EXPECT_NEAR(body.getRenderRotation(), 0, 1e-5f);
   // The factor is the weight of the previous tick: 0.75 × -10 + 0.25 × 10 = -5. Positions follow
   // the same rule, so 0.25 between (0, 0) and (4, 8) gives (3, 6).
   body.interpolateRotation(0.75f);
   EXPECT_NEAR(body.getRenderRotation(), -5, 1e-5f);

   body.setPosition(Point2F(0, 0));
   body.resetTickPosition();
   body.setPosition(Point2F(4, 8));
   body.updateTickPosition();
   EXPECT_EQ(body.getRenderPosition(), Point2F(0, 0));
   body.interpolatePosition(0.25f);
   EXPECT_EQ(body.getRenderPosition(), Point2F(3, 6));
   body.setPositionWithHistory(Point2F(10, 10));
   EXPECT_EQ(body.getPreviousTickPosition(), Point2F(4, 8));
   EXPECT_EQ(body.getPosition(), Point2F(10, 10));
}

TEST(Z2DPhysics, RotationTargetArrivalRules)
{
   struct Case
   {
      const char* what;
      F32 start;
      F32 rate;
      F32 target;
      F32 margin;
      bool arrives;
   };
   // The step lasts 1, so the rate is the angle turned. From 10 at 100 the body ends at 110: a
   // margin of 1 reaches 111 but not 112. From 20 at -50 it ends at -30, that is 330, and passes 5
   // and 340 but not 300. From 340 at 50 it ends at 30, short of 60. In the last row 359.5 + 0.5
   // makes the full turn.
   const Case cases[] = {
      {"within an ordinary step", 10, 100, 50, 0, true},
      {"beyond an ordinary step", 10, 100, 150, 0, false},
      {"just outside the margin", 10, 100, 112, 1, false},
      {"within the margin", 10, 100, 111, 1, true},
      {"turning backwards below 0 to a target before the start", 20, -50, 5, 0, true},
      {"turning backwards below 0 to a target across 360", 20, -50, 340, 0, true},
      {"turning backwards below 0, short of the target", 20, -50, 300, 0, false},
      {"turning forwards past 360 to a target across 0", 340, 50, 20, 0, true},
      {"turning forwards past 360 to a target before 360", 340, 50, 350, 0, true},
      {"turning forwards past 360, short of the target", 340, 50, 60, 0, false},
      {"a full turn passes every target", 0, 360, 123, 0, true},
      {"a full turn counted with the margin", 0, 359.5f, 200, 0.5f, true},
   };
   z2dSceneObject* owner = makeOwner();
   ASSERT_NE(owner, nullptr);
   for (const Case& c : cases)
   {
      z2dPhysics body;
      body.initialise(owner, "turner");
      // The rotation is set before the target is armed, since setting it onto an armed target is
      // itself an arrival.
      body.setRotation(c.start);
      body.setGrossAngularVelocity(c.rate);
      body.setRotationTarget(c.target, true, true, true, c.margin);
      const int before = callbackCount("$PhysicsTest::rotation");
      body.updateSpatials(1, false);
      EXPECT_EQ(!body.getRotationTarget().armed, c.arrives) << c.what;
      EXPECT_EQ(callbackCount("$PhysicsTest::rotation") - before, c.arrives ? 1 : 0) << c.what;
      if (c.arrives)
      {
         // The snap takes the target's own value, so a body turned back from 20 past 0 reads 340
         // and not -20.
         EXPECT_FLOAT_EQ(body.getRotation(), body.getRotationTarget().value) << c.what << ": snapped";
         EXPECT_FALSE(body.isAngularMoving()) << c.what << ": stopped";
      }
   }
   // Setting the rotation onto an armed target arrives without a step.
   z2dPhysics body;
   body.initialise(owner, "turner");
   body.setRotationTarget(45, false, true, false, 0.5f);
   body.setRotation(45.25f);
   EXPECT_FALSE(body.getRotationTarget().armed);
}

TEST(Z2DPhysics, PositionTargetArrival)
{
   z2dSceneObject* owner = makeOwner();
   ASSERT_NE(owner, nullptr);
   z2dPhysics body;
   body.initialise(owner, "mover");
   body.setGrossLinearVelocity(Point2F(10, 0));
   body.setPositionTarget(Point2F(5, 0.0005f), true, true, true, 0.001f);
   // The target lies 0.0005 off the path, inside the margin of 0.001. The time is that of the
   // nearest point, 5 / 10, not of entry into the margin. A step of 0.25 gets only to x = 2.5 and
   // is returned whole.
   EXPECT_FLOAT_EQ(body.getPositionTargetTime(1), 0.5f);
   EXPECT_FLOAT_EQ(body.getPositionTargetTime(0.25f), 0.25f) << "not reached within the step";
   const int before = callbackCount("$PhysicsTest::position");
   body.updateSpatials(1, false);
   EXPECT_FALSE(body.getPositionTarget().armed);
   EXPECT_EQ(callbackCount("$PhysicsTest::position") - before, 1);
   EXPECT_EQ(body.getPosition(), Point2F(5, 0.0005f)) << "snapped";
   EXPECT_FALSE(body.isLinearMoving()) << "stopped";

   // A target the path misses is not reached; the body moves the whole step.
   z2dPhysics miss;
   miss.initialise(owner, "mover");
   miss.setGrossLinearVelocity(Point2F(10, 0));
   miss.setPositionTarget(Point2F(5, 1), false, true, false, 0.5f);
   miss.updateSpatials(1, false);
   EXPECT_TRUE(miss.getPositionTarget().armed);
   EXPECT_EQ(miss.getPosition(), Point2F(10, 0));

   // A step too small to measure is the whole step without arrival, never 0/0.
   z2dPhysics still;
   still.initialise(owner, "still");
   still.setGrossLinearVelocity(Point2F(0.0002f, 0));
   // Floats near 1e30 are so far apart that adding 0.0002 × 0.032 changes nothing. Start and end
   // are then the same point, and a fraction along the path would divide by zero.
   still.setPosition(Point2F(1e30f, 0));
   still.setPositionTarget(Point2F(1e30f, 0.1f), false, false, false, 0.001f);
   EXPECT_FLOAT_EQ(still.getPositionTargetTime(0.032f), 0.032f);
   still.moveToPositionTarget(0.032f);
   EXPECT_TRUE(still.getPositionTarget().armed);
   EXPECT_TRUE(std::isfinite(still.getPosition().x));

   // Without the callback flag, or without an owner, nothing is raised.
   z2dPhysics quiet;
   quiet.initialise(nullptr, "quiet");
   quiet.setPositionTarget(Point2F(0, 0), false, true, false, 1);
   quiet.setPosition(Point2F(0.5f, 0));
   EXPECT_FALSE(quiet.getPositionTarget().armed);
   // The one arrival counted is that of the first body; this one arrived with its callback flag
   // on, but has no owner to tell.
   EXPECT_EQ(callbackCount("$PhysicsTest::position") - before, 1);
}

TEST(Z2DPhysics, ArrivalCallbackMayDeleteTheOwner)
{
   startSimForTests();
   runScript("function PhysicsDeletingOwner::onPositionTarget(%this) { %this.delete(); }");
   z2dSceneObject* owner = dynamic_cast<z2dSceneObject*>(
      scriptObject(runScript("return new z2dSceneObject() { class = \"PhysicsDeletingOwner\"; };")));
   ASSERT_NE(owner, nullptr);
   const SimObjectId id = owner->getId();
   auto* body = new z2dPhysics;
   body->initialise(owner, "doomed");
   body->setPositionTarget(Point2F(0, 0), false, true, false, 1);
   // The callback runs inside this call, so nothing may use the owner afterwards. The body is
   // allocated apart from it and must still be readable.
   body->setPosition(Point2F(0, 0));
   EXPECT_EQ(Sim::findObject(id), nullptr);
   EXPECT_FALSE(body->getPositionTarget().armed);
   delete body;
}
