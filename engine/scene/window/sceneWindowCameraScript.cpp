// The scene window's camera script methods. Rectangles, points and sizes arrive either packed as
// words in one argument or spread over several; each method accepts exactly the forms it lists
// and reports any other as an invalid parameter count, changing nothing.
#include "scene/window/sceneWindow.h"
#include "scene/words.h"
#include "console/console.h"
#include "core/stringFunctions.h"
#include "sim/simManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
   /// Two corners: one argument of four words, two of two words, or four numbers.
   bool readCorners(S32 argc, const char** argv, Point2F& a, Point2F& b)
   {
      // argv[0] and argv[1] hold the method name and the object, so the script's own arguments
      // start at argv[2] and argc 3 means one argument.
      if (argc == 3 && getWordElementCount(argv[2]) == 4)
      {
         a.set(getWordElementF32(argv[2], 0), getWordElementF32(argv[2], 1));
         b.set(getWordElementF32(argv[2], 2), getWordElementF32(argv[2], 3));
         return true;
      }
      if (argc == 4 && getWordElementCount(argv[2]) == 2 && getWordElementCount(argv[3]) == 2)
      {
         a.set(getWordElementF32(argv[2], 0), getWordElementF32(argv[2], 1));
         b.set(getWordElementF32(argv[3], 0), getWordElementF32(argv[3], 1));
         return true;
      }
      if (argc == 6)
      {
         a.set(getWordElementF32(argv[2], 0), getWordElementF32(argv[3], 0));
         b.set(getWordElementF32(argv[4], 0), getWordElementF32(argv[5], 0));
         return true;
      }
      // Three arguments (argc 5) pass the console's 3 to 6 bounds and are refused here, with a and
      // b unwritten.
      return false;
   }

   /// A centre and an optional size (defaults given): x y w h or x y in one argument, x y and w h
   /// in two, x and y as two numbers, or four numbers.
   bool readPosition(S32 argc, const char** argv, Point2F& centre, Point2F& size)
   {
      if (argc == 3)
      {
         const U32 words = getWordElementCount(argv[2]);
         if (words != 2 && words != 4)
            return false;
         centre.set(getWordElementF32(argv[2], 0), getWordElementF32(argv[2], 1));
         if (words == 4)
            size.set(getWordElementF32(argv[2], 2), getWordElementF32(argv[2], 3));
         return true;
      }
      if (argc == 4)
      {
         // The word counts tell packed pairs from plain numbers: "10 20" with "30 40" is a centre
         // and a size, 10 with 20 is a centre alone that keeps the caller's size, and a mix is
         // refused.
         const U32 first = getWordElementCount(argv[2]), second = getWordElementCount(argv[3]);
         if (first == 2 && second == 2)
         {
            centre.set(getWordElementF32(argv[2], 0), getWordElementF32(argv[2], 1));
            size.set(getWordElementF32(argv[3], 0), getWordElementF32(argv[3], 1));
            return true;
         }
         if (first == 1 && second == 1)
         {
            centre.set(getWordElementF32(argv[2], 0), getWordElementF32(argv[3], 0));
            return true;
         }
         return false;
      }
      if (argc == 6)
      {
         centre.set(getWordElementF32(argv[2], 0), getWordElementF32(argv[3], 0));
         size.set(getWordElementF32(argv[4], 0), getWordElementF32(argv[5], 0));
         return true;
      }
      return false;
   }

   char* formatFloats(const F32* values, U32 count)
   {
      // The longest F32 prints as 39 digits, a point and 6 decimals; with sign and leading space
      // that is 48 characters, so 64 per value leaves room for the terminator.
      const U32 size = 64 * count;
      char* out = Con::allocReturnBuffer(size);
      out[0] = 0;
      U32 used = 0;
      for (U32 i = 0; i < count && used < size; ++i)
      {
         // snprintf returns the length it wanted, which may exceed the space given; the loop's
         // used < size test keeps size - used from wrapping below zero.
         const int n = std::snprintf(out + used, size - used, i ? " %f" : "%f", values[i]);
         if (n < 0)
            break;
         used += U32(n);
      }
      return out;
   }
}

