#pragma once
// z2dTrigger: a scene object that marks an area and tells scripts which objects enter it, stay
// in it and leave it. It collides like any object but never pushes or is pushed: each tick it
// records the objects it collided with and compares them with the previous tick's.
//
// The collider sets hold ids, never pointers: an object deleted between two ticks is reported as
// having left by the id it had.

#include "scene/object/sceneObject.h"

#include <unordered_set>
#include <vector>

class z2dTrigger : public z2dSceneObject
{
   typedef z2dSceneObject Parent;

public:
   z2dTrigger() = default;
   DECLARE_CONOBJECT(z2dTrigger);
   static void registerPersistentFields();

   /// Sends and receives collisions, as a trigger.
   bool onAdd() override;
   void onCollision(z2dCollisionStatus& status) override;
   void preIntegrate(F32 sceneTime, F32 elapsed, z2dDebugStats& stats) override;
   void onUpdate(F32 sceneTime, F32 elapsed, z2dDebugStats& stats) override;

   static constexpr U32 StreamHeaderId = z2dStreamId("2DTR");
   /// The scene object's stream, then "2DTR" with the three callback flags (scene/kinds/triggerStream.cpp).
   bool loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy) override;
   bool saveStream(Stream& stream, U32 key, U32 serial) override;
   /// The scene object's copy, then the three flags.
   void copyTo(SimObject* target) override;

   void setEnterCallback(bool on) { mEnterCallback = on; }
   void setStayCallback(bool on) { mStayCallback = on; }
   void setLeaveCallback(bool on) { mLeaveCallback = on; }
   bool getEnterCallback() const { return mEnterCallback; }
   bool getStayCallback() const { return mStayCallback; }
   bool getLeaveCallback() const { return mLeaveCallback; }

   /// This tick's colliders against the previous tick's: "onEnter", "onStay", "onLeave".
   void checkCollisions();

   /// The objects that collided with the trigger in a tick, in the order they first did.
   struct ColliderSet
   {
      std::vector<SimObjectId> order;
      std::unordered_set<SimObjectId> members;
      void insert(SimObjectId id)
      {
         if (members.insert(id).second)
            order.push_back(id);
      }
      bool contains(SimObjectId id) const { return members.count(id) != 0; }
      bool empty() const { return order.empty(); }
      void clear()
      {
         order.clear();
         members.clear();
      }
   };
   const ColliderSet& getCurrentColliders() const { return mColliderSets[mCurrentSet]; }
   const ColliderSet& getPreviousColliders() const { return mColliderSets[1 - mCurrentSet]; }

private:
   bool anyCallback() const { return mEnterCallback || mStayCallback || mLeaveCallback; }
   /// Raises callback for each id; objects gone since are skipped unless reportGone.
   bool raise(const char* callback, const std::vector<SimObjectId>& ids, bool reportGone);

   z2dStreamKey mTriggerStreamKey;
   bool mEnterCallback = true;
   bool mStayCallback = false;
   bool mLeaveCallback = true;
   ColliderSet mColliderSets[2];
   S32 mCurrentSet = 0;
   std::vector<SimObjectId> mEnteredObjects;
   std::vector<SimObjectId> mStayingObjects;
   std::vector<SimObjectId> mLeftObjects;
};
