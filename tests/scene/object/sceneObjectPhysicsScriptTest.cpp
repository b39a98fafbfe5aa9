// The scene object's physics and motion script methods: every method in its argument forms with
// the state it leaves or the message it prints, the direction rotateTo turns, the three forms of a
// custom polygon, collision materials, target callbacks, and configurations deleted while objects
// still refer to them.

#include "scene/sceneGraph.h"
#include "scene/object/sceneObject.h"
#include "scene/object/sceneObjectDatablock.h"
#include "core/memStream.h"
#include "support/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
   /// A fresh object P in a fresh scene graph, at rest at the origin, 10 x 10.
   z2dSceneObject* freshObject()
   {
      // Everything lives in the running simulation under the names P and $PhysicsTestGraph, so
      // what an earlier call left is deleted first, the object before its graph; when neither
      // exists, both guards skip. A pointer from an earlier call is dead after the next one. The
      // cast gives null if P could not be made, which callers check.
      startSimForTests();
      runScript("if (isObject(P)) P.delete(); if (isObject($PhysicsTestGraph)) $PhysicsTestGraph.delete();"
                "$PhysicsTestGraph = new z2dSceneGraph();"
                "new z2dSceneObject(P) { scenegraph = $PhysicsTestGraph; };");
      return dynamic_cast<z2dSceneObject*>(scriptObject("P"));
   }

   // One row of a table. The strings are pasted into script text, so call carries neither the
   // leading P. nor the semicolon, and may be a field assignment such as Friction = -1. A read
   // that joins two getters has to write P. itself before the second. No member may be null; use
   // the empty string instead.
   struct Case
   {
      const char* setup;    // run on a fresh P first, quietly; "" for none
      const char* call;     // the call on P under test
      const char* message;  // the one warning expected, "" for none
      const char* read;     // a getter read afterwards
      const char* expected;
   };

   // Runs each row against its own new object, so state left on P by one row does not reach the
   // next. A failed ASSERT here returns from this function and skips the remaining rows.
   void runCases(const std::vector<Case>& cases)
   {
      for (const Case& c : cases)
      {
         SCOPED_TRACE(std::string(c.setup) + " / " + c.call);
         ASSERT_NE(freshObject(), nullptr);
         runScript(c.setup);
         ConsoleCapture capture;
         runScript(std::string("P.") + c.call + ";");
         // The whole list is compared, so a second message, or the same one printed twice, fails
         // the row. In the quiet branch front() is evaluated only when the check fails, which is
         // when the list has an entry.
         if (c.message[0])
            EXPECT_EQ(capture.texts(), std::vector<std::string>{c.message});
         else
            EXPECT_TRUE(capture.texts().empty()) << capture.texts().front();
         // The result is compared as text, so the number format matters: a vector getter gives
         // 3.000000 4.000000 where a single value gives 3.
         EXPECT_EQ(runScript(std::string("return P.") + c.read + ";"), c.expected);
      }
   }

   // The polygon a fresh object starts with, in the getter's own format including the trailing
   // space. Refused calls are expected to leave exactly this.
   const char* const kQuad = "-1.00000 -1.00000 1.00000 -1.00000 1.00000 1.00000 -1.00000 1.00000 ";
}

