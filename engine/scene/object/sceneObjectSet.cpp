/*
 * Moves, scales, turns, mirrors and regroups many scene objects as one. The operations flatten the
 * set and its nested sets into a list, then place the objects relative to the centre of the stored
 * area, which is the union of their world clips. Moving, scaling and turning refresh each object's
 * spatial data before recomputeArea, so that the next operation starts from the new centre.
 * Rotation is kept as a running total that membership changes reset. The script methods at the end
 * translate their arguments into these calls.
 */
#include "scene/object/sceneObjectSet.h"

#include "scene/object/sceneObject.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "math/mMathFn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

IMPLEMENT_CONOBJECT(z2dSceneObjectSet);

namespace
{
   // In degrees, like the rotations it is compared with in resize.
   constexpr F32 kQuarterTurnTolerance = 0.0001f;

   void collectInto(SimSet& set, std::vector<z2dSceneObject*>& out, std::vector<SimSet*>& walked)
   {
      // A set reached twice (it holds itself, or two sets hold each other) is walked once.
      if (std::find(walked.begin(), walked.end(), &set) != walked.end())
         return;
      // Marked before its members are visited: when A holds B and B holds A, the walk comes back
      // to A and must find it here already.
      walked.push_back(&set);
      for (SimObject* member : set)
      {
         // A member that is neither a scene object nor a z2dSceneObjectSet is passed over, a plain
         // SimSet included.
         if (z2dSceneObject* object = dynamic_cast<z2dSceneObject*>(member))
            out.push_back(object);
         else if (z2dSceneObjectSet* nested = dynamic_cast<z2dSceneObjectSet*>(member))
            collectInto(*nested, out, walked);
      }
   }
}

void z2dSceneObjectSet::addObject(SimObject* object)
{
   // The parent goes first so that the new member counts in the area. The rotation total restarts
   // because it describes turns the newcomer took no part in.
   Parent::addObject(object);
   mRotation = 0.0f;
   recomputeArea();
}

void z2dSceneObjectSet::removeObject(SimObject* object)
{
   // Removed first, so that the object's clip no longer counts in the area.
   Parent::removeObject(object);
   mRotation = 0.0f;
   recomputeArea();
}

void z2dSceneObjectSet::collectObjects(std::vector<z2dSceneObject*>& out)
{
   std::vector<SimSet*> walked;
   collectInto(*this, out, walked);
}

void z2dSceneObjectSet::recomputeArea()
{
   std::vector<z2dSceneObject*> objects;
   collectObjects(objects);
   if (objects.empty())
   {
      mArea = RectF(0.0f, 0.0f, 0.0f, 0.0f);
      return;
   }
   // Starting from the first clip rather than from zero keeps the origin out of the union: a
   // single 5 by 5 clip at (10, 10) gives just that area, not one reaching back to (0, 0).
   F32 minX = objects[0]->getWorldClip().point.x, minY = objects[0]->getWorldClip().point.y;
   F32 maxX = minX + objects[0]->getWorldClip().extent.x, maxY = minY + objects[0]->getWorldClip().extent.y;
   for (z2dSceneObject* object : objects)
   {
      const RectF& clip = object->getWorldClip();
      minX = getMin(minX, clip.point.x);
      minY = getMin(minY, clip.point.y);
      maxX = getMax(maxX, clip.point.x + clip.extent.x);
      maxY = getMax(maxY, clip.point.y + clip.extent.y);
   }
   mArea = RectF(minX, minY, maxX - minX, maxY - minY);
}

// This reads the stored area, so members moved on their own shift the centre only after
// recomputeArea. For an empty set that call leaves it at (0, 0).
Point2F z2dSceneObjectSet::getCentre() const
{
   return Point2F(mArea.point.x + mArea.extent.x * 0.5f, mArea.point.y + mArea.extent.y * 0.5f);
}

