// The particle emitter's script interface: its graphs and its settings.

#include "scene/blending.h"
#include "scene/particles/particleEffect.h"
#include "scene/particles/particleEmitter.h"
#include "scene/words.h"
#include "console/console.h"
#include "core/stringFunctions.h"

#include <cstdio>

// Lets script read and change one emitter through console methods that turn script text into typed
// values, call the emitter, and turn its answer back into text or a number. The argument limits
// count the method name and the object as well, so argv[2] is the first argument a script passes
// and limits of 3, 3 mean exactly one. Plain flags and numbers are stamped out by two macros that
// pair a setter with a getter, enumerations cross as names, and answers built from several values
// are formatted into a buffer taken from the console. Only setPivotPoint and setBlending check
// their arguments here and warn.
CONSOLE_METHOD(z2dParticleEmitter, getParentEffect, S32, 2, 2, "() - Id of the effect, or 0.")
{
   z2dParticleEffect* effect = object->getParentEffect();
   return effect ? S32(effect->getId()) : 0;
}

Z2D_PARTICLE_GRAPH_METHODS(z2dParticleEmitter, "setDataKeyValue")

// ---- flags and numbers ---------------------------------------------------------------------------

#define Z2D_EMITTER_FLAG(setter, getter, description)                                                 \
   CONSOLE_METHOD(z2dParticleEmitter, setter, void, 3, 3, "(bool) - " description)                    \
   {                                                                                                  \
      object->setter(Str::toBool(argv[2]));                                                          \
   }                                                                                                  \
   CONSOLE_METHOD(z2dParticleEmitter, getter, bool, 2, 2, "() - " description)                        \
   {                                                                                                  \
      return object->getter();                                                                       \
   }

#define Z2D_EMITTER_NUMBER(setter, getter, description)                                               \
   CONSOLE_METHOD(z2dParticleEmitter, setter, void, 3, 3, "(number) - " description)                  \
   {                                                                                                  \
      object->setter(Str::toFloat(argv[2]));                                                         \
   }                                                                                                  \
   CONSOLE_METHOD(z2dParticleEmitter, getter, F32, 2, 2, "() - " description)                         \
   {                                                                                                  \
      return object->getter();                                                                       \
   }

Z2D_EMITTER_FLAG(setVisible, getVisible, "Whether the effect ticks and draws the emitter (hiding clears its particles).")
Z2D_EMITTER_FLAG(setFixedAspect, getFixedAspect, "Particle height equals particle width.")
Z2D_EMITTER_FLAG(setUseEffectEmission, getUseEffectEmission, "Emission force, angle and arc come from the effect.")
Z2D_EMITTER_FLAG(setLinkEmissionRotation, getLinkEmissionRotation, "The effect's rotation turns the emission angle.")
Z2D_EMITTER_FLAG(setIntenseParticles, getIntenseParticles, "Additive blending.")
Z2D_EMITTER_FLAG(setSingleParticle, getSingleParticle, "One particle that never dies.")
Z2D_EMITTER_FLAG(setAttachPositionToEmitter, getAttachPositionToEmitter, "Particles move with the effect.")
Z2D_EMITTER_FLAG(setAttachRotationToEmitter, getAttachRotationToEmitter, "Attached particles turn with the effect.")
Z2D_EMITTER_FLAG(setFirstInFrontOrder, getFirstInFrontOrder, "Older particles are drawn over newer ones.")
Z2D_EMITTER_NUMBER(setFixedForceAngle, getFixedForceAngle, "Direction of the fixed force, degrees.")
Z2D_EMITTER_NUMBER(setAlignAngleOffset, getAlignAngleOffset, "Angle added to aligned particles, degrees.")
Z2D_EMITTER_NUMBER(setRandomAngleOffset, getRandomAngleOffset, "Centre of the random orientation, degrees.")
Z2D_EMITTER_NUMBER(setRandomArc, getRandomArc, "Arc of the random orientation, degrees.")
Z2D_EMITTER_NUMBER(setFixedAngleOffset, getFixedAngleOffset, "Orientation of fixed particles, degrees.")

CONSOLE_METHOD(z2dParticleEmitter, setAlignKeepAligned, void, 3, 3, "(bool) - Aligned particles follow their motion.")
{
   object->setAlignKeepAligned(Str::toBool(argv[2]));
}

