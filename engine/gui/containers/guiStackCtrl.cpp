#include "gui/containers/guiStackCtrl.h"

#include "console/console.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>

IMPLEMENT_CONOBJECT(GuiStackControl);

namespace
{
const FieldEnumTable::Entry gStackingTypeEntries[] = {
   {GuiStackControl::stackingTypeVert, "Vertical"},
   {GuiStackControl::stackingTypeHoriz, "Horizontal"},
   {GuiStackControl::stackingTypeDyn, "Dynamic"},
};
const FieldEnumTable gStackingTypeTable = {3, gStackingTypeEntries};

const FieldEnumTable::Entry gHorizStackingEntries[] = {
   {GuiStackControl::horizStackLeft, "Left to Right"},
   {GuiStackControl::horizStackRight, "Right to Left"},
};
const FieldEnumTable gHorizStackingTable = {2, gHorizStackingEntries};

const FieldEnumTable::Entry gVertStackingEntries[] = {
   {GuiStackControl::vertStackTop, "Top to Bottom"},
   {GuiStackControl::vertStackBottom, "Bottom to Top"},
};
const FieldEnumTable gVertStackingTable = {2, gVertStackingEntries};
} // namespace

GuiStackControl::GuiStackControl()
{
   mMinExtent.set(24, 24);
   mIsContainer = true;
}

void GuiStackControl::registerPersistentFields()
{
   // The stacking fields come first, so editors and saved files list them before the inherited ones.
   beginFieldGroup("Stacking");
   addField("StackingType", TypeEnum, Offset(mStackingType, GuiStackControl), 1, &gStackingTypeTable);
   addField("HorizStacking", TypeEnum, Offset(mHorizStacking, GuiStackControl), 1, &gHorizStackingTable);
   addField("VertStacking", TypeEnum, Offset(mVertStacking, GuiStackControl), 1, &gVertStackingTable);
   addField("Padding", TypeS32, Offset(mPadding, GuiStackControl));
   endFieldGroup("Stacking");
   Parent::registerPersistentFields();
}

bool GuiStackControl::onWake()
{
   if (!Parent::onWake())
      return false;
   // A child's resize callback may delete the stack while it is laid out.
   const CheckedObjectPtr self(this);
   updateStack();
   return self.isAlive();
}

bool GuiStackControl::reorderObject(SimObject* object, SimObject* target)
{
   if (!Parent::reorderObject(object, target))
      return false;
   childListChanged();
   return true;
}

void GuiStackControl::addObject(SimObject* object)
{
   // The child's "onWake" or "onSleep" may delete the stack.
   const CheckedObjectPtr self(this);
   Parent::addObject(object);
   if (self)
      childListChanged();
}

void GuiStackControl::removeObject(SimObject* object)
{
   // The child's "onWake" or "onSleep" may delete the stack.
   const CheckedObjectPtr self(this);
   Parent::removeObject(object);
   if (self)
      childListChanged();
}

void GuiStackControl::childResized(GuiControl* child)
{
   updateStack();
}

void GuiStackControl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   // Unlike GuiControl's resize, the children get no parentResized (the stack places them itself)
   // and the parent hears of every resize, also one that changes nothing: a stack inside a stack
   // relies on that to restack after a child changed inside it.
   setDirty();
   mPosition = clampGuiPoint(newPosition);
   const Point2I extent = clampGuiPoint(newExtent);
   mExtent.set(std::max(extent.x, mMinExtent.x), std::max(extent.y, mMinExtent.y));
   if (GuiControl* parent = getParent())
   {
      // The parent may lay this stack out again, and a resize callback there may delete it.
      const CheckedObjectPtr self(this);
      parent->childResized(this);
      if (!self)
         return;
   }
   setDirty();
   updateStack();
}

void GuiStackControl::childListChanged()
{
   // A child's callback that adds or removes a child during a pass asks for one more pass.
   if (mLayingOut)
      mRestackAsked = true;
   updateStack();
}

std::vector<CheckedObjectPtr> GuiStackControl::visibleChildren()
{
   std::vector<CheckedObjectPtr> children;
   for (SimObject* object : *this)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(object);
      if (child && child->isVisible())
         children.emplace_back(child);
   }
   return children;
}

void GuiStackControl::updateStack()
{
   if (mBusy)
      return;
   mBusy = true;
   mLayingOut = true;

   // Resizing a child may raise its script callbacks ("onResize", "onExtentChange"), which may
   // delete any child or the stack itself (the passes stop once the stack is gone), or add one
   // (a bar deleted and added back): the stack is laid out again then, a few times at most, so a
   // callback that changes the stack on every resize cannot hold it.
   const CheckedObjectPtr self(this);
   for (int pass = 0; pass < 3; ++pass)
   {
      mRestackAsked = false;
      bool horizontal = false;
      bool vertical = false;
      switch (mStackingType)
      {
      case stackingTypeHoriz:
         horizontal = true;
         break;
      case stackingTypeDyn:
         horizontal = mExtent.x > mExtent.y;
         vertical = mExtent.y > mExtent.x;
         break;
      default:
         vertical = true;
         break;
      }
      if (horizontal)
         stackHorizontally(mHorizStacking == horizStackRight, self);
      else if (vertical)
         stackVertically(mVertStacking == vertStackBottom, self);
      if (!self)
         return;
      if (!mRestackAsked)
         break;
   }
   mBusy = false;
   mLayingOut = false;
}

void GuiStackControl::stackVertically(bool bottomToTop, const CheckedObjectPtr& self)
{
   // Bottom to top is the same pass over the children taken from the last: the last child sits at
   // the top, the first at the bottom, and the stack is sized just the same.
   std::vector<CheckedObjectPtr> children = visibleChildren();
   if (bottomToTop)
      std::reverse(children.begin(), children.end());

   S64 y = 0;
   for (const CheckedObjectPtr& held : children)
   {
      // A child deleted by an earlier one's callback takes no room.
      GuiControl* child = static_cast<GuiControl*>(held.get());
      if (!child)
         continue;
      const S32 height = child->getExtent().y;
      child->resize(Point2I(0, clampToGuiCoordinate(y)), Point2I(mExtent.x, height));
      if (!self)
         return;
      // The child's own minimum may have given it more room than asked.
      if (held)
         y += S64(child->getExtent().y) + mPadding;
   }
   const S32 total = clampToGuiCoordinate(y);
   if (total != mExtent.y)
      resize(mPosition, Point2I(mExtent.x, std::max(total, mMinExtent.y)));
}

void GuiStackControl::stackHorizontally(bool rightToLeft, const CheckedObjectPtr& self)
{
   std::vector<CheckedObjectPtr> children = visibleChildren();
   if (rightToLeft)
      std::reverse(children.begin(), children.end());

   S64 x = 0;
   for (const CheckedObjectPtr& held : children)
   {
      GuiControl* child = static_cast<GuiControl*>(held.get());
      if (!child)
         continue;
      const S32 width = child->getExtent().x;
      child->resize(Point2I(clampToGuiCoordinate(x), 0), Point2I(width, mExtent.y));
      if (!self)
         return;
      if (held)
         x += S64(child->getExtent().x) + mPadding;
   }
   const S32 total = clampToGuiCoordinate(x);
   // A horizontal stack only ever widens: it keeps room a removed child left.
   if (total > mExtent.x)
      resize(mPosition, Point2I(total, mExtent.y));
}

CONSOLE_METHOD(GuiStackControl, updateStack, void, 2, 2, "() Lines the children up again and sizes the stack.")
{
   object->updateStack();
}
