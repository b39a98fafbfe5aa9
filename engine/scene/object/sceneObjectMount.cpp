// Link points and mounting: the object's anchor points, the mount relation with its checks, the
// per-tick follow of the parent, the parent's departure, and re-mounting a written scene.
//
// A mount lives only while both objects are in the same scene graph: leaving a scene releases the
// children and dismounts the object (z2dSceneGraph::removeFromScene). Both sides hold watched
// references, so a deletion by any other path never leaves a dangling parent or child.
#include "scene/sceneGraph.h"
#include "scene/object/sceneObject.h"
#include "scene/sceneView.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "math/mMathFn.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace
{
   constexpr F32 kEpsilon = 0.0001f;

   bool sameOffset(const Point2F& a, const Point2F& b)
   {
      return std::fabs(a.x - b.x) < kEpsilon && std::fabs(a.y - b.y) < kEpsilon;
   }

   struct IdText
   {
      char text[16];
      explicit IdText(const SimObject* object) { std::snprintf(text, sizeof(text), "%u", U32(object->getId())); }
   };
}

// ---- link points ---------------------------------------------------------------------------------

const z2dLinkPoint* z2dSceneObject::findLinkPoint(S32 id) const
{
   for (const z2dLinkPoint& point : mLinkPoints)
      if (point.id == id)
         return &point;
   return nullptr;
}

S32 z2dSceneObject::addLinkPoint(const Point2F& localOffset)
{
   for (z2dLinkPoint& point : mLinkPoints)
      if (sameOffset(point.localOffset, localOffset))
      {
         ++point.refCount;
         return point.id;
      }
   // The smallest id no point uses: at most size + 1, so one pass over a marker table finds it.
   std::vector<bool> used(mLinkPoints.size() + 2, false);
   for (const z2dLinkPoint& point : mLinkPoints)
      if (point.id > 0 && U32(point.id) < used.size())
         used[point.id] = true;
   S32 id = 1;
   while (used[id])
      ++id;
   z2dLinkPoint point;
   point.id = id;
   point.refCount = 1;
   point.localOffset = localOffset;
   const Point2F& half = mPhysics.getHalfSize();
   point.worldPosition =
      mPhysics.getPosition() + mMountRotationMatrix.apply(Point2F(localOffset.x * half.x, localOffset.y * half.y));
   mLinkPoints.push_back(point);
   return id;
}

bool z2dSceneObject::setLinkPoint(S32 id, const Point2F& localOffset)
{
   for (z2dLinkPoint& point : mLinkPoints)
      if (point.id == id)
      {
         point.localOffset = localOffset;
         const Point2F& half = mPhysics.getHalfSize();
         point.worldPosition = mPhysics.getPosition() +
                               mMountRotationMatrix.apply(Point2F(localOffset.x * half.x, localOffset.y * half.y));
         return true;
      }
   return false;
}

void z2dSceneObject::removeMountNode(S32 id)
{
   for (U32 i = 0; i < mLinkPoints.size(); ++i)
   {
      if (mLinkPoints[i].id != id)
         continue;
      if (--mLinkPoints[i].refCount == 0)
      {
         mLinkPoints[i] = mLinkPoints.back();
         mLinkPoints.pop_back();
      }
      return;
   }
   Con::warn("z2dSceneObject::removeMountNode() - Couldn't find mount-ID (%d)", id);
}

void z2dSceneObject::removeAllLinkPoints()
{
   mLinkPoints.clear();
}

void z2dSceneObject::calculateMountNodes()
{
   if (mLinkPoints.empty())
      return;
   mMountRotationMatrix.setDegrees(mPhysics.getRotation() + mMountRotation);
   const Point2F& half = mPhysics.getHalfSize();
   const Point2F& position = mPhysics.getPosition();
   for (z2dLinkPoint& point : mLinkPoints)
   {
      const Point2F offset(mFlipX ? -point.localOffset.x : point.localOffset.x,
                           mFlipY ? -point.localOffset.y : point.localOffset.y);
      point.worldPosition = position + mMountRotationMatrix.apply(Point2F(offset.x * half.x, offset.y * half.y));
   }
}

