/*
 * Turns the collisions a trigger takes part in into onEnter, onStay and onLeave script calls. In a
 * tick, preIntegrate empties the current collider set, onCollision fills it with object ids, and
 * onUpdate has checkCollisions compare it with the other set, which still holds the previous
 * tick's ids. The two sets then swap roles by index, so nothing is copied between ticks. The
 * clearing has to come before the tick's collisions and the comparison after them. A callback may
 * delete the trigger, so the code that raises them watches its own object and stops once it is
 * gone.
 */
#include "scene/kinds/trigger.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "platform/profiler.h"
#include "sim/simManager.h"

#include <cstdio>

IMPLEMENT_CONOBJECT(z2dTrigger);

void z2dTrigger::registerPersistentFields()
{
   // Before the inherited fields, so a trigger written to a file shows its own switches first.
   addField("EnterCallback", TypeBool, Offset(mEnterCallback, z2dTrigger));
   addField("StayCallback", TypeBool, Offset(mStayCallback, z2dTrigger));
   addField("LeaveCallback", TypeBool, Offset(mLeaveCallback, z2dTrigger));
   Parent::registerPersistentFields();
}

bool z2dTrigger::onAdd()
{
   // A false result can mean that a script deleted the object while it was being added, so no
   // member may be touched after it.
   if (!Parent::onAdd())
      return false;
   setCollisionActive(true, true);
   setIsTrigger(true);
   return true;
}

void z2dTrigger::onCollision(z2dCollisionStatus& status)
{
   PROFILE_SCOPE(Z2D_z2dTrigger_onCollision);
   // With every switch off the trigger keeps no record at all.
   if (!anyCallback())
      return;
   // The trigger can be on either side of a collision, so the other object is whichever side is
   // not this one.
   z2dSceneObject* other =
      z2dSceneObject::fromOwner(status.destinationObject == this ? status.sourceObject : status.destinationObject);
   if (other && other != this)
      mColliderSets[mCurrentSet].insert(other->getId());
}

void z2dTrigger::preIntegrate(F32 sceneTime, F32 elapsed, z2dDebugStats& stats)
{
   Parent::preIntegrate(sceneTime, elapsed, stats);
   if (anyCallback())
   {
      // After the swap in checkCollisions the current index points at the older set, so only that
      // one is emptied. The other must survive, as it is what this tick is compared with.
      mColliderSets[mCurrentSet].clear();
      mEnteredObjects.clear();
      mStayingObjects.clear();
      mLeftObjects.clear();
   }
   else
   {
      // Both sets go, so switching onEnter on again later starts without history: objects already
      // inside are then reported as entering.
      mColliderSets[0].clear();
      mColliderSets[1].clear();
      mCurrentSet = 0;
   }
}

void z2dTrigger::onUpdate(F32 sceneTime, F32 elapsed, z2dDebugStats& stats)
{
   // checkCollisions runs scripts that may delete this trigger, and the parent's update must not
   // run on a deleted object.
   WatchedObjectPtr<z2dTrigger> self(this);
   checkCollisions();
   if (self)
      Parent::onUpdate(sceneTime, elapsed, stats);
}

bool z2dTrigger::raise(const char* callback, const std::vector<SimObjectId>& ids, bool reportGone)
{
   WatchedObjectPtr<z2dTrigger> self(this);
   for (SimObjectId id : ids)
   {
      // Looked up just before its own call, because the callback for an earlier id may have
      // deleted this object.
      if (!reportGone && !Sim::findObjectById(id))
         continue;
      // The largest U32, 4294967295, has ten digits, so it fits with its terminator.
      char idText[16];
      std::snprintf(idText, sizeof(idText), "%u", U32(id));
      Con::executeArgs(this, 2, callback, idText);
      // False tells checkCollisions to return at once without touching the trigger.
      if (!self)
         return false;
   }
   return true;
}

void z2dTrigger::checkCollisions()
{
   PROFILE_SCOPE(Z2D_z2dTrigger_checkCollisions);
   // These references name the sets themselves, so they stay correct when the index changes below.
   // With 5 and 7 in the previous set and 7 and 9 in the current one, 9 has entered, 7 stays and 5
   // has left, each listed only if its switch is on.
   const ColliderSet& current = mColliderSets[mCurrentSet];
   const ColliderSet& previous = mColliderSets[1 - mCurrentSet];
   mEnteredObjects.clear();
   mStayingObjects.clear();
   mLeftObjects.clear();
   if (!current.empty())
   {
      for (SimObjectId id : previous.order)
      {
         if (current.contains(id))
         {
            if (mStayCallback)
               mStayingObjects.push_back(id);
         }
         else if (mLeaveCallback)
            mLeftObjects.push_back(id);
      }
      if (mEnterCallback)
         for (SimObjectId id : current.order)
            if (!previous.contains(id))
               mEnteredObjects.push_back(id);
   }
   else if (mLeaveCallback)
      mLeftObjects = previous.order;

   // The sets turn over before any callback runs, so a callback that deletes this trigger leaves
   // nothing half done.
   mCurrentSet = 1 - mCurrentSet;
   // Copies: a callback may change the switches or delete the trigger.
   const std::vector<SimObjectId> entered = mEnteredObjects;
   const std::vector<SimObjectId> staying = mStayingObjects;
   const std::vector<SimObjectId> left = mLeftObjects;
   {
      PROFILE_SCOPE(Z2D_z2dTrigger_onEnterCallback);
      if (!raise("onEnter", entered, false))
         return;
   }
   {
      PROFILE_SCOPE(Z2D_z2dTrigger_onStayCallback);
      if (!raise("onStay", staying, false))
         return;
   }
   {
      PROFILE_SCOPE(Z2D_z2dTrigger_onLeaveCallback);
      // An object deleted since the last tick has still left: it is named by the id it had.
      raise("onLeave", left, true);
   }
}

// ---- script interface ----------------------------------------------------------------------------

CONSOLE_METHOD(z2dTrigger, setEnterCallback, void, 2, 3, "([on]) - Raises onEnter; on by default.")
{
   // argv[2] is the first script argument, so a call without one has an argc of 2 and turns the
   // switch on.
   object->setEnterCallback(argc < 3 || Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dTrigger, setStayCallback, void, 2, 3, "([on]) - Raises onStay; on by default.")
{
   // The default in the help text is the argument's: a new trigger starts with this switch off.
   object->setStayCallback(argc < 3 || Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dTrigger, setLeaveCallback, void, 2, 3, "([on]) - Raises onLeave; on by default.")
{
   object->setLeaveCallback(argc < 3 || Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dTrigger, getEnterCallback, bool, 2, 2, "() - Whether onEnter is raised.")
{
   return object->getEnterCallback();
}

CONSOLE_METHOD(z2dTrigger, getStayCallback, bool, 2, 2, "() - Whether onStay is raised.")
{
   return object->getStayCallback();
}

CONSOLE_METHOD(z2dTrigger, getLeaveCallback, bool, 2, 2, "() - Whether onLeave is raised.")
{
   return object->getLeaveCallback();
}