// Shifts all objects by the same difference, which keeps their arrangement: with the centre at
// (10, 10) and a target of (50, 10), an object at (12, 15) goes to (52, 15).
void z2dSceneObjectSet::moveTo(F32 x, F32 y)
{
   const Point2F centre = getCentre();
   std::vector<z2dSceneObject*> objects;
   collectObjects(objects);
   for (z2dSceneObject* object : objects)
   {
      object->setPosition(object->getPhysics().getPosition() - centre + Point2F(x, y));
      object->updateSpatialConfig(true);
   }
   recomputeArea();
}

void z2dSceneObjectSet::resize(F32 width, F32 height)
{
   const RectF area = mArea;
   // Sizes and offsets are scaled by the ratio to the old area: without width or height there is
   // no ratio, and dividing by zero would give every object an infinite size.
   if (!(std::fabs(area.extent.x) > 0.0f) || !(std::fabs(area.extent.y) > 0.0f))
      return;
   const Point2F centre = getCentre();
   std::vector<z2dSceneObject*> objects;
   collectObjects(objects);
   std::vector<Point2F> offsets;
   offsets.reserve(objects.size());
   for (z2dSceneObject* object : objects)
   {
      const Point2F size = object->getPhysics().getSize();
      const F32 rotation = object->getPhysics().getRotation();
      // An object turned by a quarter has its own x side along the world's y axis, so its sides
      // take the opposite ratios. When a 100 by 50 area becomes 200 by 50, a 20 by 10 object at 90
      // degrees becomes 20 by 20: its y side follows the doubled width.
      const bool quarterTurned =
         std::fabs(rotation - 90.0f) < kQuarterTurnTolerance || std::fabs(rotation - 270.0f) < kQuarterTurnTolerance;
      const Point2F newSize = quarterTurned
                                 ? Point2F(size.x / area.extent.y * height, size.y / area.extent.x * width)
                                 : Point2F(size.x / area.extent.x * width, size.y / area.extent.y * height);
      const Point2F offset = object->getPhysics().getPosition() - centre;
      // Offsets are kept as fractions of the old area: 25 right of the centre in a width of 100 is
      // 0.25, which becomes 50 at a width of 200.
      offsets.push_back(Point2F(offset.x / area.extent.x, offset.y / area.extent.y));
      // The objects are stacked on the old centre while they take their new sizes. The area of
      // that stack gives newCentre, from which the second loop spreads them out again.
      object->setPosition(centre);
      object->setSize(newSize);
      object->updateSpatialConfig(true);
   }
   recomputeArea();
   const Point2F newCentre = getCentre();
   for (size_t i = 0; i < objects.size(); ++i)
   {
      objects[i]->setPosition(newCentre + Point2F(offsets[i].x * width, offsets[i].y * height));
      objects[i]->updateSpatialConfig(true);
   }
   recomputeArea();
}

// The angle a is measured from the positive y axis towards positive x, hence the swapped atan2
// arguments and the subtraction. An offset of (10, 0) has a = 90 degrees; turning by 90 leaves 0
// and gives (0, 10).
void z2dSceneObjectSet::rotate(F32 radians)
{
   const Point2F centre = getCentre();
   const F32 degrees = radians * 180.0f / F32(M_PI);
   std::vector<z2dSceneObject*> objects;
   collectObjects(objects);
   for (z2dSceneObject* object : objects)
   {
      const Point2F d = object->getPhysics().getPosition() - centre;
      const F32 r = std::sqrt(d.x * d.x + d.y * d.y);
      const F32 a = std::atan2(d.x, d.y);
      object->setPosition(centre + Point2F(r * std::sin(a - radians), r * std::cos(a - radians)));
      object->setRotation(object->getPhysics().getRotation() + degrees);
      object->updateSpatialConfig(true);
   }
   // The total is not wrapped: two turns of 270 make 540.
   mRotation += degrees;
   recomputeArea();
}

