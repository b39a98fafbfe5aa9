/*
 * Runs the scroll cycle of the first child by elapsed time. A cycle starts in resetChild, reached
 * when a child is added or resized, when the control is resized and when the reset delay has run
 * out; it places the child and sets mChildY, mElapsed and mScrolling, which advanceTime then works
 * from. Resizing runs scripts that may delete objects, so pointers are checked again afterwards.
 */
#include "gui/containers/guiAutoScrollCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_CONOBJECT(GuiAutoScrollCtrl);

GuiAutoScrollCtrl::GuiAutoScrollCtrl()
{
   mIsContainer = true;
}

void GuiAutoScrollCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("startDelay", TypeF32, Offset(mStartDelay, GuiAutoScrollCtrl));
   addField("resetDelay", TypeF32, Offset(mResetDelay, GuiAutoScrollCtrl));
   addField("childBorder", TypeS32, Offset(mChildBorder, GuiAutoScrollCtrl));
   addField("scrollSpeed", TypeF32, Offset(mScrollSpeed, GuiAutoScrollCtrl));
   addField("tickCallback", TypeBool, Offset(mTickCallback, GuiAutoScrollCtrl));
}

void GuiAutoScrollCtrl::resetChild(GuiControl* child)
{
   if (mResetting)
      return;
   mResetting = true;
   const S64 border = mChildBorder;
   // Worked out in 64 bits so a huge border cannot overflow. A control 100 wide with a border of
   // 10 gives 80; a border of 60 gives -20.
   const S32 width = S32(std::clamp<S64>(S64(mExtent.x) - 2 * border, -GuiMaxCoordinate, GuiMaxCoordinate));
   // The child's resize callbacks may delete it, or this control.
   const CheckedObjectPtr self(this);
   const CheckedObjectPtr held(child);
   child->resize(Point2I(mChildBorder, mChildBorder), Point2I(width, child->getExtent().y));
   if (!self)
      return;
   mResetting = false;
   if (!held)
   {
      mScrolling = false;
      return;
   }

   mChildY = F32(child->getPosition().y);
   // Strictly less: in a control 100 high with the child at 10, a child 90 high ends exactly at
   // 100 and rests, one 91 high scrolls.
   mScrolling = F64(mExtent.y) < F64(child->getExtent().y) + F64(mChildY);
   mElapsed = 0.0f;
}

void GuiAutoScrollCtrl::onChildAdded(GuiControl* child)
{
   resetChild(child);
}

void GuiAutoScrollCtrl::onChildRemoved(GuiControl* child)
{
   mScrolling = false;
}

void GuiAutoScrollCtrl::childResized(GuiControl* child)
{
   const CheckedObjectPtr self(this);
   const CheckedObjectPtr held(child);
   Parent::childResized(child);
   if (self && held)
      resetChild(child);
}

void GuiAutoScrollCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   // Resizing raises script callbacks that may delete any child or this control: children
   // deleted before their turn are passed over, and the walk stops once this control is gone.
   const CheckedObjectPtr self(this);
   Parent::resize(newPosition, newExtent);
   if (!self)
      return;
   const std::vector<CheckedObjectPtr> children(begin(), end());
   for (const CheckedObjectPtr& held : children)
   {
      if (GuiControl* child = dynamic_cast<GuiControl*>(held.get()))
         resetChild(child);
      if (!self)
         return;
   }
}

void GuiAutoScrollCtrl::processTick()
{
   if (mTickCallback && isMethod("onTick"))
      Con::executeArgs(this, 1, "onTick");
}

void GuiAutoScrollCtrl::advanceTime(F32 timeDelta)
{
   if (!mScrolling)
      return;
   // mElapsed stands still while the child moves, so the two delays can simply be added: with 3
   // and 5 seconds it waits just under 3, then runs on past 8 once the child is out.
   if (mElapsed + timeDelta < mStartDelay)
   {
      mElapsed += timeDelta;
      return;
   }
   GuiControl* child = empty() ? nullptr : dynamic_cast<GuiControl*>(at(0));
   if (!child)
      return;

   const S64 bottom = S64(child->getPosition().y) + child->getExtent().y;
   if (bottom < S64(mExtent.y) - mChildBorder)
   {
      // Past the end: the reset delay counts from here.
      mElapsed += timeDelta;
      if (mStartDelay + mResetDelay < mElapsed)
         resetChild(child);
      return;
   }
   // Kept as a fraction because the stored position is whole: at speed 1 and 0.016 seconds a
   // frame, a step is only 0.016.
   mChildY -= timeDelta * mScrollSpeed;
   child->storePosition(Point2I(child->getPosition().x, clampRealToGuiCoordinate(mChildY)));
   child->setDirty();
}
