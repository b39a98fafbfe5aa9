// What a collision does to the two bodies: the response table (source mode x destination mode x
// solve flags, velocities worked out by hand), the moves before the response, triggers, merged
// contacts, KILL and CUSTOM on scene objects, the response-mode setter, and collision materials.

#include "scene/physics/collisionMaterialDatablock.h"
#include "scene/sceneGraph.h"
#include "scene/object/sceneObject.h"
#include "collisionTestBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace collisionTest;

namespace
{
   constexpr S32 RIGID = z2dPhysics::RIGID;
   constexpr S32 BOUNCE = z2dPhysics::BOUNCE;
   constexpr S32 CLAMP = z2dPhysics::CLAMP;
   constexpr S32 STICKY = z2dPhysics::STICKY;

   /// The quad of side 10 (mass 1, inertia 100/6) at the origin.
   constexpr F32 kInertia = 100.0f / 6.0f;
   /// Degrees per second of an angular velocity in radians the engine's way round.
   F32 degrees(F32 radians) { return radians * 180.0f / -F32(M_PI); }

   // One body's starting state in a row, which setUp copies into the body. A row that stops after
   // the velocity gets restitution 1 and a movable body, so in those RIGID rows no speed along the
   // normal is lost.
   struct Side
   {
      S32 mode;
      Point2F velocity;
      F32 restitution = 1;
      bool immovable = false;
   };

   // The state expected after the response, with spins in degrees per second as
   // getGrossAngularVelocity returns them. The braces fill members by position, so a row that
   // expects handled to be false has to write both spins first, as in {{10, 5}, {-10, 3}, 0, 0,
   // false}.
   struct Outcome
   {
      Point2F sourceVelocity, destinationVelocity;
      F32 sourceSpin = 0, destinationSpin = 0;
      bool handled = true;
   };

   // The rows fill these members in declaration order. A new member belongs at the end with a
   // default value; put anywhere else, it would shift the values of the existing rows.
   struct ResponseCase
   {
      const char* name;
      Side source, destination;
      bool solveSource, solveDestination;
      // For the RIGID pair the closing speed is 20, so restitution 1 and two masses of 1 give the
      // impulse (1 + 1) * 20 / (1 + 1) = 20: the source goes from 10 to -10 and the destination
      // from -10 to 10. Against an immovable body one mass counts: restitution 0.5 gives 1.5 * 10
      // / 1 = 15, and 10 becomes -5.
      Outcome expected;
      /// The destination's centre, the normal and the contact (the same on both sides).
      Point2F destinationPosition{10, 0};
      // The sign of velocity times normal tells approach from separation. A source at (10, 5)
      // gives -10 and runs into the surface, so CLAMP leaves (0, 5); a source at (-10, 5) gives 10
      // and is moving away. For the destination the signs are the other way round.
      Point2F normal{-1, 0};
      // In the side-by-side rows the arm from each centre to the contact is parallel to the
      // normal, so the impulse causes no spin. In the oblique row the arm is (0, 5) and P is (3,
      // 20): 0 * 20 - 5 * 3 = -15, divided by the inertia -0.9 radians per second, which degrees()
      // turns into about 51.6.
      Point2F contact{5, 0};
   };