// Declared S32, so script gets 1 or 0. Z2D_EMITTER_FLAG would declare this getter bool, which is
// why the pair stands outside the macro.
CONSOLE_METHOD(z2dParticleEmitter, getAlignKeepAligned, S32, 2, 2, "() - 1 when aligned particles follow their motion.")
{
   return object->getAlignKeepAligned() ? 1 : 0;
}

// Has no setter of its own here. The same state decides which of getImageMapNameFrame and
// getAnimationName reports what the particles show.
CONSOLE_METHOD(z2dParticleEmitter, getUsingAnimation, bool, 2, 2, "() - Whether the particles show an animation.")
{
   return object->getUsingAnimation();
}

CONSOLE_METHOD(z2dParticleEmitter, setEmitterName, void, 3, 3, "(name) - Names the emitter.")
{
   object->setEmitterName(argv[2]);
}

CONSOLE_METHOD(z2dParticleEmitter, getEmitterName, const char*, 2, 2, "() - The emitter's name.")
{
   return object->getEmitterName();
}

CONSOLE_METHOD(z2dParticleEmitter, setEmitterCollisionStatus, void, 3, 3, "(status) - Whether the particles collide.")
{
   object->setEmitterCollisionStatus(Str::toBool(argv[2]));
}

// The script name says Effect, but the value is the emitter's own status, the one
// setEmitterCollisionStatus stores.
CONSOLE_METHOD(z2dParticleEmitter, getEffectCollisionStatus, bool, 2, 2, "() - Whether the particles collide.")
{
   return object->getEmitterCollisionStatus();
}

// ---- enumerations --------------------------------------------------------------------------------

CONSOLE_METHOD(z2dParticleEmitter, setParticleOrientationMode, void, 3, 3, "(mode) - ALIGNED, FIXED or RANDOM.")
{
   // The name becomes a mode number before the setter sees it. This method neither tests the
   // result nor warns, so an unknown name is left to orientationFromName and the setter.
   object->setParticleOrientationMode(z2dParticleEmitter::orientationFromName(argv[2]));
}

CONSOLE_METHOD(z2dParticleEmitter, getParticleOrientation, const char*, 2, 2, "() - The orientation mode's name.")
{
   return z2dParticleEmitter::orientationName(object->getParticleOrientationMode());
}

// Gives the same answer as getParticleOrientation; scripts may use either name, so a change to one
// belongs in both.
CONSOLE_METHOD(z2dParticleEmitter, getParticleOrientationMode, const char*, 2, 2, "() - The orientation mode's name.")
{
   return z2dParticleEmitter::orientationName(object->getParticleOrientationMode());
}

CONSOLE_METHOD(z2dParticleEmitter, setEmitterType, void, 3, 3, "(type) - POINT, LINEX, LINEY or AREA.")
{
   // As with the orientation, the lookup's result goes straight to the setter and an unknown name
   // gets no warning from this method.
   object->setEmitterType(z2dParticleEmitter::emitterTypeFromName(argv[2]));
}

CONSOLE_METHOD(z2dParticleEmitter, getEmitterType, const char*, 2, 2, "() - The emitter type's name.")
{
   return z2dParticleEmitter::emitterTypeName(object->getEmitterType());
}

// ---- image, pivot and blending -------------------------------------------------------------------

CONSOLE_METHOD(z2dParticleEmitter, setImageMap, bool, 3, 4, "(imageMapName, [frame = 0]) - The image the particles show.")
{
   // argc is 4 only when script passes a frame. Leaving it out selects frame 0; it does not keep
   // the frame the emitter had.
   return object->setImageMap(argv[2], argc > 3 ? U32(Str::toInt(argv[3])) : 0);
}

CONSOLE_METHOD(z2dParticleEmitter, getImageMapNameFrame, const char*, 2, 2, "() - \"imageMap frame\", or \"\" with an animation.")
{
   // Tested first, so no return buffer is taken while an animation is showing.
   if (object->getUsingAnimation())
      return "";
   // The text has to outlive this call, which a local array would not, so it is built in console
   // memory.
   char* buffer = Con::allocReturnBuffer(300);
   // Image name tiles with frame 3 gives "tiles 3". The limit of 300 includes the terminator, so a
   // longer result is cut at 299 characters. The cast makes the frame match %d.
   std::snprintf(buffer, 300, "%s %d", object->getImageMapName(), S32(object->getImageMapFrame()));
   return buffer;
}

CONSOLE_METHOD(z2dParticleEmitter, setAnimationName, bool, 3, 3, "(animationName) - The animation the particles show.")
{
   return object->setAnimationName(argv[2]);
}

