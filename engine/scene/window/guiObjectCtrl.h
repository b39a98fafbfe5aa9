#pragma once
// guiZ2DObjectCtrl: a button that shows one scene object, scaled into the control inside a margin
// and letterboxed to keep its proportions, with a shadowed caption over it. It suits selection
// palettes and inventories: a radio button by default, drawn from its profile in four states,
// raising plain mouse callbacks (a double click included) for scripts.
//
// The object need not be in any scene window: the control sets up a projection of its own and
// calls the object's renderObject. It holds the object through a watched reference, so deleting
// the object blanks the control and clears its `sceneObject` field at the next render.

#include "scene/object/sceneObject.h"
#include "core/ownedText.h"
#include "gui/controls/guiButtonCtrl.h"

class guiZ2DObjectCtrl : public GuiButtonCtrl
{
   typedef GuiButtonCtrl Parent;

public:
   guiZ2DObjectCtrl();
   DECLARE_CONOBJECT(guiZ2DObjectCtrl);
   static void registerPersistentFields();

   void inspectPostApply() override;
   bool onWake() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;

   /// Shows the scene object of that name or id; anything else shows nothing.
   void setSceneObject(const char* name);
   z2dSceneObject* getSceneObject() const { return mWatchedObject; }
   const char* getSceneObjectName() const { return mSceneObjectName; }
   void setCaption(const char* caption);

   /// The viewport the object is drawn into for a control rectangle: the rectangle shrunk by the
   /// margin and narrowed to the object's proportions, centred. False when nothing can be drawn
   /// (no inner area, or an object without width or height).
   static bool objectViewport(const RectI& bounds, S32 margin, const Point2F& objectSize, RectI& viewport);

private:
   void renderObjectInto(const RectI& inner);

   const char* mSceneObjectName;
   WatchedObjectPtr<z2dSceneObject> mWatchedObject;
   S32 mRenderMargin = 0;
   /// The control's own copy: a caption that shows a changing value is set anew again and again.
   OwnedText mCaption;
   bool mUseBitmapArray = false;
};