   // Side by side along x unless said: the source at the origin, the destination at (10, 0), the
   // contact between them at (5, 0), the normal (-1, 0) from the destination to the source.
   const ResponseCase kResponses[] = {
      {"RIGID pair exchanges velocities", {RIGID, {10, 0}}, {RIGID, {-10, 0}}, true, true, {{-10, 0}, {10, 0}}},
      {"RIGID source alone: the destination's mass enters, its velocity stays",
       {RIGID, {10, 0}}, {RIGID, {-10, 0}}, true, false, {{-10, 0}, {-10, 0}}},
      {"RIGID against an immovable destination: only the source's mass",
       {RIGID, {10, 0}, 0.5f}, {RIGID, {0, 0}, 1, true}, true, false, {{-5, 0}, {0, 0}}},
      {"separating RIGID contacts keep their velocities", {RIGID, {-10, 0}}, {RIGID, {10, 0}}, true, true,
       {{-10, 0}, {10, 0}}},
      {"RIGID source, BOUNCE destination: each by its own mode",
       {RIGID, {10, 0}}, {BOUNCE, {-10, 0}, 0.5f}, true, true, {{-10, 0}, {5, 0}}},
      {"BOUNCE with restitution 0 stops along and across the normal",
       {BOUNCE, {10, 5}, 0}, {BOUNCE, {0, 0}}, true, false, {{0, 0}, {0, 0}}},
      {"BOUNCE reflects", {BOUNCE, {10, 5}}, {BOUNCE, {-10, 3}}, true, true, {{-10, 5}, {10, 3}}},
      {"BOUNCE leaves a body moving away", {BOUNCE, {-10, 5}}, {BOUNCE, {10, 3}}, true, true, {{-10, 5}, {10, 3}}},
      {"CLAMP removes the part into the surface", {CLAMP, {10, 5}}, {CLAMP, {-10, 3}}, true, true, {{0, 5}, {0, 3}}},
      {"CLAMP source, STICKY destination", {CLAMP, {10, 5}}, {STICKY, {-10, 3}}, true, true, {{0, 5}, {0, 0}}},
      {"STICKY stops both", {STICKY, {10, 5}}, {STICKY, {-10, 3}}, true, true, {{0, 0}, {0, 0}}},
      {"the destination alone solves by its own mode",
       {CLAMP, {10, 5}}, {BOUNCE, {-10, 3}}, false, true, {{10, 5}, {10, 3}}},
      {"a wall's mode 0 responds with nothing", {0, {10, 5}}, {0, {-10, 3}}, true, true, {{10, 5}, {-10, 3}, 0, 0, false}},
      {"neither side solves", {CLAMP, {10, 5}}, {CLAMP, {-10, 3}}, false, false, {{10, 5}, {-10, 3}, 0, 0, false}},
      // A ball dropped onto a floor (y grows downwards): no tangential motion at all.
      {"RIGID head-on drop bounces straight back",
       {RIGID, {0, 10}}, {RIGID, {0, 0}, 1, true}, true, false, {{0, -10}, {0, 0}}, {0, 10}, {0, -1}, {0, 5}},
      {"RIGID head-on drop with restitution 0.5",
       {RIGID, {0, 10}, 0.5f}, {RIGID, {0, 0}, 1, true}, true, false, {{0, -5}, {0, 0}}, {0, 10}, {0, -1}, {0, 5}},
      // Friction 0.3 against the sliding part: P = (3, 20), the spin from rA x P = -15.
      {"RIGID oblique impact with friction spins the source",
       {RIGID, {10, 10}}, {RIGID, {0, 0}, 1, true}, true, false,
       {{7, -10}, {0, 0}, degrees(-15.0f / kInertia), 0}, {0, 10}, {0, -1}, {0, 5}},
   };

   // Fills a status as if detection had found a hit, so that a test can choose the exact normal
   // and contact. The solve flags, time and overlap keep their defaults, and solveSource starts
   // false: a caller that wants a response has to set the flags itself.
   z2dCollisionStatus handMadeStatus(z2dPhysics& a, z2dPhysics& b, Point2F normal, Point2F contact)
   {
      z2dCollisionStatus status = statusFor(a, b);
      status.collided = true;
      status.normal = normal;
      status.contactCount = 1;
      status.sourceContacts[0] = status.destinationContacts[0] = contact;
      return status;
   }

   void setUp(z2dPhysics& body, const Side& side)
   {
      body.setCollisionResponse(side.mode);
      body.setRestitution(side.restitution);
      body.setImmovable(side.immovable);
      body.setGrossLinearVelocity(side.velocity);
   }
}

