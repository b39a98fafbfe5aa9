// The sender's side of collisions: which candidates a moving object tests over a step, which
// collision it takes, and how that collision reaches the physical response and the scripts.
//
// Script callbacks raised here ("onCollision") may delete either object, or any other: the objects
// of a collision are held by watched references and looked at again before each use, the list
// being walked is moved out of the object first, and a callback about an object that has gone
// names it by the id taken before the first callback ran.
#include "scene/sceneContainer.h"
#include "scene/sceneGraph.h"
#include "scene/object/sceneObject.h"
#include "console/console.h"
#include "platform/profiler.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
   /// How far short of an immovable body a push is taken back to (as a move to a contact stops).
   constexpr F32 kContactMargin = 0.001f;

   /// The seven "onCollision" arguments, as texts, seen from the status' source.
   struct CollisionReport
   {
      char otherId[16] = "0";
      const char* sourceReference = "";
      const char* destinationReference = "";
      char time[64] = "";
      char normal[96] = "";
      char contactCount[16] = "";
      char contacts[192] = "";
   };

   /// A body's reference text: empty for an object's own body; other bodies (a tile layer's tiles)
   /// carry their name. Names are interned, so the text outlives the body.
   const char* referenceText(const z2dPhysics* physics)
   {
      if (!physics)
         return "";
      const z2dSceneObject* owner = z2dSceneObject::fromOwner(physics->getOwner());
      if (owner && &owner->getPhysics() == physics)
         return "";
      return physics->getName() ? physics->getName() : "";
   }

   CollisionReport makeReport(const z2dCollisionStatus& status)
   {
      CollisionReport report;
      const z2dSceneObject* other =
         status.destinationPhysics ? z2dSceneObject::fromOwner(status.destinationPhysics->getOwner()) : nullptr;
      std::snprintf(report.otherId, sizeof(report.otherId), "%u", other ? U32(other->getId()) : 0u);
      report.sourceReference = referenceText(status.sourcePhysics);
      report.destinationReference = referenceText(status.destinationPhysics);
      std::snprintf(report.time, sizeof(report.time), "%f", status.time);
      std::snprintf(report.normal, sizeof(report.normal), "%f %f", status.normal.x, status.normal.y);
      std::snprintf(report.contactCount, sizeof(report.contactCount), "%d", S32(status.contactCount));
      if (status.contactCount == 1)
         std::snprintf(report.contacts, sizeof(report.contacts), "%f %f", status.sourceContacts[0].x,
                       status.sourceContacts[0].y);
      else if (status.contactCount == 2)
         std::snprintf(report.contacts, sizeof(report.contacts), "%f %f %f %f", status.sourceContacts[0].x,
                       status.sourceContacts[0].y, status.sourceContacts[1].x, status.sourceContacts[1].y);
      return report;
   }

   void raiseCollisionCallback(z2dSceneObject* object, const CollisionReport& report)
   {
      PROFILE_SCOPE(Z2D_z2dSceneObject_onScriptCollision);
      Con::executeArgs(object, 8, "onCollision", report.otherId, report.sourceReference, report.destinationReference,
                       report.time, report.normal, report.contactCount, report.contacts);
   }

   /// The status seen from the destination, with the flags the response sets cleared. The normal
   /// points from the destination to the source, so seen from the other side it turns round.
   z2dCollisionStatus mirrored(const z2dCollisionStatus& status)
   {
      z2dCollisionStatus mirror;
      z2dPhysics::swapCollisionStatus(status, mirror);
      mirror.handled = mirror.collided = mirror.overlapped = false;
      mirror.normal = Point2F(-status.normal.x, -status.normal.y);
      return mirror;
   }

   bool isRigidSolver(bool solves, const z2dPhysics* physics)
   {
      return solves && physics && physics->getCollisionResponseMode() == z2dPhysics::RIGID;
   }

   /// A rigid body resting on another: the part of each rigid solving side's velocity that points
   /// into the contact is removed, so it slides rather than sinks.
   void restOnContact(z2dCollisionStatus& status)
   {
      status.handled = true;
      const F32 length = std::sqrt(status.normal.x * status.normal.x + status.normal.y * status.normal.y);
      if (!(length > 0.0f) || !std::isfinite(length))
         return;
      const Point2F n = status.normal * (1.0f / length);
      const auto clampInto = [](z2dPhysics& body, const Point2F& towardsBody) {
         const Point2F& v = body.getGrossLinearVelocity();
         const F32 into = v.x * towardsBody.x + v.y * towardsBody.y;
         if (into < 0.0f)
            body.setGrossLinearVelocity(v - towardsBody * into);
      };
      if (isRigidSolver(status.solveSource, status.sourcePhysics))
         clampInto(*status.sourcePhysics, n);
      if (isRigidSolver(status.solveDestination, status.destinationPhysics))
         clampInto(*status.destinationPhysics, n * -1.0f);
   }

   /// The earliest of the list; the first found wins ties.
   const z2dCollisionStatus* earliest(const Vector<z2dCollisionStatus>& list)
   {
      const z2dCollisionStatus* best = nullptr;
      for (const z2dCollisionStatus& status : list)
         if (!best || status.time < best->time)
            best = &status;
      return best;
   }
}

