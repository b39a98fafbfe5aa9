#pragma once
// z2dPhysics: everything that moves a 2D scene object and shapes its collisions. Position, size
// and rotation; linear and angular velocity with their limits; forces; mass properties and the
// material values the collision responses read; the collision circle and convex polygon with the
// detection and response modes; position and rotation targets; and the tick history that frames
// interpolate between.
//
// The physics never runs by itself: its owner's per-tick integration calls, in order, addForce,
// updateNetVelocity, updateGrossVelocity, then rounds of getPositionTargetTime, the collision test
// and updateSpatials, and last updateTickPosition and updateTickRotation.
//
// Units: degrees, degrees per second, seconds, world units. "Zero" is an absolute value below
// 0.0001 (mIsZero). World y grows downward on screen; an object faces its local (0, -1).

#include "scene/physics/collisionStatus.h"
#include "scene/objectStream.h"
#include "scene/pointTransforms.h"
#include "core/stringTable.h"
#include "core/tVector.h"
#include "math/mPoint2.h"
#include "platform/types.h"

class z2dPhysicsOwner;

class z2dPhysics
{
public:
   enum DetectionMode : S32
   {
      FULL = 0,
      CIRCLE = 1,
      POLYGON = 2,
      CUSTOM = 3,
      /// What the name look-up answers for a name not in the table.
      INVALID_DETECTION_MODE = 4,
   };
   enum ResponseMode : S32
   {
      RIGID = 1,
      BOUNCE = 2,
      CLAMP = 3,
      STICKY = 4,
      KILL = 5,
      CUSTOM_RESPONSE = 6,
      /// What the name look-up answers for a name not in the table.
      INVALID_RESPONSE_MODE = 7,
   };
   enum : S32
   {
      DefaultResponseMode = CLAMP,
      /// Points of a collision polygon at most.
      MaxPolygonVertices = 64,
   };

   /// A target the body moves or turns to, announced once on arrival.
   template <class Value>
   struct Target
   {
      bool armed = false;
      Value value{};
      bool autoStop = false;
      bool callback = false;
      bool snap = false;
      F32 margin = 0.0f;
   };

   z2dPhysics();
   virtual ~z2dPhysics() = default;

   /// Binds the owner (which hears the target callbacks) and the name, and resets motion, forces,
   /// materials, position, rotation and targets; the polygon becomes the quad. Density, mass
   /// settings, modes and size are kept.
   void initialise(z2dPhysicsOwner* owner, const char* name);
   bool isInitialised() const { return mInitialised; }

   // ---- setters, each keeping the derived values current ----------------------------------------
   void setPosition(const Point2F& position);
   void setRotation(F32 rotation);
   void setSize(const Point2F& size);
   void setGrossLinearVelocity(const Point2F& velocity);
   void setGrossAngularVelocity(F32 velocity);
   void setMinLinearVelocity(F32 speed);
   void setMaxLinearVelocity(F32 speed);
   void setMinAngularVelocity(F32 speed);
   void setMaxAngularVelocity(F32 speed);
   void setConstantForce(const Point2F& force, bool gravitic);
   void setForceScale(F32 scale) { mForceScale = scale; }
   void setFriction(F32 friction) { mFriction = friction; }
   void setRestitution(F32 restitution) { mRestitution = restitution; }
   void setDamping(F32 damping);
   void setMass(F32 mass);
   void setInertialMoment(F32 inertia);
   void setDensity(F32 density);
   void setAutoMassInertia(bool on) { mAutoMassInertia = on; }
   void setImmovable(bool immovable);
   void setPhysicsSuppress(bool suppress);
   void setAutoRotation(F32 degreesPerSecond);
   void setForwardMovementOnly(bool on) { mForwardMovementOnly = on; }
   void setCollisionMaxIterations(S32 iterations) { mCollisionMaxIterations = iterations; }
   void setCollisionCircleScale(F32 scale);
   void setCollisionCircleSuperscribed(bool superscribed);
   void setCollisionPolyScale(const Point2F& scale);
   /// Refuses INVALID_DETECTION_MODE with a message; stores any other value.
   void setCollisionDetection(S32 mode);
   /// Refuses INVALID_RESPONSE_MODE with a message; stores any other value (a world-limit wall's
   /// 0 responds with nothing).
   void setCollisionResponse(S32 mode);
   /// A regular polygon of n points (1 the centre, 4 the quad, 0 none); more than 64 are refused.
   void setCollisionPolyPrimitive(U32 pointCount);
   /// A convex polygon in object space (-1..+1); more than 64 points are refused, a concave one is
   /// replaced by the quad, a clockwise one is stored reversed.
   void setCollisionPolyCustom(U32 pointCount, const Point2F* points);
   void setPositionTarget(const Point2F& target, bool autoStop, bool callback, bool snap, F32 margin);
   void setRotationTarget(F32 target, bool autoStop, bool callback, bool snap, F32 margin);
   void setPositionTargetOff() { mPositionTarget.armed = false; }
   void setRotationTargetOff() { mRotationTarget.armed = false; }