TEST(Z2DCollisionResponse, ResponseTable)
{
   for (const ResponseCase& c : kResponses)
   {
      SCOPED_TRACE(c.name);
      // Both bodies are built anew for each row, so no velocity or spin carries over. The default
      // shape is the 10 x 10 quad at the origin.
      Body a, b(box({0, 0}, 10));
      b.setPosition(c.destinationPosition);
      // The spins in the table are worked out from kInertia, so a row is pointless if the engine's
      // value differs: 1 * (10 * 10 + 10 * 10) / 12 = 16.67.
      ASSERT_NEAR(a.getInertialMoment(), kInertia, 1e-3f);
      setUp(a, c.source);
      setUp(b, c.destination);
      z2dCollisionStatus status = handMadeStatus(a, b, c.normal, c.contact);
      status.solveSource = c.solveSource;
      status.solveDestination = c.solveDestination;
      // Called directly instead of through processCollision, so the bodies are not first moved to
      // the contact or out of an overlap and the velocities depend on the response alone.
      z2dPhysics::resolveForwardCollision(status);
      // The flag says that a mode answered for a solving side, not that a velocity changed: the
      // rows with separating bodies keep their velocities and still expect true, while mode 0
      // expects false.
      EXPECT_EQ(status.handled, c.expected.handled);
      EXPECT_NEAR(a.getGrossLinearVelocity().x, c.expected.sourceVelocity.x, 1e-4f);
      EXPECT_NEAR(a.getGrossLinearVelocity().y, c.expected.sourceVelocity.y, 1e-4f);
      EXPECT_NEAR(b.getGrossLinearVelocity().x, c.expected.destinationVelocity.x, 1e-4f);
      EXPECT_NEAR(b.getGrossLinearVelocity().y, c.expected.destinationVelocity.y, 1e-4f);
      EXPECT_NEAR(a.getGrossAngularVelocity(), c.expected.sourceSpin, 1e-3f);
      EXPECT_NEAR(b.getGrossAngularVelocity(), c.expected.destinationSpin, 1e-3f);
   }
}

TEST(Z2DCollisionResponse, ResponseModeNamesAndTheRefusal)
{
   EXPECT_EQ(z2dPhysics::getCollisionResponseEnum("rigid"), z2dPhysics::RIGID);
   EXPECT_EQ(z2dPhysics::getCollisionResponseEnum("Custom"), z2dPhysics::CUSTOM_RESPONSE);
   // 7 is the answer for a name that is unknown and for a null pointer. The lookup ignores case,
   // as "rigid" and "Custom" show.
   EXPECT_EQ(z2dPhysics::getCollisionResponseEnum("SLIDE"), 7);
   EXPECT_EQ(z2dPhysics::getCollisionResponseEnum(nullptr), 7);
   EXPECT_STREQ(z2dPhysics::getCollisionResponseDescription(5), "KILL");
   EXPECT_STREQ(z2dPhysics::getCollisionResponseDescription(0), "");
   EXPECT_STREQ(z2dPhysics::getCollisionResponseDescription(7), "");

   Body body;
   // The helper that builds the body sets no response mode, so this is the mode that initialise
   // leaves.
   EXPECT_EQ(body.getCollisionResponseMode(), CLAMP);
   body.setCollisionResponse(BOUNCE);
   ConsoleCapture capture;
   body.setCollisionResponse(z2dPhysics::getCollisionResponseEnum("nonsense"));
   EXPECT_TRUE(capture.contains("z2dPhysics::setCollisionResponse() - Invalid collision-response mode!"));
   EXPECT_EQ(body.getCollisionResponseMode(), BOUNCE) << "a refused mode keeps the old one";
   // 0 has no name, just like 7, but the setter accepts it. The wall row of the response table
   // relies on that: if 0 were refused, its bodies would stay at CLAMP and lose the part of their
   // velocity into the surface.
   body.setCollisionResponse(0);
   EXPECT_EQ(body.getCollisionResponseMode(), 0);
}

