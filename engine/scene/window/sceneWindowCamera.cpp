// The scene window's camera: view derivation, moves with their history, the shake and the mount.
#include "scene/window/sceneWindow.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "math/mRandom.h"

#include <algorithm>
#include <cmath>

void z2dSceneWindow::calculateCameraView(CameraView& camera, const ViewLimit& limit, const Point2I& extent)
{
   RectF view = camera.area;
   const F32 factor = camera.zoom > 0.0f ? 1.0f / camera.zoom : camera.zoom;
   const F32 width = view.extent.x * factor;
   const F32 height = view.extent.y * factor;
   view.point.x += (view.extent.x - width) * 0.5f;
   view.point.y += (view.extent.y - height) * 0.5f;
   view.extent.set(width, height);
   // A zoom of 0 or less (or an empty area) still frames something rather than nothing.
   if (!(view.extent.x > 0.0f) || !(view.extent.y > 0.0f))
      view.extent.set(1.0f, 1.0f);

   Point2F viewMin(view.point.x, view.point.y);
   Point2F viewMax(view.point.x + view.extent.x, view.point.y + view.extent.y);
   if (limit.active)
   {
      auto clampAxis = [](F32& low, F32& high, F32 limitLow, F32 limitHigh, F32 limitSize) {
         const F32 size = high - low;
         if (size > limitSize)
         {
            const F32 centre = limitSize * 0.5f + limitLow;
            low = centre - size * 0.5f;
            high = centre + size * 0.5f;
         }
         else
         {
            const F32 shift = std::max(0.0f, limitLow - low) + std::min(0.0f, limitHigh - high);
            low += shift;
            high += shift;
         }
      };
      clampAxis(viewMin.x, viewMax.x, limit.min.x, limit.max.x, limit.size.x);
      clampAxis(viewMin.y, viewMax.y, limit.min.y, limit.max.y, limit.size.y);
      view = RectF(viewMin.x, viewMin.y, viewMax.x - viewMin.x, viewMax.y - viewMin.y);
   }
   camera.viewArea = view;
   camera.viewMin = viewMin;
   camera.viewMax = viewMax;
   // A window without width or height counts as one pixel, so conversions stay finite.
   const F32 pixelsX = F32(std::max(extent.x, 1));
   const F32 pixelsY = F32(std::max(extent.y, 1));
   camera.worldPerPixel.set((viewMax.x - viewMin.x) / pixelsX, (viewMax.y - viewMin.y) / pixelsY);
}

F32 z2dSceneWindow::interpolateCamera(S32 mode, F32 from, F32 to, F32 fraction)
{
   if (mode == LINEAR)
   {
      if (fraction <= 0.0f)
         return from;
      if (fraction >= 1.0f)
         return to;
      return (1.0f - fraction) * from + fraction * to;
   }
   if (mode == SIGMOID)
   {
      const F32 k = std::clamp((fraction - 0.5f) * 2.0f, -1.0f, 1.0f);
      const F32 d = std::clamp(1.0f / (std::pow(2.718282f, -15.0f * k) + 1.0f), 0.0f, 1.0f);
      return (1.0f - d) * from + d * to;
   }
   return from;
}

S32 z2dSceneWindow::interpolationModeFromName(const char* name)
{
   if (name && Str::compareNoCase(name, "LINEAR") == 0)
      return LINEAR;
   return SIGMOID;
}

void z2dSceneWindow::resetMoveClock()
{
   mPreviousTickTime = mCurrentTickTime = mRenderTime = mMoveTime = 0.0f;
}

void z2dSceneWindow::setCurrentCameraArea(const RectF& area)
{
   if (mCameraMounted)
   {
      Con::warn("z2dSceneWindow::setCurrentCameraArea - Cannot use this command when camera is mounted!");
      return;
   }
   stopCameraMove();
   mCurrentCamera.area = area;
   mTargetCamera = mCurrentCamera;
}

void z2dSceneWindow::setCurrentCameraPosition(F32 x, F32 y, F32 width, F32 height)
{
   if (mCameraMounted)
   {
      Con::warn("z2dSceneWindow::setCurrentCameraPosition - Cannot use this command when camera is mounted!");
      return;
   }
   stopCameraMove();
   mCurrentCamera.area = RectF(x - width * 0.5f, y - height * 0.5f, width, height);
   mTargetCamera = mCurrentCamera;
}

void z2dSceneWindow::setTargetCameraArea(const RectF& area)
{
   if (mCameraMounted)
   {
      Con::warn("z2dSceneWindow::setTargetCameraArea - Cannot use this command when camera is mounted!");
      return;
   }
   stopCameraMove();
   mTargetCamera.area = area;
}