// Refused calls must change nothing, so their rows read back the resting state or the value set
// beforehand. A negative speed is treated in three ways: setForwardSpeed refuses it, moveTo goes
// the opposite way (towards 0 -10 at -2 gives 0 2), and rotateTo uses its size (-30 gives 30).
// setForwardSpeed also does nothing, silently, until forward-only movement is on.
TEST(Z2DSceneObjectPhysicsScript, MotionTargetsAndForcesTakeTheirFormsAndRefuseOthers)
{
   // Some rows worked out: with mass 2 and the last argument set, an impulse of 3 4 is multiplied
   // by the mass and gives 6 8; a force scale of 2 turns 1 0 into 2 0. Polar angles count from
   // negative y, so 90 with force 10 is 10 0 and 180 with 3 is 0 3. setConstantForceX changes one
   // component and keeps the other and the gravitic flag.
   runCases({
      {"", "setForwardMovementOnly(1)", "", "getForwardMovementOnly()", "1"},
      {"", "setForwardSpeed(5)", "", "getLinearVelocity()", "0.000000 0.000000"},
      {"P.setForwardMovementOnly(1);", "setForwardSpeed(5)", "", "getLinearVelocity()", "0.000000 5.000000"},
      {"P.setForwardMovementOnly(1);", "setForwardSpeed(-1)", "z2dSceneObject::setForwardSpeed() - Negative speed is not allowed!",
       "getLinearVelocity()", "0.000000 0.000000"},
      {"", "setPositionTarget(1)", "z2dSceneObject::setPositionTarget() - Invalid number of parameters!", "getAtRest()", "1"},
      {"", "setPositionTarget(\"1 2\", 1, 0, 1, 0.1, 5)", "z2dSceneObject::setPositionTarget() - Invalid number of parameters!",
       "getAtRest()", "1"},
      {"", "moveTo(\"10 0\", 5)", "", "getLinearVelocity()", "5.000000 0.000000"},
      {"", "moveTo(0, 10, 2)", "", "getLinearVelocity()", "0.000000 2.000000"},
      {"", "moveTo(\"0 -10\", -2)", "", "getLinearVelocity()", "0.000000 2.000000"},
      {"P.setLinearVelocity(3, 3);", "moveTo(0, 0, 5)", "", "getLinearVelocity()", "0.000000 0.000000"},
      {"", "moveTo(1, 2)", "z2dSceneObject::moveTo() - Invalid number of parameters!", "getAtRest()", "1"},
      {"", "moveTo(\"1 2 3\", 5)", "z2dSceneObject::moveTo() - Invalid number of parameters!", "getAtRest()", "1"},
      {"", "moveTo(\"1 2\", 5, 1, 0, 1, 0.1, 9)", "z2dSceneObject::moveTo() - Invalid number of parameters!", "getAtRest()", "1"},
      {"", "rotateTo(90, 0)", "z2dSceneObject::rotateTo() - 'angularSpeed' must be greater than zero!", "getAngularVelocity()", "0"},
      {"", "rotateTo(90, -30)", "", "getAngularVelocity()", "30"},
      {"P.setAutoRotation(20);", "rotateTo(90, 30)", "", "getAutoRotation()", "0"},
      {"P.setLinearVelocity(3, 4); P.setAngularVelocity(5);", "setAtRest()", "", "getAtRest()", "1"},
      {"", "setImpulseForce(\"3 4\")", "", "getLinearVelocity()", "3.000000 4.000000"},
      {"P.setAutoMassInertia(0); P.setMass(2);", "setImpulseForce(3, 4, 1)", "", "getLinearVelocity()", "6.000000 8.000000"},
      {"P.setForceScale(2);", "setImpulseForce(\"1 0\")", "", "getLinearVelocity()", "2.000000 0.000000"},
      {"", "setImpulseForce(\"3 4\", 1, 2)", "z2dSceneObject::setImpulseForce() - Invalid number of parameters!", "getAtRest()", "1"},
      {"", "setImpulseForce(3)", "z2dSceneObject::setImpulseForce() - Invalid number of parameters!", "getAtRest()", "1"},
      {"", "setImpulseForcePolar(90, 10)", "", "getLinearVelocity()", "10.000000 0.000000"},
      {"", "setConstantForce(\"1 2\", 1)", "", "getConstantForce()", "1.000000 2.000000"},
      {"", "setConstantForce(1, 2, 1)", "", "getGraviticConstantForce()", "1"},
      {"P.setConstantForce(7, 7);", "setConstantForce(1)", "z2dSceneObject::setConstantForce() - Invalid number of parameters!",
       "getConstantForce()", "7.000000 7.000000"},
      {"", "setConstantForcePolar(180, 3)", "", "getConstantForce()", "0.000000 3.000000"},
      {"P.setConstantForce(\"1 2\", 1);", "setConstantForceX(5)", "", "getConstantForce() SPC P.getGraviticConstantForce()",
       "5.000000 2.000000 1"},
      {"P.setConstantForce(\"1 2\");", "setConstantForceY(6)", "", "getConstantForceX() SPC P.getConstantForceY()", "1 6"},
      {"P.setConstantForce(\"1 2\");", "setGraviticConstantForce(1)", "", "getConstantForce() SPC P.getGraviticConstantForce()",
       "1.000000 2.000000 1"},
      {"P.setConstantForce(\"1 2\", 1);", "stopConstantForce()", "", "getConstantForce() SPC P.getGraviticConstantForce()",
       "0.000000 0.000000 0"},
      {"", "setForceScale(2)", "", "getForceScale()", "2"},
   });
}

