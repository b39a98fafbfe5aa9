/*
 * Keeps a scene object's placement, the boxes derived from it and its membership of a scene, and
 * offers them to scripts. The setters hand position, size and rotation to mPhysics, which carries
 * a dirty flag; updateSpatialConfig turns those values into local corners, a world clip and a
 * collision clip, then asks the scene graph to rebin the object. interpolateObject later rebuilds
 * the world clip at the render position. A caller that needs the boxes right after a change has to
 * call updateSpatialConfig itself, as the script setPosition does. Adding an object runs scripts
 * that may delete it, so onAdd checks that it is still alive after each such step.
 */
#include "scene/object/sceneObject.h"
#include "scene/sceneView.h"

#include "scene/defaultScene.h"
#include "scene/sceneGraph.h"
#include "scene/words.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "math/mMathFn.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simManager.h"

#include <cmath>
#include <cstdio>

IMPLEMENT_CONOBJECT(z2dSceneObject);

// Both ring links start at the object itself, so an object in no scene is a ring of one rather
// than a pair of null links.
z2dSceneObject::z2dSceneObject() : mSceneNext(this), mScenePrev(this)
{
   mPhysics.initialise(this, "sceneObject");
   mWorldLimit.bind(this, mPhysics);
}

z2dSceneObject::~z2dSceneObject()
{
   // An object deleted without leaving (it never registered) must not stay in a ring.
   if (z2dSceneGraph* graph = getSceneGraph())
      graph->removeFromScene(this, false);
}

z2dSceneGraph* z2dSceneObject::getSceneGraph() const
{
   return mSceneGraph;
}

bool z2dSceneObject::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Joining the default scene, the behaviours and the two callbacks may each run a script that
   // deletes the object: then it failed to add, and neither this nor a subclass touches it again.
   const CheckedObjectPtr self(this);
   // A child is not put into the default scene on its own account, and an object that already has
   // a scene keeps it.
   if (!getSceneGraph() && gDefaultSceneGraph && !mIsChild)
      gDefaultSceneGraph->addToScene(this, false);
   if (!self)
      return false;
   addBehaviors();
   if (!self)
      return false;
   Con::executeArgs(this, 1, "onAdd");
   if (!self)
      return false;
   // Asked again here rather than remembered from above, since the behaviours or the onAdd script
   // may have moved the object into or out of a scene.
   if (getSceneGraph())
   {
      char idText[16];
      std::snprintf(idText, sizeof(idText), "%u", U32(getSceneGraph()->getId()));
      Con::executeArgs(this, 2, "onAddToScene", idText);
   }
   // The last callback can delete the object as well, and the caller must hear of it as a failed
   // add.
   return self.isAlive();
}

void z2dSceneObject::onRemove()
{
   // The script runs first, before this method takes away the scene and the link points, so it can
   // still use both.
   Con::executeArgs(this, 1, "onRemove");
   detachGui();
   if (z2dSceneGraph* graph = getSceneGraph())
      graph->removeFromScene(this);
   removeAllLinkPoints();
   Parent::onRemove();
}

void z2dSceneObject::setEnabled(bool enabled)
{
   Parent::setEnabled(enabled);
   // While disabled, updateSpatialConfig stops before it clears the dirty flag, so changes made in
   // that time are applied by this call once the object is enabled again.
   updateSpatialConfig(true);
}

// ---- spatial state -------------------------------------------------------------------------------