   // ---- state operations ------------------------------------------------------------------------
   /// Immovable by flag or by a zero mass.
   bool getIsImmovable() const;
   void stopVelocities();
   void stopLinear();
   void stopAngular();
   void clearForces();
   void setAtRest();
   void setForce(const Point2F& force);
   void addForce(const Point2F& force);
   void addImpulse(const Point2F& impulse);

   // ---- integration -----------------------------------------------------------------------------
   /// Gathered forces into velocity (unless suppressed); the forces are cleared either way.
   void updateNetVelocity(F32 dt);
   /// Damping: each step removes the fraction damping x dt of the speed.
   void updateGrossVelocity(F32 dt);
   /// Rotation (auto-rotation replacing angular velocity) and position, honouring targets and
   /// forward-only motion; nothing for an immovable body.
   /// The owner's rotation-target callback may delete it, and this body with it: the update stops
   /// there (the owner checks that it still lives once this returns).
   void updateSpatials(F32 dt, bool skipLinear);
   /// The part of dt after which the body reaches its position target; dt when it does not.
   F32 getPositionTargetTime(F32 dt);
   void moveToPositionTarget(F32 dt);
   /// False when the owner's "reached" callback deleted the owner, and this body with it.
   bool rotateToRotationTarget(F32 rate, F32 dt);

   // ---- interpolation ---------------------------------------------------------------------------
   void updateTickPosition();
   void updateTickRotation();
   void resetTickPosition();
   void resetTickRotation();
   /// fraction: the part of the tick still to come (0..1).
   void interpolatePosition(F32 fraction);
   void interpolateRotation(F32 fraction);
   void setPositionWithHistory(const Point2F& position);
   void setRotationWithHistory(F32 rotation);

   // ---- shapes ----------------------------------------------------------------------------------
   void generateCollisionCircle();
   void generateCollisionPoly();
   void calculateMassInertia();
   /// Line test against the shape of the detection mode; a point test passes start == end. On a
   /// hit, the fraction along the line and the surface normal.
   bool castLine(const Point2F& start, const Point2F& end, Point2F& normal, F32& fraction) const;

   // ---- collisions (scene/physics/collisionDetection.cpp, scene/physics/collisionResponse.cpp) --------------------------
   /// The swept test of status.sourcePhysics against status.destinationPhysics over elapsed
   /// seconds, by the two detection modes; fills the status and answers whether they collide.
   static bool calculateCollision(F32 elapsed, z2dCollisionStatus& status);
   /// The same collision seen from the destination: objects, bodies and contact points exchanged.
   static void swapCollisionStatus(const z2dCollisionStatus& from, z2dCollisionStatus& to);
   /// The physics side of one processed collision, called on the source body.
   void processCollision(z2dCollisionStatus& status);
   /// Moves the source to 0.001 short of the contact found at status.time.
   static void moveToContact(z2dCollisionStatus& status);
   static void resolveOverlap(z2dCollisionStatus& status);
   static void pushOutOfOverlap(z2dCollisionStatus& status, U32 contact);
   static void pushOutAlongNormal(z2dCollisionStatus& status);
   /// Applies the response modes of the sides that solve.
   static void resolveForwardCollision(z2dCollisionStatus& status);
   /// Two contact pairs become one: the midpoints of each side's contacts.
   static void averageContacts(z2dCollisionStatus& status);

   // ---- contact history and debug drawing (scene/physics/collisionDebug.cpp) -------------------------------
   /// Records the status while the history is enabled, keeping $pref::Z2D::contactHistoryMax.
   void addContactHistory(const z2dCollisionStatus& status);
   /// The owner switches the history with its debug drawing; switching it off empties it.
   void setContactHistoryEnabled(bool enabled);
   bool getContactHistoryEnabled() const { return mContactHistoryEnabled; }
   const Vector<z2dCollisionStatus>& getContactHistory() const { return mContactHistory; }
   /// The collision shapes of the detection mode, in the caller's colour, vertices marked.
   void renderCollisionBounds() const;
   /// Each recorded contact: an arrow along the normal, a square on the source contact and a
   /// cross on the destination contact.
   void renderContactHistory() const;

