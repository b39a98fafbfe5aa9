#include "gui/containers/guiStackCtrl.h"

#include "console/console.h"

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
   updateStack();
   return true;
}

bool GuiStackControl::reorderObject(SimObject* object, SimObject* target)
{
   if (!Parent::reorderObject(object, target))
      return false;
   updateStack();
   return true;
}

void GuiStackControl::addObject(SimObject* object)
{
   Parent::addObject(object);
   updateStack();
}

void GuiStackControl::removeObject(SimObject* object)
{
   Parent::removeObject(object);
   updateStack();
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
      parent->childResized(this);
   setDirty();
   updateStack();
}

std::vector<GuiControl*> GuiStackControl::visibleChildren()
{
   std::vector<GuiControl*> children;
   for (SimObject* object : *this)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(object);
      if (child && child->isVisible())
         children.push_back(child);
   }
   return children;
}

void GuiStackControl::updateStack()
{
   if (mBusy)
      return;
   mBusy = true;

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
      stackHorizontally(mHorizStacking == horizStackRight);
   else if (vertical)
      stackVertically(mVertStacking == vertStackBottom);

   mBusy = false;
}

void GuiStackControl::stackVertically(bool bottomToTop)
{
   // Bottom to top is the same pass over the children taken from the last: the last child sits at
   // the top, the first at the bottom, and the stack is sized just the same.
   std::vector<GuiControl*> children = visibleChildren();
   if (bottomToTop)
      std::reverse(children.begin(), children.end());

   S64 y = 0;
   for (GuiControl* child : children)
   {
      const S32 height = child->getExtent().y;
      child->resize(Point2I(0, clampToGuiCoordinate(y)), Point2I(mExtent.x, height));
      // The child's own minimum may have given it more room than asked.
      y += S64(child->getExtent().y) + mPadding;
   }
   const S32 total = clampToGuiCoordinate(y);
   if (total != mExtent.y)
      resize(mPosition, Point2I(mExtent.x, std::max(total, mMinExtent.y)));
}

void GuiStackControl::stackHorizontally(bool rightToLeft)
{
   std::vector<GuiControl*> children = visibleChildren();
   if (rightToLeft)
      std::reverse(children.begin(), children.end());

   S64 x = 0;
   for (GuiControl* child : children)
   {
      const S32 width = child->getExtent().x;
      child->resize(Point2I(clampToGuiCoordinate(x), 0), Point2I(width, mExtent.y));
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
