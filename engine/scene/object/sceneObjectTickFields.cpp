/*
 * Turns field text into calls on the scene object's setters, with one adapter per field. Each
 * adapter casts the untyped pointer back, parses the text as a flag, number, point or mode name
 * and hands it on. All of them return false, even when the setter refuses the value. Where a
 * setter takes several values at once, the ones not being written are read back from the object
 * first.
 */
#include "scene/object/sceneObjectTickFields.h"

#include "scene/object/sceneObject.h"
#include "scene/words.h"
#include "console/console.h"
#include "core/stringFunctions.h"

namespace
{
   z2dSceneObject& objectOf(void* object)
   {
      // The cast checks nothing, so the pointer must have been made from a z2dSceneObject pointer.
      return *static_cast<z2dSceneObject*>(object);
   }

   /// "x y", or one number for both.
   Point2F pointOf(const char* data)
   {
      // "4" gives (4, 4), while "4 2" gives (4, 2).
      if (getWordElementCount(data) == 1)
      {
         const F32 both = Str::toFloat(data);
         return Point2F(both, both);
      }
      return getWordElementPoint2F(data, 0);
   }
}

bool z2dSceneObjectTickFields::setUseMouseEvents(void* object, const char* data)
{
   objectOf(object).setUseMouseEvents(Str::toBool(data));
   return false;
}

bool z2dSceneObjectTickFields::setLifetime(void* object, const char* data)
{
   objectOf(object).setLifetime(Str::toFloat(data));
   return false;
}

bool z2dSceneObjectTickFields::setWorldLimitMode(void* object, const char* data)
{
   z2dSceneObject& sceneObject = objectOf(object);
   const z2dWorldLimit& limit = sceneObject.getWorldLimit();
   // An unknown name arrives as INVALID and is refused, which keeps the old mode. Leaving OFF
   // tests the stored corners, because OFF accepts them unchecked.
   sceneObject.setWorldLimit(z2dWorldLimit::getModeEnum(data), limit.min, limit.max, limit.callback);
   return false;
}

bool z2dSceneObjectTickFields::setWorldLimitMin(void* object, const char* data)
{
   objectOf(object).setWorldLimitMin(pointOf(data));
   return false;
}

bool z2dSceneObjectTickFields::setWorldLimitMax(void* object, const char* data)
{
   objectOf(object).setWorldLimitMax(pointOf(data));
   return false;
}

bool z2dSceneObjectTickFields::setWorldLimitCallback(void* object, const char* data)
{
   objectOf(object).setWorldLimitCallback(Str::toBool(data));
   return false;
}

bool z2dSceneObjectTickFields::setCollisionActiveSend(void* object, const char* data)
{
   objectOf(object).setCollisionActiveSend(Str::toBool(data));
   return false;
}

bool z2dSceneObjectTickFields::setCollisionActiveReceive(void* object, const char* data)
{
   objectOf(object).setCollisionActiveReceive(Str::toBool(data));
   return false;
}

// The physics flags are stored as given, the suppress switches aside: the field shows what was
// set, the getters what is in effect.
bool z2dSceneObjectTickFields::setCollisionPhysicsSend(void* object, const char* data)
{
   z2dSceneObject& sceneObject = objectOf(object);
   // The setter takes both flags, so the other one is read as stored. Reading its value in effect
   // would turn a suppress switch into a lasting setting.
   sceneObject.setCollisionPhysicsFlags(Str::toBool(data), sceneObject.getCollisionPhysicsReceiveFlag());
   return false;
}

bool z2dSceneObjectTickFields::setCollisionPhysicsReceive(void* object, const char* data)
{
   z2dSceneObject& sceneObject = objectOf(object);
   sceneObject.setCollisionPhysicsFlags(sceneObject.getCollisionPhysicsSendFlag(), Str::toBool(data));
   return false;
}

bool z2dSceneObjectTickFields::setCollisionGroups(void* object, const char* data)
{
   // The number is read as signed and then reinterpreted, so "-1" sets all 32 bits.
   objectOf(object).setCollisionGroupMask(U32(Str::toInt(data)));
   return false;
}

bool z2dSceneObjectTickFields::setCollisionLayers(void* object, const char* data)
{
   objectOf(object).setCollisionLayerMask(U32(Str::toInt(data)));
   return false;
}

bool z2dSceneObjectTickFields::setCollisionCallback(void* object, const char* data)
{
   objectOf(object).setCollisionCallback(Str::toBool(data));
   return false;
}
