#include "scene/window/guiObjectCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "gui/core/guiPainters.h"
#include "platform/profiler.h"
#include "sim/checkedObjectPtr.h"
#include "sim/simManager.h"

#include <cmath>
#include <cstdio>

IMPLEMENT_CONOBJECT(guiZ2DObjectCtrl);

namespace
{
   // The states of the profile's bitmap array, four sets of nine pieces.
   enum BackgroundState : S32
   {
      StateNormal = 1,
      StateHighlighted = 2,
      StatePressed = 3,
      StateObjectArea = 4,
   };

   RectI shrunk(const RectI& rect, S32 margin)
   {
      return RectI(rect.point.x + margin, rect.point.y + margin, rect.extent.x - 2 * margin, rect.extent.y - 2 * margin);
   }
}

guiZ2DObjectCtrl::guiZ2DObjectCtrl()
{
   mSceneObjectName = StringTable->insert("");
   mButtonType = ButtonTypeRadio;
   mStateOn = false;
}

void guiZ2DObjectCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   beginFieldGroup("guiZ2DObjectCtrl");
   addField("renderMargin", TypeS32, Offset(mRenderMargin, guiZ2DObjectCtrl));
   addField("sceneObject", TypeString, Offset(mSceneObjectName, guiZ2DObjectCtrl));
   endFieldGroup("guiZ2DObjectCtrl");
}

void guiZ2DObjectCtrl::inspectPostApply()
{
   // The editor's "onControlInspectPostApply" and the control's "onWake" may delete it.
   const CheckedObjectPtr self(this);
   Parent::inspectPostApply();
   if (!self)
      return;
   // The field was edited as text: take the object it now names.
   setSceneObject(mSceneObjectName);
}

bool guiZ2DObjectCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   mUseBitmapArray = mProfile && mProfile->createBitmapArray() > 35;
   setActive(true);
   return true;
}

void guiZ2DObjectCtrl::setSceneObject(const char* name)
{
   mWatchedObject = nullptr;
   mSceneObjectName = StringTable->insert(name ? name : "");
   if (mSceneObjectName[0] != '\0')
      mWatchedObject = dynamic_cast<z2dSceneObject*>(Sim::findObject(mSceneObjectName));
   setDirty();
}

void guiZ2DObjectCtrl::setCaption(const char* caption)
{
   mCaption.assign(caption);
   setDirty();
}

// ---- drawing -------------------------------------------------------------------------------------

bool guiZ2DObjectCtrl::objectViewport(const RectI& bounds, S32 margin, const Point2F& objectSize, RectI& viewport)
{
   // A margin of half the control or more leaves no area, and an object without width or height
   // has no proportions: either would divide by zero below.
   const RectI inner = shrunk(bounds, margin);
   if (inner.extent.x <= 0 || inner.extent.y <= 0)
      return false;
   const F32 width = std::fabs(objectSize.x);
   const F32 height = std::fabs(objectSize.y);
   if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) || !std::isfinite(height))
      return false;
   // The object keeps its proportions in any area: it fills the area's width or its height,
   // whichever it reaches first, centred along the other. (Shrinking only the side the object is
   // shorter on, whatever the area's shape, would stretch it in a control that is not square.)
   viewport = inner;
   if (width * F32(inner.extent.y) > height * F32(inner.extent.x))
   {
      viewport.extent.y = S32(F32(inner.extent.x) * (height / width));
      viewport.point.y = inner.point.y + (inner.extent.y - viewport.extent.y) / 2;
   }
   else
   {
      viewport.extent.x = S32(F32(inner.extent.y) * (width / height));
      viewport.point.x = inner.point.x + (inner.extent.x - viewport.extent.x) / 2;
   }
   return viewport.extent.x > 0 && viewport.extent.y > 0;
}

void guiZ2DObjectCtrl::renderObjectInto(const RectI& inner)
{
   z2dSceneObject* object = mWatchedObject;
   const Point2F* corners = object->getWorldCorners();
   F32 left = corners[0].x, right = corners[1].x;
   F32 top = corners[0].y, bottom = corners[2].y;
   // A flipped object's corners run the other way.
   if (left > right)
      std::swap(left, right);
   if (top > bottom)
      std::swap(top, bottom);

   RectI viewport;
   if (!objectViewport(inner, 0, Point2F(right - left, bottom - top), viewport))
      return;

   const RectI savedClip = dglGetClipRect();
   // World y grows downward, as window y does: bottom is the larger value.
   dglPushWorldView(left, top, right, bottom, viewport);

   const RectF world(left, top, right - left, bottom - top);
   object->renderObject(world, world);

   dglPopWorldView();
   // The GUI's own drawing continues in window coordinates under the clip it had.
   dglSetClipRect(savedClip);
}