// Bad values fall into two groups: those refused with a warning, after which the old value is read
// back, and those taken without one. A mass of -3 is stored as given, and a maximum angular
// velocity of -5 becomes 0. The friction warning names setDynamicFriction, not the script method
// that was called.
TEST(Z2DSceneObjectPhysicsScript, MaterialValuesAndVelocitiesAreCheckedAsTheObjectChecksThem)
{
   // Some rows worked out: density 0.02 over 10 x 10 gives mass 2. Velocity 30 40 has length 50,
   // so a maximum of 5 scales it by a tenth to 3 4 and keeps its direction. Polar -270 is the same
   // heading as 90. Mass 0 makes the object immovable once automatic mass is off, and both
   // immovability and suppressed physics bring a moving object to rest. setImmovable without an
   // argument means true.
   runCases({
      {"", "setFriction(0.7)", "", "getFriction()", "0.7"},
      {"", "setFriction(-1)", "z2dSceneObject::setDynamicFriction() - Cannot have negative friction! (-1.000000)", "getFriction()", "0.3"},
      {"", "setRestitution(0.5)", "", "getRestitution()", "0.5"},
      {"", "setRestitution(1.5)", "z2dSceneObject::setRestitution() - Restitution must be in the range (0->1)! (1.500000)",
       "getRestitution()", "1"},
      {"", "setDensity(-2)", "z2dSceneObject::setDensity() - Cannot have negative density! (-2.000000)", "getDensity()", "0.01"},
      {"", "setDensity(0.02)", "", "getDensity() SPC P.getMass()", "0.02 2"},
      {"", "setDamping(0.25)", "", "getDamping()", "0.25"},
      {"", "setDamping(-0.5)", "z2dSceneObject::setDamping - Invalid Damping! (-0.500000)", "getDamping()", "0"},
      {"", "setAutoMassInertia(0)", "", "getAutoMassInertia()", "0"},
      {"", "setMass(-3)", "", "getMass()", "-3"},
      {"", "setInertialMoment(5)", "", "getInertialMoment()", "5"},
      {"", "setImmovable()", "", "getImmovable()", "1"},
      {"P.setImmovable();", "setImmovable(0)", "", "getImmovable()", "0"},
      {"P.setLinearVelocity(3, 4);", "setImmovable(1)", "", "getAtRest()", "1"},
      {"P.setAutoMassInertia(0);", "setMass(0)", "", "getImmovable()", "1"},
      {"", "setCollisionMaterial(NoSuchMaterial)",
       "z2dSceneObject::setCollisionMaterial() - Invalid z2dCollisionMaterialDatablock datablock (NoSuchMaterial)", "getFriction()", "0.3"},
      {"", "setCollisionMaterial(\"\")", "", "getFriction()", "0.3"},
      {"", "setLinearVelocity(\"3 4\")", "", "getLinearVelocity()", "3.000000 4.000000"},
      {"", "setLinearVelocity(3, 4)", "", "getLinearVelocityX() SPC P.getLinearVelocityY()", "3 4"},
      {"", "setLinearVelocity(\"3 4\", 1)", "z2dSceneObject::setLinearVelocity - Invalid number of parameters!", "getAtRest()", "1"},
      {"", "setLinearVelocity(3)", "z2dSceneObject::setLinearVelocity - Invalid number of parameters!", "getAtRest()", "1"},
      {"", "setLinearVelocityPolar(90, 10)", "", "getLinearVelocity() SPC P.getLinearVelocityPolar()",
       "10.000000 0.000000 90.000000 10.000000"},
      {"", "setLinearVelocityPolar(0, 10)", "", "getLinearVelocity() SPC P.getLinearVelocityPolar()",
       "0.000000 -10.000000 0.000000 10.000000"},
      {"", "setLinearVelocityPolar(-270, 10)", "", "getLinearVelocity()", "10.000000 0.000000"},
      {"P.setLinearVelocity(1, 2);", "setLinearVelocityX(7)", "", "getLinearVelocity()", "7.000000 2.000000"},
      {"P.setLinearVelocity(1, 2);", "setLinearVelocityY(7)", "", "getLinearVelocity()", "1.000000 7.000000"},
      {"", "setAngularVelocity(45)", "", "getAngularVelocity()", "45"},
      {"P.setMaxLinearVelocity(5);", "setLinearVelocity(30, 40)", "", "getLinearVelocity()", "3.000000 4.000000"},
      {"", "setMinLinearVelocity(2)", "", "getMinLinearVelocity()", "2"},
      {"", "setMaxLinearVelocity(50)", "", "getMaxLinearVelocity()", "50"},
      {"", "setMinAngularVelocity(3)", "", "getMinAngularVelocity()", "3"},
      {"", "setMaxAngularVelocity(-5)", "", "getMaxAngularVelocity()", "0"},
      {"P.setLinearVelocity(3, 4);", "setPhysicsSuppress(1)", "", "getPhysicsSuppress() SPC P.getAtRest()", "1 1"},
   });
}