void z2dSceneWindow::setTargetCameraPosition(F32 x, F32 y, F32 width, F32 height)
{
   if (mCameraMounted)
   {
      Con::warn("z2dSceneWindow::setTargetCameraPosition - Cannot use this command when camera is mounted!");
      return;
   }
   stopCameraMove();
   mTargetCamera.area = RectF(x - width * 0.5f, y - height * 0.5f, width, height);
}

void z2dSceneWindow::setCurrentCameraZoom(F32 zoom)
{
   stopCameraMove();
   mCurrentCamera.zoom = zoom;
   mTargetCamera = mCurrentCamera;
}

void z2dSceneWindow::setTargetCameraZoom(F32 zoom)
{
   stopCameraMove();
   // A mounted camera's area belongs to the mount: the target keeps pace with it, so a move that
   // changes only the zoom is not mistaken for a move of the area.
   if (mCameraMounted)
      mTargetCamera.area = mCurrentCamera.area;
   mTargetCamera.zoom = zoom;
}

void z2dSceneWindow::startCameraMove(F32 seconds)
{
   const RectF& current = mCurrentCamera.area;
   const RectF& target = mTargetCamera.area;
   const bool areaSame = current.point.x == target.point.x && current.point.y == target.point.y &&
                         current.extent.x == target.extent.x && current.extent.y == target.extent.y;
   if (mCameraMounted && !areaSame)
   {
      Con::warn("z2dSceneWindow::startCameraMove - Cannot use this command when camera is mounted!");
      return;
   }
   if (areaSame && mCurrentCamera.zoom == mTargetCamera.zoom)
   {
      mCameraMoving = false;
      return;
   }
   stopCameraMove();
   mCameraInterpolationTime = seconds;
   resetMoveClock();
   mStartCamera = mCurrentCamera;
   mCameraMoving = true;
   mCameraHistory.push_back(mStartCamera);
   if (mCameraHistory.size() > CameraHistoryMax)
      mCameraHistory.erase(mCameraHistory.begin());
   // A time of zero or less would divide by itself in every update: the move lands at once.
   if (!(seconds >= 0.0001f))
      completeCameraMove();
}

void z2dSceneWindow::stopCameraMove()
{
   if (!mCameraMoving)
      return;
   mPreviousTickTime = mCurrentTickTime = mRenderTime = mMoveTime;
   mTargetCamera = mCurrentCamera;
   mCameraMoving = false;
}

void z2dSceneWindow::completeCameraMove()
{
   if (!mCameraMoving)
      return;
   mPreviousTickTime = mCurrentTickTime = mRenderTime = mMoveTime;
   mCurrentCamera = mTargetCamera;
   mCameraMoving = false;
}

void z2dSceneWindow::undoCameraMove(F32 seconds)
{
   if (mCameraMounted)
   {
      Con::warn("z2dSceneWindow::undoCameraMove - Cannot use this command when camera is mounted!");
      return;
   }
   if (mCameraHistory.empty())
      return;
   stopCameraMove();
   mCameraInterpolationTime = seconds;
   resetMoveClock();
   mCameraMoving = true;
   mStartCamera = mCurrentCamera;
   mTargetCamera = mCameraHistory.back();
   mCameraHistory.pop_back();
   if (!(seconds >= 0.0001f))
      completeCameraMove();
}

void z2dSceneWindow::updateCameraMove()
{
   // Guarded here too: the time may have been set to zero or less while a move ran.
   const F32 fraction = mCameraInterpolationTime > 0.0f ? mRenderTime / mCameraInterpolationTime : 1.0f;
   if (fraction >= 1.0f)
   {
      completeCameraMove();
      return;
   }
   const S32 mode = mCameraInterpolationMode;
   RectF& area = mCurrentCamera.area;
   const RectF& from = mStartCamera.area;
   const RectF& to = mTargetCamera.area;
   area.point.x = interpolateCamera(mode, from.point.x, to.point.x, fraction);
   area.point.y = interpolateCamera(mode, from.point.y, to.point.y, fraction);
   area.extent.x = interpolateCamera(mode, from.extent.x, to.extent.x, fraction);
   area.extent.y = interpolateCamera(mode, from.extent.y, to.extent.y, fraction);
   mCurrentCamera.zoom = interpolateCamera(mode, mStartCamera.zoom, mTargetCamera.zoom, fraction);
}

void z2dSceneWindow::processTick()
{
   if (mCameraMoving)
   {
      mMoveTime += TickSec;
      mPreviousTickTime = mCurrentTickTime;
      mCurrentTickTime = mMoveTime;
      mRenderTime = mPreviousTickTime;
      updateCameraMove();
   }
   if (mCameraShaking)
   {
      mShakeTimeLeft -= TickSec;
      if (mShakeTimeLeft > 0.0f)
         mShakeMagnitude = std::max(mShakeMagnitude - mShakeDecay * TickSec, 0.0f);
      else
         stopCameraShake();
   }
   // The mount object's tick moves a mounted camera; an object deleted outside any scene leaves
   // only the emptied watch behind, and the camera lets go of it here.
   if (mCameraMounted && !mMountObject)
      dismountCamera();
}

