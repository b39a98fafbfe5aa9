// The persistent fields of the scene object. Every field is protected: a write from script or from
// a file runs the setter below, which goes through the object's or the physics' own setter (so the
// checks and the derived state hold) and stores nothing itself; a read shows the stored value.
// Fields of the later facets (lifetime, mouse events, world limits, collision flags, blending,
// link points, mounts) join this table with those facets, at their places in the order below,
// since a configuration applies its values in field order.

#include "scene/sceneGraph.h"
#include "scene/object/sceneObject.h"
#include "scene/object/sceneObjectDatablock.h"
#include "scene/object/sceneObjectTickFields.h"
#include "scene/words.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "math/mathTypes.h"
#include "sim/simManager.h"

#include <cstdio>
#include <vector>

/// Where the persistent values sit inside the physics, so the fields read them in place.
struct z2dPhysicsFieldOffsets
{
// Each use makes a small static function giving a member's distance from the start of z2dPhysics.
// That is not yet an offset into the scene object: registerPersistentFields adds the position of
// mPhysics to it.
#define Z2D_PHYSICS_OFFSET(name, member) \
   static U32 name() { return U32(offsetof(z2dPhysics, member)); }
   Z2D_PHYSICS_OFFSET(position, mPosition)
   Z2D_PHYSICS_OFFSET(size, mSize)
   Z2D_PHYSICS_OFFSET(rotation, mRotation)
   Z2D_PHYSICS_OFFSET(autoRotation, mAutoRotation)
   Z2D_PHYSICS_OFFSET(polyScale, mCollisionPolyScale)
   Z2D_PHYSICS_OFFSET(circleScale, mCollisionCircleScale)
   Z2D_PHYSICS_OFFSET(maxIterations, mCollisionMaxIterations)
   Z2D_PHYSICS_OFFSET(detectionMode, mCollisionDetectionMode)
   Z2D_PHYSICS_OFFSET(responseMode, mCollisionResponseMode)
   Z2D_PHYSICS_OFFSET(circleSuperscribed, mCollisionCircleSuperscribed)
   Z2D_PHYSICS_OFFSET(polyBasis, mCollisionPolyBasis)
   Z2D_PHYSICS_OFFSET(constantForce, mConstantForce)
   Z2D_PHYSICS_OFFSET(constantForceGravitic, mConstantForceGravitic)
   Z2D_PHYSICS_OFFSET(forceScale, mForceScale)
   Z2D_PHYSICS_OFFSET(immovable, mImmovable)
   Z2D_PHYSICS_OFFSET(forwardOnly, mForwardMovementOnly)
   Z2D_PHYSICS_OFFSET(autoMassInertia, mAutoMassInertia)
   Z2D_PHYSICS_OFFSET(mass, mMass)
   Z2D_PHYSICS_OFFSET(inertia, mInertialMoment)
   Z2D_PHYSICS_OFFSET(density, mDensity)
   Z2D_PHYSICS_OFFSET(friction, mFriction)
   Z2D_PHYSICS_OFFSET(restitution, mRestitution)
   Z2D_PHYSICS_OFFSET(damping, mDamping)
   Z2D_PHYSICS_OFFSET(linearVelocity, mLinearVelocity)
   Z2D_PHYSICS_OFFSET(angularVelocity, mAngularVelocity)
   Z2D_PHYSICS_OFFSET(minLinearVelocity, mMinLinearVelocity)
   Z2D_PHYSICS_OFFSET(maxLinearVelocity, mMaxLinearVelocity)
   Z2D_PHYSICS_OFFSET(minAngularVelocity, mMinAngularVelocity)
   Z2D_PHYSICS_OFFSET(maxAngularVelocity, mMaxAngularVelocity)
#undef Z2D_PHYSICS_OFFSET
};

namespace
{
   // The cast checks nothing, so the pointer must be the scene object whose field is being
   // written.
   z2dSceneObject& objectOf(void* object)
   {
      return *static_cast<z2dSceneObject*>(object);
   }

   // Returns the object's live physics by reference, so a setter called on the result changes the
   // object itself.
   z2dPhysics& physicsOf(void* object)
   {
      return static_cast<z2dSceneObject*>(object)->getPhysics();
   }