// Each object toggles its own flip, so one that was already flipped comes out unflipped. Positions
// are mirrored about the vertical line through the centre: with centre x 10, an object at 13 goes
// to 7.
void z2dSceneObjectSet::toggleFlipX()
{
   const Point2F centre = getCentre();
   std::vector<z2dSceneObject*> objects;
   collectObjects(objects);
   for (z2dSceneObject* object : objects)
   {
      object->setFlip(!object->getFlipX(), object->getFlipY());
      const Point2F p = object->getPhysics().getPosition();
      object->setPosition(Point2F(2.0f * centre.x - p.x, p.y));
      object->updateSpatialConfig(true);
   }
   mFlipX = !mFlipX;
}

// The same about the horizontal line through the centre: with centre y 10, an object at 4 goes to
// 16.
void z2dSceneObjectSet::toggleFlipY()
{
   const Point2F centre = getCentre();
   std::vector<z2dSceneObject*> objects;
   collectObjects(objects);
   for (z2dSceneObject* object : objects)
   {
      object->setFlip(object->getFlipX(), !object->getFlipY());
      const Point2F p = object->getPhysics().getPosition();
      object->setPosition(Point2F(p.x, 2.0f * centre.y - p.y));
      object->updateSpatialConfig(true);
   }
   mFlipY = !mFlipY;
}

// mGraphGroup holds the group last applied here or last found by findCommonGraphGroup, and a
// request for that same group ends at once.
void z2dSceneObjectSet::applyGraphGroup(S32 group)
{
   if (group == mGraphGroup)
      return;
   mGraphGroup = group;
   std::vector<z2dSceneObject*> objects;
   collectObjects(objects);
   for (z2dSceneObject* object : objects)
      object->setGraphGroup(group);
}

void z2dSceneObjectSet::applyLayer(S32 layer)
{
   if (layer == mLayer)
      return;
   mLayer = layer;
   std::vector<z2dSceneObject*> objects;
   collectObjects(objects);
   for (z2dSceneObject* object : objects)
      object->setLayer(layer);
}

// Groups 3, 3 and 5 give 0, and so do members that really are all in group 0: the result alone
// does not tell the two apart. An empty set keeps its remembered group.
S32 z2dSceneObjectSet::findCommonGraphGroup()
{
   std::vector<z2dSceneObject*> objects;
   collectObjects(objects);
   if (objects.empty())
      return mGraphGroup;
   mGraphGroup = objects[0]->getGraphGroup();
   for (z2dSceneObject* object : objects)
      if (object->getGraphGroup() != mGraphGroup)
      {
         mGraphGroup = 0;
         break;
      }
   return mGraphGroup;
}

// Works like findCommonGraphGroup: the result replaces mLayer, which applyLayer compares with.
S32 z2dSceneObjectSet::findCommonLayer()
{
   std::vector<z2dSceneObject*> objects;
   collectObjects(objects);
   if (objects.empty())
      return mLayer;
   mLayer = objects[0]->getLayer();
   for (z2dSceneObject* object : objects)
      if (object->getLayer() != mLayer)
      {
         mLayer = 0;
         break;
      }
   return mLayer;
}

// ---- script methods ------------------------------------------------------------------------------

namespace
{
   const char* pairText(F32 a, F32 b)
   {
      // The largest float prints as 39 digits, a point and 6 decimals, 47 characters with its
      // sign. Two of those, the space and the terminator make exactly 96.
      char* buffer = Con::allocReturnBuffer(96);
      std::snprintf(buffer, 96, "%f %f", a, b);
      return buffer;
   }
}

CONSOLE_METHOD(z2dSceneObjectSet, setPositionX, void, 3, 3, "(x) - Moves the set's centre to x.")
{
   object->moveTo(Str::toFloat(argv[2]), object->getCentre().y);
}

CONSOLE_METHOD(z2dSceneObjectSet, setPositionY, void, 3, 3, "(y) - Moves the set's centre to y.")
{
   object->moveTo(object->getCentre().x, Str::toFloat(argv[2]));
}

// The present height is passed back, so its ratio is 1 and only the horizontal measures change.
CONSOLE_METHOD(z2dSceneObjectSet, setWidth, void, 3, 3, "(width) - Scales the set to that width.")
{
   object->resize(Str::toFloat(argv[2]), object->getArea().extent.y);
}