// ---- the mount relation --------------------------------------------------------------------------

bool z2dSceneObject::isRigidlyMounted() const
{
   return mMountParent && std::fabs(mMountForce) < kEpsilon;
}

bool z2dSceneObject::getMountPoint(Point2F& worldPosition) const
{
   if (!mMountParent)
      return false;
   const z2dLinkPoint* point = mMountParent->findLinkPoint(mMountNodeId);
   if (!point)
      return false;
   worldPosition = point->worldPosition;
   return true;
}

void z2dSceneObject::setMountOffset(const Point2F& offset)
{
   mMountOffset = offset;
   if (mMountParent)
      mMountParent->setLinkPoint(mMountNodeId, offset);
}

S32 z2dSceneObject::mount(z2dSceneObject* parent, S32 linkPointId, F32 force, bool trackRotation, bool sendToMount,
                          bool owned, bool inheritAttributes)
{
   // A deleted object on either side only waits for its memory to be reclaimed.
   if (!parent || parent->isDeleted() || isDeleted())
   {
      Con::warn("z2dSceneObject::mount() - invalid object pointer provided!");
      return -1;
   }
   const z2dLinkPoint* point = parent->findLinkPoint(linkPointId);
   if (!point)
   {
      Con::warn("z2dSceneObject::mount() - '%d' is not in a valid mount node!", linkPointId);
      return -1;
   }
   z2dSceneGraph* graph = getSceneGraph();
   if (!graph)
   {
      Con::warn("z2dSceneObject::mount() - Object '%s' is not in a SceneGraph!", IdText(this).text);
      return -1;
   }
   if (parent == this)
   {
      Con::warn("z2dSceneObject::mount() - Cannot mount to myself! ('%s')", IdText(this).text);
      return -1;
   }
   if (!parent->getSceneGraph())
   {
      Con::warn("z2dSceneObject::mount() - Object '%s' is not in a SceneGraph!", IdText(parent).text);
      return -1;
   }
   if (parent->getSceneGraph() != graph)
   {
      Con::warn("z2dSceneObject::mount() - Object '%s' is not in the same SceneGraph!", IdText(parent).text);
      return -1;
   }
   // The ancestry test runs before the old mount is given up, so a refused mount leaves every
   // mount as it was (dismounting first could not be undone). Only an object with children can
   // be an ancestor of the parent: a chain built link by link, each new link mounting on the
   // last, then never walks the chain again, which would make building it quadratic.
   if (hasMountedChildren())
      for (z2dSceneObject* ancestor = parent; ancestor; ancestor = ancestor->mMountParent)
         if (ancestor->mMountParent == this)
         {
            Con::warn("z2dSceneObject::mount() - Cannot mount to object that's mounted to me! ('%s')",
                      IdText(this).text);
            return -1;
         }
   if (mMountParent)
   {
      dismount();
      // Giving up the old mount may have removed a link point of this same parent, and a removal
      // moves the last point into its place: the point is looked up again.
      point = parent->findLinkPoint(linkPointId);
      if (!point)
      {
         Con::warn("z2dSceneObject::mount() - '%d' is not in a valid mount node!", linkPointId);
         return -1;
      }
   }

   z2dSceneObject* const runEnd = moveSubtreeAfter(parent);

   mMountParent = parent;
   mMountOffset = point->localOffset;
   mMountForce = force;
   mMountTrackRotation = trackRotation;
   mMountOwned = owned;
   mMountInheritAttributes = inheritAttributes;
   mMountRotationOffset = mPhysics.getRotation();
   mMountNodeId = linkPointId;

   bool recorded = false;
   for (MountedChild& entry : parent->mMountedChildren)
      if (entry.child == this)
      {
         ++entry.count;
         recorded = true;
         break;
      }
   if (!recorded)
   {
      MountedChild entry;
      entry.child = this;
      entry.count = 1;
      parent->mMountedChildren.push_back(entry);
   }
   // The mount changed the subtrees: every recorded run is void but this object's, just placed,
   // and the parent's when this is its only child and follows it (a chain: parent, then this run).
   graph->invalidateMountLayout();
   if (runEnd)
   {
      mSubtreeRunEnd = runEnd;
      mSubtreeRunStamp = graph->getMountLayoutStamp();
      if (parent->mSceneNext == this && parent->soleMountedChild() == this)
      {
         parent->mSubtreeRunEnd = runEnd;
         parent->mSubtreeRunStamp = mSubtreeRunStamp;
      }
   }
   for (z2dLinkPoint& linkPoint : parent->mLinkPoints)
      if (linkPoint.id == linkPointId)
      {
         ++linkPoint.refCount;
         if (sendToMount)
            setPosition(linkPoint.worldPosition);
         break;
      }
   return linkPointId;
}