   /// A vector field's text: "x y", or one number for both.
   Point2F pointOf(const char* data)
   {
      // "5" gives (5, 5) and "5 3" gives (5, 3). Only Size and CollisionPolyScale use this short
      // form; the other point setters read their two words directly.
      if (getWordElementCount(data) == 1)
      {
         const F32 both = Str::toFloat(data);
         return Point2F(both, both);
      }
      return getWordElementPoint2F(data, 0);
   }

   // Returning false, as the other setters here do, tells the field system not to store the text
   // in the member itself, since the call above has done the work. Empty text, an unknown name or
   // an object of another class leaves the current scene as it is.
   bool setSceneGraphField(void* object, const char* data)
   {
      z2dSceneGraph* graph = nullptr;
      // The second argument tells the graph whether the object is already registered, which
      // differs between a field set while the object is being created and one set later from
      // script.
      if (data && *data && Sim::findObject(data, graph) && graph)
         graph->addToScene(&objectOf(object), objectOf(object).isProperlyAdded());
      return false;
   }

   // Gives the graph's name, or its id when it has none, which are both forms that
   // setSceneGraphField can look up again. An object outside any scene reads as empty text.
   const char* getSceneGraphField(void* object, const char*)
   {
      z2dSceneGraph* graph = objectOf(object).getSceneGraph();
      if (!graph)
         return "";
      return graph->getName() ? graph->getName() : graph->getIdString();
   }

   // The text is handed on unparsed; finding the datablock it names is left to setConfigDatablock.
   bool setConfigField(void* object, const char* data)
   {
      objectOf(object).setConfigDatablock(data);
      return false;
   }

   bool setPausedField(void* object, const char* data)
   {
      objectOf(object).setPaused(Str::toBool(data));
      return false;
   }

   bool setVisibleField(void* object, const char* data)
   {
      objectOf(object).setVisible(Str::toBool(data));
      return false;
   }

   // The spatial update must follow the setter, or it would work from the old position. Size,
   // rotation and the two flips use the same pair of steps.
   bool setPositionField(void* object, const char* data)
   {
      objectOf(object).setPosition(getWordElementPoint2F(data, 0));
      objectOf(object).updateSpatialConfig(true);
      return false;
   }

   // One number makes a square: "10" is read as 10 by 10.
   bool setSizeField(void* object, const char* data)
   {
      objectOf(object).setSize(pointOf(data));
      objectOf(object).updateSpatialConfig(true);
      return false;
   }

   // Writes the rotation given, while reads of this field pass through getRotation, which can show
   // a different value during saving.
   bool setRotationField(void* object, const char* data)
   {
      objectOf(object).setRotation(Str::toFloat(data));
      objectOf(object).updateSpatialConfig(true);
      return false;
   }

   // Goes straight to the physics and, unlike Rotation, asks for no spatial update: it changes the
   // automatic rotation setting, not the present angle.
   bool setAutoRotationField(void* object, const char* data)
   {
      physicsOf(object).setAutoRotation(Str::toFloat(data));
      return false;
   }

   // A flip is followed by the spatial update just as a move is, so the update sees the new
   // orientation.
   bool setFlipXField(void* object, const char* data)
   {
      objectOf(object).setFlipX(Str::toBool(data));
      objectOf(object).updateSpatialConfig(true);
      return false;
   }

   bool setFlipYField(void* object, const char* data)
   {
      objectOf(object).setFlipY(Str::toBool(data));
      objectOf(object).updateSpatialConfig(true);
      return false;
   }

   // Takes two words as they stand, so the one-number form accepted by Size does not apply here.
   bool setSortPointField(void* object, const char* data)
   {
      objectOf(object).setSortPoint(getWordElementPoint2F(data, 0));
      return false;
   }

   // The number is passed on unchecked; any limit on layers is up to setLayer.
   bool setLayerField(void* object, const char* data)
   {
      objectOf(object).setLayer(Str::toInt(data));
      return false;
   }

   bool setGraphGroupField(void* object, const char* data)
   {
      objectOf(object).setGraphGroup(Str::toInt(data));
      return false;
   }

   // Both mount rotation fields go through the object's setters, unlike AutoRotation, which is set
   // on the physics.
   bool setMountRotationField(void* object, const char* data)
   {
      objectOf(object).setMountRotation(Str::toFloat(data));
      return false;
   }