// A refused shape must leave the starting polygon whole, with no vertices half replaced, so those
// rows expect kQuad. Vertex coordinates lie from -1 to +1 and at most 64 edges are allowed.
// Polygon scales must be above 0 and no more than 1, while the circle scale may exceed 1. A mode
// name in small letters is accepted and given back in capitals.
TEST(Z2DSceneObjectPhysicsScript, CollisionShapeAndModesRefuseBadValuesAndKeepTheOldOnes)
{
   // The custom polygon rows show how arguments are counted. Loose numbers, or one string holding
   // them all, need two per vertex, so 3 vertices expect 6 items; strings of one vertex each are
   // counted as vertices. Vertex numbers in messages start at 0, so the bad third string is vertex
   // 2. The limit of 64 comes before the item count, as 65 with a single item reports the limit.
   // The field prints its list with three decimals and no trailing space, unlike the getter.
   runCases({
      {"", "setCollisionPolyPrimitive(3)", "", "getCollisionPolyCount()", "3"},
      {"", "setCollisionPolyPrimitive(0)", "z2dSceneObject::setCollisionPolyPrimitive() - Invalid Polygon Edge Count '0' (>1).",
       "getCollisionPoly()", kQuad},
      {"", "setCollisionPolyPrimitive(-3)", "z2dSceneObject::setCollisionPolyPrimitive() - Invalid Polygon Edge Count '-3' (>1).",
       "getCollisionPoly()", kQuad},
      {"", "setCollisionPolyPrimitive(65)",
       "z2dSceneObject::setCollisionPolyPrimitive() - Cannot generate a 65 edged collision polygon.  Maximum is 64!",
       "getCollisionPoly()", kQuad},
      {"", "setCollisionPolyCustom(65, 1)",
       "z2dSceneObject::setCollisionPolyCustom() - Cannot generate a 65 edged collision polygon.  Maximum is 64!",
       "getCollisionPoly()", kQuad},
      {"", "setCollisionPolyCustom(0, 1)", "z2dSceneObject::setCollisionPolyCustom() - Invalid Polygon Edge Count '0' (>0).",
       "getCollisionPoly()", kQuad},
      {"", "setCollisionPolyCustom(3, \"\")", "z2dSceneObject::setCollisionPolyCustom() - Invalid Polygon Edge Count '0' (>0).",
       "getCollisionPoly()", kQuad},
      {"", "setCollisionPolyCustom(3, 0, -1, 1)",
       "z2dSceneObject::setCollisionPolyCustom() - Invalid Custom Polygon Items '3'; expected '6'!", "getCollisionPoly()", kQuad},
      {"", "setCollisionPolyCustom(3, \"0 -1\", \"1 1\")",
       "z2dSceneObject::setCollisionPolyCustom() - Invalid Custom Polygon '2'; expected '3'!", "getCollisionPoly()", kQuad},
      {"", "setCollisionPolyCustom(3, \"0 -1\", \"1 1\", \"1\")",
       "z2dSceneObject::setCollisionPolyCustom() - Invalid vertex found at vertex '2'", "getCollisionPoly()", kQuad},
      {"", "setCollisionPolyCustom(3, \"0 -1 1 1\")",
       "z2dSceneObject::setCollisionPolyCustom() - Invalid Custom Polygon Items '4'; expected '6'!", "getCollisionPoly()", kQuad},
      {"", "setCollisionPolyCustom(4, \"-0.5 -1\", \"2 0\", \"1 1\", \"-1 1\")",
       "z2dSceneObject::setCollisionPolyCustom() - Invalid Polygon Coordinate range; Must be -1 to +1! '(2.000000,0.000000)'",
       "getCollisionPoly()", kQuad},
      {"", "setCollisionPolyCustom(3, \"0 -1\", \"1 1\", \"-1 1\")", "", "getCollisionPoly()",
       "0.00000 -1.00000 1.00000 1.00000 -1.00000 1.00000 "},
      {"", "setCollisionPolyScale(0.5)", "", "getCollisionPolyScale()", "0.500000 0.500000"},
      {"", "setCollisionPolyScale(\"0.25 0.5\")", "", "getCollisionPolyScale()", "0.250000 0.500000"},
      {"", "setCollisionPolyScale(0.25, 0.75)", "", "getCollisionPolyScale()", "0.250000 0.750000"},
      {"", "setCollisionPolyScale(1.5)",
       "z2dSceneObject::setCollisionPolyScale() - Collision Scales cannot be greater than one! '1.500000,1.500000'.",
       "getCollisionPolyScale()", "1.000000 1.000000"},
      {"", "setCollisionPolyScale(0, 1)",
       "z2dSceneObject::setCollisionPolyScale() - Collision Scales must be greater than zero! '0.000000,1.000000'.",
       "getCollisionPolyScale()", "1.000000 1.000000"},
      {"", "setCollisionPolyScale(\"0.5 0.5\", 1)", "z2dSceneObject::setCollisionPolyScale() - Invalid number of parameters!",
       "getCollisionPolyScale()", "1.000000 1.000000"},
      {"", "setCollisionCircleScale(2)", "", "getCollisionCircleScale()", "2"},
      {"", "setCollisionCircleScale(0)",
       "z2dSceneObject::setCollisionCircleScale() - Collision scale must be greater than zero! '0.000000'.",
       "getCollisionCircleScale()", "1"},
      {"", "setCollisionCircleSuperscribed(0)", "", "getCollisionCircleSuperscribed()", "0"},
      {"", "setCollisionDetection(circle)", "", "getCollisionDetection()", "CIRCLE"},
      {"", "setCollisionDetection(SQUARE)", "z2dPhysics::setCollisionDetection() - Invalid collision-detection mode!",
       "getCollisionDetection()", "POLYGON"},
      {"", "setCollisionResponse(BOUNCE)", "", "getCollisionResponse()", "BOUNCE"},
      {"", "setCollisionResponse(SLIDE)", "z2dPhysics::setCollisionResponse() - Invalid collision-response mode!",
       "getCollisionResponse()", "CLAMP"},
      {"", "setCollisionMaxIterations(5)", "", "getCollisionMaxIterations()", "5"},
      // The fields go through the same setters, with the same refusals.
      {"", "CollisionDetectionMode = \"NOPE\"", "z2dPhysics::setCollisionDetection() - Invalid collision-detection mode!",
       "CollisionDetectionMode", "POLYGON"},
      {"", "CollisionResponseMode = \"NOPE\"", "z2dPhysics::setCollisionResponse() - Invalid collision-response mode!",
       "CollisionResponseMode", "CLAMP"},
      {"", "Friction = -1", "z2dSceneObject::setDynamicFriction() - Cannot have negative friction! (-1.000000)", "Friction", "0.3"},
      {"", "CollisionPolyScale = \"2 2\"",
       "z2dSceneObject::setCollisionPolyScale() - Collision Scales cannot be greater than one! '2.000000,2.000000'.",
       "CollisionPolyScale", "1.000 1.000"},
      {"", "CollisionPolyList = \"0 -1 1 1 -1 1\"", "", "getCollisionPoly()", "0.00000 -1.00000 1.00000 1.00000 -1.00000 1.00000 "},
      {"", "CollisionPolyList = \"0 -3 1 1 -1 1\"",
       "z2dSceneObject::setCollisionPolyCustom() - Invalid Polygon Coordinate range; Must be -1 to +1! '(0.000000,-3.000000)'",
       "CollisionPolyList", "-1.000 -1.000 1.000 -1.000 1.000 1.000 -1.000 1.000"},
      {"for (%i = 0; %i < 65; %i++) $LongPolygon = $LongPolygon @ \"0 0 \";", "CollisionPolyList = $LongPolygon",
       "z2dSceneObject::setCollisionPolyCustom() - Cannot generate a 65 edged collision polygon.  Maximum is 64!",
       "getCollisionPolyCount()", "4"},
   });
}

