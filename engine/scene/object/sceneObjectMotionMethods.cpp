// The script methods that move a scene object: forward-only motion, position and rotation targets
// (moveTo and rotateTo among them), forces and velocities. They parse the argument forms and pass
// the values to the physics, which clamps and integrates them.

#include "scene/object/sceneObject.h"
#include "scene/object/sceneObjectScriptArguments.h"
#include "scene/words.h"
#include "console/console.h"
#include "math/mMathFn.h"

#include <cmath>
#include <cstdio>

namespace
{
   /// The target options after the vector or rotation: autoStop, callback, snap, margin.
   struct TargetOptions
   {
      // Kept in the order in which scripts pass them, because targetOptionsAt fills the struct by
      // position.
      bool autoStop, callback, snap;
      F32 margin;
   };

   // Reads four neighbouring arguments starting at index first, so a caller only has to know where
   // its own leading arguments end. With first = 4, as in rotateTo, the options sit at 4, 5, 6 and
   // 7, which is why that method accepts an argc of up to 8.
   TargetOptions targetOptionsAt(S32 argc, const char** argv, S32 first)
   {
      // The last value in each call is the default for an option the script left out: stop on
      // arrival, no callback, snap to the target, and a margin of 0.1.
      return {z2dScriptArguments::boolAt(argc, argv, first, true),
              z2dScriptArguments::boolAt(argc, argv, first + 1, false),
              z2dScriptArguments::boolAt(argc, argv, first + 2, true),
              z2dScriptArguments::floatAt(argc, argv, first + 3, 0.1f)};
   }

   /// The force, times the mass when gravitic, as one impulse.
   void addImpulse(z2dSceneObject* object, const Point2F& force, bool gravitic)
   {
      // Must be a reference, so that the impulse reaches the object's own physics and not a copy.
      z2dPhysics& physics = object->getPhysics();
      // Multiplying by the mass makes the resulting change of speed independent of it. A gravitic
      // force of (0, 10) on a mass of 2 is passed on as (0, 20).
      physics.addImpulse(gravitic ? force * physics.getMass() : force);
   }
}

// ---- forward motion and targets ------------------------------------------------------------------