   bool setAutoMountRotationField(void* object, const char* data)
   {
      objectOf(object).setAutoMountRotation(Str::toFloat(data));
      return false;
   }

   // "0.5" scales both axes by a half, while "0.5 1" scales only the first.
   bool setCollisionPolyScaleField(void* object, const char* data)
   {
      objectOf(object).setCollisionPolyScale(pointOf(data));
      return false;
   }

   // A circle has a single scale, so this reads one number where the polygon scale takes a pair.
   bool setCollisionCircleScaleField(void* object, const char* data)
   {
      objectOf(object).setCollisionCircleScale(Str::toFloat(data));
      return false;
   }

   bool setCollisionMaxIterationsField(void* object, const char* data)
   {
      physicsOf(object).setCollisionMaxIterations(Str::toInt(data));
      return false;
   }

   // The label is turned into a mode by z2dPhysics, not by the enum table given at registration. A
   // new mode therefore has to be known in both places, or its label could be shown but not
   // written back.
   bool setCollisionDetectionModeField(void* object, const char* data)
   {
      physicsOf(object).setCollisionDetection(z2dPhysics::getCollisionDetectionEnum(data));
      return false;
   }

   // Response labels likewise pass through the z2dPhysics lookup, so
   // gZ2DCollisionResponseModeTable and that lookup have to agree.
   bool setCollisionResponseModeField(void* object, const char* data)
   {
      physicsOf(object).setCollisionResponse(z2dPhysics::getCollisionResponseEnum(data));
      return false;
   }

   bool setCollisionCircleSuperscribedField(void* object, const char* data)
   {
      physicsOf(object).setCollisionCircleSuperscribed(Str::toBool(data));
      return false;
   }

   // Turns a flat list of numbers into a custom polygon. Each rejected list returns before
   // setCollisionPolyCustom is called, so the polygon the object already has is kept.
   bool setCollisionPolyListField(void* object, const char* data)
   {
      // The words taken in pairs as the points; a lone last word is an x whose y reads as 0.
      const U32 words = getWordElementCount(data);
      // Rounds up so that an odd word still makes a point: 8 words give 4 points and 5 words give
      // 3.
      const U32 count = (words + 1) / 2;
      // Tested before the points are allocated, so an overlong list costs no more than the word
      // count. A list of exactly MaxPolygonVertices points is accepted.
      if (count > z2dPhysics::MaxPolygonVertices)
      {
         Con::warn("z2dSceneObject::setCollisionPolyCustom() - Cannot generate a %d edged collision polygon.  Maximum is %d!",
                   S32(count), S32(z2dPhysics::MaxPolygonVertices));
         return false;
      }
      // Reached when the text holds no words at all. Without this return the polygon setter would
      // be called with a count of zero.
      if (count == 0)
      {
         Con::warn("z2dSceneObject::setCollisionPolyCustom() - Invalid Polygon Edge Count '%d' (>0).", 0);
         return false;
      }
      // A temporary array that is gone when this function returns, so its pointer is valid only
      // during the call below.
      std::vector<Point2F> points(count);
      for (U32 i = 0; i < count; ++i)
         points[i].set(Str::toFloat(getWordElement(data, i * 2).c_str()), Str::toFloat(getWordElement(data, i * 2 + 1).c_str()));
      objectOf(object).setCollisionPolyCustom(count, points.data());
      return false;
   }

   // Force and gravitic flag share one physics setter, so each of the two fields passes the
   // other's current value back in. Writing "0 10" while the flag is true changes the force and
   // leaves the flag true.
   bool setConstantForceField(void* object, const char* data)
   {
      z2dPhysics& physics = physicsOf(object);
      physics.setConstantForce(getWordElementPoint2F(data, 0), physics.isConstantForceGravitic());
      return false;
   }

   // The counterpart of the setter above: the present force is kept and only the flag changes, so
   // the two fields may be written in either order.
   bool setConstantForceGraviticField(void* object, const char* data)
   {
      z2dPhysics& physics = physicsOf(object);
      physics.setConstantForce(physics.getConstantForce(), Str::toBool(data));
      return false;
   }

   bool setForceScaleField(void* object, const char* data)
   {
      physicsOf(object).setForceScale(Str::toFloat(data));
      return false;
   }

   bool setImmovableField(void* object, const char* data)
   {
      physicsOf(object).setImmovable(Str::toBool(data));
      return false;
   }