S32 z2dSceneObject::mount(z2dSceneObject* parent, const Point2F& offset, F32 force, bool trackRotation,
                          bool sendToMount, bool owned, bool inheritAttributes)
{
   // A deleted object on either side only waits for its memory to be reclaimed.
   if (!parent || parent->isDeleted() || isDeleted())
   {
      Con::warn("z2dSceneObject::mount() - invalid object pointer provided!");
      return -1;
   }
   const bool existed = [&] {
      for (const z2dLinkPoint& point : parent->mLinkPoints)
         if (sameOffset(point.localOffset, offset))
            return true;
      return false;
   }();
   const S32 id = parent->addLinkPoint(offset);
   WatchedObjectPtr<z2dSceneObject> watchedParent(parent);
   const S32 result = mount(parent, id, force, trackRotation, sendToMount, owned, inheritAttributes);
   // A point made for this mount keeps one reference of its own, so it stays after a dismount;
   // a reused point or a failed mount gives the extra reference back.
   if (watchedParent && (result < 0 || existed))
      parent->removeMountNode(id);
   return result;
}

bool z2dSceneObject::dismount()
{
   if (!getSceneGraph())
   {
      Con::warn("z2dSceneObject::dismount - Object '%s' is not in a SceneGraph!.", IdText(this).text);
      return false;
   }
   if (!mMountParent)
      return false;
   detachFromMountParent();
   return true;
}

void z2dSceneObject::detachFromMountParent()
{
   z2dSceneObject* parent = mMountParent;
   if (!parent)
      return;
   // The point may be gone already (removeAllLinkPoints): then there is no reference to give back.
   if (parent->findLinkPoint(mMountNodeId))
      parent->removeMountNode(mMountNodeId);
   for (MountedChild& entry : parent->mMountedChildren)
      if (entry.child == this)
      {
         if (entry.count > 0)
            --entry.count;
         break;
      }
   mMountParent = nullptr;
   if (z2dSceneGraph* graph = getSceneGraph())
      graph->invalidateMountLayout();
   if (z2dSceneGraph* graph = parent->getSceneGraph())
      graph->invalidateMountLayout();
}

bool z2dSceneObject::hasMountedChildren() const
{
   for (const MountedChild& entry : mMountedChildren)
      if (entry.count > 0 && entry.child && entry.child->mMountParent == this)
         return true;
   return false;
}

z2dSceneObject* z2dSceneObject::soleMountedChild() const
{
   z2dSceneObject* sole = nullptr;
   for (const MountedChild& entry : mMountedChildren)
      if (entry.count > 0 && entry.child && entry.child->mMountParent == this && entry.child->isLinked())
      {
         if (sole)
            return nullptr;
         sole = entry.child;
      }
   return sole;
}