// The moves of processCollision before the response: to the contact, out of an overlap, or none.
TEST(Z2DCollisionResponse, MovesBeforeTheResponse)
{
   struct Move
   {
      const char* name;
      bool overlapped;
      F32 time;
      bool solveSource;
      Point2F sourceContact, destinationContact;
      // With velocity 100 and time 0.1 the source travels 10 and stops at 9.999. In an overlap it
      // moves by destination contact minus source contact, 3 - 5 = -2, and 0.001 further. When the
      // two points coincide that difference has no direction, so the unit normal stands in for it:
      // -1 and 0.001 more.
      Point2F expectedPosition;
   };
   const Move moves[] = {
      {"a collision at time 0 moves nothing", false, 0, true, {5, 0}, {5, 0}, {0, 0}},
      {"a positive time stops 0.001 short of contact", false, 0.1f, true, {5, 0}, {5, 0}, {9.999f, 0}},
      {"an overlap is left 0.001 beyond", true, -2, true, {5, 0}, {3, 0}, {-2.001f, 0}},
      {"an overlap whose contact points coincide moves along the normal", true, -2, true, {5, 0}, {5, 0}, {-1.001f, 0}},
      {"an overlap of a source that does not solve stays", true, -2, false, {5, 0}, {3, 0}, {0, 0}},
   };
   for (const Move& m : moves)
   {
      SCOPED_TRACE(m.name);
      Body a(box({0, 0}, 10, {100, 0})), b(box({10, 0}, 10));
      a.setCollisionResponse(STICKY);
      z2dCollisionStatus status = handMadeStatus(a, b, {-1, 0}, {5, 0});
      // handMadeStatus gives both sides the same contact, which carries no depth. The overlap rows
      // need two different points, since the distance between them is the way out.
      status.sourceContacts[0] = m.sourceContact;
      status.destinationContacts[0] = m.destinationContact;
      status.overlapped = m.overlapped;
      status.time = m.time;
      status.solveSource = m.solveSource;
      a.processCollision(status);
      EXPECT_NEAR(a.getPosition().x, m.expectedPosition.x, 1e-4f);
      EXPECT_NEAR(a.getPosition().y, m.expectedPosition.y, 1e-4f);
      // The overlap rows go in with time -2, so this check fails if a negative time survives the
      // call.
      EXPECT_GE(status.time, 0) << "the response clamps the time";
      // An overlap counts as handled even when the source does not solve and stays where it is, as
      // in the last row.
      EXPECT_EQ(status.handled, m.overlapped || m.solveSource);
   }

   // pushOutAlongNormal moves a solving source by 0.001 along the normal.
   Body a, b;
   z2dCollisionStatus status = handMadeStatus(a, b, {0, -1}, {0, 5});
   z2dPhysics::pushOutAlongNormal(status);
   // solveSource is still false in a fresh status, so the first call must leave the source alone.
   EXPECT_EQ(a.getPosition(), Point2F(0, 0));
   status.solveSource = true;
   z2dPhysics::pushOutAlongNormal(status);
   EXPECT_NEAR(a.getPosition().y, -0.001f, 1e-7f);
}

TEST(Z2DCollisionResponse, ProcessingDisarmsTargetsAndSparesTriggers)
{
   startSimForTests();
   z2dSceneObject trigger;
   trigger.setIsTrigger(true);
   z2dPhysics& a = trigger.getPhysics();
   // The trigger's own body is initialised again with the trigger as its owner, which gives it the
   // test shape and a velocity towards the other body.
   configure(a, box({0, 0}, 10, {10, 0}), &trigger);
   a.setPositionTarget(Point2F(100, 0), false, false, false, 1);
   a.setRotationTarget(90, false, false, false, 1);
   Body b(box({8, 0}, 10));
   z2dCollisionStatus status = statusFor(a, b);
   status.sourceObject = &trigger;
   status.solveSource = true;
   // This status comes from real detection, with no time elapsed, so the hit can only be the
   // overlap already there: the source's right side is at 5 and the other box's left side at 3, a
   // depth of 2.
   ASSERT_TRUE(z2dPhysics::calculateCollision(0, status));
   ASSERT_TRUE(status.overlapped);
   a.processCollision(status);
   // Both targets are disarmed although the trigger gets neither a move nor a response, so the
   // disarming does not depend on them.
   EXPECT_FALSE(a.getPositionTarget().armed);
   EXPECT_FALSE(a.getRotationTarget().armed);
   EXPECT_EQ(a.getPosition(), Point2F(0, 0)) << "an overlapping trigger is not pushed out";
   EXPECT_EQ(a.getGrossLinearVelocity(), Point2F(10, 0)) << "nor given a response";
   EXPECT_FALSE(status.handled);

   // An ordinary object in the same place is pushed out and clamped.
   trigger.setIsTrigger(false);
   // The same status can be used again because the trigger was not moved and handled is still
   // false. The depth of 2 plus 0.001 gives -2.001, and the default CLAMP removes the whole
   // velocity (10, 0), which points straight into the surface.
   a.processCollision(status);
   EXPECT_NEAR(a.getPosition().x, -2.001f, 1e-4f);
   EXPECT_EQ(a.getGrossLinearVelocity(), Point2F(0, 0));
   EXPECT_TRUE(status.handled);

   // Nothing at all for a status that did not collide.
   status.collided = false;
   // The previous call moved and stopped the body, so both values are put back before checking
   // that nothing touches them.
   a.setPosition(Point2F(0, 0));
   a.setGrossLinearVelocity(Point2F(10, 0));
   a.processCollision(status);
   EXPECT_EQ(a.getPosition(), Point2F(0, 0));
   EXPECT_EQ(a.getGrossLinearVelocity(), Point2F(10, 0));
}