void z2dSceneObject::setArea(const Point2F& corner1, const Point2F& corner2)
{
   // The corners may come in any order. For (10, 2) and (4, 8), low is (4, 2) and high is (10, 8),
   // which gives position (7, 5) and size (6, 6). The rotation is set to zero because the box lies
   // along the axes.
   const Point2F low(getMin(corner1.x, corner2.x), getMin(corner1.y, corner2.y));
   const Point2F high(getMax(corner1.x, corner2.x), getMax(corner1.y, corner2.y));
   setRotation(0.0f);
   setPosition(Point2F((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f));
   setSize(Point2F(high.x - low.x, high.y - low.y));
}

void z2dSceneObject::setPosition(const Point2F& position)
{
   mPhysics.setPosition(position);
   // A placed object jumps there: no interpolation from where it was.
   mPhysics.resetTickPosition();
   // The link points are recomputed before the mounted children are updated, so that the children
   // follow the new position and not the old one.
   calculateMountNodes();
   updateMountedChildren();
}

void z2dSceneObject::setRotation(F32 degrees)
{
   mPhysics.setRotation(degrees);
   // As with a position, the new angle is taken at once and not turned towards over the tick. The
   // script setRotation follows with updateSpatialConfig(true) to bring the boxes and link points
   // up to date.
   mPhysics.resetTickRotation();
}

void z2dSceneObject::setFlip(bool flipX, bool flipY)
{
   // An unchanged flip stops here, which saves rebuilding the collision polygon and rebinning the
   // object for nothing.
   if (flipX == mFlipX && flipY == mFlipY)
      return;
   mFlipX = flipX;
   mFlipY = flipY;
   mPhysics.generateCollisionPoly();
   // The corner order depends on the flip, and updateSpatialConfig rebuilds the corners only when
   // the state is dirty. Without this mark the picture would keep its old orientation.
   mPhysics.markSpatialDirty();
}

void z2dSceneObject::setSize(const Point2F& size)
{
   mPhysics.setSize(size);
}

void z2dSceneObject::safeDelete()
{
   // A child is owned by its parent, so a request to delete it alone is ignored.
   if (mIsChild)
      return;
   // In a scene the deletion is only queued, so the object still exists when this returns. Without
   // a scene it is deleted on the spot, and the caller must not use it afterwards.
   if (z2dSceneGraph* graph = getSceneGraph())
      graph->addDeleteRequest(this);
   else
      deleteObject();
}

bool z2dSceneObject::getIsPointInObject(const Point2F& worldPoint)
{
   Point2F normal;
   F32 fraction = 0.0f;
   // A line that starts and ends at the same point serves as the point test. The normal and the
   // fraction are outputs the call needs and are dropped.
   return mPhysics.castLine(worldPoint, worldPoint, normal, fraction);
}

// Rebuilds the corners and clips from the physics state and offers the object to the scene's
// container. It costs little when nothing changed, because the dirty flag guards the rebuild. The
// link points are handled apart from that flag, by the caller's request.
void z2dSceneObject::updateSpatialConfig(bool recalculateMountNodes)
{
   // Done ahead of the early returns, so the link points are refreshed even for an object that is
   // disabled, in no scene or not dirty.
   if (recalculateMountNodes)
      calculateMountNodes();
   z2dSceneGraph* graph = getSceneGraph();
   // Leaving here keeps the dirty flag set, so the pending change is picked up by the first call
   // made when the object is enabled and in a scene.
   if (!isEnabled() || !graph)
      return;
   // Unchanged, the clip is current; an object not listed yet (new in this scene, or its clip was
   // not finite before) is still offered to the container.
   if (!mPhysics.getSpatialDirty())
   {
      if (!isInContainer())
         graph->requestRebin(this);
      return;
   }

   // The corners go round the box from (-x, -y). A size of 6 by 4 has a half size of (3, 2) and
   // gives (-3, -2), (3, -2), (3, 2), (-3, 2).
   const Point2F& half = mPhysics.getHalfSize();
   mLocalCorners[0].set(-half.x, -half.y);
   mLocalCorners[1].set(half.x, -half.y);
   mLocalCorners[2].set(half.x, half.y);
   mLocalCorners[3].set(-half.x, half.y);
   // Kinds draw their image on the corners in this order, so swapping them mirrors the picture.
   if (mFlipX)
   {
      // For that 6 by 4 box the order becomes (3, -2), (-3, -2), (-3, 2), (3, 2): the same four
      // points with left and right exchanged.
      std::swap(mLocalCorners[0], mLocalCorners[1]);
      std::swap(mLocalCorners[2], mLocalCorners[3]);
   }
   // Applied on top of the horizontal swap, so with both flips each corner ends up in the place of
   // the one diagonally opposite.
   if (mFlipY)
   {
      std::swap(mLocalCorners[0], mLocalCorners[3]);
      std::swap(mLocalCorners[1], mLocalCorners[2]);
   }
   mLocalBounds = RectF(mLocalCorners[0], mLocalCorners[2] - mLocalCorners[0]);
   updateWorldClip(mPhysics.getPosition());

   // Copied while the world clip is at the tick's position. interpolateObject moves the world clip
   // afterwards but leaves this copy alone.
   mCollisionClip = mWorldClip;
   const S32 mode = mPhysics.getCollisionDetectionMode();
   if (mode == z2dPhysics::FULL || mode == z2dPhysics::CIRCLE)
   {
      const F32 diameter = mPhysics.getCollisionCircleRadius() * 2.0f;
      // The collision circle can reach beyond the box, so each axis is widened on its own, about
      // its centre, until the circle fits. With an extent of 6 and a diameter of 10, the start
      // moves back by 2 and the extent becomes 10.
      if (diameter > mCollisionClip.extent.x)
      {
         mCollisionClip.point.x -= (diameter - mCollisionClip.extent.x) * 0.5f;
         mCollisionClip.extent.x = diameter;
      }
      if (diameter > mCollisionClip.extent.y)
      {
         mCollisionClip.point.y -= (diameter - mCollisionClip.extent.y) * 0.5f;
         mCollisionClip.extent.y = diameter;
      }
   }
   graph->requestRebin(this);
   // Cleared only after everything has been rebuilt; until the next change, later calls take the
   // short path above.
   mPhysics.clearSpatialDirty();
}

void z2dSceneObject::setAlwaysInScope(bool alwaysInScope)
{
   // Returning on an unchanged value avoids a needless rebin request.
   if (alwaysInScope == mAlwaysInScope)
      return;
   mAlwaysInScope = alwaysInScope;
   // The container moves the object between its bins and its always-in-scope list.
   if (z2dSceneGraph* graph = getSceneGraph())
      graph->requestRebin(this);
}

// Finds the axis-aligned box around the object's four corners once they are turned and moved to
// the given position. A 2 by 2 object turned by 45 degrees has its corners about 1.41 from the
// centre along the axes, so its clip is about 2.83 on each side. It relies on mLocalCorners, which
// updateSpatialConfig fills in.
void z2dSceneObject::updateWorldClip(const Point2F& position)
{
   localToWorldCorners(mPhysics.getRotationMatrix(), mLocalCorners, position, mWorldCorners);
   mWorldClipMinX = mWorldClipMaxX = mWorldCorners[0].x;
   mWorldClipMinY = mWorldClipMaxY = mWorldCorners[0].y;
   // Corner 0 seeds the limits and the other three widen them. None can be skipped, since rotation
   // and flips change which corner lies furthest out.
   for (U32 i = 1; i < 4; ++i)
   {
      mWorldClipMinX = getMin(mWorldClipMinX, mWorldCorners[i].x);
      mWorldClipMaxX = getMax(mWorldClipMaxX, mWorldCorners[i].x);
      mWorldClipMinY = getMin(mWorldClipMinY, mWorldCorners[i].y);
      mWorldClipMaxY = getMax(mWorldClipMaxY, mWorldCorners[i].y);
   }
   mWorldClip = RectF(mWorldClipMinX, mWorldClipMinY, mWorldClipMaxX - mWorldClipMinX, mWorldClipMaxY - mWorldClipMinY);
}

void z2dSceneObject::interpolateObject(F32 fraction)
{
   mPhysics.interpolatePosition(fraction);
   mPhysics.interpolateRotation(fraction);
   // Only the world corners and the world clip move to the render position; the collision clip
   // stays where the tick put it.
   updateWorldClip(mPhysics.getRenderPosition());
   // The attached control is updated after the clip has been rebuilt for this frame, and only when
   // both the control and its window are set.
   if (mAttachedGuiControl && mAttachedGuiWindow)
      updateAttachedGui();
   if (mMountedCamera)
      getMountedCamera()->interpolateMountedCamera(fraction);
}

bool z2dSceneObject::takesPartInTick() const
{
   // Until its first integration an object takes part whatever its flags say, even when it is
   // disabled or paused.
   if (!mIntegratedOnce)
      return true;
   // A queued object goes on ticking while it is not ready to go (a kind finishing its work).
   if (mSafeDeletePending)
      return !mSafeDeleteReady;
   // A child owned by its mount goes with a parent that is enabled and running, whatever its own
   // flags say.
   const bool ownedBy = mMountParent && mMountOwned;
   // A disabled child that its mount owns passes if the parent is enabled. A disabled object that
   // is merely mounted, or not mounted at all, stops here.
   if (!isEnabled() && !(ownedBy && mMountParent->isEnabled()))
      return false;
   // The parent can only add permission, not take it away: a paused child runs with an unpaused
   // owner, and an unpaused child goes on under a paused one.
   return !mPaused || (ownedBy && !mMountParent->getPaused());
}

// Undoes the position and rotation, then divides by the half size, so the object's edges lie at -1
// and +1 whatever its size. For an unrotated object at (10, 0) of size (4, 2), the world point
// (12, 1) is first (2, 1) and then (1, 1), a corner.
Point2F z2dSceneObject::getLocalPoint(const Point2F& worldPoint) const
{
   const Point2F local = worldToLocalPoint(mPhysics.getInverseRotationMatrix(), worldPoint, mPhysics.getPosition());
   const Point2F& half = mPhysics.getHalfSize();
   return Point2F(local.x / half.x, local.y / half.y);
}

// The reverse of getLocalPoint, with the scaling first and the rotation and position after it. For
// the same object at (10, 0) of size (4, 2), (1, 1) scales to (2, 1) and lands on (12, 1).
Point2F z2dSceneObject::getWorldPoint(const Point2F& localPoint) const
{
   const Point2F& half = mPhysics.getHalfSize();
   return localToWorldPoint(mPhysics.getRotationMatrix(), Point2F(localPoint.x * half.x, localPoint.y * half.y),
                            mPhysics.getPosition());
}

// ---- layers, groups, mount rotation --------------------------------------------------------------

void z2dSceneObject::setLayer(S32 layer)
{
   // An invalid layer is refused with a warning and not clamped, so the previous layer and its
   // mask both stay in force.
   if (layer < 0 || layer >= MaxLayers)
   {
      Con::warn("z2dSceneObject::setLayer() - Invalid Layer '%d' (0-31).", layer);
      return;
   }
   mLayer = layer;
   // The mask always has the one bit of the current layer, so the two must change together: layer
   // 3 gives 8. The shift is unsigned so that layer 31 can use the top bit.
   mLayerMask = 1u << U32(layer);
}

void z2dSceneObject::setGraphGroup(S32 group)
{
   // The same rule as for layers: a group out of range changes neither the group nor its mask.
   if (group < 0 || group >= MaxGraphGroups)
   {
      Con::warn("z2dSceneObject::setGroup() - Invalid Group '%d' (0-31).", group);
      return;
   }
   mGraphGroup = group;
   mGraphGroupMask = 1u << U32(group);
}

void z2dSceneObject::setMountRotation(F32 degrees)
{
   // Whole turns are dropped, so 450 degrees is stored as 90.
   mMountRotation = mFmod(degrees, 360.0f);
}

void z2dSceneObject::setAutoMountRotation(F32 degreesPerSecond)
{
   mAutoMountRotation = degreesPerSecond;
   // A rate closer to zero than 0.0001 degrees per second counts as no spin. The rate itself is
   // still stored and returned as given.
   mAutoMountRotationActive = !(std::fabs(degreesPerSecond) < 0.0001f);
}

// ---- script interface ----------------------------------------------------------------------------

namespace
{
   /// A vector passed as "x y" (first = the minimum argument count) or as x, y (the maximum);
   /// false for any other form.
   bool readVector(S32 argc, const char** argv, S32 first, S32 minCount, S32 maxCount, Point2F& out)
   {
      // The word count of the first argument tells the two forms apart. For setPosition, which
      // passes 2, 3 and 4, the call (\"3 4\") has two words and an argc of 3, while (3, 4) has one
      // word and an argc of 4. A mixture such as (\"3 4\", 5) matches neither, and out is left
      // untouched.
      const U32 words = getWordElementCount(argv[first]);
      if (words == 2 && argc == minCount)
      {
         out = getWordElementPoint2F(argv[first], 0);
         return true;
      }
      if (words == 1 && argc == maxCount)
      {
         out.set(Str::toFloat(argv[first]), Str::toFloat(argv[first + 1]));
         return true;
      }
      return false;
   }
}

CONSOLE_METHOD(z2dSceneObject, addToScene, void, 3, 3, "(sceneGraph) - Joins the scene graph.")
{
   // Null covers both a name or id that finds nothing and an object that is not a scene graph,
   // hence the double wording of the warning.
   z2dSceneGraph* graph = asSceneGraph(Sim::findObject(argv[2]));
   if (!graph)
   {
      Con::warn("z2dSceneObject::addToScene() - Couldn't find/Invalid object '%s'.", argv[2]);
      return;
   }
   graph->addToScene(object, true);
}

CONSOLE_METHOD(z2dSceneObject, removeFromScene, void, 2, 2, "() - Leaves the scene graph.")
{
   z2dSceneGraph* graph = object->getSceneGraph();
   // Being in no scene is reported and otherwise harmless: the object is left as it is.
   if (!graph)
   {
      Con::warn("z2dSceneObject::removeFromScene() - Object is not in Scene! (%s)", object->getIdString());
      return;
   }
   graph->removeFromScene(object);
}

CONSOLE_METHOD(z2dSceneObject, getSceneGraph, S32, 2, 2, "() - Returns the id of the scene graph, 0 when none.")
{
   z2dSceneGraph* graph = object->getSceneGraph();
   return graph ? S32(graph->getId()) : 0;
}

CONSOLE_METHOD(z2dSceneObject, setVisible, void, 3, 3, "(visible) - Shows or hides the object.")
{
   object->setVisible(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getVisible, bool, 2, 2, "() - True when the object is visible.")
{
   return object->getVisible();
}

CONSOLE_METHOD(z2dSceneObject, setPaused, void, 3, 3, "(paused) - Pauses or resumes the object.")
{
   object->setPaused(Str::toBool(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getPaused, bool, 2, 2, "() - True when the object is paused.")
{
   return object->getPaused();
}

CONSOLE_METHOD(z2dSceneObject, getIsChild, bool, 2, 2, "() - True when a parent object owns this one.")
{
   return object->getIsChild();
}

CONSOLE_METHOD(z2dSceneObject, safeDelete, void, 2, 2, "() - Deletes the object at a safe moment.")
{
   object->safeDelete();
}

CONSOLE_METHOD(z2dSceneObject, behavior, S32, 3, 3, "(name) - Returns the id of the first behaviour of that template, 0 when none.")
{
   BehaviorInstance* instance = object->getBehavior(argv[2]);
   return instance ? S32(instance->getId()) : 0;
}

CONSOLE_METHOD(z2dSceneObject, getAttachedToPath, S32, 2, 2, "() - Returns the id of the path moving the object, 0 when none.")
{
   SimObject* path = object->getAttachedToPath();
   return path ? S32(path->getId()) : 0;
}

CONSOLE_METHOD(z2dSceneObject, setArea, void, 3, 6, "(\"x1 y1 x2 y2\") or (\"x1 y1\", \"x2 y2\") or (x1, y1, x2, y2) - Fits the object to the box.")
{
   Point2F corner1, corner2;
   // Each form is known by its argument count, which includes two entries ahead of the script's
   // own: \"1 2 5 6\" has an argc of 3, \"1 2\", \"5 6\" has 4, and 1, 2, 5, 6 has 6. The corners
   // need no order, as setArea sorts them.
   if (argc == 3 && getWordElementCount(argv[2]) == 4)
   {
      corner1 = getWordElementPoint2F(argv[2], 0);
      corner2 = getWordElementPoint2F(argv[2], 2);
   }
   else if (argc == 4 && getWordElementCount(argv[2]) == 2 && getWordElementCount(argv[3]) == 2)
   {
      corner1 = getWordElementPoint2F(argv[2], 0);
      corner2 = getWordElementPoint2F(argv[3], 0);
   }
   else if (argc == 6 && getWordElementCount(argv[2]) == 1)
   {
      corner1.set(Str::toFloat(argv[2]), Str::toFloat(argv[3]));
      corner2.set(Str::toFloat(argv[4]), Str::toFloat(argv[5]));
   }
   else
   {
      Con::warn("z2dSceneObject::setArea() - Invalid number of parameters!");
      return;
   }
   object->setArea(corner1, corner2);
}

CONSOLE_METHOD(z2dSceneObject, getArea, const char*, 2, 2, "() - Returns the world clip as left top right bottom.")
{
   // This is the clip as last computed, so after interpolateObject it follows the render position.
   // For a rotated object it is the enclosing box, which is larger than the size given to setArea
   // or setSize.
   const RectF& clip = object->getWorldClip();
   // Room for the worst case: a float printed with %f takes at most 47 characters (sign, 39
   // digits, point, 6 decimals), and four of them with three spaces and the terminator make 192.
   char* buffer = Con::allocReturnBuffer(192);
   std::snprintf(buffer, 192, "%f %f %f %f", clip.point.x, clip.point.y, clip.point.x + clip.extent.x,
                 clip.point.y + clip.extent.y);
   return buffer;
}

CONSOLE_METHOD(z2dSceneObject, getAreaMin, const char*, 2, 2, "() - Returns the top-left corner of the world clip.")
{
   return vectorReturnText(object->getWorldClip().point);
}

CONSOLE_METHOD(z2dSceneObject, getAreaMax, const char*, 2, 2, "() - Returns the bottom-right corner of the world clip.")
{
   const RectF& clip = object->getWorldClip();
   return vectorReturnText(clip.point + clip.extent);
}

CONSOLE_METHOD(z2dSceneObject, setPosition, void, 3, 4, "(\"x y\") or (x, y) - Places the object.")
{
   Point2F position;
   if (!readVector(argc, argv, 2, 3, 4, position))
   {
      Con::warn("z2dSceneObject::setPosition() - Invalid number of parameters!");
      return;
   }
   object->setPosition(position);
   // setPosition has already moved the link points and children; this call brings the clips and
   // the container up to date now instead of at a later update.
   object->updateSpatialConfig(true);
}

CONSOLE_METHOD(z2dSceneObject, getPosition, const char*, 2, 2, "() - Returns the position.")
{
   return vectorReturnText(object->getPhysics().getPosition());
}

CONSOLE_METHOD(z2dSceneObject, getRenderPosition, const char*, 2, 2, "() - Returns the interpolated render position.")
{
   return vectorReturnText(object->getPhysics().getRenderPosition());
}

CONSOLE_METHOD(z2dSceneObject, setPositionX, void, 3, 3, "(x) - Sets the x coordinate.")
{
   // The other coordinate is taken from the physics position, not the interpolated render
   // position, so setting x does not shift y by a fraction of a tick.
   object->setPosition(Point2F(Str::toFloat(argv[2]), object->getPhysics().getPosition().y));
   object->updateSpatialConfig(true);
}

CONSOLE_METHOD(z2dSceneObject, setPositionY, void, 3, 3, "(y) - Sets the y coordinate.")
{
   object->setPosition(Point2F(object->getPhysics().getPosition().x, Str::toFloat(argv[2])));
   object->updateSpatialConfig(true);
}

CONSOLE_METHOD(z2dSceneObject, getPositionX, F32, 2, 2, "() - Returns the x coordinate.")
{
   return object->getPhysics().getPosition().x;
}

CONSOLE_METHOD(z2dSceneObject, getPositionY, F32, 2, 2, "() - Returns the y coordinate.")
{
   return object->getPhysics().getPosition().y;
}

CONSOLE_METHOD(z2dSceneObject, setRotation, void, 3, 3, "(degrees) - Sets the rotation.")
{
   object->setRotation(Str::toFloat(argv[2]));
   // Passing true also recomputes the link points, which setRotation does not do by itself.
   object->updateSpatialConfig(true);
}

CONSOLE_METHOD(z2dSceneObject, getRotation, F32, 2, 2, "() - Returns the rotation.")
{
   return object->getPhysics().getRotation();
}

CONSOLE_METHOD(z2dSceneObject, getRenderRotation, F32, 2, 2, "() - Returns the interpolated render rotation.")
{
   return object->getPhysics().getRenderRotation();
}

CONSOLE_METHOD(z2dSceneObject, setMountRotation, void, 3, 3, "(degrees) - Sets the rotation of the link points.")
{
   object->setMountRotation(Str::toFloat(argv[2]));
   // Only the link points depend on this angle, and they are recomputed even though the object's
   // own box is not dirty.
   object->updateSpatialConfig(true);
}

CONSOLE_METHOD(z2dSceneObject, getMountRotation, F32, 2, 2, "() - Returns the rotation of the link points.")
{
   return object->getMountRotation();
}

CONSOLE_METHOD(z2dSceneObject, setAutoRotation, void, 3, 3, "(degreesPerSecond) - Sets the automatic rotation.")
{
   object->getPhysics().setAutoRotation(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getAutoRotation, F32, 2, 2, "() - Returns the automatic rotation.")
{
   return object->getPhysics().getAutoRotation();
}

CONSOLE_METHOD(z2dSceneObject, setAutoMountRotation, void, 3, 3, "(degreesPerSecond) - Sets the spin of the link points.")
{
   object->setAutoMountRotation(Str::toFloat(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getAutoMountRotation, F32, 2, 2, "() - Returns the spin of the link points.")
{
   return object->getAutoMountRotation();
}

CONSOLE_METHOD(z2dSceneObject, setFlipX, void, 3, 3, "(flip) - Mirrors the object horizontally.")
{
   object->setFlipX(Str::toBool(argv[2]));
   object->updateSpatialConfig(true);
}

CONSOLE_METHOD(z2dSceneObject, setFlipY, void, 3, 3, "(flip) - Mirrors the object vertically.")
{
   object->setFlipY(Str::toBool(argv[2]));
   object->updateSpatialConfig(true);
}

CONSOLE_METHOD(z2dSceneObject, getFlipX, bool, 2, 2, "() - True when mirrored horizontally.")
{
   return object->getFlipX();
}

CONSOLE_METHOD(z2dSceneObject, getFlipY, bool, 2, 2, "() - True when mirrored vertically.")
{
   return object->getFlipY();
}

CONSOLE_METHOD(z2dSceneObject, setFlip, void, 4, 4, "(flipX, flipY) - Sets both mirrors.")
{
   object->setFlip(Str::toBool(argv[2]), Str::toBool(argv[3]));
   // setFlip marks the state dirty only if a mirror really changed; in that case the corners are
   // reordered here, at once.
   object->updateSpatialConfig(true);
}

CONSOLE_METHOD(z2dSceneObject, getFlip, const char*, 2, 2, "() - Returns both mirrors.")
{
   // The text is two digits, a space and the terminator, so 8 bytes are ample.
   char* buffer = Con::allocReturnBuffer(8);
   std::snprintf(buffer, 8, "%d %d", object->getFlipX() ? 1 : 0, object->getFlipY() ? 1 : 0);
   return buffer;
}

CONSOLE_METHOD(z2dSceneObject, setSortPoint, void, 3, 4, "(\"x y\") or (x, y) - Sets the local sort point.")
{
   Point2F point;
   if (!readVector(argc, argv, 2, 3, 4, point))
   {
      Con::warn("z2dSceneObject::setSortPoint() - Invalid number of parameters!");
      return;
   }
   object->setSortPoint(point);
}

CONSOLE_METHOD(z2dSceneObject, setSortPointX, void, 3, 3, "(x) - Sets the sort point's x.")
{
   // The sort point is set as a whole, so the axis that is not given is read back and passed on
   // unchanged.
   object->setSortPoint(Point2F(Str::toFloat(argv[2]), object->getSortPoint().y));
}

CONSOLE_METHOD(z2dSceneObject, setSortPointY, void, 3, 3, "(y) - Sets the sort point's y.")
{
   object->setSortPoint(Point2F(object->getSortPoint().x, Str::toFloat(argv[2])));
}

CONSOLE_METHOD(z2dSceneObject, getSortPoint, const char*, 2, 2, "() - Returns the sort point.")
{
   return vectorReturnText(object->getSortPoint());
}

CONSOLE_METHOD(z2dSceneObject, getSortPointX, F32, 2, 2, "() - Returns the sort point's x.")
{
   return object->getSortPoint().x;
}

CONSOLE_METHOD(z2dSceneObject, getSortPointY, F32, 2, 2, "() - Returns the sort point's y.")
{
   return object->getSortPoint().y;
}

CONSOLE_METHOD(z2dSceneObject, setSize, void, 3, 4, "(\"w h\") or (w) or (w, h) - Sets the size.")
{
   // Like readVector but with a third form: a single number sets both sides, so setSize(5) makes a
   // 5 by 5 square. Three words in one string, or a pair followed by another argument, is refused
   // and the size stays as it was.
   const U32 words = getWordElementCount(argv[2]);
   Point2F size;
   if (words == 2 && argc == 3)
      size = getWordElementPoint2F(argv[2], 0);
   else if (words == 1 && argc == 4)
      size.set(Str::toFloat(argv[2]), Str::toFloat(argv[3]));
   else if (words == 1 && argc == 3)
      size.set(Str::toFloat(argv[2]), Str::toFloat(argv[2]));
   else
   {
      Con::warn("z2dSceneObject::setSize() - Invalid number of parameters!");
      return;
   }
   object->setSize(size);
   object->updateSpatialConfig(true);
}

CONSOLE_METHOD(z2dSceneObject, getSize, const char*, 2, 2, "() - Returns the size.")
{
   return vectorReturnText(object->getPhysics().getSize());
}

// The single-axis size setters: the Size forms wait for the next tick to show in the spatial
// state, the Width/Height forms show at once.
CONSOLE_METHOD(z2dSceneObject, setSizeX, void, 3, 3, "(width) - Sets the width; the area follows on the next tick.")
{
   object->setSize(Point2F(Str::toFloat(argv[2]), object->getPhysics().getSize().y));
}

CONSOLE_METHOD(z2dSceneObject, setSizeY, void, 3, 3, "(height) - Sets the height; the area follows on the next tick.")
{
   object->setSize(Point2F(object->getPhysics().getSize().x, Str::toFloat(argv[2])));
}

CONSOLE_METHOD(z2dSceneObject, setWidth, void, 3, 3, "(width) - Sets the width.")
{
   object->setSize(Point2F(Str::toFloat(argv[2]), object->getPhysics().getSize().y));
   // This call is what sets the Width form apart from setSizeX: the clip already has the new width
   // when the script goes on.
   object->updateSpatialConfig(true);
}

CONSOLE_METHOD(z2dSceneObject, setHeight, void, 3, 3, "(height) - Sets the height.")
{
   object->setSize(Point2F(object->getPhysics().getSize().x, Str::toFloat(argv[2])));
   object->updateSpatialConfig(true);
}

CONSOLE_METHOD(z2dSceneObject, getSizeX, F32, 2, 2, "() - Returns the width.")
{
   return object->getPhysics().getSize().x;
}

CONSOLE_METHOD(z2dSceneObject, getWidth, F32, 2, 2, "() - Returns the width.")
{
   return object->getPhysics().getSize().x;
}

CONSOLE_METHOD(z2dSceneObject, getSizeY, F32, 2, 2, "() - Returns the height.")
{
   return object->getPhysics().getSize().y;
}

CONSOLE_METHOD(z2dSceneObject, getHeight, F32, 2, 2, "() - Returns the height.")
{
   return object->getPhysics().getSize().y;
}

CONSOLE_METHOD(z2dSceneObject, setLayer, void, 3, 3, "(layer) - Sets the render layer (0-31).")
{
   // The range check is in the object's setLayer, so a bad number from a script gives a warning
   // and keeps the old layer.
   object->setLayer(Str::toInt(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getLayer, S32, 2, 2, "() - Returns the render layer.")
{
   return object->getLayer();
}

CONSOLE_METHOD(z2dSceneObject, setGraphGroup, void, 3, 3, "(group) - Sets the graph group (0-31).")
{
   object->setGraphGroup(Str::toInt(argv[2]));
}

CONSOLE_METHOD(z2dSceneObject, getGraphGroup, S32, 2, 2, "() - Returns the graph group.")
{
   return object->getGraphGroup();
}

CONSOLE_METHOD(z2dSceneObject, getLocalPoint, const char*, 3, 4, "(\"x y\") or (x, y) - Returns the world point in object space.")
{
   Point2F point;
   if (!readVector(argc, argv, 2, 3, 4, point))
   {
      Con::warn("z2dSceneObject::getLocalPoint() - Invalid number of parameters!");
      // A malformed call returns an empty text, which a script can tell from a real result, as
      // that holds two numbers.
      return "";
   }
   return vectorReturnText(object->getLocalPoint(point));
}

CONSOLE_METHOD(z2dSceneObject, getWorldPoint, const char*, 3, 4, "(\"x y\") or (x, y) - Returns the object-space point in the world.")
{
   Point2F point;
   if (!readVector(argc, argv, 2, 3, 4, point))
   {
      Con::warn("z2dSceneObject::getWorldPoint() - Invalid number of parameters!");
      return "";
   }
   // The input is in half sizes from the centre, not in world units: \"0 0\" gives the object's
   // position and \"1 0\" the middle of its +x edge, with the rotation applied.
   return vectorReturnText(object->getWorldPoint(point));
}

CONSOLE_METHOD(z2dSceneObject, getIsPointInObject, bool, 3, 4, "(\"x y\") or (x, y) - True when the world point is inside the object.")
{
   Point2F point;
   if (!readVector(argc, argv, 2, 3, 4, point))
   {
      Con::warn("z2dSceneObject::getIsPointInObject() - Invalid number of parameters!");
      // A malformed call gives the same answer as a point outside the object; only the console
      // warning tells the two apart.
      return false;
   }
   return object->getIsPointInObject(point);
}