CONSOLE_METHOD(z2dSceneObjectSet, setHeight, void, 3, 3, "(height) - Scales the set to that height.")
{
   object->resize(object->getArea().extent.x, Str::toFloat(argv[2]));
}

// rotate takes a relative turn, so only the difference to the running total is applied: at 30, a
// request for 90 turns by 60.
CONSOLE_METHOD(z2dSceneObjectSet, setRotation, void, 3, 3, "(degrees) - Turns the set about its centre.")
{
   object->rotate((Str::toFloat(argv[2]) - object->getRotation()) * F32(M_PI) / 180.0f);
}

// The flips toggle whatever the argument says: a set has no single flip state to set.
CONSOLE_METHOD(z2dSceneObjectSet, setFlipX, void, 3, 3, "(flip) - Mirrors the set horizontally.")
{
   object->toggleFlipX();
}

CONSOLE_METHOD(z2dSceneObjectSet, setFlipY, void, 3, 3, "(flip) - Mirrors the set vertically.")
{
   object->toggleFlipY();
}

CONSOLE_METHOD(z2dSceneObjectSet, setGraphGroup, void, 3, 3, "(group) - Puts every object in that graph group.")
{
   object->applyGraphGroup(Str::toInt(argv[2]));
}

CONSOLE_METHOD(z2dSceneObjectSet, setLayer, void, 3, 3, "(layer) - Puts every object on that layer.")
{
   object->applyLayer(Str::toInt(argv[2]));
}

CONSOLE_METHOD(z2dSceneObjectSet, getPosition, const char*, 2, 2, "() - The centre of the set's area.")
{
   const Point2F centre = object->getCentre();
   return pairText(centre.x, centre.y);
}

CONSOLE_METHOD(z2dSceneObjectSet, getPositionX, F32, 2, 2, "() - The centre's x.")
{
   return object->getCentre().x;
}

CONSOLE_METHOD(z2dSceneObjectSet, getPositionY, F32, 2, 2, "() - The centre's y.")
{
   return object->getCentre().y;
}

CONSOLE_METHOD(z2dSceneObjectSet, getSize, const char*, 2, 2, "() - The area's width and height.")
{
   return pairText(object->getArea().extent.x, object->getArea().extent.y);
}

CONSOLE_METHOD(z2dSceneObjectSet, getWidth, F32, 2, 2, "() - The area's width.")
{
   return object->getArea().extent.x;
}

CONSOLE_METHOD(z2dSceneObjectSet, getHeight, F32, 2, 2, "() - The area's height.")
{
   return object->getArea().extent.y;
}

CONSOLE_METHOD(z2dSceneObjectSet, getRotation, F32, 2, 2, "() - The rotation applied through the set.")
{
   // A single direct scene object answers with its own rotation, which also covers turns made
   // outside the set. A single nested set falls through to the total.
   if (object->size() == 1)
      if (z2dSceneObject* only = dynamic_cast<z2dSceneObject*>(*object->begin()))
         return only->getPhysics().getRotation();
   return object->getRotation();
}

CONSOLE_METHOD(z2dSceneObjectSet, getFlipX, bool, 2, 2, "() - Whether the set is mirrored horizontally.")
{
   return object->getFlipX();
}

CONSOLE_METHOD(z2dSceneObjectSet, getFlipY, bool, 2, 2, "() - Whether the set is mirrored vertically.")
{
   return object->getFlipY();
}

// Not a pure read: the group found is stored in the set, where the next setGraphGroup compares
// against it.
CONSOLE_METHOD(z2dSceneObjectSet, getGraphGroup, S32, 2, 2, "() - The members' common graph group, or 0.")
{
   return object->findCommonGraphGroup();
}

CONSOLE_METHOD(z2dSceneObjectSet, getLayer, S32, 2, 2, "() - The members' common layer, or 0.")
{
   return object->findCommonLayer();
}