// Two contact pairs are merged before any response, so RIGID acts once: the same result as the one
// pair at their midpoints.
TEST(Z2DCollisionResponse, TwoContactPairsAreMergedFirst)
{
   // Runs one collision and hands back the source's velocity and spin. The midpoint of (5, -4) and
   // (5, 6) is (5, 1), the contact of the single-pair run, so after merging both runs compute with
   // the same numbers and can be compared exactly.
   auto run = [](bool twoPairs, Point2F& velocity, F32& spin) {
      Body a(box({0, 0}, 10, {10, 2})), b(box({10, 0}, 10));
      a.setCollisionResponse(RIGID);
      b.setCollisionResponse(RIGID);
      z2dCollisionStatus status = handMadeStatus(a, b, {-1, 0}, {5, 1});
      status.solveSource = status.solveDestination = true;
      if (twoPairs)
      {
         status.contactCount = 2;
         status.sourceContacts[0] = status.destinationContacts[0] = Point2F(5, -4);
         status.sourceContacts[1] = status.destinationContacts[1] = Point2F(5, 6);
      }
      a.processCollision(status);
      EXPECT_EQ(status.contactCount, 1u);
      EXPECT_EQ(status.sourceContacts[0], Point2F(5, 1));
      velocity = a.getGrossLinearVelocity();
      spin = a.getGrossAngularVelocity();
   };
   Point2F merged, single;
   F32 mergedSpin, singleSpin;
   run(true, merged, mergedSpin);
   run(false, single, singleSpin);
   EXPECT_EQ(merged, single);
   EXPECT_EQ(mergedSpin, singleSpin);
   // Two zero spins would also be equal. The contact lies 1 off the line through the centre along
   // the normal, so the impulse has an arm and the comparison above means something.
   EXPECT_NE(mergedSpin, 0) << "an off-centre contact spins the body";
}

namespace
{
   // Counts the calls and passes each on to the base class, so the object's normal handling of a
   // custom response still runs.
   struct CustomResponder : z2dSceneObject
   {
      int calls = 0;
      void onCustomCollisionResponse(z2dCollisionStatus& status) override
      {
         ++calls;
         z2dSceneObject::onCustomCollisionResponse(status);
      }
   };
}

TEST(Z2DCollisionResponse, CustomAndKillReachTheObjects)
{
   startSimForTests();
   CustomResponder source, destination;
   source.getPhysics().setCollisionResponse(z2dPhysics::CUSTOM_RESPONSE);
   // The destination has the mode too but does not solve, so its count of 0 shows that the solve
   // flag decides who is called.
   destination.getPhysics().setCollisionResponse(z2dPhysics::CUSTOM_RESPONSE);
   z2dCollisionStatus status = handMadeStatus(source.getPhysics(), destination.getPhysics(), {-1, 0}, {5, 0});
   // The status helpers fill in the two bodies and no scene objects, so the objects that are to
   // receive the callback are named here.
   status.sourceObject = &source;
   status.destinationObject = &destination;
   status.solveSource = true;
   z2dPhysics::resolveForwardCollision(status);
   EXPECT_EQ(source.calls, 1);
   EXPECT_EQ(destination.calls, 0);
   EXPECT_TRUE(status.handled);

   // KILL outside a scene graph deletes at once; inside one, at the scene's next safe point.
   runScript("z2dEndScene();"
             "new z2dSceneObject(CollisionKillLoose);"
             "$CollisionKillGraph = new z2dSceneGraph();"
             "new z2dSceneObject(CollisionKillInScene);"
             "CollisionKillInScene.addToScene($CollisionKillGraph);");
   auto* loose = dynamic_cast<z2dSceneObject*>(scriptObject("CollisionKillLoose"));
   auto* inScene = dynamic_cast<z2dSceneObject*>(scriptObject("CollisionKillInScene"));
   ASSERT_TRUE(loose && inScene);
   ASSERT_EQ(loose->getSceneGraph(), nullptr);
   // The id is copied while the object exists. After the response the pointer loose dangles, and
   // the id is the way left to ask whether the object is gone.
   const std::string looseId = loose->getIdString();
   for (z2dSceneObject* object : {loose, inScene})
      object->getPhysics().setCollisionResponse(z2dPhysics::KILL);

   // Both solve with the same mode: the source is deleted after the destination's side has run.
   z2dCollisionStatus kill = handMadeStatus(loose->getPhysics(), inScene->getPhysics(), {-1, 0}, {5, 0});
   kill.sourceObject = loose;
   kill.destinationObject = inScene;
   kill.solveSource = kill.solveDestination = true;
   z2dPhysics::resolveForwardCollision(kill);
   EXPECT_EQ(scriptObject(looseId), nullptr) << "deleted at once outside a scene";
   EXPECT_EQ(scriptObject("CollisionKillInScene"), inScene) << "kept until the scene's next tick";
   EXPECT_TRUE(inScene->getSafeDeletePending());
   runScript("$CollisionKillGraph.delete();");
}