CONSOLE_METHOD(z2dSceneObject, setForwardMovementOnly, void, 3, 3, "(forwardOnly) - Moves the object only along its facing.")
{
   // Two entries precede the script's own arguments, so the first of these is argv[2], and a
   // method that takes none is declared with a count of 2.
   object->getPhysics().setForwardMovementOnly(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getForwardMovementOnly, bool, 2, 2, "() - True when the object moves only along its facing.")
{
   return object->getPhysics().getForwardMovementOnly();
}

// Takes effect only if forward-only motion is already on. Otherwise a valid speed is dropped
// without a warning and not kept for later, so setForwardMovementOnly(true) has to come first.
CONSOLE_METHOD(z2dSceneObject, setForwardSpeed, void, 3, 3, "(speed) - The speed along the facing, while forward-only motion is on.")
{
   const F32 speed = Str::toFloat(argv[2]);
   // Tested before the mode, so a negative speed warns even while forward-only motion is off. Zero
   // is accepted and stops the forward motion.
   if (speed < 0.0f)
   {
      Con::warn("z2dSceneObject::setForwardSpeed() - Negative speed is not allowed!");
      return;
   }
   // The physics turns (0, speed) into that speed along the facing on its next step.
   if (object->getPhysics().getForwardMovementOnly())
      object->getPhysics().setGrossLinearVelocity(Point2F(0.0f, speed));
}

// The largest count, 8, is the two leading entries, x and y apart, and four options. With the
// point packed into one string the longest call is one shorter, hence the 7 given to readVector.
CONSOLE_METHOD(z2dSceneObject, setPositionTarget, void, 3, 8, "(\"x y\" | x, y, [autoStop], [callback], [snap], [targetMargin]) - Arms the position target.")
{
   Point2F target;
   // Receives the index of the first argument after the vector: 3 when it came as one string, 4
   // when x and y came apart.
   S32 next = 0;
   if (!z2dScriptArguments::readVector(argc, argv, 2, 7, target, next))
   {
      Con::warn("z2dSceneObject::setPositionTarget() - Invalid number of parameters!");
      return;
   }
   const TargetOptions options = targetOptionsAt(argc, argv, next);
   // No speed is passed here; moveTo is the method that takes one along with the target.
   object->getPhysics().setPositionTarget(target, options.autoStop, options.callback, options.snap, options.margin);
}

CONSOLE_METHOD(z2dSceneObject, setPositionTargetOff, void, 2, 2, "() - Turns the position target off.")
{
   object->getPhysics().setPositionTargetOff();
}

CONSOLE_METHOD(z2dSceneObject, setRotationTarget, void, 3, 7, "(rotation, [autoStop], [callback], [snap], [targetMargin]) - Arms the rotation target.")
{
   // A rotation is a single argument, so the options have a fixed start at 3 and no index has to
   // be worked out.
   const TargetOptions options = targetOptionsAt(argc, argv, 3);
   object->getPhysics().setRotationTarget(Str::toFloat(argv[2]), options.autoStop, options.callback, options.snap,
                                          options.margin);
}

CONSOLE_METHOD(z2dSceneObject, setRotationTargetOff, void, 2, 2, "() - Turns the rotation target off.")
{
   object->getPhysics().setRotationTargetOff();
}

CONSOLE_METHOD(z2dSceneObject, moveTo, void, 4, 9, "(\"x y\" | x, y, linearSpeed, [autoStop], [callback], [snap], [targetMargin]) - Moves to the point.")
{
   Point2F target;
   S32 next = 0;
   // The second test catches a missing speed. moveTo(10, 20) has an argc of 4 and passes the
   // declared minimum, but the vector uses both values and leaves next at 4, so reading argv[next]
   // would run past the arguments.
   if (!z2dScriptArguments::readVector(argc, argv, 2, 8, target, next) || next >= argc)
   {
      Con::warn("z2dSceneObject::moveTo() - Invalid number of parameters!");
      return;
   }
   const F32 speed = Str::toFloat(argv[next]);
   // The speed sits between the point and the options, so they start one place later than in
   // setPositionTarget.
   const TargetOptions options = targetOptionsAt(argc, argv, next + 1);
   object->moveTo(target, speed, options.autoStop, options.callback, options.snap, options.margin);
}

CONSOLE_METHOD(z2dSceneObject, rotateTo, void, 4, 8, "(rotation, angularSpeed, [autoStop], [callback], [snap], [targetMargin]) - Turns to the angle the shorter way.")
{
   // Only the size of the speed counts, since the direction follows from the shorter way to the
   // angle: -90 and 90 give the same turn.
   const F32 speed = std::fabs(Str::toFloat(argv[3]));
   if (speed == 0.0f)
      Con::warn("z2dSceneObject::rotateTo() - 'angularSpeed' must be greater than zero!");
   const TargetOptions options = targetOptionsAt(argc, argv, 4);
   object->rotateTo(Str::toFloat(argv[2]), speed, options.autoStop, options.callback, options.snap, options.margin);
}

CONSOLE_METHOD(z2dSceneObject, setAtRest, void, 2, 2, "() - Stops all motion and drops the gathered forces.")
{
   object->getPhysics().setAtRest();
}

CONSOLE_METHOD(z2dSceneObject, getAtRest, bool, 2, 2, "() - True when the object neither moves nor turns.")
{
   const z2dPhysics& physics = object->getPhysics();
   // Only the current velocities are looked at. An object with a constant force set, but not yet
   // moved by it, still reads as at rest.
   return mIsZero(physics.getGrossLinearVelocity().lenSquared()) && mIsZero(physics.getGrossAngularVelocity());
}

// ---- forces --------------------------------------------------------------------------------------

CONSOLE_METHOD(z2dSceneObject, setImpulseForce, void, 3, 5, "(\"x y\" | x, y, [gravitic]) - Gives the object a one-time push.")
{
   Point2F force;
   S32 next = 0;
   if (!z2dScriptArguments::readVector(argc, argv, 2, 4, force, next))
   {
      Con::warn("z2dSceneObject::setImpulseForce() - Invalid number of parameters!");
      return;
   }
   // The flag follows the vector, so its index depends on the form used: 3 after "x y", 4 after x,
   // y.
   addImpulse(object, force, z2dScriptArguments::boolAt(argc, argv, next, false));
}

CONSOLE_METHOD(z2dSceneObject, setImpulseForcePolar, void, 4, 5, "(angle, force, [gravitic]) - A one-time push in polar form.")
{
   // The polar form has no packed variant; angle and force always take two arguments, which fixes
   // the flag at index 4.
   addImpulse(object, z2dScriptArguments::polarVector(Str::toFloat(argv[2]), Str::toFloat(argv[3])),
              z2dScriptArguments::boolAt(argc, argv, 4, false));
}

CONSOLE_METHOD(z2dSceneObject, setConstantForce, void, 3, 5, "(\"x y\" | x, y, [gravitic]) - Sets the constant force.")
{
   Point2F force;
   S32 next = 0;
   if (!z2dScriptArguments::readVector(argc, argv, 2, 4, force, next))
   {
      Con::warn("z2dSceneObject::setConstantForce() - Invalid number of parameters!");
      return;
   }
   // The vector and the flag are replaced together, so a call that leaves out gravitic also
   // switches off the mass scaling of an earlier one.
   object->getPhysics().setConstantForce(force, z2dScriptArguments::boolAt(argc, argv, next, false));
}

CONSOLE_METHOD(z2dSceneObject, setConstantForcePolar, void, 4, 5, "(angle, force, [gravitic]) - Sets the constant force in polar form.")
{
   object->getPhysics().setConstantForce(
      z2dScriptArguments::polarVector(Str::toFloat(argv[2]), Str::toFloat(argv[3])),
      z2dScriptArguments::boolAt(argc, argv, 4, false));
}

CONSOLE_METHOD(z2dSceneObject, setConstantForceX, void, 3, 3, "(x) - Sets one component of the constant force.")
{
   z2dPhysics& physics = object->getPhysics();
   // The physics takes the whole force at once, so the other component and the flag are read back
   // and passed along unchanged. With a force of (3, 4), an x of 7 gives (7, 4).
   physics.setConstantForce(Point2F(Str::toFloat(argv[2]), physics.getConstantForce().y), physics.isConstantForceGravitic());
}

CONSOLE_METHOD(z2dSceneObject, setConstantForceY, void, 3, 3, "(y) - Sets one component of the constant force.")
{
   z2dPhysics& physics = object->getPhysics();
   // Here x and the flag are carried over, as y and the flag are in setConstantForceX.
   physics.setConstantForce(Point2F(physics.getConstantForce().x, Str::toFloat(argv[2])), physics.isConstantForceGravitic());
}

CONSOLE_METHOD(z2dSceneObject, setGraviticConstantForce, void, 3, 3, "(gravitic) - Scales the constant force by the mass or not.")
{
   z2dPhysics& physics = object->getPhysics();
   // The stored vector is not multiplied here. updateGrossForces applies the mass each time it
   // adds the force, so switching the flag back and forth never compounds the scaling, and a later
   // change of mass takes effect by itself.
   physics.setConstantForce(physics.getConstantForce(), Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, stopConstantForce, void, 2, 2, "() - Removes the constant force.")
{
   // The flag is reset as well, so a component set afterwards starts from a zero force that does
   // not scale with the mass.
   object->getPhysics().setConstantForce(Point2F(0.0f, 0.0f), false);
}

CONSOLE_METHOD(z2dSceneObject, getConstantForce, const char*, 2, 2, "() - Returns the constant force.")
{
   // This is the force as it was set; for a gravitic force the mass is not included.
   return vectorReturnText(object->getPhysics().getConstantForce());
}

CONSOLE_METHOD(z2dSceneObject, getConstantForceX, F32, 2, 2, "() - Returns the constant force's x.")
{
   return object->getPhysics().getConstantForce().x;
}

CONSOLE_METHOD(z2dSceneObject, getConstantForceY, F32, 2, 2, "() - Returns the constant force's y.")
{
   return object->getPhysics().getConstantForce().y;
}

CONSOLE_METHOD(z2dSceneObject, getGraviticConstantForce, bool, 2, 2, "() - True when the constant force scales with the mass.")
{
   return object->getPhysics().isConstantForceGravitic();
}

CONSOLE_METHOD(z2dSceneObject, setForceScale, void, 3, 3, "(scale) - Scales every force and impulse.")
{
   object->getPhysics().setForceScale(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getForceScale, F32, 2, 2, "() - Returns the force scale.")
{
   return object->getPhysics().getForceScale();
}

// ---- velocities ----------------------------------------------------------------------------------

CONSOLE_METHOD(z2dSceneObject, setLinearVelocity, void, 3, 4, "(\"x y\" | x, y) - Sets the linear velocity.")
{
   // The word count of the first argument tells the two forms apart. "3 4" alone has two words and
   // an argc of 3, while 3, 4 has one word and an argc of 4. A mixture such as "3 4", 5 matches
   // neither and is refused, leaving the velocity as it was.
   const U32 words = getWordElementCount(argv[2]);
   Point2F velocity;
   if (words == 2 && argc == 3)
      velocity = getWordElementPoint2F(argv[2], 0);
   else if (words == 1 && argc == 4)
      velocity.set(Str::toFloat(argv[2]), Str::toFloat(argv[3]));
   else
   {
      Con::warn("z2dSceneObject::setLinearVelocity - Invalid number of parameters!");
      return;
   }
   object->getPhysics().setGrossLinearVelocity(velocity);
}

CONSOLE_METHOD(z2dSceneObject, setLinearVelocityPolar, void, 4, 4, "(angle, speed) - Sets the linear velocity in polar form.")
{
   object->getPhysics().setGrossLinearVelocity(
      z2dScriptArguments::polarVector(Str::toFloat(argv[2]), Str::toFloat(argv[3])));
}

CONSOLE_METHOD(z2dSceneObject, getLinearVelocityPolar, const char*, 2, 2, "() - Returns the angle and speed of the linear velocity.")
{
   const Point2F& velocity = object->getPhysics().getGrossLinearVelocity();
   // With x first and y negated, the angle is 0 along (0, -1) and grows towards positive x: (0,
   // -5) gives 0, (5, 0) gives 90 and (-5, 0) gives -90.
   const F64 angle = std::atan2(F64(velocity.x), -F64(velocity.y)) * 180.0 / M_PI;
   // Squaring in double precision keeps large float components from overflowing. A velocity of (3,
   // 4) gives 5.
   const F64 speed = std::sqrt(F64(velocity.x) * velocity.x + F64(velocity.y) * velocity.y);
   // The text has to outlive this call, so it goes into a console buffer and not a local array. 96
   // bytes are enough even for the largest floats: up to 46 characters for the speed, 11 for the
   // angle, a space and the terminator.
   char* buffer = Con::allocReturnBuffer(96);
   std::snprintf(buffer, 96, "%f %f", angle, speed);
   return buffer;
}

CONSOLE_METHOD(z2dSceneObject, getLinearVelocity, const char*, 2, 2, "() - Returns the linear velocity.")
{
   return vectorReturnText(object->getPhysics().getGrossLinearVelocity());
}

CONSOLE_METHOD(z2dSceneObject, getLinearVelocityX, F32, 2, 2, "() - Returns the linear velocity's x.")
{
   return object->getPhysics().getGrossLinearVelocity().x;
}

CONSOLE_METHOD(z2dSceneObject, getLinearVelocityY, F32, 2, 2, "() - Returns the linear velocity's y.")
{
   return object->getPhysics().getGrossLinearVelocity().y;
}

CONSOLE_METHOD(z2dSceneObject, setLinearVelocityX, void, 3, 3, "(x) - Sets one component of the linear velocity.")
{
   z2dPhysics& physics = object->getPhysics();
   // The velocity is set as a whole, so y is read back first: (3, 4) with an x of 0 becomes (0,
   // 4).
   physics.setGrossLinearVelocity(Point2F(Str::toFloat(argv[2]), physics.getGrossLinearVelocity().y));
}

CONSOLE_METHOD(z2dSceneObject, setLinearVelocityY, void, 3, 3, "(y) - Sets one component of the linear velocity.")
{
   z2dPhysics& physics = object->getPhysics();
   // The mirror case: x is kept and y replaced, so (3, 4) with a y of 0 becomes (3, 0).
   physics.setGrossLinearVelocity(Point2F(physics.getGrossLinearVelocity().x, Str::toFloat(argv[2])));
}

CONSOLE_METHOD(z2dSceneObject, setAngularVelocity, void, 3, 3, "(degreesPerSecond) - Sets the angular velocity.")
{
   // The sign is kept and selects the direction of turning, unlike in rotateTo, which uses only
   // the size of its speed.
   object->getPhysics().setGrossAngularVelocity(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getAngularVelocity, F32, 2, 2, "() - Returns the angular velocity.")
{
   return object->getPhysics().getGrossAngularVelocity();
}

CONSOLE_METHOD(z2dSceneObject, setMinLinearVelocity, void, 3, 3, "(speed) - Slower motion stops.")
{
   object->getPhysics().setMinLinearVelocity(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getMinLinearVelocity, F32, 2, 2, "() - Returns the minimum linear speed.")
{
   return object->getPhysics().getMinLinearVelocity();
}

CONSOLE_METHOD(z2dSceneObject, setMaxLinearVelocity, void, 3, 3, "(speed) - Faster motion is capped.")
{
   object->getPhysics().setMaxLinearVelocity(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getMaxLinearVelocity, F32, 2, 2, "() - Returns the maximum linear speed.")
{
   return object->getPhysics().getMaxLinearVelocity();
}

CONSOLE_METHOD(z2dSceneObject, setMinAngularVelocity, void, 3, 3, "(speed) - Slower turning stops.")
{
   object->getPhysics().setMinAngularVelocity(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getMinAngularVelocity, F32, 2, 2, "() - Returns the minimum angular speed.")
{
   return object->getPhysics().getMinAngularVelocity();
}

CONSOLE_METHOD(z2dSceneObject, setMaxAngularVelocity, void, 3, 3, "(speed) - Faster turning is capped.")
{
   object->getPhysics().setMaxAngularVelocity(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getMaxAngularVelocity, F32, 2, 2, "() - Returns the maximum angular speed.")
{
   return object->getPhysics().getMaxAngularVelocity();
}

CONSOLE_METHOD(z2dSceneObject, setPhysicsSuppress, void, 3, 3, "(suppress) - Stops the physics from moving the object.")
{
   // While this is on, updateGrossForces adds neither the object's own constant force nor the
   // scene's, though it still has the physics update its net velocity. The stored constant force
   // is not changed by that and counts again once suppression ends.
   object->getPhysics().setPhysicsSuppress(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getPhysicsSuppress, bool, 2, 2, "() - True when the physics is suppressed.")
{
   return object->getPhysics().getPhysicsSuppress();
}