   bool setForwardOnlyField(void* object, const char* data)
   {
      physicsOf(object).setForwardMovementOnly(Str::toBool(data));
      return false;
   }

   // This flag also decides what gets saved: while it is on, writeField leaves Mass and Inertia
   // out.
   bool setAutoMassInertiaField(void* object, const char* data)
   {
      physicsOf(object).setAutoMassInertia(Str::toBool(data));
      return false;
   }

   // Sets the mass whatever the automatic flag says; this function does not look at the flag or
   // change it.
   bool setMassField(void* object, const char* data)
   {
      physicsOf(object).setMass(Str::toFloat(data));
      return false;
   }

   bool setInertiaField(void* object, const char* data)
   {
      physicsOf(object).setInertialMoment(Str::toFloat(data));
      return false;
   }

   // Density, friction, restitution and damping go through the object's setters although their
   // values are stored in the physics. Calling the physics directly would skip whatever the object
   // does around the change.
   bool setDensityField(void* object, const char* data)
   {
      objectOf(object).setDensity(Str::toFloat(data));
      return false;
   }

   bool setFrictionField(void* object, const char* data)
   {
      objectOf(object).setFriction(Str::toFloat(data));
      return false;
   }

   bool setRestitutionField(void* object, const char* data)
   {
      objectOf(object).setRestitution(Str::toFloat(data));
      return false;
   }

   bool setDampingField(void* object, const char* data)
   {
      objectOf(object).setDamping(Str::toFloat(data));
      return false;
   }

   // Velocity is set on the physics alone, with no spatial update, since the object has not moved
   // yet.
   bool setLinearVelocityField(void* object, const char* data)
   {
      physicsOf(object).setGrossLinearVelocity(getWordElementPoint2F(data, 0));
      return false;
   }

   bool setAngularVelocityField(void* object, const char* data)
   {
      physicsOf(object).setGrossAngularVelocity(Str::toFloat(data));
      return false;
   }

   // The four velocity limits are set one at a time, and nothing here compares a minimum with its
   // maximum.
   bool setMinLinearVelocityField(void* object, const char* data)
   {
      physicsOf(object).setMinLinearVelocity(Str::toFloat(data));
      return false;
   }

   bool setMaxLinearVelocityField(void* object, const char* data)
   {
      physicsOf(object).setMaxLinearVelocity(Str::toFloat(data));
      return false;
   }

   bool setMinAngularVelocityField(void* object, const char* data)
   {
      physicsOf(object).setMinAngularVelocity(Str::toFloat(data));
      return false;
   }

   bool setMaxAngularVelocityField(void* object, const char* data)
   {
      physicsOf(object).setMaxAngularVelocity(Str::toFloat(data));
      return false;
   }
}

/// The mount fields read and write state the object keeps private.
struct z2dSceneObjectFieldAccess
{
   // Normally passes through the text of the stored rotation. While mWritingRelativeRotation is
   // set it gives mRelativeRotation instead, so the same field name can carry the relative angle.
   static const char* getRotation(void* object, const char* data)
   {
      z2dSceneObject& sceneObject = *static_cast<z2dSceneObject*>(static_cast<SimObject*>(object));
      if (!sceneObject.mWritingRelativeRotation)
         return data;
      // The return buffer belongs to the console, so the caller must not free it. The %g format
      // keeps six significant digits: 33.3333333 becomes "33.3333".
      char* buffer = Con::allocReturnBuffer(64);
      std::snprintf(buffer, 64, "%g", double(sceneObject.mRelativeRotation));
      return buffer;
   }

   // Builds the text from the link points themselves and ignores the stored-value argument. Points
   // at (1, 0.5) and (-1, 0) read as "1.000 0.500 -1.000 0.000"; anything finer than three
   // decimals is rounded.
   static const char* getLinkPoints(void* object, const char*)
   {
      const z2dSceneObject& sceneObject = *static_cast<z2dSceneObject*>(static_cast<SimObject*>(object));
      const Vector<z2dLinkPoint>& points = sceneObject.getLinkPoints();
      if (points.empty())
         return "";
      // Two numbers of at most 48 characters each per point.
      const U32 size = points.size() * 100 + 1;
      // Three points reserve 301 characters. The longest finite float in this format takes 44 with
      // sign and decimals, so a pair with its two spaces needs 90 of the 100 allowed per point.
      char* buffer = Con::allocReturnBuffer(size);
      U32 used = 0;
      for (const z2dLinkPoint& point : points)
         used += U32(std::snprintf(buffer + used, size - used, "%.3f %.3f ", double(point.localOffset.x),
                                   double(point.localOffset.y)));
      // Each pair ends in a space, and the last one is replaced by the terminator. This needs at
      // least one point, which the early return for an empty list guarantees; otherwise the index
      // would wrap below zero.
      buffer[used - 1] = '\0';
      return buffer;
   }