z2dSceneObject* z2dSceneObject::moveSubtreeAfter(z2dSceneObject* anchor)
{
   z2dSceneGraph* graph = getSceneGraph();
   if (!graph || !isLinked() || !anchor->isLinked())
      return nullptr;
   // A run recorded since the last change to the ring or the mounts moves in one splice; what
   // the walk below would give is exactly that run, so the order is the same either way.
   if (mSubtreeRunEnd && mSubtreeRunStamp == graph->getMountLayoutStamp() && anchor != this &&
       graph->relinkRunAfter(this, mSubtreeRunEnd, anchor))
      return mSubtreeRunEnd;
   // Parents first: this object, then each child's subtree in turn. Only children still mounted
   // here count, so the walk is linear in the subtree's size.
   std::vector<z2dSceneObject*> order;
   order.push_back(this);
   for (size_t i = 0; i < order.size(); ++i)
   {
      z2dSceneObject* node = order[i];
      for (const MountedChild& entry : node->mMountedChildren)
         if (entry.count > 0 && entry.child && entry.child->mMountParent == node && entry.child->isLinked())
            order.push_back(entry.child);
   }
   // Breadth-first lists every parent before its children, which is all the ring promises.
   z2dSceneObject* after = anchor;
   for (z2dSceneObject* node : order)
   {
      if (node == after)
         continue;
      graph->relinkAfter(node, after);
      after = node;
   }
   return after;
}

void z2dSceneObject::updateMount(F32 elapsed, bool immediate)
{
   if (!mMountParent)
      return;
   // Whether calculateMountNodes would move any of this object's link points from where they are.
   const auto linkPointsWouldMove = [this] {
      if (mLinkPoints.empty())
         return false;
      z2dRotationMatrix rotation;
      rotation.setDegrees(mPhysics.getRotation() + mMountRotation);
      const Point2F& half = mPhysics.getHalfSize();
      for (const z2dLinkPoint& point : mLinkPoints)
      {
         const Point2F offset(mFlipX ? -point.localOffset.x : point.localOffset.x,
                              mFlipY ? -point.localOffset.y : point.localOffset.y);
         if (mPhysics.getPosition() + rotation.apply(Point2F(offset.x * half.x, offset.y * half.y)) !=
             point.worldPosition)
            return true;
      }
      return false;
   };
   const z2dLinkPoint* point = mMountParent->findLinkPoint(mMountNodeId);
   if (!point)
   {
      // The parent's link points were removed under the mount: there is nothing left to follow.
      detachFromMountParent();
      return;
   }
   mMountOffset = point->localOffset;
   const Point2F target = point->worldPosition;
   const Point2F position = mPhysics.getPosition();
   const Point2F gap = target - position;
   const F32 distanceSquared = gap.x * gap.x + gap.y * gap.y;
   const bool atTarget = std::fabs(gap.x) < kEpsilon && std::fabs(gap.y) < kEpsilon;
   if (!atTarget && distanceSquared < kEpsilon)
      mPhysics.setPositionWithHistory(target);
   else if (isRigidlyMounted())
   {
      if (!immediate)
         mPhysics.setPositionWithHistory(target);
      else if (position == target && !linkPointsWouldMove())
         // Already there, its link points where they were: placing it again would only walk its
         // whole subtree to find every child in place, and a chain built from its far end (each
         // new link the parent of the chain so far) would be walked whole at every new link.
         mPhysics.resetTickPosition();
      else
         setPosition(target);
   }
   else
   {
      const F32 distance = std::sqrt(distanceSquared);
      const F32 step = distance * mMountForce * elapsed;
      if (distance > 0.0f && step < distance)
         mPhysics.setPositionWithHistory(position + gap * (step / distance));
      else
         mPhysics.setPositionWithHistory(target);
   }

   if (mMountTrackRotation)
   {
      const F32 rotation = mMountParent->mPhysics.getRotation() + mMountParent->mMountRotation + mMountRotationOffset;
      mPhysics.setRotationWithHistory(rotation);
      if (std::fabs(mPhysics.getRotation() - rotation) >= kEpsilon)
         setRotation(rotation);
   }
   else
      mPhysics.updateTickRotation();

   if (mMountInheritAttributes)
   {
      z2dSceneObject* parent = mMountParent;
      if (isEnabled() != parent->isEnabled())
         setEnabled(parent->isEnabled());
      mVisible = parent->mVisible;
      if (mFlipX != parent->mFlipX || mFlipY != parent->mFlipY)
         setFlip(parent->mFlipX, parent->mFlipY);
      mPaused = parent->mPaused;
   }
   updateSpatialConfig(false);
}

