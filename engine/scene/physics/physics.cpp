#include "scene/physics/physics.h"
#include "scene/physics/collisionGeometry.h"

#include "scene/physics/physicsOwner.h"
#include "scene/physics/physicsReports.h"

#include "core/stringFunctions.h"
#include "math/mMathFn.h"
#include "platform/profiler.h"

#include <cmath>
#include <limits>

namespace
{
   constexpr F32 kMinimumSize = 0.0002f;
   constexpr F32 kMinimumPositionMargin = 0.001f;

   F32 dot(const Point2F& a, const Point2F& b) { return a.x * b.x + a.y * b.y; }

   /// Length in double: squares of large components (1e20 and up) overflow a float.
   F64 lengthOf(const Point2F& v) { return std::sqrt(F64(v.x) * v.x + F64(v.y) * v.y); }

   bool isFinite(const Point2F& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

   /// A double as a float, held to the largest finite floats (NaN stays NaN).
   F32 toFloatRange(F64 value)
   {
      constexpr F64 kLargest = std::numeric_limits<F32>::max();
      return F32(value > kLargest ? kLargest : value < -kLargest ? -kLargest : value);
   }

   /// A point in double precision, for tests whose products of large coordinates overflow floats.
   struct PointD
   {
      F64 x = 0.0;
      F64 y = 0.0;
      PointD() = default;
      PointD(F64 inX, F64 inY) : x(inX), y(inY) {}
      explicit PointD(const Point2F& p) : x(p.x), y(p.y) {}
      PointD operator-(const PointD& o) const { return {x - o.x, y - o.y}; }
      PointD operator+(const PointD& o) const { return {x + o.x, y + o.y}; }
      PointD operator*(F64 k) const { return {x * k, y * k}; }
      F64 dot(const PointD& o) const { return x * o.x + y * o.y; }
      F64 len() const { return std::sqrt(x * x + y * y); }
      PointD rotated(const z2dRotationMatrix& r) const { return {r.m[0] * x + r.m[1] * y, r.m[2] * x + r.m[3] * y}; }
      /// Unit length as a float point; a zero (or unmeasurable) vector gives (0, 0).
      Point2F unit() const
      {
         const F64 l = len();
         if (!(l > 0.0) || !std::isfinite(l))
            return Point2F(0.0f, 0.0f);
         return Point2F(F32(x / l), F32(y / l));
      }
   };

   /// v scaled to length (computed in double); a zero vector stays zero.
   Point2F scaledTo(const Point2F& v, F64 length)
   {
      const F64 current = lengthOf(v);
      if (current <= 0.0)
         return Point2F(0.0f, 0.0f);
      const F64 k = length / current;
      return Point2F(F32(v.x * k), F32(v.y * k));
   }
}

z2dPhysics::z2dPhysics() : mName(StringTable ? StringTable->insert("") : "")
{
   setSize(Point2F(10.0f, 10.0f));
}

void z2dPhysics::initialise(z2dPhysicsOwner* owner, const char* name)
{
   mOwner = owner;
   mName = StringTable->insert(name ? name : "");
   mPhysicsSuppress = false;
   setPositionTargetOff();
   setRotationTargetOff();
   mMinLinearVelocity = 0.0f;
   mMinAngularVelocity = 0.0f;
   mMaxLinearVelocity = 10000.0f;
   mMaxAngularVelocity = 10000.0f;
   stopVelocities();
   clearForces();
   setFriction(0.3f);
   setRestitution(1.0f);
   setForceScale(1.0f);
   setDamping(0.0f);
   setPosition(Point2F(0.0f, 0.0f));
   setAutoRotation(0.0f);
   setRotation(0.0f);
   resetTickPosition();
   resetTickRotation();
   setConstantForce(Point2F(0.0f, 0.0f), false);
   setCollisionPolyPrimitive(4);
   mInitialised = true;
}

// ---- setters ---------------------------------------------------------------------------------------

void z2dPhysics::setPosition(const Point2F& position)
{
   mPosition = position;
   mSpatialDirty = true;
   if (mPositionTarget.armed && !mPositionTargetGuard)
      moveToPositionTarget(0.0f);
}

void z2dPhysics::setRotation(F32 rotation)
{
   // The remainder of an infinite angle is NaN; such an angle is no rotation, so it is ignored.
   if (!std::isfinite(rotation))
      return;
   mRotation = mFmod(rotation, 360.0f);
   updateRotationMatrices(mRotation);
   mSpatialDirty = true;
   if (mRotationTarget.armed && !mRotationTargetGuard)
      rotateToRotationTarget(0.0f, 0.0f);
}

void z2dPhysics::updateRotationMatrices(F32 rotation)
{
   mRotationMatrix.setDegrees(rotation);
   mInverseRotationMatrix = mRotationMatrix.transposed();
}

void z2dPhysics::setSize(const Point2F& size)
{
   // A size that is no number (NaN, infinity) is treated as a missing one: it would otherwise
   // spread NaN into the shapes and the mass.
   mSize.x = size.x >= ZeroTolerance && std::isfinite(size.x) ? size.x : kMinimumSize;
   mSize.y = size.y >= ZeroTolerance && std::isfinite(size.y) ? size.y : kMinimumSize;
   mHalfSize = mSize * 0.5f;
   mSpatialDirty = true;
   generateCollisionCircle();
   generateCollisionPoly();
}

void z2dPhysics::setGrossLinearVelocity(const Point2F& velocity)
{
   Point2F v = isFinite(velocity) ? velocity : Point2F(0.0f, 0.0f);
   const F64 speed = lengthOf(v);
   if (speed > mMaxLinearVelocity)
      v = scaledTo(v, mMaxLinearVelocity);
   else if (speed < mMinLinearVelocity)
      v = Point2F(0.0f, 0.0f);
   mLinearMoving = lengthOf(v) > ZeroTolerance;
   mLinearVelocity = mLinearMoving ? v : Point2F(0.0f, 0.0f);
}

void z2dPhysics::setGrossAngularVelocity(F32 velocity)
{
   F32 w = std::isfinite(velocity) ? velocity : 0.0f;
   if (std::fabs(w) > mMaxAngularVelocity)
      w = std::copysign(mMaxAngularVelocity, w);
   else if (std::fabs(w) < mMinAngularVelocity)
      w = 0.0f;
   mAngularMoving = !mIsZero(w);
   mAngularVelocity = mAngularMoving ? w : 0.0f;
}

void z2dPhysics::setMinLinearVelocity(F32 speed) { mMinLinearVelocity = getMin(speed, mMaxLinearVelocity); }
void z2dPhysics::setMaxLinearVelocity(F32 speed) { mMaxLinearVelocity = getMax(0.0f, speed); }
void z2dPhysics::setMinAngularVelocity(F32 speed) { mMinAngularVelocity = getMin(speed, mMaxAngularVelocity); }
void z2dPhysics::setMaxAngularVelocity(F32 speed) { mMaxAngularVelocity = getMax(0.0f, speed); }

void z2dPhysics::setConstantForce(const Point2F& force, bool gravitic)
{
   mConstantForce = force;
   mConstantForceGravitic = gravitic;
   mConstantForceActive = !mIsZero(force.lenSquared());
}

void z2dPhysics::setDamping(F32 damping)
{
   mDamping = damping;
   mDampingActive = !mIsZero(damping);
}

void z2dPhysics::setMass(F32 mass)
{
   mMass = mass;
   mInverseMass = mIsZero(mass) ? 0.0f : 1.0f / mass;
}

void z2dPhysics::setInertialMoment(F32 inertia)
{
   mInertialMoment = inertia;
   mInverseInertialMoment = mIsZero(inertia) ? 0.0f : 1.0f / inertia;
}

void z2dPhysics::setDensity(F32 density)
{
   mDensity = density;
   calculateMassInertia();
}

void z2dPhysics::setImmovable(bool immovable)
{
   mImmovable = immovable;
   if (immovable)
      setAtRest();
}

void z2dPhysics::setPhysicsSuppress(bool suppress)
{
   mPhysicsSuppress = suppress;
   if (suppress)
      setAtRest();
}

void z2dPhysics::setAutoRotation(F32 degreesPerSecond)
{
   mAutoRotation = std::isfinite(degreesPerSecond) ? degreesPerSecond : 0.0f;
   mAutoRotationActive = !mIsZero(mAutoRotation);
}

void z2dPhysics::setCollisionCircleScale(F32 scale)
{
   mCollisionCircleScale = scale;
   generateCollisionCircle();
}

void z2dPhysics::setCollisionCircleSuperscribed(bool superscribed)
{
   mCollisionCircleSuperscribed = superscribed;
   generateCollisionCircle();
   mSpatialDirty = true;
}

void z2dPhysics::setCollisionPolyScale(const Point2F& scale)
{
   mCollisionPolyScale = scale;
   generateCollisionPoly();
}

void z2dPhysics::setPositionTarget(const Point2F& target, bool autoStop, bool callback, bool snap, F32 margin)
{
   mPositionTarget.armed = true;
   mPositionTarget.value = target;
   mPositionTarget.autoStop = autoStop;
   mPositionTarget.callback = callback;
   mPositionTarget.snap = snap;
   mPositionTarget.margin = getMax(std::fabs(margin), kMinimumPositionMargin);
}

void z2dPhysics::setRotationTarget(F32 target, bool autoStop, bool callback, bool snap, F32 margin)
{
   F32 wrapped = mFmod(target, 360.0f);
   if (wrapped < 0.0f)
      wrapped += 360.0f;
   mRotationTarget.armed = true;
   mRotationTarget.value = wrapped;
   mRotationTarget.autoStop = autoStop;
   mRotationTarget.callback = callback;
   mRotationTarget.snap = snap;
   mRotationTarget.margin = margin;
}

// ---- state operations ------------------------------------------------------------------------------

bool z2dPhysics::getIsImmovable() const
{
   return mImmovable || mIsZero(mMass);
}

void z2dPhysics::stopVelocities()
{
   mLinearVelocity = Point2F(0.0f, 0.0f);
   mAngularVelocity = 0.0f;
   mLinearMoving = false;
   mAngularMoving = false;
}

void z2dPhysics::stopLinear()
{
   mLinearVelocity = Point2F(0.0f, 0.0f);
   mAccumulatedForce = Point2F(0.0f, 0.0f);
   mLinearMoving = false;
   mForcePending = false;
}

void z2dPhysics::stopAngular()
{
   mAngularVelocity = 0.0f;
   mAngularMoving = false;
}

void z2dPhysics::clearForces()
{
   mAccumulatedForce = Point2F(0.0f, 0.0f);
   mForcePending = false;
}

void z2dPhysics::setAtRest()
{
   stopVelocities();
   clearForces();
}

void z2dPhysics::setForce(const Point2F& force)
{
   mForcePending = isFinite(force) && lengthOf(force) > ZeroTolerance;
   mAccumulatedForce = mForcePending ? force : Point2F(0.0f, 0.0f);
}

void z2dPhysics::addForce(const Point2F& force)
{
   if (!getIsImmovable())
      setForce(mAccumulatedForce + force * mForceScale);
}

void z2dPhysics::addImpulse(const Point2F& impulse)
{
   if (!getIsImmovable())
      setGrossLinearVelocity(mLinearVelocity + impulse * mForceScale);
}

// ---- integration -----------------------------------------------------------------------------------

void z2dPhysics::updateNetVelocity(F32 dt)
{
   if (!mForcePending)
      return;
   if (!mPhysicsSuppress)
      setGrossLinearVelocity(mLinearVelocity + mAccumulatedForce * (mInverseMass * dt));
   clearForces();
}

void z2dPhysics::updateGrossVelocity(F32 dt)
{
   if (!mDampingActive)
      return;
   const F32 k = mDamping * dt;
   if (mLinearMoving)
   {
      const F64 speed = lengthOf(mLinearVelocity);
      const F64 damped = speed - speed * k;
      setGrossLinearVelocity(scaledTo(mLinearVelocity, damped > 0.0 ? damped : 0.0));
   }
   if (mAngularMoving)
   {
      F32 w = mAngularVelocity - mAngularVelocity * k;
      // Damping slows a spin down to rest, never into the other direction.
      w = mAngularVelocity < 0.0f ? getMin(w, 0.0f) : getMax(w, 0.0f);
      setGrossAngularVelocity(w);
   }
}

void z2dPhysics::updateSpatials(F32 dt, bool skipLinear)
{
   if (getIsImmovable())
      return;

   if (mAngularMoving || mAutoRotationActive)
   {
      const F32 rate = mAutoRotationActive ? mAutoRotation : mAngularVelocity;
      if (mRotationTarget.armed)
      {
         if (!rotateToRotationTarget(rate, dt))
            return;
      }
      else
         setRotation(mRotation + rate * dt);
   }

   if (skipLinear || !mLinearMoving)
      return;
   if (mForwardMovementOnly)
   {
      const F32 speed = F32(lengthOf(mLinearVelocity));
      const Point2F forward = mRotationMatrix.apply(Point2F(0.0f, -speed));
      setGrossLinearVelocity(forward);
      setPosition(mPosition + mLinearVelocity * dt);
   }
   else if (mPositionTarget.armed)
      moveToPositionTarget(dt);
   else
      setPosition(mPosition + mLinearVelocity * dt);
}

F32 z2dPhysics::getPositionTargetTime(F32 dt)
{
   if (!mPositionTarget.armed || mPositionTargetGuard || mIsZero(dt))
      return dt;
   // The step as the position will actually change, so the fraction matches the move that follows.
   const Point2F step = (mPosition + mLinearVelocity * dt) - mPosition;
   const F32 stepSquared = step.lenSquared();
   // A step too small to measure never arrives within it (and must not be divided by).
   if (!(stepSquared > 0.0f) || !std::isfinite(stepSquared))
      return dt;
   const F32 u = dot(step, mPositionTarget.value - mPosition) / stepSquared;
   if (u < 0.0f || u > 1.0f)
      return dt;
   const Point2F closest = mPosition + step * u;
   if (lengthOf(closest - mPositionTarget.value) <= mPositionTarget.margin)
      return u * dt;
   return dt;
}

void z2dPhysics::moveToPositionTarget(F32 dt)
{
   if (!mPositionTarget.armed || mPositionTargetGuard)
      return;
   mPositionTargetGuard = true;
   bool arrived = false;
   if (mIsZero(dt))
      arrived = lengthOf(mPositionTarget.value - mPosition) <= mPositionTarget.margin;
   else
   {
      const Point2F start = mPosition;
      setPosition(mPosition + mLinearVelocity * dt);
      const Point2F step = mPosition - start;
      const F32 stepSquared = step.lenSquared();
      if (stepSquared > 0.0f && std::isfinite(stepSquared))
      {
         const F32 u = dot(mPositionTarget.value - start, step) / stepSquared;
         if (u >= 0.0f && u <= 1.0f)
            arrived = lengthOf(start + step * u - mPositionTarget.value) <= mPositionTarget.margin;
      }
   }
   if (arrived)
      onPositionTarget();
   else
      mPositionTargetGuard = false;
}

void z2dPhysics::onPositionTarget()
{
   mPositionTarget.armed = false;
   if (mPositionTarget.autoStop)
      setGrossLinearVelocity(Point2F(0.0f, 0.0f));
   if (mPositionTarget.snap)
      setPosition(mPositionTarget.value);
   mPositionTargetGuard = false;
   // Last: the script may delete the owner, and this physics with it.
   if (mPositionTarget.callback && mOwner)
      mOwner->onPositionTargetReached();
}

bool z2dPhysics::rotateToRotationTarget(F32 rate, F32 dt)
{
   if (!mRotationTarget.armed || mRotationTargetGuard)
      return true;
   mRotationTargetGuard = true;
   const F32 target = mRotationTarget.value;
   const F32 margin = mRotationTarget.margin;
   bool arrived;
   if (mIsZero(dt) || mIsZero(rate))
      arrived = std::fabs(mRotation - target) <= margin;
   else
   {
      const F32 old = mRotation;
      const F32 delta = rate * dt;
      const F32 raw = old + delta;
      setRotation(raw);
      if (std::fabs(delta + margin) >= 360.0f)
         arrived = true; // a full turn passes every target
      else if (raw < 0.0f)
         arrived = target <= old + margin || target >= raw - margin + 360.0f;
      else if (raw > 360.0f)
         arrived = target >= old - margin || target <= raw + margin - 360.0f;
      else
      {
         const F32 lo = getMin(old, raw);
         const F32 hi = getMax(old, raw);
         arrived = target >= lo - margin && target <= hi + margin;
      }
   }
   if (arrived)
      return onRotationTarget();
   mRotationTargetGuard = false;
   return true;
}

bool z2dPhysics::onRotationTarget()
{
   mRotationTarget.armed = false;
   if (mRotationTarget.autoStop)
   {
      setGrossAngularVelocity(0.0f);
      setAutoRotation(0.0f);
   }
   if (mRotationTarget.snap)
      setRotation(mRotationTarget.value);
   mRotationTargetGuard = false;
   // Last: the script may delete the owner, and this physics with it.
   if (mRotationTarget.callback && mOwner)
      return mOwner->onRotationTargetReached();
   return true;
}

// ---- interpolation ---------------------------------------------------------------------------------

void z2dPhysics::updateTickPosition()
{
   mPreviousTickPosition = mCurrentTickPosition;
   mCurrentTickPosition = mPosition;
   mRenderPosition = mPreviousTickPosition;
}

namespace
{
   /// Shifts the history by one tick towards current, keeping the interpolation on the shorter
   /// way round across 0 and 360.
   void shiftRotationHistory(F32& previous, F32& current, F32& render, F32 present)
   {
      previous = current;
      current = present;
      render = previous;
      if (std::fabs(previous - current) > 180.0f)
         previous += previous < current ? 360.0f : -360.0f;
   }
}

void z2dPhysics::updateTickRotation()
{
   shiftRotationHistory(mPreviousTickRotation, mCurrentTickRotation, mRenderRotation, mRotation);
}

void z2dPhysics::resetTickPosition()
{
   mPreviousTickPosition = mCurrentTickPosition = mRenderPosition = mPosition;
}

void z2dPhysics::resetTickRotation()
{
   mPreviousTickRotation = mCurrentTickRotation = mRenderRotation = mRotation;
}

void z2dPhysics::interpolatePosition(F32 fraction)
{
   mRenderPosition = mPreviousTickPosition * fraction + mCurrentTickPosition * (1.0f - fraction);
}

void z2dPhysics::interpolateRotation(F32 fraction)
{
   // Every object interpolates every frame, and nearly every blend lies in [0, 360) already, where
   // the remainder is the value itself: the library call is kept for the others.
   const F32 blended = mCurrentTickRotation * (1.0f - fraction) + mPreviousTickRotation * fraction;
   mRenderRotation = blended >= 0.0f && blended < 360.0f ? blended : mFmod(blended, 360.0f);
   updateRotationMatrices(mRenderRotation);
}

void z2dPhysics::setPositionWithHistory(const Point2F& position)
{
   mPreviousTickPosition = mCurrentTickPosition;
   mCurrentTickPosition = position;
   mRenderPosition = mPreviousTickPosition;
   setPosition(position);
}

void z2dPhysics::setRotationWithHistory(F32 rotation)
{
   shiftRotationHistory(mPreviousTickRotation, mCurrentTickRotation, mRenderRotation, rotation);
   setRotation(rotation);
}

// ---- shapes ----------------------------------------------------------------------------------------

void z2dPhysics::generateCollisionCircle()
{
   PROFILE_SCOPE(Z2D_z2dPhysics_generateCollisionCircle);
   F64 k = mCollisionCircleScale;
   if (mCollisionCircleSuperscribed)
   {
      const F32 larger = getMax(mHalfSize.x, mHalfSize.y);
      const F32 q = getMin(mHalfSize.x, mHalfSize.y) / larger;
      k *= std::sqrt(1.0 + F64(q) * q);
   }
   // In double and held to the float range: a huge size or circle scale would otherwise give an
   // infinite radius, and the collision tests' products of it (times a zero direction) NaN.
   mCollisionCircleRadius = toFloatRange(std::max(mHalfSize.x * k, mHalfSize.y * k));
   mSpatialDirty = true;
}

void z2dPhysics::generateCollisionPoly()
{
   PROFILE_SCOPE(Z2D_z2dPhysics_generateCollisionPoly);
   if (mCollisionPolyBasis.empty())
      return;
   // The owner's flips mirror the polygon; a polygon mirrored on one axis only is walked backwards
   // so that it stays counter-clockwise.
   const bool flipX = mOwner && mOwner->getPhysicsFlipX();
   const bool flipY = mOwner && mOwner->getPhysicsFlipY();
   // Scaled in double and kept within the float range: a huge size times a large polygon scale
   // would otherwise give infinite points, and infinity times a zero coordinate is NaN.
   const F64 scaleX = F64(mHalfSize.x) * mCollisionPolyScale.x * (flipX ? -1.0 : 1.0);
   const F64 scaleY = F64(mHalfSize.y) * mCollisionPolyScale.y * (flipY ? -1.0 : 1.0);
   const bool reversed = flipX != flipY;
   const U32 count = mCollisionPolyBasis.size();
   mCollisionPoly.setSize(count);
   for (U32 i = 0; i < count; ++i)
   {
      const Point2F& basis = mCollisionPolyBasis[reversed ? count - 1 - i : i];
      mCollisionPoly[i] = Point2F(toFloatRange(basis.x * scaleX), toFloatRange(basis.y * scaleY));
   }
   // The edges' ranges, by the very operations the polygon test runs on this body's points in
   // its own object space, so that reading them gives the same answers as projecting anew.
   mEdgeRangeCount = 0;
   if (count >= 2 && count <= StoredEdgeRangeLimit)
   {
      z2dCollisionGeometry::PointRows rows;
      for (U32 i = 0; i < count; ++i)
      {
         rows.x[i] = mCollisionPoly[i].x;
         rows.y[i] = mCollisionPoly[i].y;
      }
      rows.pad(count);
      for (U32 i = 0; i < count; ++i)
      {
         const z2dCollisionGeometry::Vec axis = (rows[i] - rows[i == 0 ? count - 1 : i - 1]).perp();
         z2dCollisionGeometry::projectRange(rows, axis, mEdgeRanges[i].least, mEdgeRanges[i].greatest);
      }
      mEdgeRangeCount = count;
   }
   calculateMassInertia();
}

void z2dPhysics::calculateMassInertia()
{
   if (!mAutoMassInertia)
      return;
   const U32 n = mCollisionPoly.size();
   if (!(mDensity > 0.0f) || n == 0)
   {
      setMass(0.0f);
      setInertialMoment(0.0f);
      return;
   }
   // Signed cross products: their sum is twice the area whether or not the polygon surrounds the
   // object's centre (absolute values would count the part on the far side of the centre twice),
   // and the same weights give the moment of inertia about the centre, the point the body turns
   // about. A mirrored polygon (a negative polygon scale) runs clockwise: the sign cancels in the
   // inertia's ratio and is dropped from the mass.
   // Double precision: the products of a large polygon (sizes near 1e19 and up) overflow a float,
   // and infinity over infinity would make the inertia NaN.
   F64 crossSum = 0.0;
   F64 weightedSum = 0.0;
   F64 squaredSum = 0.0;
   for (U32 i = 0; i < n; ++i)
   {
      const Point2F& p = mCollisionPoly[i];
      const Point2F& q = mCollisionPoly[i == 0 ? n - 1 : i - 1];
      const F64 c = F64(p.y) * q.x - F64(p.x) * q.y;
      const F64 pp = F64(p.x) * p.x + F64(p.y) * p.y;
      const F64 qq = F64(q.x) * q.x + F64(q.y) * q.y;
      crossSum += c;
      weightedSum += c * (F64(p.x) * q.x + F64(p.y) * q.y + pp + qq);
      squaredSum += pp;
   }
   const F64 mass = n <= 2 ? F64(mDensity) * 5.0 : F64(mDensity) * std::fabs(crossSum) / 2.0;
   F64 inertia = 0.0;
   if (n > 1)
   {
      // Every point on one line through the centre (a segment, whose cross products are zero but
      // for rounding): the rod's mL^2/12, as mass x (mean squared distance of the points) / 3. The
      // general formula would divide zero, or rounding noise, by itself. For a polygon thin enough
      // to fall under the threshold both formulas agree.
      if (std::fabs(crossSum) > 1e-6 * squaredSum)
         inertia = (mass / 6.0) * (weightedSum / crossSum);
      else
         inertia = mass * (squaredSum / F64(n)) / 3.0;
   }
   setMass(F32(mass));
   setInertialMoment(F32(inertia));
}

void z2dPhysics::setCollisionDetection(S32 mode)
{
   if (mode == INVALID_DETECTION_MODE)
   {
      z2dPhysicsReports::warn("z2dPhysics::setCollisionDetection() - Invalid collision-detection mode!");
      return;
   }
   mCollisionDetectionMode = mode;
   mSpatialDirty = true;
}

void z2dPhysics::setCollisionPolyPrimitive(U32 pointCount)
{
   if (pointCount > MaxPolygonVertices)
   {
      z2dPhysicsReports::warn("z2dPhysics::setCollisionPolyPrimitive() - Cannot generate a %u edged collision polygon.  Maximum is %d!",
                pointCount, S32(MaxPolygonVertices));
      return;
   }
   mCollisionPolyBasis.setSize(pointCount);
   if (pointCount == 1)
      mCollisionPolyBasis[0] = Point2F(0.0f, 0.0f);
   else if (pointCount == 4)
   {
      mCollisionPolyBasis[0] = Point2F(-1.0f, -1.0f);
      mCollisionPolyBasis[1] = Point2F(1.0f, -1.0f);
      mCollisionPolyBasis[2] = Point2F(1.0f, 1.0f);
      mCollisionPolyBasis[3] = Point2F(-1.0f, 1.0f);
   }
   else
   {
      const F32 step = 2.0f * F32(M_PI) / F32(pointCount);
      F32 angle = F32(M_PI) / F32(pointCount);
      for (U32 i = 0; i < pointCount; ++i)
      {
         angle += step;
         mCollisionPolyBasis[i] = Point2F(std::cos(angle), std::sin(angle));
      }
   }
   generateCollisionPoly();
}

void z2dPhysics::setCollisionPolyCustom(U32 pointCount, const Point2F* points)
{
   if (pointCount > MaxPolygonVertices)
   {
      z2dPhysicsReports::warn("z2dPhysics::setCollisionPolyCustom() - Cannot generate a %u edged collision polygon.  Maximum is %d!",
                pointCount, S32(MaxPolygonVertices));
      return;
   }
   mCollisionPolyBasis.setSize(pointCount);
   bool convex = true;
   for (U32 i = 0; i < pointCount; ++i)
   {
      mCollisionPolyBasis[i] = points[i];
      // A point that is no number has no place on a convex outline.
      if (!isFinite(points[i]))
         convex = false;
   }

   bool positive = false;
   for (U32 i = 0; convex && i < pointCount; ++i)
   {
      const Point2F& a = mCollisionPolyBasis[i];
      const Point2F& b = mCollisionPolyBasis[(i + 1) % pointCount];
      const Point2F& c = mCollisionPolyBasis[(i + 2) % pointCount];
      const Point2F e1 = b - a;
      const Point2F e2 = c - b;
      const bool turnPositive = e1.x * e2.y - e1.y * e2.x > 0.0f;
      if (i == 0)
         positive = turnPositive;
      else if (turnPositive != positive)
         convex = false;
   }

   if (!convex)
   {
      z2dPhysicsReports::warn("z2dPhysics::setCollisionPolyCustom() - Polygon is not convex!  Defaulting to Quad! (%s)",
                mOwner ? mOwner->getPhysicsOwnerName() : "");
      setCollisionPolyPrimitive(4);
      return;
   }
   if (!positive && pointCount > 1)
      for (U32 i = 0, j = pointCount - 1; i < j; ++i, --j)
      {
         const Point2F swap = mCollisionPolyBasis[i];
         mCollisionPolyBasis[i] = mCollisionPolyBasis[j];
         mCollisionPolyBasis[j] = swap;
      }
   generateCollisionPoly();
}

// ---- line and point test ---------------------------------------------------------------------------

bool z2dPhysics::castLine(const Point2F& start, const Point2F& end, Point2F& normal, F32& fraction) const
{
   switch (mCollisionDetectionMode)
   {
   case FULL:
      return castLineCircle(start, end, normal, fraction) && castLinePolygon(start, end, normal, fraction);
   case CIRCLE:
      return castLineCircle(start, end, normal, fraction);
   case POLYGON:
      return castLinePolygon(start, end, normal, fraction);
   default:
      return false;
   }
}

// Both line tests run in double: a line far from a large body (coordinates near the float limit)
// would overflow float products into infinities and their differences into NaN.

bool z2dPhysics::castLineCircle(const Point2F& start, const Point2F& end, Point2F& normal, F32& fraction) const
{
   const PointD a(start);
   const PointD d = PointD(end) - a;
   const PointD s = PointD(mPosition) - a;
   // The normal is the line's perpendicular; a point test has none and answers (0, 0).
   const Point2F lineNormal = PointD(-d.y, d.x).unit();
   if (s.len() <= mCollisionCircleRadius)
   {
      normal = lineNormal;
      fraction = 0.0f;
      return true;
   }
   const F64 lineSquared = d.dot(d);
   // A point outside the circle: nothing more to find, and 0/0 must not decide it.
   if (!(lineSquared > 0.0) || !std::isfinite(lineSquared))
      return false;
   const F64 u = s.dot(d) / lineSquared;
   if (!(u >= 0.0 && u <= 1.0))
      return false;
   if ((a + d * u - PointD(mPosition)).len() > mCollisionCircleRadius)
      return false;
   normal = lineNormal;
   fraction = F32(u);
   return true;
}

bool z2dPhysics::castLinePolygon(const Point2F& start, const Point2F& end, Point2F& normal, F32& fraction) const
{
   const U32 n = mCollisionPoly.size();
   if (n == 0)
      return false;
   const PointD position(mPosition);
   const PointD s = (PointD(start) - position).rotated(mInverseRotationMatrix);
   const PointD e = (PointD(end) - position).rotated(mInverseRotationMatrix);
   const PointD line = e - s;
   F64 entry = 0.0;
   F64 exit = 1.0;
   Point2F entryNormal(0.0f, 0.0f);
   for (U32 i = 0; i < n; ++i)
   {
      const PointD p(mCollisionPoly[i]);
      const PointD q(mCollisionPoly[i == 0 ? n - 1 : i - 1]);
      const PointD edgeNormal(p.y - q.y, -(p.x - q.x));
      const F64 num = (q - s).dot(edgeNormal);
      const F64 den = edgeNormal.dot(line);
      if (std::fabs(den) < ZeroTolerance)
      {
         if (num < 0.0)
            return false; // outside this edge and running along it
         continue;
      }
      const F64 f = num / den;
      if (den >= 0.0)
      {
         if (f < entry)
            return false;
         if (f < exit)
            exit = f;
      }
      else
      {
         if (f > exit)
            return false;
         if (f > entry)
         {
            entry = f;
            entryNormal = edgeNormal.rotated(mRotationMatrix).unit();
         }
      }
   }
   if (!(entry < 1.0))
      return false;
   normal = entryNormal;
   fraction = F32(entry);
   return true;
}

// ---- detection mode names --------------------------------------------------------------------------

namespace
{
   const char* const kDetectionNames[] = {"FULL", "CIRCLE", "POLYGON", "CUSTOM"};
}

S32 z2dPhysics::getCollisionDetectionEnum(const char* name)
{
   for (S32 i = 0; i < 4; ++i)
      if (name && Str::equalNoCase(name, kDetectionNames[i]))
         return i;
   return INVALID_DETECTION_MODE;
}

const char* z2dPhysics::getCollisionDetectionDescription(S32 mode)
{
   return mode >= 0 && mode < 4 ? kDetectionNames[mode] : "";
}