bool z2dSceneObject::getSolvesAsSource() const
{
   return getCollisionPhysicsSend() && !isRigidlyMounted() && !mPhysics.getIsImmovable();
}

bool z2dSceneObject::getSolvesAsDestination() const
{
   return getCollisionPhysicsReceive() && !isRigidlyMounted() && !mPhysics.getIsImmovable();
}

const Vector<z2dPhysics*>& z2dSceneObject::getCollisionAreaPolys(const RectF&)
{
   if (mCollisionAreaPhysics.empty())
      mCollisionAreaPhysics.push_back(&mPhysics);
   return mCollisionAreaPhysics;
}

bool z2dSceneObject::gatherCollisions(F32 elapsed, z2dCollisionStatus& status, z2dDebugStats* stats)
{
   mPotentialCollisions.clear();
   mCollisionStatusList.clear();
   z2dSceneGraph* graph = getSceneGraph();
   if (!graph)
      return false;
   RectF sweptArea;
   const U32 count = graph->getContainer().findPotentialCollisions(
      this, elapsed, [](z2dSceneObject* candidate, void* list) { static_cast<Vector<z2dSceneObject*>*>(list)->push_back(candidate); },
      &mPotentialCollisions, sweptArea);
   if (count == 0)
      return false;
   status.sourceObject = this;
   status.sourcePhysics = &mPhysics;
   if (stats)
      stats->potCol += count;
   for (z2dSceneObject* candidate : mPotentialCollisions)
   {
      if (candidate->mCollisionSuppress || !candidate->getCollisionActiveReceive())
         continue;
      for (z2dPhysics* physics : candidate->getCollisionAreaPolys(sweptArea))
      {
         status.destinationObject = candidate;
         status.destinationPhysics = physics;
         if (z2dPhysics::calculateCollision(elapsed, status))
            mCollisionStatusList.push_back(status);
      }
   }
   return true;
}

