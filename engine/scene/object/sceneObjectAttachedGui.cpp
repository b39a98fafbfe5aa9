// A GUI control that follows a scene object through a scene window: attaching it moves it into
// the window, and each tick and frame it is placed over the object. The window's conversion of
// world points to its own pixels places it.
#include "scene/object/sceneObject.h"
#include "scene/sceneView.h"
#include "console/console.h"
#include "console/consoleObject.h"
#include "core/stringFunctions.h"
#include "gui/core/guiControl.h"
#include "sim/simManager.h"

#include <cmath>

namespace
{
   /// A control of the scene-window class or one derived from it.
   GuiControl* asSceneWindow(SimObject* object)
   {
      GuiControl* control = dynamic_cast<GuiControl*>(object);
      const AbstractClassRep* windowClass = AbstractClassRep::findClassRep("z2dSceneWindow");
      if (!control || !windowClass || !AbstractClassRep::isSubclassOf(control->getClassRep(), windowClass))
         return nullptr;
      return control;
   }
}

void z2dSceneObject::attachGui(GuiControl* control, GuiControl* sceneWindow, bool sizeControl)
{
   mAttachedGuiControl = control;
   mAttachedGuiWindow = sceneWindow;
   mAttachedGuiSizeControl = sizeControl;
   if (!control || !sceneWindow || control == sceneWindow || control->getParent() == sceneWindow)
      return;
   // A control cannot hold its own ancestor.
   for (GuiControl* walk = sceneWindow; walk; walk = walk->getParent())
      if (walk == control)
         return;
   if (GuiControl* parent = control->getParent())
      parent->removeObject(control);
   sceneWindow->addObject(control);
}

void z2dSceneObject::detachGui()
{
   mAttachedGuiControl = nullptr;
   mAttachedGuiWindow = nullptr;
}

GuiControl* z2dSceneObject::getAttachedGuiControl() const
{
   return static_cast<GuiControl*>(mAttachedGuiControl.get());
}

GuiControl* z2dSceneObject::getAttachedGuiWindow() const
{
   return static_cast<GuiControl*>(mAttachedGuiWindow.get());
}

void z2dSceneObject::updateAttachedGui()
{
   GuiControl* control = getAttachedGuiControl();
   z2dSceneView* window = dynamic_cast<z2dSceneView*>(getAttachedGuiWindow());
   if (!control || !window)
      return;
   // Only a window showing this object's scene can place the control over it; one showing
   // another scene would move the control by an unrelated camera, so the attachment ends.
   if (window->getSceneGraph() != getSceneGraph())
   {
      Con::warn("z2dSceneObject::updateAttachedGui() - z2dSceneWindow is not attached to my z2dSceneGraph!");
      detachGui();
      return;
   }
   window->calculateCurrentView();
   auto toPixel = [](F32 v) { return S32(std::fmax(-1.0e9f, std::fmin(1.0e9f, std::isfinite(v) ? v : 0.0f))); };
   // The world clip bounds the object as it is turned, so a sized control covers all of it.
   const Point2F clipMin(mWorldClipMinX, mWorldClipMinY), clipMax(mWorldClipMaxX, mWorldClipMaxY);
   Point2I position, extent;
   if (mAttachedGuiSizeControl)
   {
      const Point2F topLeft = window->worldToWindowPoint(clipMin);
      const Point2F bottomRight = window->worldToWindowPoint(clipMax);
      position.set(toPixel(topLeft.x), toPixel(topLeft.y));
      extent.set(toPixel(bottomRight.x - topLeft.x), toPixel(bottomRight.y - topLeft.y));
   }
   else
   {
      const Point2F centre = window->worldToWindowPoint((clipMin + clipMax) * 0.5f);
      extent = control->getExtent();
      position.set(toPixel(centre.x - F32(extent.x / 2)), toPixel(centre.y - F32(extent.y / 2)));
   }
   if (position != control->getPosition() || extent != control->getExtent())
      control->resize(position, extent);
}

CONSOLE_METHOD(z2dSceneObject, attachGui, void, 4, 5,
               "(guiControl, sceneWindow, [sizeControl]) - Keeps the control over the object in the window.")
{
   GuiControl* control = dynamic_cast<GuiControl*>(Sim::findObject(argv[2]));
   if (!control)
   {
      Con::warn("z2dSceneObject::attachGui() - Couldn't find GuiControl %s!", argv[2]);
      return;
   }
   GuiControl* window = asSceneWindow(Sim::findObject(argv[3]));
   if (!window)
   {
      Con::warn("z2dSceneObject::attachGui() - Couldn't find z2dSceneWindow %s!", argv[3]);
      return;
   }
   object->attachGui(control, window, argc > 4 && Str::toBool(argv[4]));
}

CONSOLE_METHOD(z2dSceneObject, detachGui, void, 2, 2, "() - Lets the attached control stay where it is.")
{
   object->detachGui();
}