CONSOLE_METHOD(z2dSceneWindow, setCurrentCameraArea, void, 3, 6, "(x1 y1 x2 y2) - Frames that world rectangle.")
{
   Point2F a, b;
   if (!readCorners(argc, argv, a, b))
   {
      Con::warn("z2dSceneWindow::setCurrentCameraArea() - Invalid number of parameters!");
      return;
   }
   // The corners may come in any order: (10, 5) and (2, 1) become point (2, 1) with extent 8 by 4.
   object->setCurrentCameraArea(
      RectF(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
}

CONSOLE_METHOD(z2dSceneWindow, getCurrentCameraArea, const char*, 2, 2, "() - The current area as x1 y1 x2 y2.")
{
   const RectF& area = object->getCurrentCamera().area;
   // The far corner is returned, not the extent, so the string fits setCurrentCameraArea's
   // one-argument form. Zoom is not applied: an area 100 wide at zoom 2 reports 100 though 50 is
   // shown.
   const F32 values[4] = {area.point.x, area.point.y, area.point.x + area.extent.x, area.point.y + area.extent.y};
   return formatFloats(values, 4);
}

CONSOLE_METHOD(z2dSceneWindow, getCurrentCameraSize, const char*, 2, 2, "() - The current area's width and height.")
{
   const RectF& area = object->getCurrentCamera().area;
   const F32 values[2] = {area.extent.x, area.extent.y};
   return formatFloats(values, 2);
}

CONSOLE_METHOD(z2dSceneWindow, setCurrentCameraPosition, void, 3, 6, "(x y [w h]) - Centres the camera.")
{
   const RectF& area = object->getCurrentCamera().area;
   // The current extent is the default size, so a bare x y recentres the camera without resizing
   // its area.
   Point2F centre, size(area.extent.x, area.extent.y);
   if (!readPosition(argc, argv, centre, size))
   {
      Con::warn("z2dSceneWindow::setCurrentCameraPosition() - Invalid number of parameters!");
      return;
   }
   object->setCurrentCameraPosition(centre.x, centre.y, size.x, size.y);
}

CONSOLE_METHOD(z2dSceneWindow, getCurrentCameraPosition, const char*, 2, 2, "() - The centre of the current area.")
{
   const RectF& area = object->getCurrentCamera().area;
   const F32 values[2] = {area.point.x + area.extent.x * 0.5f, area.point.y + area.extent.y * 0.5f};
   return formatFloats(values, 2);
}

CONSOLE_METHOD(z2dSceneWindow, setCurrentCameraZoom, void, 3, 3, "(zoomFactor)")
{
   // Text that is not a number reads as 0, which calculateCameraView shows as a 1 by 1 view. The
   // call also overwrites the whole target camera, so set the current camera before the target.
   object->setCurrentCameraZoom(F32(std::atof(argv[2])));
}

CONSOLE_METHOD(z2dSceneWindow, getCurrentCameraZoom, F32, 2, 2, "() - The current zoom.")
{
   return object->getCurrentCamera().zoom;
}

// Setting a target stops a running move where it stands, so the target is set first and
// startCameraMove called after it.
CONSOLE_METHOD(z2dSceneWindow, setTargetCameraArea, void, 3, 6, "(x1 y1 x2 y2) - Where the next move goes.")
{
   Point2F a, b;
   if (!readCorners(argc, argv, a, b))
   {
      Con::warn("z2dSceneWindow::setTargetCameraArea() - Invalid number of parameters!");
      return;
   }
   // The corners are counted inclusively here, one unit more than setCurrentCameraArea makes.
   object->setTargetCameraArea(RectF(a.x, a.y, b.x - a.x + 1.0f, b.y - a.y + 1.0f));
}

CONSOLE_METHOD(z2dSceneWindow, setTargetCameraPosition, void, 3, 6, "(x y [w h]) - Centres the next move.")
{
   const RectF& area = object->getCurrentCamera().area;
   Point2F centre, size(area.extent.x, area.extent.y);
   if (!readPosition(argc, argv, centre, size))
   {
      Con::warn("z2dSceneWindow::setTargetCameraPosition() - Invalid number of parameters!");
      return;
   }
   object->setTargetCameraPosition(centre.x, centre.y, size.x, size.y);
}

CONSOLE_METHOD(z2dSceneWindow, setTargetCameraZoom, void, 3, 3, "(zoomFactor)")
{
   // Works on a mounted camera too, where target areas are refused: the target area is first
   // matched to the current one, so startCameraMove accepts the move.
   object->setTargetCameraZoom(F32(std::atof(argv[2])));
}

CONSOLE_METHOD(z2dSceneWindow, setCameraInterpolationTime, void, 3, 3, "(seconds)")
{
   object->setCameraInterpolationTime(F32(std::atof(argv[2])));
}

CONSOLE_METHOD(z2dSceneWindow, setCameraInterpolationMode, void, 3, 3, "(LINEAR|SIGMOID)")
{
   object->setCameraInterpolationMode(z2dSceneWindow::interpolationModeFromName(argv[2]));
}

CONSOLE_METHOD(z2dSceneWindow, startCameraMove, void, 2, 3, "([seconds]) - Moves to the target camera.")
{
   // A time given here replaces the stored interpolation time once a move starts, so it becomes
   // the default of later calls. Below 0.0001 the camera lands at once.
   object->startCameraMove(argc > 2 ? F32(std::atof(argv[2])) : object->getCameraInterpolationTime());
}

CONSOLE_METHOD(z2dSceneWindow, stopCameraMove, void, 2, 2, "() - Stops where the camera is.")
{
   object->stopCameraMove();
}

CONSOLE_METHOD(z2dSceneWindow, completeCameraMove, void, 2, 2, "() - Jumps to the target.")
{
   // Acts only on a running move; a target that was set but not started stays pending.
   object->completeCameraMove();
}

CONSOLE_METHOD(z2dSceneWindow, undoCameraMove, void, 2, 3, "([seconds]) - Moves back to where the last move began.")
{
   // Each undo takes one start camera off the history and records none, so repeated calls step
   // further back, through at most 64 moves.
   object->undoCameraMove(argc > 2 ? F32(std::atof(argv[2])) : object->getCameraInterpolationTime());
}

CONSOLE_METHOD(z2dSceneWindow, getIsCameraMoving, bool, 2, 2, "()")
{
   return object->getIsCameraMoving();
}

CONSOLE_METHOD(z2dSceneWindow, getIsCameraMounted, bool, 2, 2, "()")
{
   return object->getIsCameraMounted();
}

CONSOLE_METHOD(z2dSceneWindow, startCameraShake, void, 4, 4, "(magnitude, seconds) - Magnitude in pixels.")
{
   // The magnitude falls evenly over the time: 10 over 2 seconds loses 5 a second. Both values at
   // zero stop the shake.
   object->startCameraShake(F32(std::atof(argv[2])), F32(std::atof(argv[3])));
}

CONSOLE_METHOD(z2dSceneWindow, stopCameraShake, void, 2, 2, "()")
{
   object->stopCameraShake();
}

CONSOLE_METHOD(z2dSceneWindow, mount, void, 3, 7, "(sceneObject, [offsetX / offsetY], [mountForce], [sendToMount?])")
{
   z2dSceneObject* target = dynamic_cast<z2dSceneObject*>(Sim::findObject(argv[2]));
   if (!target)
   {
      Con::warn("z2dSceneWindow::mount() - Couldn't find/Invalid object '%s'.", argv[2]);
      return;
   }
   Point2F offset(0, 0);
   S32 next = 3;
   if (argc > 3)
   {
      // A packed offset, force and send make at most argc 6, so argc 7 means x and y came
      // separately. After "0 5" the force is argv[4]; after 0 and 5 it is argv[5].
      if (getWordElementCount(argv[3]) == 2 && argc < 7)
      {
         offset.set(getWordElementF32(argv[3], 0), getWordElementF32(argv[3], 1));
         next = 4;
      }
      else
      {
         if (argc < 5)
         {
            Con::warn("z2dSceneWindow::mount() - Invalid number of parameters!");
            return;
         }
         offset.set(getWordElementF32(argv[3], 0), getWordElementF32(argv[4], 0));
         next = 5;
      }
   }
   // Force 0 holds the camera rigidly on the mount node. Otherwise each update closes elapsed
   // times force of the gap, so 5 over 0.032 seconds closes 16 percent.
   const F32 force = argc > next ? F32(std::atof(argv[next])) : 0.0f;
   const bool send = argc > next + 1 ? Str::toBool(argv[next + 1]) : true;
   object->mountCamera(target, offset, force, send);
}

CONSOLE_METHOD(z2dSceneWindow, dismount, void, 2, 2, "() - Frees the camera from its object.")
{
   object->dismountCamera();
}

CONSOLE_METHOD(z2dSceneWindow, setViewLimitOn, void, 3, 6, "(minX minY maxX maxY) - Keeps the view inside.")
{
   Point2F a, b;
   if (!readCorners(argc, argv, a, b))
   {
      Con::warn("z2dSceneWindow::setViewLimitOn() - Invalid number of parameters!");
      return;
   }
   // Either corner order works. The limit shifts the derived view, not the area: within 0 to 100,
   // a view from 90 to 110 becomes 80 to 100, and one 120 wide is centred from -10 to 110.
   object->setViewLimitOn(a, b);
}

CONSOLE_METHOD(z2dSceneWindow, setViewLimitOff, void, 2, 2, "()")
{
   // The area itself was never clamped, so the unlimited view returns the next time the view is
   // calculated.
   object->setViewLimitOff();
}
