#include "gui/containers/guiAutoScrollCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"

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
   const S32 width = S32(std::clamp<S64>(S64(mExtent.x) - 2 * border, -GuiMaxCoordinate, GuiMaxCoordinate));
   child->resize(Point2I(mChildBorder, mChildBorder), Point2I(width, child->getExtent().y));
   mResetting = false;

   mChildY = F32(child->getPosition().y);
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
   Parent::childResized(child);
   resetChild(child);
}

void GuiAutoScrollCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   Parent::resize(newPosition, newExtent);
   std::vector<SimObject*> children(begin(), end());
   for (SimObject* object : children)
      if (GuiControl* child = dynamic_cast<GuiControl*>(object))
         resetChild(child);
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
   mChildY -= timeDelta * mScrollSpeed;
   child->storePosition(Point2I(child->getPosition().x, clampRealToGuiCoordinate(mChildY)));
   child->setDirty();
}