TEST(Z2DSceneObjectPhysicsScript, RotateToTurnsTheShorterWayAndAHalfTurnByWhichSideItStartsFrom)
{
   struct Turn
   {
      F32 from, to;
      S32 sign; // of the angular velocity; 0 when already there
   };
   // The plain difference is brought within half a turn either way: 0 to 270 is +270, shorter as
   // -90, so the sign is -1; 350 to 10 is -340, shorter as +20, so +1. Angles a full turn apart
   // are equal, so 90 to 450 and 270 to -90 do not turn. At exactly 180 apart the object turns
   // against the plain difference: 120 to 300 gives -1 and 300 to 120 gives +1.
   const Turn turns[] = {
      {0, 270, -1}, {0, 90, +1}, {0, 180, -1}, {180, 0, +1}, {350, 10, +1}, {10, 350, -1},
      {90, 90, 0},  {90, 450, 0}, {270, -90, 0}, {300, 120, +1}, {120, 300, -1}, {45, 44, -1},
   };
   for (const Turn& turn : turns)
   {
      SCOPED_TRACE(std::to_string(turn.from) + " -> " + std::to_string(turn.to));
      z2dSceneObject* object = freshObject();
      ASSERT_NE(object, nullptr);
      object->setRotation(turn.from);
      // Starts with a spin so that a row with sign 0 shows rotateTo() clearing it, not merely
      // leaving it at zero.
      object->getPhysics().setGrossAngularVelocity(7.0f);
      object->rotateTo(turn.to, 90.0f, true, false, true, 0.1f);
      EXPECT_EQ(object->getPhysics().getGrossAngularVelocity(), 90.0f * F32(turn.sign));
      EXPECT_TRUE(object->getPhysics().getRotationTarget().armed);
   }
}