void z2dSceneWindow::interpolateTick(F32 fraction)
{
   if (mCameraMoving)
   {
      mRenderTime = (1.0f - fraction) * mCurrentTickTime + fraction * mPreviousTickTime;
      updateCameraMove();
   }
}

void z2dSceneWindow::startCameraShake(F32 magnitude, F32 seconds)
{
   if (std::fabs(magnitude) < 0.0001f && std::fabs(seconds) < 0.0001f)
   {
      stopCameraShake();
      return;
   }
   mCameraShaking = true;
   mShakeMagnitude = std::fabs(magnitude);
   mShakeTimeLeft = seconds;
   // A time of zero leaves no decay to speak of: the shake ends at the next tick anyway.
   mShakeDecay = seconds > 0.0f ? std::fabs(magnitude) / seconds : 0.0f;
}

void z2dSceneWindow::stopCameraShake()
{
   mCameraShaking = false;
   mShakeOffset.set(0.0f, 0.0f);
}

void z2dSceneWindow::setViewLimitOn(const Point2F& corner1, const Point2F& corner2)
{
   mViewLimit.active = true;
   mViewLimit.min.set(std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y));
   mViewLimit.max.set(std::max(corner1.x, corner2.x), std::max(corner1.y, corner2.y));
   mViewLimit.size = mViewLimit.max - mViewLimit.min;
}

const z2dLinkPoint* z2dSceneWindow::mountNode() const
{
   z2dSceneObject* object = mMountObject;
   return object ? object->findLinkPoint(mMountNodeId) : nullptr;
}

void z2dSceneWindow::mountCamera(z2dSceneObject* object, const Point2F& offset, F32 mountForce, bool sendToMount)
{
   if (mCameraMounted)
      dismountCamera();
   else
      stopCameraMove();
   if (!object)
      return;
   // An object records one camera: a window already mounted on it lets go first, so no window is
   // left mounted on an object that no longer moves it.
   if (auto* previous = dynamic_cast<z2dSceneWindow*>(object->getMountedCamera()); previous && previous != this)
      previous->dismountCamera();
   mMountOffset = offset;
   mMountForce = mountForce;
   mMountObject = object;
   // The camera follows a mount node of its own on the object, placed, flipped and turned with
   // the object like the nodes its mounted children follow.
   mMountNodeId = object->addLinkPoint(offset);
   object->calculateMountNodes();
   object->setMountedCamera(this);
   mCameraMounted = true;
   RectF& area = mCurrentCamera.area;
   if (sendToMount)
      if (const z2dLinkPoint* node = mountNode())
         area.point.set(node->worldPosition.x - area.extent.x * 0.5f, node->worldPosition.y - area.extent.y * 0.5f);
   mMountPrevious = mMountCurrent = Point2F(area.point.x, area.point.y);
}

void z2dSceneWindow::dismountCamera()
{
   if (!mCameraMounted)
      return;
   if (z2dSceneObject* object = mMountObject)
   {
      // The node may be gone already (the object's link points were all removed).
      if (object->findLinkPoint(mMountNodeId))
         object->removeMountNode(mMountNodeId);
      if (object->getMountedCamera() == this)
         object->setMountedCamera(nullptr);
   }
   mMountObject = nullptr;
   mCameraMounted = false;
   mMountPrevious = mMountCurrent = Point2F(mCurrentCamera.area.point.x, mCurrentCamera.area.point.y);
}

void z2dSceneWindow::dismountMe(z2dSceneObject* object)
{
   if (mCameraMounted && object != mMountObject)
   {
      Con::warn("z2dSceneWindow::dismountMe() - Object is not mounted by the camera!");
      return;
   }
   dismountCamera();
}

void z2dSceneWindow::updateMountedCamera(F32 elapsed)
{
   const z2dLinkPoint* node = mountNode();
   if (!node)
   {
      // The object's link points were removed under the camera: nothing is left to follow.
      dismountCamera();
      return;
   }
   RectF& area = mCurrentCamera.area;
   mMountPrevious = mMountCurrent;
   area.point.set(mMountCurrent.x, mMountCurrent.y);
   const Point2F goal(node->worldPosition.x - area.extent.x * 0.5f, node->worldPosition.y - area.extent.y * 0.5f);
   if (mMountForce == 0.0f)
   {
      mMountCurrent = goal;
      return;
   }
   const F32 u = elapsed * mMountForce;
   if (u > 1.0f)
      mMountCurrent = goal;
   else
      mMountCurrent = mMountPrevious + (goal - mMountPrevious) * u;
}

void z2dSceneWindow::interpolateMountedCamera(F32 fraction)
{
   const Point2F corner = mMountPrevious * fraction + mMountCurrent * (1.0f - fraction);
   mCurrentCamera.area.point.set(corner.x, corner.y);
}