   // A write replaces the whole list. Empty text therefore removes every link point.
   static bool setLinkPoints(void* object, const char* data)
   {
      z2dSceneObject& sceneObject = *static_cast<z2dSceneObject*>(static_cast<SimObject*>(object));
      // Must come before the loop, or each write would add its points to those already there.
      sceneObject.removeAllLinkPoints();
      // Rounds down, unlike the collision polygon: 5 words give 2 points and the fifth word is
      // dropped.
      const U32 pairs = getWordElementCount(data) / 2;
      for (U32 i = 0; i < pairs; ++i)
         sceneObject.addLinkPoint(Point2F(Str::toFloat(getWordElement(data, i * 2).c_str()),
                                          Str::toFloat(getWordElement(data, i * 2 + 1).c_str())));
      // Runs once after the loop so that it works from the complete new list, and also when the
      // list has become empty.
      sceneObject.calculateMountNodes();
      return false;
   }

   // Reads two words, x then y; a lone number is not spread over both axes as it is for Size.
   static bool setMountOffset(void* object, const char* data)
   {
      static_cast<z2dSceneObject*>(static_cast<SimObject*>(object))->setMountOffset(getWordElementPoint2F(data, 0));
      return false;
   }
};

// Pairs each script name with the place its value is read from and the setter that handles writes.
// The order of the calls matters as well as their content, so a new field needs a considered
// position and not just a line at the end.
void z2dSceneObject::registerPersistentFields()
{
   Parent::registerPersistentFields();
   typedef z2dSceneObject O;
   // Offsets add up: if mPhysics began at byte 200 and mSize lay 16 bytes into it, the Size field
   // would be read at byte 216.
   const U32 physics = Offset(mPhysics, O);
   typedef z2dPhysicsFieldOffsets P;

   // Needs its own getter because the member is a pointer, while script and saved text need a name
   // or id.
   addProtectedField("scenegraph", TypeSimObjectPtr, Offset(mSceneGraph, O), &setSceneGraphField, &getSceneGraphField);
   // Comes ahead of the fields a configuration can fill, so in text that follows this order the
   // values listed after it are written later and override the configuration's.
   addProtectedField("config", TypeSimObjectName, Offset(mConfigDatablock, O), &setConfigField);
   typedef z2dSceneObjectTickFields T;
   // The setters with the T prefix live in z2dSceneObjectTickFields; the members they serve belong
   // to the object, so their offsets do not include the physics.
   addProtectedField("UseMouseEvents", TypeBool, Offset(mUseMouseEvents, O), &T::setUseMouseEvents);
   addProtectedField("Paused", TypeBool, Offset(mPaused, O), &setPausedField);
   addProtectedField("Visible", TypeBool, Offset(mVisible, O), &setVisibleField);
   addProtectedField("Lifetime", TypeF32, Offset(mLifetime, O), &T::setLifetime);
   addProtectedField("Position", TypePoint2F, physics + P::position(), &setPositionField);
   addProtectedField("Size", TypePoint2F, physics + P::size(), &setSizeField);
   // The one physics value with a custom getter, which lets the relative angle stand in for the
   // stored one.
   addProtectedField("Rotation", TypeF32, physics + P::rotation(), &setRotationField,
                     &z2dSceneObjectFieldAccess::getRotation);
   addProtectedField("AutoRotation", TypeF32, physics + P::autoRotation(), &setAutoRotationField);
   addProtectedField("FlipX", TypeBool, Offset(mFlipX, O), &setFlipXField);
   addProtectedField("FlipY", TypeBool, Offset(mFlipY, O), &setFlipYField);
   addProtectedField("SortPoint", TypePoint2F, Offset(mSortPoint, O), &setSortPointField);
   addProtectedField("Layer", TypeS32, Offset(mLayer, O), &setLayerField);
   addProtectedField("GraphGroup", TypeS32, Offset(mGraphGroup, O), &setGraphGroupField);
   addProtectedField("MountRotation", TypeF32, Offset(mMountRotation, O), &setMountRotationField);
   addProtectedField("AutoMountRotation", TypeF32, Offset(mAutoMountRotation, O), &setAutoMountRotationField);
   // The element count and label table come after the getter in the argument list, so the default
   // getter has to be spelled out here and for the other two enum fields.
   addProtectedField("WorldLimitMode", TypeEnum, Offset(mWorldLimit.mode, O), &T::setWorldLimitMode,
                     &defaultProtectedGetFunction, 1, &gZ2DWorldLimitModeTable);
   addProtectedField("WorldLimitMin", TypePoint2F, Offset(mWorldLimit.min, O), &T::setWorldLimitMin);
   addProtectedField("WorldLimitMax", TypePoint2F, Offset(mWorldLimit.max, O), &T::setWorldLimitMax);
   addProtectedField("WorldLimitCallback", TypeBool, Offset(mWorldLimit.callback, O), &T::setWorldLimitCallback);
   addProtectedField("CollisionActiveSend", TypeBool, Offset(mCollisionActiveSend, O), &T::setCollisionActiveSend);
   addProtectedField("CollisionActiveReceive", TypeBool, Offset(mCollisionActiveReceive, O), &T::setCollisionActiveReceive);
   addProtectedField("CollisionPhysicsSend", TypeBool, Offset(mCollisionPhysicsSend, O), &T::setCollisionPhysicsSend);
   addProtectedField("CollisionPhysicsReceive", TypeBool, Offset(mCollisionPhysicsReceive, O), &T::setCollisionPhysicsReceive);
   addProtectedField("CollisionGroups", TypeS32, Offset(mCollisionGroups, O), &T::setCollisionGroups);
   addProtectedField("CollisionLayers", TypeS32, Offset(mCollisionLayers, O), &T::setCollisionLayers);
   addProtectedField("CollisionCallback", TypeBool, Offset(mCollisionCallback, O), &T::setCollisionCallback);
   addProtectedField("CollisionPolyScale", TypePoint2F, physics + P::polyScale(), &setCollisionPolyScaleField);
   addProtectedField("CollisionCircleScale", TypeF32, physics + P::circleScale(), &setCollisionCircleScaleField);
   addProtectedField("CollisionMaxIterations", TypeS32, physics + P::maxIterations(), &setCollisionMaxIterationsField);
   addProtectedField("CollisionDetectionMode", TypeEnum, physics + P::detectionMode(), &setCollisionDetectionModeField,
                     &defaultProtectedGetFunction, 1, &gZ2DCollisionDetectionModeTable);
   addProtectedField("CollisionResponseMode", TypeEnum, physics + P::responseMode(), &setCollisionResponseModeField,
                     &defaultProtectedGetFunction, 1, &gZ2DCollisionResponseModeTable);
   addProtectedField("CollisionCircleSuperscribed", TypeBool, physics + P::circleSuperscribed(),
                     &setCollisionCircleSuperscribedField);
   // Reads show the polygon basis, the list of points before any scaling by this table, while
   // writes rebuild it through the custom polygon setter.
   addProtectedField("CollisionPolyList", TypePoint2FVector, physics + P::polyBasis(), &setCollisionPolyListField);
   // Called at this point, not at the end, so that the blending fields fall between the collision
   // and force fields, as they do in the datablock.
   registerBlendingFields();
   addProtectedField("ConstantForce", TypePoint2F, physics + P::constantForce(), &setConstantForceField);
   addProtectedField("ConstantForceGravitic", TypeBool, physics + P::constantForceGravitic(), &setConstantForceGraviticField);
   addProtectedField("ForceScale", TypeF32, physics + P::forceScale(), &setForceScaleField);
   addProtectedField("Immovable", TypeBool, physics + P::immovable(), &setImmovableField);
   addProtectedField("ForwardOnly", TypeBool, physics + P::forwardOnly(), &setForwardOnlyField);
   // Stands before Mass and Inertia, so values applied in field order set the automatic flag first
   // and the two numbers after it.
   addProtectedField("AutoMassInertia", TypeBool, physics + P::autoMassInertia(), &setAutoMassInertiaField);
   addProtectedField("Mass", TypeF32, physics + P::mass(), &setMassField);
   addProtectedField("Inertia", TypeF32, physics + P::inertia(), &setInertiaField);
   addProtectedField("Density", TypeF32, physics + P::density(), &setDensityField);
   addProtectedField("Friction", TypeF32, physics + P::friction(), &setFrictionField);
   addProtectedField("Restitution", TypeF32, physics + P::restitution(), &setRestitutionField);
   addProtectedField("Damping", TypeF32, physics + P::damping(), &setDampingField);
   // The velocities precede their limits in this order, so when values are applied one after
   // another the velocity is set while the earlier limits are still in place.
   addProtectedField("LinearVelocity", TypePoint2F, physics + P::linearVelocity(), &setLinearVelocityField);
   addProtectedField("AngularVelocity", TypeF32, physics + P::angularVelocity(), &setAngularVelocityField);
   addProtectedField("MinLinearVelocity", TypeF32, physics + P::minLinearVelocity(), &setMinLinearVelocityField);
   addProtectedField("MaxLinearVelocity", TypeF32, physics + P::maxLinearVelocity(), &setMaxLinearVelocityField);
   addProtectedField("MinAngularVelocity", TypeF32, physics + P::minAngularVelocity(), &setMinAngularVelocityField);
   addProtectedField("MaxAngularVelocity", TypeF32, physics + P::maxAngularVelocity(), &setMaxAngularVelocityField);
   // The text member only supplies an offset for the registration. Its content is not used, since
   // reads are built from the link points and writes go into them.
   addProtectedField("LinkPoints", TypeString, Offset(mLinkPointsFieldText, O), &z2dSceneObjectFieldAccess::setLinkPoints,
                     &z2dSceneObjectFieldAccess::getLinkPoints);
   addProtectedField("MountOffset", TypePoint2F, Offset(mMountOffset, O), &z2dSceneObjectFieldAccess::setMountOffset);
   // These last four are plain fields: a write stores the value in the member and runs no setter,
   // so code that depends on them has to read the member when it needs it.
   addField("MountForce", TypeF32, Offset(mMountForce, O));
   addField("MountTrackRotation", TypeBool, Offset(mMountTrackRotation, O));
   addField("MountOwned", TypeBool, Offset(mMountOwned, O));
   addField("MountInheritAttributes", TypeBool, Offset(mMountInheritAttributes, O));
}