void z2dSceneObject::keepOutOfImmovables(const Point2F& start)
{
   z2dSceneGraph* graph = getSceneGraph();
   // A custom test would run script in the middle of the look-ahead.
   if (!graph || !getSolvesAsSource() || mIsTrigger || mPhysics.getCollisionDetectionMode() == z2dPhysics::CUSTOM)
      return;
   const Point2F end = mPhysics.getPosition();
   const Point2F velocity = mPhysics.getGrossLinearVelocity();
   const Point2F path = end - start;
   const RectF clip = mCollisionClip;

   // The tick's way from start to end as one step of one second, the clip taken back to the start.
   mPhysics.setProbeMotion(start, path);
   mCollisionClip.point -= path;
   mPotentialCollisions.clear();
   RectF sweptArea;
   graph->getContainer().findPotentialCollisions(
      this, 1.0f, [](z2dSceneObject* candidate, void* list) { static_cast<Vector<z2dSceneObject*>*>(list)->push_back(candidate); },
      &mPotentialCollisions, sweptArea);
   z2dCollisionStatus status;
   status.sourceObject = this;
   status.sourcePhysics = &mPhysics;
   z2dCollisionStatus first;
   bool found = false;
   for (z2dSceneObject* candidate : mPotentialCollisions)
   {
      if (candidate->mCollisionSuppress || !candidate->getCollisionActiveReceive())
         continue;
      for (z2dPhysics* physics : candidate->getCollisionAreaPolys(sweptArea))
      {
         if (!physics->getIsImmovable())
            continue;
         status.destinationObject = candidate;
         status.destinationPhysics = physics;
         if (z2dPhysics::calculateCollision(1.0f, status) && (!found || status.time < first.time))
         {
            first = status;
            found = true;
         }
      }
   }
   mPotentialCollisions.clear();
   mPhysics.setProbeMotion(end, velocity);
   mCollisionClip = clip;
   if (!found)
      return;

   Point2F placed;
   if (first.overlapped)
   {
      // It started the tick inside: out by the shortest way from where it started.
      Point2F out = first.destinationContacts[0] - first.sourceContacts[0];
      if (out.x == 0.0f && out.y == 0.0f)
         out = first.normal;
      const F32 length = out.len();
      placed = length > 0.0f ? start + out * ((length + kContactMargin) / length) : start;
   }
   else
   {
      // Short of the first touch along the way, as a move to a contact stops short of it.
      const Point2F reached = path * first.time;
      const F32 length = reached.len();
      placed = length > kContactMargin ? start + reached * ((length - kContactMargin) / length) : start;
   }
   mPhysics.setPosition(placed);
   // What is left of its velocity runs along the body's surface, not into it.
   const Point2F n = first.normal;
   const F32 nn = n.x * n.x + n.y * n.y;
   const F32 into = velocity.x * n.x + velocity.y * n.y;
   if (nn > 0.0f && into < 0.0f)
      mPhysics.setGrossLinearVelocity(velocity - n * (into / nn));
}

bool z2dSceneObject::checkCollisionSend(F32 elapsed, z2dCollisionStatus& status, z2dDebugStats& stats)
{
   PROFILE_SCOPE(Z2D_z2dSceneObject_checkCollisionSend);
   const bool reportsOnly = !getCollisionPhysicsSend() || mIsTrigger;
   for (U32 attempt = 1;; ++attempt)
   {
      status.handled = false;
      status.collided = false;
      if (!gatherCollisions(elapsed, status, &stats))
      {
         mPotentialCollisions.clear();
         return false;
      }
      mPotentialCollisions.clear();
      if (reportsOnly)
      {
         // Every contact is reported; the sender moves on unhindered.
         processAllCollisionStatus(mCollisionStatusList, stats);
         return false;
      }
      const z2dCollisionStatus* chosen = earliest(mCollisionStatusList);
      if (!chosen)
         return false;
      status = *chosen;
      mCollisionStatusList.clear();
      status.solveSource = getSolvesAsSource();
      status.solveDestination = status.destinationObject && fromOwner(status.destinationObject)->getSolvesAsDestination();
      const bool resting = !status.overlapped && status.time == 0.0f &&
                           (isRigidSolver(status.solveSource, status.sourcePhysics) ||
                            isRigidSolver(status.solveDestination, status.destinationPhysics));
      if (!resting)
      {
         processCollisionStatus(status, stats);
         return true;
      }
      restOnContact(status);
      z2dPhysics::pushOutAlongNormal(status);
      updateSpatialConfig(false);
      if (attempt == 2)
         return true;
   }
}