TEST(Z2DSceneObjectPhysicsScript, CustomPolygonFormsGiveOneAndTheSamePolygon)
{
   // Corners at 0.5 differ from the starting polygon's corners at 1, so a form that was quietly
   // ignored would show up as the old polygon.
   const char* forms[] = {
      "setCollisionPolyCustom(4, \"-0.5 -0.5\", \"0.5 -0.5\", \"0.5 0.5\", \"-0.5 0.5\")",
      "setCollisionPolyCustom(4, -0.5, -0.5, 0.5, -0.5, 0.5, 0.5, -0.5, 0.5)",
      "setCollisionPolyCustom(4, \"-0.5 -0.5 0.5 -0.5 0.5 0.5 -0.5 0.5\")",
   };
   for (const char* form : forms)
   {
      SCOPED_TRACE(form);
      ASSERT_NE(freshObject(), nullptr);
      ConsoleCapture capture;
      runScript(std::string("P.") + form + ";");
      EXPECT_TRUE(capture.texts().empty());
      EXPECT_EQ(runScript("return P.getCollisionPoly();"), "-0.50000 -0.50000 0.50000 -0.50000 0.50000 0.50000 -0.50000 0.50000 ");
   }
}

TEST(Z2DSceneObjectPhysicsScript, CollisionMaterialAppliesInOrderThroughTheCheckingSetters)
{
   z2dSceneObject* object = freshObject();
   ASSERT_NE(object, nullptr);
   // Mass 5 comes before density: with automatic mass and inertia on, the density's mass wins.
   runScript("if (!isObject(HeavyMaterial)) datablock z2dCollisionMaterialDatablock(HeavyMaterial)"
             "{ friction = -1; restitution = 0.5; density = 0.03; mass = 5; damping = 0.2; forceScale = 3; immovable = false; };");
   ConsoleCapture capture;
   // The friction of 0.9 differs from the default 0.3 and from the material's -1, so the check
   // below can tell a kept value from a reset one.
   runScript("P.setFriction(0.9); P.setCollisionMaterial(HeavyMaterial);");
   // One message in the list means the remaining values went through without complaint: a refused
   // friction does not stop the rest of the material from being applied.
   EXPECT_EQ(capture.texts(),
             std::vector<std::string>{"z2dSceneObject::setDynamicFriction() - Cannot have negative friction! (-1.000000)"});
   const z2dPhysics& physics = object->getPhysics();
   EXPECT_FLOAT_EQ(physics.getFriction(), 0.9f) << "the refused friction keeps the old one";
   EXPECT_FLOAT_EQ(physics.getRestitution(), 0.5f);
   EXPECT_FLOAT_EQ(physics.getDensity(), 0.03f);
   EXPECT_FLOAT_EQ(physics.getMass(), 3.0f) << "10 x 10 at density 0.03";
   EXPECT_FLOAT_EQ(physics.getDamping(), 0.2f);
   EXPECT_FLOAT_EQ(physics.getForceScale(), 3.0f);

   // Here automatic mass is off, so the mass of 5 holds, where the first material ended at 3.
   runScript("datablock z2dCollisionMaterialDatablock(FixedMaterial) { automassinertia = false; mass = 5; immovable = true; };");
   runScript("P.setLinearVelocity(1, 1); P.setCollisionMaterial(FixedMaterial);");
   EXPECT_FLOAT_EQ(physics.getMass(), 5.0f);
   EXPECT_TRUE(physics.getIsImmovable());
   EXPECT_EQ(runScript("return P.getAtRest();"), "1");
}