   // ---- the "2DPM" stream (scene/physics/physicsStream.cpp) --------------------------------------------------
   static constexpr U32 StreamHeaderId = z2dStreamId("2DPM");
   /// Reads every value of the stored version first and applies them only when the whole body
   /// arrived and passed its checks (finite values, 0 to 64 points within -1..+1, convex).
   virtual bool loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy);
   /// Version 5; nothing (and true) when key was used already.
   virtual bool saveStream(Stream& stream, U32 key, U32 serial);

   // ---- reading ---------------------------------------------------------------------------------
   z2dPhysicsOwner* getOwner() const { return mOwner; }
   const char* getName() const { return mName; }
   bool getSpatialDirty() const { return mSpatialDirty; }
   void clearSpatialDirty() { mSpatialDirty = false; }
   /// For owner changes the physics cannot see (its flips): the spatial state must be rebuilt.
   void markSpatialDirty() { mSpatialDirty = true; }
   const Point2F& getPosition() const { return mPosition; }
   const Point2F& getSize() const { return mSize; }
   const Point2F& getHalfSize() const { return mHalfSize; }
   F32 getRotation() const { return mRotation; }
   /// Stores the rotation as it is, with none of setRotation's bookkeeping (a kind that must not
   /// turn in the plane puts it back to 0 every tick).
   void setRotationValue(F32 rotation) { mRotation = rotation; }
   /// Places and speeds the body for a look-ahead test with none of the setters' bookkeeping
   /// (targets, velocity limits, the dirty flag); the caller puts back what it read before.
   void setProbeMotion(const Point2F& position, const Point2F& velocity)
   {
      mPosition = position;
      mLinearVelocity = velocity;
   }
   const z2dRotationMatrix& getRotationMatrix() const { return mRotationMatrix; }
   const z2dRotationMatrix& getInverseRotationMatrix() const { return mInverseRotationMatrix; }
   const Point2F& getGrossLinearVelocity() const { return mLinearVelocity; }
   F32 getGrossAngularVelocity() const { return mAngularVelocity; }
   F32 getMinLinearVelocity() const { return mMinLinearVelocity; }
   F32 getMaxLinearVelocity() const { return mMaxLinearVelocity; }
   F32 getMinAngularVelocity() const { return mMinAngularVelocity; }
   F32 getMaxAngularVelocity() const { return mMaxAngularVelocity; }
   bool isLinearMoving() const { return mLinearMoving; }
   bool isAngularMoving() const { return mAngularMoving; }
   const Point2F& getConstantForce() const { return mConstantForce; }
   bool isConstantForceActive() const { return mConstantForceActive; }
   bool isConstantForceGravitic() const { return mConstantForceGravitic; }
   const Point2F& getAccumulatedForce() const { return mAccumulatedForce; }
   bool isForcePending() const { return mForcePending; }
   F32 getForceScale() const { return mForceScale; }
   F32 getFriction() const { return mFriction; }
   F32 getRestitution() const { return mRestitution; }
   F32 getDamping() const { return mDamping; }
   bool isDampingActive() const { return mDampingActive; }
   F32 getMass() const { return mMass; }
   F32 getInverseMass() const { return mInverseMass; }
   F32 getInertialMoment() const { return mInertialMoment; }
   F32 getInverseInertialMoment() const { return mInverseInertialMoment; }
   F32 getDensity() const { return mDensity; }
   bool getAutoMassInertia() const { return mAutoMassInertia; }
   bool getImmovableFlag() const { return mImmovable; }
   bool getPhysicsSuppress() const { return mPhysicsSuppress; }
   F32 getAutoRotation() const { return mAutoRotation; }
   bool isAutoRotationActive() const { return mAutoRotationActive; }
   bool getForwardMovementOnly() const { return mForwardMovementOnly; }
   S32 getCollisionMaxIterations() const { return mCollisionMaxIterations; }
   S32 getCollisionDetectionMode() const { return mCollisionDetectionMode; }
   S32 getCollisionResponseMode() const { return mCollisionResponseMode; }
   F32 getCollisionCircleScale() const { return mCollisionCircleScale; }
   bool getCollisionCircleSuperscribed() const { return mCollisionCircleSuperscribed; }
   F32 getCollisionCircleRadius() const { return mCollisionCircleRadius; }
   const Point2F& getCollisionPolyScale() const { return mCollisionPolyScale; }
   const Vector<Point2F>& getCollisionPolyBasis() const { return mCollisionPolyBasis; }
   const Vector<Point2F>& getCollisionPoly() const { return mCollisionPoly; }
   /// The least and greatest projection of the polygon's own points on one of its edges' outward
   /// axes (the edge from point i - 1 to point i turned a quarter, not normalised), in object space.
   struct EdgeRange
   {
      F64 least, greatest;
   };
   /// Polygons of up to this many points keep their edges' ranges.
   static constexpr U32 StoredEdgeRangeLimit = 8;
   /// One range per edge, rebuilt with the polygon (they depend on its points alone, not on
   /// position or rotation), so the collision tests need not project this body's points on its own
   /// axes again; null for a polygon of fewer than 2 or more than StoredEdgeRangeLimit points.
   const EdgeRange* getEdgeRanges() const { return mEdgeRangeCount ? mEdgeRanges : nullptr; }
   const Target<Point2F>& getPositionTarget() const { return mPositionTarget; }
   const Target<F32>& getRotationTarget() const { return mRotationTarget; }
   const Point2F& getPreviousTickPosition() const { return mPreviousTickPosition; }
   const Point2F& getCurrentTickPosition() const { return mCurrentTickPosition; }
   const Point2F& getRenderPosition() const { return mRenderPosition; }
   F32 getPreviousTickRotation() const { return mPreviousTickRotation; }
   F32 getCurrentTickRotation() const { return mCurrentTickRotation; }
   F32 getRenderRotation() const { return mRenderRotation; }

   /// The detection mode of a script name (without case); INVALID_DETECTION_MODE for other names.
   static S32 getCollisionDetectionEnum(const char* name);
   /// The script name of a detection mode; "" for other values.
   static const char* getCollisionDetectionDescription(S32 mode);
   /// The response mode of a script name (without case); INVALID_RESPONSE_MODE for other names.
   static S32 getCollisionResponseEnum(const char* name);
   /// The script name of a response mode; "" for other values.
   static const char* getCollisionResponseDescription(S32 mode);