// Decides field by field what a saved object contains; false leaves the field out. The tests run
// from the base class's refusal through the special cases to the comparison with the
// configuration. Field names are compared without regard to case, so "mountOffset" here matches
// the registered "MountOffset".
bool z2dSceneObject::writeField(const char* fieldName, const char* value)
{
   if (!Parent::writeField(fieldName, value))
      return false;
   // The scene graph is the loader's to choose: a saved object joins the scene it is loaded into.
   if (Str::compareNoCase(fieldName, "scenegraph") == 0)
      return false;
   // A mount's values matter only to a mounted object: re-mounting after a load reads them.
   if (!getIsMounted())
      for (const char* name : {"mountOffset", "mountForce", "mountTrackRotation", "mountOwned", "mountInheritAttributes"})
         if (Str::compareNoCase(fieldName, name) == 0)
            return false;
   // Computed from the polygon and density: writing them would only repeat what the load derives.
   if (mPhysics.getAutoMassInertia() &&
       (Str::compareNoCase(fieldName, "mass") == 0 || Str::compareNoCase(fieldName, "inertia") == 0))
      return false;
   // What the configuration gives need not be written: applying it on load gives it again.
   SimObject* reference = getConfigDatablock();
   // The default is consulted only when the object has no configuration of its own; the two are
   // not combined. With neither, nothing is left out on this ground.
   if (!reference)
      reference = getDefaultSceneObjectDatablock();
   // The comparison is on text and ignores case, so "clamp" equals "CLAMP" but "1" and "1.0" count
   // as different. With a configured Size of "10 10", an object of that size omits the field and
   // one reading "10 12" writes it.
   if (reference && Str::compareNoCase(reference->getFieldValue(fieldName), value) == 0)
      return false;
   return true;
}
