#pragma once
// GuiFilterCtrl: an editable response curve from 0..1 to 0..1. Its knots are evenly spaced from
// left (0) to right (1) and joined by a Catmull-Rom spline; a click or drag sets the nearest knot
// from the mouse height, and releasing the mouse runs the control's command.

#include "gui/core/guiControl.h"
#include "core/tVector.h"

class GuiFilterCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiFilterCtrl();
   DECLARE_CONOBJECT(GuiFilterCtrl);
   static void registerPersistentFields();

   bool onWake() override;
   void onPreRender() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;

   /// The curve at x (clamped to 0..1), clamped to 0..1; 0 with fewer than two knots.
   F32 evaluate(F32 x) const;
   /// Knot i = i / (count - 1); a single knot is 0.
   void identity();
   /// The knots become the values, and "controlPoints" their count.
   void set(const Vector<F32>& values);
   const Vector<F32>& getKnots() const { return mFilter; }
   S32 getActiveKnot() const { return mActiveKnot; }

private:
   /// Resizes the knots to "controlPoints" (a negative count is 0) and resets them to the
   /// identity when the two differ; true when it did.
   bool syncKnotCount();
   /// Sets the active knot (chosen anew when `choose`) from a point in control coordinates.
   void setKnotFromMouse(Point2I point, bool choose);

   S32 mControlPoints = 7;
   Vector<F32> mFilter;
   S32 mActiveKnot = 0;
};