private:
   /// The owner's persistent fields read the stored values where they sit.
   friend struct z2dPhysicsFieldOffsets;
   friend struct z2dPhysicsStreamAccess;
   z2dStreamKey mStreamKey;
   void onPositionTarget();
   bool onRotationTarget();
   void updateRotationMatrices(F32 rotation);
   bool castLineCircle(const Point2F& start, const Point2F& end, Point2F& normal, F32& fraction) const;
   bool castLinePolygon(const Point2F& start, const Point2F& end, Point2F& normal, F32& fraction) const;

   bool mInitialised = false;
   bool mSpatialDirty = true;
   z2dPhysicsOwner* mOwner = nullptr;
   InternedString mName;
   Vector<Point2F> mCollisionPolyBasis;
   Vector<Point2F> mCollisionPoly;
   S32 mCollisionMaxIterations = 3;
   S32 mCollisionDetectionMode = POLYGON;
   S32 mCollisionResponseMode = DefaultResponseMode;
   bool mCollisionCircleSuperscribed = true;
   bool mPhysicsSuppress = false;
   Point2F mPosition;
   Point2F mSize{10.0f, 10.0f};
   F32 mCollisionCircleScale = 1.0f;
   Point2F mCollisionPolyScale{1.0f, 1.0f};
   Point2F mConstantForce;
   bool mConstantForceActive = false;
   bool mConstantForceGravitic = false;
   bool mForwardMovementOnly = false;
   F32 mRotation = 0.0f;
   F32 mAutoRotation = 0.0f;
   bool mAutoRotationActive = false;
   F32 mDensity = 0.01f;
   F32 mMass = 1.0f;
   F32 mInertialMoment = 16.6f;
   F32 mFriction = 0.3f;
   F32 mRestitution = 1.0f;
   F32 mForceScale = 1.0f;
   F32 mDamping = 0.0f;
   bool mDampingActive = false;
   bool mAutoMassInertia = true;
   bool mImmovable = false;
   Point2F mPreviousTickPosition, mCurrentTickPosition, mRenderPosition;
   F32 mPreviousTickRotation = 0.0f, mCurrentTickRotation = 0.0f, mRenderRotation = 0.0f;
   Target<Point2F> mPositionTarget;
   Target<F32> mRotationTarget;
   Point2F mLinearVelocity;
   F32 mAngularVelocity = 0.0f;
   F32 mMinLinearVelocity = 0.0f, mMinAngularVelocity = 0.0f;
   F32 mMaxLinearVelocity = 10000.0f, mMaxAngularVelocity = 10000.0f;
   z2dRotationMatrix mRotationMatrix, mInverseRotationMatrix;
   Point2F mAccumulatedForce;
   bool mForcePending = false, mLinearMoving = false, mAngularMoving = false;
   /// Re-entry guards: arrival runs setPosition and setRotation, which test arrival again.
   bool mPositionTargetGuard = false, mRotationTargetGuard = false;
   F32 mInverseMass = 1.0f;
   F32 mInverseInertialMoment = 1.0f / 16.6f;
   Point2F mHalfSize{5.0f, 5.0f};
   F32 mCollisionCircleRadius = 0.0f;
   Vector<z2dCollisionStatus> mContactHistory;
   bool mContactHistoryEnabled = false;
   /// Points of the polygon mEdgeRanges was built for; 0: none stored.
   U32 mEdgeRangeCount = 0;
   EdgeRange mEdgeRanges[StoredEdgeRangeLimit];
};