TEST(Z2DCollisionMaterial, FieldsDefaultsAndApplication)
{
   startSimForTests();
   runScript("datablock z2dCollisionMaterialDatablock(CollisionDefaultMaterial) { defaultConfig = \"\"; };"
             "datablock z2dCollisionMaterialDatablock(CollisionHeavyMaterial) {"
             "   friction = 0.8; restitution = 0.25; density = 2; mass = 50; inertialmoment = 70;"
             "   forceScale = 3; damping = 0.5; automassinertia = false; immovable = false; };"
             "datablock z2dCollisionMaterialDatablock(CollisionAutoMaterial : CollisionHeavyMaterial) {"
             "   automassinertia = true; };");
   // Names and defaults are paired by index, and the loop below runs to 9: a field added to one
   // list needs its default at the same place in the other and a larger bound.
   const char* fields[] = {"friction", "restitution", "density", "mass", "inertialmoment",
                           "forceScale", "damping", "automassinertia", "immovable"};
   const char* defaults[] = {"0.3", "1", "0.01", "1", "16.6", "1", "0", "1", "0"};
   for (size_t i = 0; i < 9; ++i)
      EXPECT_EQ(runScript(std::string("return CollisionDefaultMaterial.") + fields[i] + ";"), defaults[i]) << fields[i];

   auto* heavy = dynamic_cast<z2dCollisionMaterialDatablock*>(scriptObject("CollisionHeavyMaterial"));
   auto* automatic = dynamic_cast<z2dCollisionMaterialDatablock*>(scriptObject("CollisionAutoMaterial"));
   ASSERT_TRUE(heavy && automatic);
   EXPECT_TRUE(heavy->getIsValid());

   Body body;
   // Density 2 on this 10 x 10 body would make a mass of 200. With automassinertia off, applying
   // the density must leave the explicit 50 and 70 alone.
   heavy->applyTo(body);
   EXPECT_FLOAT_EQ(body.getFriction(), 0.8f);
   EXPECT_FLOAT_EQ(body.getRestitution(), 0.25f);
   EXPECT_FLOAT_EQ(body.getDensity(), 2);
   EXPECT_FLOAT_EQ(body.getMass(), 50) << "automassinertia off keeps the material's mass";
   EXPECT_FLOAT_EQ(body.getInertialMoment(), 70);
   EXPECT_FLOAT_EQ(body.getForceScale(), 3);
   EXPECT_FLOAT_EQ(body.getDamping(), 0.5f);
   EXPECT_FALSE(body.getImmovableFlag());

   // Density comes after mass and inertia: the polygon's mass (10 x 10 x 2) and inertia win.
   Body other;
   // This material inherits mass 50 and inertia 70 and changes nothing but automassinertia. The
   // expected inertia is 200 * (100 + 100) / 12, about 3333.3.
   automatic->applyTo(other);
   EXPECT_FLOAT_EQ(other.getMass(), 200);
   EXPECT_NEAR(other.getInertialMoment(), 200 * 200.0f / 12.0f, 1e-2f);
}
