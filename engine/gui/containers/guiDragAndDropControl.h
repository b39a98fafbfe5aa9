#pragma once
// Carries its child (the payload) under the mouse pointer. A script makes it around the payload,
// puts it on the canvas and starts the drag; while the mouse is dragged the control follows the
// pointer and tells the controls under it by script callbacks that something enters, moves over,
// leaves or is dropped on them. Only controls whose scripts define the callback take part: the
// search goes up from the control under the pointer to the first ancestor that answers.

#include "gui/core/guiControl.h"

class GuiDragAndDropControl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiDragAndDropControl);
   static void registerPersistentFields();

   void onMouseUp(const GuiEvent& event) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;

   /// Takes the mouse (from whoever held it) and remembers where the pointer holds the control.
   void startDragging(Point2I grabOffset = Point2I(0, 0));

   GuiControl* getPayload();
   /// The control the pointer last entered, or null.
   GuiControl* getLastTarget() const { return mLastTarget; }

private:
   /// The control under the point, or the first of its ancestors, whose script defines the
   /// callback; null without a payload or parent.
   GuiControl* findDragTarget(const Point2I& canvasPoint, const char* callback);
   /// Raises the callback with the payload and the drop point on the target, when it defines it.
   void sendDragEvent(GuiControl* target, const char* callback);

   Point2I mGrabOffset{0, 0};
   bool mDeleteOnMouseUp = false;
   WatchedObjectPtr<GuiControl> mLastTarget;
};
