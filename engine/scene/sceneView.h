#pragma once
// z2dSceneView: what the scene asks of a window that shows it. The window is a GUI control that
// sits above the scene; the graph, its objects and the kinds reach "their rendering window", a
// camera mounted on an object and a window an attached control lives in through this interface,
// never through the control's header.

#include "math/mPoint2.h"
#include "platform/types.h"

class SimObject;
class z2dSceneGraph;
class z2dSceneObject;

class z2dSceneView
{
public:
   /// The window as an object of the simulation, for references that must notice its deletion.
   virtual SimObject* getViewObject() = 0;
   /// The scene the window shows, or null.
   virtual z2dSceneGraph* getSceneGraph() const = 0;

   /// The current camera's world units per window pixel.
   virtual Point2F getWorldPerPixel() const = 0;
   /// Brings the current camera's view up to date with the window's extent.
   virtual void calculateCurrentView() = 0;
   /// A world point in window pixels, and a window pixel in canvas pixels.
   virtual Point2F worldToWindowPoint(const Point2F& worldPoint) const = 0;
   virtual Point2I windowToCanvasPoint(const Point2I& windowPoint) = 0;

   /// A camera mounted on an object follows it: each tick, each frame between ticks, and it lets
   /// go of an object that leaves its scene.
   virtual void updateMountedCamera(F32 elapsed) = 0;
   virtual void interpolateMountedCamera(F32 fraction) = 0;
   virtual void dismountMe(z2dSceneObject* object) = 0;

protected:
   ~z2dSceneView() = default;
};