TEST(Z2DSceneObjectPhysicsScript, TargetsRaiseTheirCallbackOnceInTheTickOfArrival)
{
   z2dSceneObject* object = freshObject();
   ASSERT_NE(object, nullptr);
   // The callbacks are found by the object's name, P, and log the value of $Tick at the moment
   // they run, so one string records which target was reached, when, and how often.
   runScript("$Arrivals = \"\"; $Tick = 0;"
             "function P::onPositionTarget(%this) { $Arrivals = $Arrivals @ \"position@\" @ $Tick @ \" \"; }"
             "function P::onRotationTarget(%this) { $Arrivals = $Arrivals @ \"rotation@\" @ $Tick @ \" \"; }");
   // 100 units per second is 3.2 a tick: 9.6 after three ticks, and the fourth step passes 10.
   // 1000 degrees per second is 32 a tick: the third step passes 90.
   runScript("P.moveTo(\"10 0\", 100, true, true); P.rotateTo(90, 1000, true, true);");
   // Eight steps go well past the arrivals at 3 and 4, so a callback raised again on a later step
   // would add another entry and fail the comparison.
   for (int tick = 1; tick <= 8; ++tick)
   {
      // Set before the step, because the callbacks run inside updateSpatials() and read it there.
      runScript("$Tick = " + std::to_string(tick) + ";");
      object->getPhysics().updateSpatials(0.032f, false);
   }
   EXPECT_EQ(runScript("return $Arrivals;"), "rotation@3 position@4 ");
   // The object ends on the target itself, not where the last step would have put it: 4 x 3.2 =
   // 12.8 and 3 x 32 = 96 are brought back to 10 and 90.
   EXPECT_EQ(runScript("return P.getPosition() SPC P.getRotation();"), "10.000000 0.000000 90");
   EXPECT_EQ(runScript("return P.getAtRest();"), "1") << "autoStop";
   // Script functions outlive the test and other tests reuse the name P, so the callbacks are
   // replaced with empty ones.
   runScript("function P::onPositionTarget(%this) {} function P::onRotationTarget(%this) {}");
}