void guiZ2DObjectCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   PROFILE_SCOPE(guiZ2DObjectCtrl_onRender);
   const RectI bounds(offset, mExtent);
   const bool opaque = mProfile && mProfile->mOpaque;
   if (opaque)
   {
      if (mDepressed || mStateOn)
      {
         if (mUseBitmapArray)
            renderBitmapArrayBorder(bounds, StatePressed, mProfile);
         else
            dglFillRect(bounds, mProfile->mFillColorHL);
      }
      else if (mMouseOver)
      {
         if (mUseBitmapArray)
            renderBitmapArrayBorder(bounds, StateHighlighted, mProfile);
         else
            dglFillRect(bounds, mProfile->mFillColorHL);
      }
      else if (mUseBitmapArray)
         renderBitmapArrayBorder(bounds, StateNormal, mProfile);
      else
         dglFillRect(bounds, mProfile->mFillColor);
   }

   if (mWatchedObject)
   {
      const RectI inner = shrunk(bounds, mRenderMargin);
      if (inner.extent.x > 0 && inner.extent.y > 0)
      {
         if (opaque)
         {
            if (mUseBitmapArray)
               renderBitmapArrayBorder(inner, StateObjectArea, mProfile);
            else
               dglFillRect(inner, mProfile->mFillColorNA);
         }
         renderObjectInto(inner);
      }
   }
   else
      mSceneObjectName = StringTable->insert("");

   if (mProfile && mCaption[0] != '\0')
   {
      // A black copy one pixel up and left of the caption is its shadow.
      dglSetBitmapTint(ColorI(0, 0, 0, 255).toColorF());
      renderJustifiedText(Point2I(offset.x + 1, offset.y + 1 + mExtent.y / 8), Point2I(mExtent.x - 2, mExtent.y - 2),
                          mCaption);
      dglSetBitmapTint(mProfile->mFontColors[GuiControlProfile::FontColor].toColorF());
      renderJustifiedText(Point2I(offset.x + 2, offset.y + 2 + mExtent.y / 8), Point2I(mExtent.x - 4, mExtent.y - 4),
                          mCaption);
   }
   renderChildren(offset, updateRect);
}

// ---- input ---------------------------------------------------------------------------------------
// Each handler raises its script callback first; the callback may delete the object shown or the
// control itself, so the control is watched and nothing of it is touched once it is gone.

void guiZ2DObjectCtrl::onMouseDown(const GuiEvent& event)
{
   WatchedObjectPtr<guiZ2DObjectCtrl> alive(this);
   Con::executeArgs(this, 1, "onMouseDown");
   if (alive)
      Parent::onMouseDown(event);
}

void guiZ2DObjectCtrl::onMouseUp(const GuiEvent& event)
{
   WatchedObjectPtr<guiZ2DObjectCtrl> alive(this);
   const bool wasPressed = mDepressed;
   Con::executeArgs(this, 1, "onMouseUp");
   if (!alive)
      return;
   // Every second click of a run is a double click: 2, 4, ... but not 3.
   if (wasPressed && event.mouseClickCount > 0 && event.mouseClickCount % 2 == 0)
   {
      Con::executeArgs(this, 1, "onDoubleClick");
      if (!alive)
         return;
   }
   Parent::onMouseUp(event);
}

void guiZ2DObjectCtrl::onMouseDragged(const GuiEvent& event)
{
   Con::executeArgs(this, 1, "onMouseDragged");
}

void guiZ2DObjectCtrl::onMouseEnter(const GuiEvent& event)
{
   WatchedObjectPtr<guiZ2DObjectCtrl> alive(this);
   Con::executeArgs(this, 1, "onMouseEnter");
   if (alive)
      Parent::onMouseEnter(event);
}

void guiZ2DObjectCtrl::onMouseLeave(const GuiEvent& event)
{
   WatchedObjectPtr<guiZ2DObjectCtrl> alive(this);
   Con::executeArgs(this, 1, "onMouseLeave");
   if (alive)
      Parent::onMouseLeave(event);
}

// ---- script interface ----------------------------------------------------------------------------

CONSOLE_METHOD(guiZ2DObjectCtrl, setSceneObject, void, 3, 3, "(object) - Shows the scene object of that name or id.")
{
   object->setSceneObject(argv[2]);
}

CONSOLE_METHOD(guiZ2DObjectCtrl, getSceneObject, const char*, 2, 2, "() - Returns the id of the object shown, \"\" without one.")
{
   z2dSceneObject* shown = object->getSceneObject();
   if (!shown)
      return "";
   char* buffer = Con::allocReturnBuffer(16);
   std::snprintf(buffer, 16, "%u", U32(shown->getId()));
   return buffer;
}

CONSOLE_METHOD(guiZ2DObjectCtrl, setCaption, void, 3, 3, "(caption) - Sets the text drawn over the object.")
{
   object->setCaption(argv[2]);
}
