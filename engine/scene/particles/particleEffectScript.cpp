// The particle effect's script interface: its emitter list, its graphs and its settings.

#include "scene/particles/particleEffect.h"
#include "scene/particles/particleEmitter.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "sim/simManager.h"

#include <cstdio>

CONSOLE_METHOD(z2dParticleEffect, addEmitter, S32, 2, 3, "([emitter]) - Adds an emitter, or a new one; its id, or 0.")
{
   z2dParticleEmitter* emitter = nullptr;
   // argv[2] is the first script argument, so an argc of 2 means that none was given and the
   // pointer stays null, which asks for a new emitter.
   if (argc > 2)
      emitter = dynamic_cast<z2dParticleEmitter*>(Sim::findObject(argv[2]));
   // A named object that is no emitter, as a missing one, gives a new emitter.
   z2dParticleEmitter* added = object->addEmitter(emitter);
   return added ? S32(added->getId()) : 0;
}

CONSOLE_METHOD(z2dParticleEffect, removeEmitter, void, 3, 4, "(emitterId, [deleteEmitter = true]) - Removes an emitter.")
{
   // Leaving out the second argument deletes the emitter. Passing false takes it off the list but
   // keeps the object.
   object->removeEmitter(SimObjectId(Str::toInt(argv[2])), argc < 4 || Str::toBool(argv[3]));
}

CONSOLE_METHOD(z2dParticleEffect, clearEmitters, void, 2, 2, "() - Deletes every emitter.")
{
   object->clearEmitters();
}

CONSOLE_METHOD(z2dParticleEffect, getEmitterCount, S32, 2, 2, "() - Number of emitters.")
{
   return S32(object->getEmitterCount());
}

CONSOLE_METHOD(z2dParticleEffect, findEmitterObject, S32, 3, 3, "(emitterName) - Id of the first emitter so named, or -1.")
{
   // Failure is -1 here, while getEmitterObject reports it as 0.
   return object->findEmitterObject(argv[2]);
}

CONSOLE_METHOD(z2dParticleEffect, getEmitterObject, S32, 3, 3, "(emitterIndex) - Id of the emitter at an index, or 0.")
{
   return S32(object->getEmitterId(Str::toInt(argv[2])));
}

CONSOLE_METHOD(z2dParticleEffect, moveEmitter, void, 4, 4, "(fromIndex, toIndex) - Moves an emitter in the list.")
{
   // Both indices start at 0, and toIndex is where the emitter ends up after the move.
   object->moveEmitter(Str::toInt(argv[2]), Str::toInt(argv[3]));
}

Z2D_PARTICLE_GRAPH_METHODS(z2dParticleEffect, "setDataKey")

CONSOLE_METHOD(z2dParticleEffect, setEffectLifeMode, void, 3, 4, "(lifeMode, [time]) - INFINITE, CYCLE, KILL or STOP.")
{
   // Whether a time was given is passed separately, so "CYCLE" alone is refused as missing its
   // time rather than read as time 0. An unknown mode name becomes INFINITE, which ignores any
   // time.
   object->setEffectLifeMode(z2dParticleEffect::lifeModeFromName(argv[2]), argc > 3, argc > 3 ? Str::toFloat(argv[3]) : 0.0f);
}

CONSOLE_METHOD(z2dParticleEffect, getEffectLifeMode, const char*, 2, 2, "() - \"mode time\".")
{
   char* buffer = Con::allocReturnBuffer(64);
   // A negative zero would print as "-0.000000".
   const F32 time = object->getEffectTime() == 0.0f ? 0.0f : object->getEffectTime();
   // A CYCLE of two and a half seconds gives "CYCLE 2.500000". Even the largest finite F32 after
   // "INFINITE" needs 57 bytes with its terminator, so 64 are enough.
   std::snprintf(buffer, 64, "%s %f", z2dParticleEffect::lifeModeName(object->getEffectLifeMode()), time);
   return buffer;
}

CONSOLE_METHOD(z2dParticleEffect, setEffectCollisionStatus, void, 3, 3, "(status) - Collide as one object, or per particle.")
{
   // When false, checkCollisionSend collides each emitter's particles instead and calls
   // "onParticleCollision" at most once per check.
   object->setUseEffectCollisions(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dParticleEffect, getEffectCollisionStatus, bool, 2, 2, "() - Whether the effect collides as one object.")
{
   return object->getUseEffectCollisions();
}

CONSOLE_METHOD(z2dParticleEffect, playEffect, bool, 2, 3, "([resetParticles = true]) - Starts the effect; false when it cannot play.")
{
   return object->playEffect(argc < 3 || Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dParticleEffect, stopEffect, void, 2, 4,
               "([waitForParticles = true], [killEffect = false]) - Stops the effect, at once or when its particles are gone.")
{
   // With no arguments the emitters stop and the effect waits for its particles. An effect that is
   // not playing ignores the call unless killEffect is true.
   object->stopEffect(argc < 3 || Str::toBool(argv[2]), argc > 3 && Str::toBool(argv[3]));
}

CONSOLE_METHOD(z2dParticleEffect, getIsEffectPlaying, bool, 2, 2, "() - Whether the effect plays.")
{
   // Stays true while a stopped effect waits for its last particles.
   return object->getIsEffectPlaying();
}

namespace
{
   /// "true peakCount peakTime", or "false".
   const char* peakResult(bool done, U32 peakCount, F32 peakTime)
   {
      if (!done)
         return "false";
      char* buffer = Con::allocReturnBuffer(64);
      std::snprintf(buffer, 64, "%s %d %f", "true", S32(peakCount), peakTime);
      return buffer;
   }
}

CONSOLE_METHOD(z2dParticleEffect, moveEffectTo, const char*, 4, 4,
               "(moveTime, timeStep) - Restarts and simulates the effect; \"true peakCount peakTime\" or \"false\".")
{
   U32 peakCount = 0;
   F32 peakTime = 0.0f;
   // The time is cut into whole steps plus a remainder: moveTime 1 with timeStep 0.3 runs three
   // steps of 0.3 and one of about 0.1. The effect is left playing at the end.
   const bool done = object->moveEffectTo(Str::toFloat(argv[2]), Str::toFloat(argv[3]), peakCount, peakTime);
   return peakResult(done, peakCount, peakTime);
}

CONSOLE_METHOD(z2dParticleEffect, findParticlePeak, const char*, 5, 5,
               "(searchTime, timeStep, peakLimit) - The most particles within a time; \"true peakCount peakTime\" or \"false\".")
{
   U32 peakCount = 0;
   F32 peakTime = 0.0f;
   // The search ends at the first full step above the limit and reports the peak before it: with a
   // limit of 100 and steps of 0.5 using 60, 90 and 120 particles, the result is "true 90
   // 1.000000". With a limit of 0, the first full step that uses any particle ends it.
   const bool done = object->findParticlePeak(Str::toFloat(argv[2]), Str::toFloat(argv[3]), U32(Str::toInt(argv[4])),
                                              peakCount, peakTime);
   return peakResult(done, peakCount, peakTime);
}