TEST(Z2DSceneObjectPhysicsScript, DeletedConfigurationsLeaveObjectsUnconfigured)
{
   startSimForTests();
   runScript("if (isObject($DeletedGraph)) $DeletedGraph.delete();"
             "$DeletedGraph = new z2dSceneGraph();"
             "datablock z2dSceneObjectDatablock(DoomedConfig) { Friction = 0.75; Tag = \"doomed\"; };"
             "datablock z2dSceneObjectDatablock(DoomedDefault) { Visible = true; };"
             "setDefaultSceneObjectDatablock(DoomedDefault);"
             "$ConfiguredA = new z2dSceneObject() { scenegraph = $DeletedGraph; config = DoomedConfig; };"
             "$ConfiguredB = new z2dSceneObject() { scenegraph = $DeletedGraph; config = DoomedConfig; };");
   auto* first = dynamic_cast<z2dSceneObject*>(scriptObject("$ConfiguredA"));
   auto* second = dynamic_cast<z2dSceneObject*>(scriptObject("$ConfiguredB"));
   ASSERT_NE(first, nullptr);
   ASSERT_NE(second, nullptr);
   auto* config = dynamic_cast<z2dSceneObjectDatablock*>(scriptObject("DoomedConfig"));
   ASSERT_NE(config, nullptr);
   EXPECT_EQ(config->getConfiguredObjects()->size(), 2u);
   ASSERT_NE(getDefaultSceneObjectDatablock(), nullptr);

   // Both objects stay alive while the datablocks go. The config pointer above is dead from here
   // on and must not be read.
   runScript("DoomedConfig.delete(); DoomedDefault.delete();");
   EXPECT_EQ(first->getConfigDatablock(), nullptr);
   EXPECT_EQ(getDefaultSceneObjectDatablock(), nullptr);
   // The bar separates the getter's answer from the field's, so a lone bar means both are empty.
   EXPECT_EQ(runScript("return $ConfiguredA.getConfigDatablock() @ \"|\" @ $ConfiguredA.config;"), "|");
   EXPECT_FLOAT_EQ(first->getPhysics().getFriction(), 0.75f) << "the applied values stay";

   // Writing compares with no configuration at all now; every differing field is written.
   char buffer[8192] = {};
   // One byte less than the buffer is offered, and the buffer starts zeroed, so the text ends in a
   // zero even when full and can be read as a string below.
   MemStream stream(sizeof(buffer) - 1, buffer);
   first->writeFields(stream, 0);
   const std::string written(buffer);
   EXPECT_NE(written.find("Friction = \"0.75\""), std::string::npos) << written;
   EXPECT_EQ(written.find("config ="), std::string::npos) << written;

   // Reconfiguring by the deleted name, and by something that is no configuration, records none.
   ConsoleCapture capture;
   // The first name matches nothing by now and the second is a live object of the wrong kind; each
   // call is expected to print one message, hence the count of 2.
   runScript("$ConfiguredB.setConfigDatablock(DoomedConfig); $ConfiguredB.setConfigDatablock($DeletedGraph);");
   EXPECT_EQ(second->getConfigDatablock(), nullptr);
   EXPECT_EQ(capture.texts().size(), 2u);
   runScript("$ConfiguredB.setConfigDatablock(\"NONE\"); $DeletedGraph.delete();");
}
