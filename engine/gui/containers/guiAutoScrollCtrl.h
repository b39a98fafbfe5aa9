#pragma once
// A credits roll: the child is laid out at a border inside the control, rests for a start delay,
// then moves up at a constant speed (by elapsed time, not by frames) until its bottom has passed
// the control's bottom border, rests for a reset delay and starts over. A child that fits stays
// where it is. On request it raises "onTick" on every 32 ms step.

#include "gui/core/guiTickCtrl.h"

class GuiAutoScrollCtrl : public GuiTickCtrl
{
   typedef GuiTickCtrl Parent;

public:
   GuiAutoScrollCtrl();
   DECLARE_CONOBJECT(GuiAutoScrollCtrl);
   static void registerPersistentFields();

   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void childResized(GuiControl* child) override;
   void onChildRemoved(GuiControl* child) override;
   void onChildAdded(GuiControl* child) override;

   void interpolateTick(F32 delta) override {}
   void processTick() override;
   void advanceTime(F32 timeDelta) override;

   bool isScrolling() const { return mScrolling; }

private:
   /// Puts the child at the border, as wide as the room, and starts the cycle over.
   void resetChild(GuiControl* child);

   F32 mStartDelay = 3.0f;
   F32 mResetDelay = 5.0f;
   S32 mChildBorder = 10;
   F32 mScrollSpeed = 1.0f;
   bool mTickCallback = false;

   bool mScrolling = false;
   F32 mElapsed = 0.0f;
   F32 mChildY = 0.0f;
   /// Set while a reset resizes the child: a child that reports every resize, changed or not,
   /// would otherwise be reset again from inside its own resize.
   bool mResetting = false;
};