CONSOLE_METHOD(z2dParticleEmitter, getAnimationName, const char*, 2, 2, "() - The animation the particles show, or \"\".")
{
   // Asks for the animation's name only while an animation is in use, the opposite case to
   // getImageMapNameFrame.
   return object->getUsingAnimation() ? object->getAnimationName() : "";
}

CONSOLE_METHOD(z2dParticleEmitter, setPivotPoint, void, 3, 4, "(\"x y\" or x, y) - The pivot of the particle quad.")
{
   // The word count of the first argument tells the two call forms apart: "0.5 0.25" arrives as
   // one argument of two words, while 0.5, 0.25 arrives as two arguments, the first of one word.
   const U32 words = getWordElementCount(argv[2]);
   // Both tests must agree with the form. Passing "0.5 0.25" and a further number has argc 4 but
   // two words, so it matches neither branch, and the pivot stays as it was after the warning.
   if (argc == 3 && words == 2)
      object->setPivotPoint(getWordElementPoint2F(argv[2], 0));
   else if (argc == 4 && words == 1)
      object->setPivotPoint(Point2F(Str::toFloat(argv[2]), Str::toFloat(argv[3])));
   else
      Con::warn("z2dParticleEmitter::setPivotPoint() - Invalid number of parameters!");
}

CONSOLE_METHOD(z2dParticleEmitter, getPivotPoint, const char*, 2, 2, "() - \"x y\".")
{
   char* buffer = Con::allocReturnBuffer(64);
   // %f prints six decimals, so a pivot of 0.5, -0.25 reads "0.500000 -0.250000". That is one
   // argument of two words, a form setPivotPoint accepts.
   std::snprintf(buffer, 64, "%f %f", object->getPivotPoint().x, object->getPivotPoint().y);
   return buffer;
}

CONSOLE_METHOD(z2dParticleEmitter, setBlending, void, 3, 5,
               "(blendStatus, [srcBlendFactor = SRC_ALPHA], [dstBlendFactor = ONE_MINUS_SRC_ALPHA]) - Sets the blending.")
{
   // Both factors start from the defaults and not from the emitter's present ones, so a call with
   // only the status also resets the factors.
   S32 source = z2dBlendFactors::DefaultSource;
   S32 destination = z2dBlendFactors::DefaultDestination;
   // The assignment sits behind the argc test, so an omitted argument is never looked up and the
   // default stands. When a name is given, the lookup overwrites source even if it fails.
   if (argc > 3 && (source = z2dBlendFactors::sourceFromName(argv[3])) == z2dBlendFactors::Invalid)
   {
      Con::warn("z2dParticleEmitter::setBlending() - Invalid srcBlendFactor '%s', defaulting to SRC_ALPHA!", argv[3]);
      // Puts the default back over Invalid, so the setter is not handed that marker.
      source = z2dBlendFactors::DefaultSource;
   }
   // Judged apart from the source: one bad name costs only its own factor, and the other keeps the
   // value script asked for.
   if (argc > 4 && (destination = z2dBlendFactors::destinationFromName(argv[4])) == z2dBlendFactors::Invalid)
   {
      Con::warn("z2dParticleEmitter::setBlending() - Invalid dstBlendFactor '%s', defaulting to ONE_MINUS_SRC_ALPHA!",
                argv[4]);
      destination = z2dBlendFactors::DefaultDestination;
   }
   // Reached even after a warning, so the status and any valid factor still take effect.
   object->setBlending(Str::toBool(argv[2]), source, destination);
}

CONSOLE_METHOD(z2dParticleEmitter, getBlending, const char*, 2, 2, "() - \"status srcBlendFactor dstBlendFactor\".")
{
   char* buffer = Con::allocReturnBuffer(96);
   // With blending on and the default factors the text is "1 SRC_ALPHA ONE_MINUS_SRC_ALPHA". The
   // three words follow setBlending's argument order, but they come back as one string, so script
   // has to split them before passing them on.
   std::snprintf(buffer, 96, "%d %s %s", object->getBlendingEnabled() ? 1 : 0,
                 z2dBlendFactors::sourceName(object->getSrcBlendFactor()),
                 z2dBlendFactors::destinationName(object->getDstBlendFactor()));
   return buffer;
}

// Local to this file: a unity build compiles the next file right after it.
#undef Z2D_EMITTER_FLAG
#undef Z2D_EMITTER_NUMBER