void z2dSceneObject::updateMountedChildren()
{
   // A rigid child's move moves its own rigid children from inside its setPosition, so following a
   // chain call by call would take one stack frame per link, and chains of any length can be built
   // by script or stored in a scene file. The outermost call therefore walks the chain level by
   // level: calls made inside it only queue their object. Each child follows the link point its
   // parent has already placed, so the order of the walk changes no position.
   static bool walking = false;
   // Watched and in a deque: a kind's setPosition is free to delete an object, and queued entries
   // must not move while they are watched.
   static std::deque<WatchedObjectPtr<z2dSceneObject>> queued;
   if (mMountedChildren.empty())
      return;
   if (walking)
   {
      queued.emplace_back(this);
      return;
   }
   walking = true;
   moveRigidChildren();
   while (!queued.empty())
   {
      if (z2dSceneObject* parent = queued.front())
         parent->moveRigidChildren();
      queued.pop_front();
   }
   walking = false;
}

void z2dSceneObject::moveRigidChildren()
{
   WatchedObjectPtr<z2dSceneObject> self(this);
   // By index and watched: a kind's setPosition override may change the list or delete this object.
   for (U32 i = 0; self && i < mMountedChildren.size(); ++i)
   {
      z2dSceneObject* child = mMountedChildren[i].child;
      if (mMountedChildren[i].count > 0 && child && child->mMountParent == this && child->isRigidlyMounted())
         child->updateMount(0.0f, true);
   }
}

void z2dSceneObject::releaseMountedChildren()
{
   while (!mMountedChildren.empty())
   {
      MountedChild entry = mMountedChildren.front();
      mMountedChildren.erase(mMountedChildren.begin());
      if (entry.count > 0 && entry.child)
         entry.child->onMountParentRemoved(this);
   }
}

void z2dSceneObject::onMountParentRemoved(z2dSceneObject* parent)
{
   if (parent != mMountParent)
      return;
   if (mMountOwned)
      safeDelete();
   detachFromMountParent();
}

z2dSceneView* z2dSceneObject::getMountedCamera() const
{
   return dynamic_cast<z2dSceneView*>(mMountedCamera.get());
}

void z2dSceneObject::setMountedCamera(z2dSceneView* window)
{
   mMountedCamera = window ? window->getViewObject() : nullptr;
}

void z2dSceneObject::getMountedChildren(Vector<z2dSceneObject*>& out, S32 linkPointId) const
{
   for (const MountedChild& entry : mMountedChildren)
      if (entry.count > 0 && entry.child && entry.child->mMountParent == this &&
          (linkPointId == 0 || entry.child->mMountNodeId == linkPointId))
         out.push_back(entry.child);
}

// ---- written scenes ------------------------------------------------------------------------------

void z2dSceneObject::performPostInit()
{
   z2dSceneGraph* graph = getSceneGraph();
   if (!graph)
      return;
   const char* mountTo = getFieldValue(StringTable->insert("mountToID"));
   if (!mountTo || !*mountTo || Str::toInt(mountTo) == 0)
      return;
   const std::string wanted(mountTo);
   if (z2dSceneObject* parent = graph->findObjectByMountId(wanted.c_str()))
      mount(parent, mMountOffset, mMountForce, mMountTrackRotation, true, mMountOwned, mMountInheritAttributes);
}

void z2dSceneObject::writeFields(Stream& stream, U32 depth)
{
   if (mMountParent)
   {
      // The live rotation stays: only the text written is relative to the parent, so a paused
      // scene that is saved keeps drawing and answering the object's true rotation.
      mWritingRelativeRotation = mMountTrackRotation;
      mRelativeRotation = mFmod(mPhysics.getRotation() - mMountParent->mPhysics.getRotation() -
                                   mMountParent->mMountRotation, 360.0f);
      const char* parentField = mMountParent->getFieldValue(StringTable->insert("mountID"));
      const std::string parentId(parentField ? parentField : "");
      setFieldValue(StringTable->insert("mountToID"), parentId.c_str());
   }
   Parent::writeFields(stream, depth);
   mWritingRelativeRotation = false;
}