void z2dSceneObject::processCollisionStatus(z2dCollisionStatus& status, z2dDebugStats& stats)
{
   WatchedObjectPtr<z2dSceneObject> source(fromOwner(status.sourceObject));
   WatchedObjectPtr<z2dSceneObject> destination(fromOwner(status.destinationObject));
   if (!source || !destination || !status.sourcePhysics || !status.destinationPhysics)
      return;
   stats.contacts += status.contactCount;
   z2dPhysics& sourcePhysics = *status.sourcePhysics;
   if (sourcePhysics.getContactHistoryEnabled() && status.collided &&
       !Con::getBoolVariable("$pref::Z2D::contactHistorySolvedOnly", true))
      sourcePhysics.addContactHistory(status);
   if ((status.solveSource || status.solveDestination) && !source->getIsTrigger() && !destination->getIsTrigger())
   {
      // A sender that does not solve moves on unhindered: the response's move to the contact
      // would otherwise carry it there and the rest of its step on top.
      const Point2F sourcePosition = sourcePhysics.getPosition();
      sourcePhysics.processCollision(status);
      if (!status.solveSource && !(sourcePhysics.getPosition() == sourcePosition))
         sourcePhysics.setPosition(sourcePosition);
      ++stats.actCol;
   }

   // Both callbacks' texts are taken now: the first callback may delete either object.
   const bool sourceCallback = source->getCollisionCallback();
   const bool destinationCallback =
      destination->getCollisionCallback() && Con::getBoolVariable("$pref::Z2D::dualCollisionCallbacks", true);
   const z2dCollisionStatus mirror = destinationCallback ? mirrored(status) : z2dCollisionStatus();
   const CollisionReport mirrorReport = destinationCallback ? makeReport(mirror) : CollisionReport();
   if (sourceCallback)
      source->onScriptCollision(status);
   if (destinationCallback && destination)
   {
      if (source)
      {
         z2dCollisionStatus seen = mirror;
         destination->onScriptCollision(seen);
      }
      else
         raiseCollisionCallback(destination, mirrorReport);
   }
   if (source && destination)
      source->onCollision(status);
   if (source && destination)
      destination->onCollision(status);
}

void z2dSceneObject::processAllCollisionStatus(Vector<z2dCollisionStatus>& list, z2dDebugStats& stats)
{
   // Walked outside the object: a callback may delete it, and its own list with it.
   Vector<z2dCollisionStatus> work;
   std::swap(work, list);
   std::stable_sort(work.begin(), work.end(),
                    [](const z2dCollisionStatus& a, const z2dCollisionStatus& b) { return a.time < b.time; });
   std::vector<WatchedObjectPtr<z2dSceneObject>> destinations;
   destinations.reserve(work.size());
   for (const z2dCollisionStatus& status : work)
      destinations.emplace_back(fromOwner(status.destinationObject));
   WatchedObjectPtr<z2dSceneObject> self(this);
   for (U32 i = 0; i < work.size(); ++i)
   {
      if (!destinations[i])
         continue;
      z2dCollisionStatus& status = work[i];
      status.solveSource = false;
      status.solveDestination = destinations[i]->getSolvesAsDestination();
      processCollisionStatus(status, stats);
      if (!self)
         return;
   }
   // Back for its storage.
   work.clear();
   std::swap(list, work);
}

void z2dSceneObject::onScriptCollision(z2dCollisionStatus& status)
{
   raiseCollisionCallback(this, makeReport(status));
}

bool z2dSceneObject::castCollision(F32 elapsed, z2dCollisionStatus& status)
{
   bool found = false;
   if (gatherCollisions(elapsed, status, nullptr))
   {
      if (const z2dCollisionStatus* chosen = earliest(mCollisionStatusList))
      {
         status = *chosen;
         found = true;
      }
   }
   mPotentialCollisions.clear();
   mCollisionStatusList.clear();
   return found;
}

bool z2dSceneObject::castCollisionList(F32 elapsed)
{
   z2dCollisionStatus status;
   gatherCollisions(elapsed, status, nullptr);
   mPotentialCollisions.clear();
   std::stable_sort(mCollisionStatusList.begin(), mCollisionStatusList.end(),
                    [](const z2dCollisionStatus& a, const z2dCollisionStatus& b) { return a.time < b.time; });
   return !mCollisionStatusList.empty();
}
