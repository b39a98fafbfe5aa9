#pragma once
// The protected-field setters of the scene object's per-tick facets (mouse events, lifetime,
// world limit, collision flags and masks). Each goes through the object's checking setter and
// stores nothing itself, so a field written from script or a file is checked as the method is.

struct z2dSceneObjectTickFields
{
   static bool setUseMouseEvents(void* object, const char* data);
   static bool setLifetime(void* object, const char* data);
   static bool setWorldLimitMode(void* object, const char* data);
   static bool setWorldLimitMin(void* object, const char* data);
   static bool setWorldLimitMax(void* object, const char* data);
   static bool setWorldLimitCallback(void* object, const char* data);
   static bool setCollisionActiveSend(void* object, const char* data);
   static bool setCollisionActiveReceive(void* object, const char* data);
   static bool setCollisionPhysicsSend(void* object, const char* data);
   static bool setCollisionPhysicsReceive(void* object, const char* data);
   static bool setCollisionGroups(void* object, const char* data);
   static bool setCollisionLayers(void* object, const char* data);
   static bool setCollisionCallback(void* object, const char* data);
};
