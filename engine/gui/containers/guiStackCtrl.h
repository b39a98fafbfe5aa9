#pragma once
// A container that lines its visible children up one after another, vertically or horizontally,
// with a fixed gap, stretches each across the stack, and then sizes itself to what it holds. It
// restacks whenever a child is added, removed, reordered or resized, and when it is resized itself.
// The object inspector fills a stack with many groups at once: it freezes the stack meanwhile, so
// that it is laid out once at the end rather than once per group.

#include "gui/core/guiControl.h"

#include <vector>

class CheckedObjectPtr;

class GuiStackControl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum StackingType : S32
   {
      stackingTypeVert = 4,
      stackingTypeHoriz = 5,
      stackingTypeDyn = 6, ///< horizontal while wider than high, vertical while higher than wide
   };
   enum HorizStacking : S32
   {
      horizStackLeft = 0, ///< "Left to Right"
      horizStackRight = 1, ///< "Right to Left"
   };
   enum VertStacking : S32
   {
      vertStackTop = 2,    ///< "Top to Bottom"
      vertStackBottom = 3, ///< "Bottom to Top"
   };

   GuiStackControl();
   DECLARE_CONOBJECT(GuiStackControl);
   static void registerPersistentFields();

   bool reorderObject(SimObject* object, SimObject* target = nullptr) override;
   void addObject(SimObject* object) override;
   void removeObject(SimObject* object) override;
   using Parent::addObject;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void childResized(GuiControl* child) override;
   bool onWake() override;

   /// Lines the children up and sizes the stack; does nothing while a restack runs or while frozen.
   void updateStack();
   /// While frozen the stack takes children and resizes without restacking; whoever froze it
   /// unfreezes it and calls updateStack.
   void freeze(bool frozen) { mBusy = frozen; }
   bool isFrozen() const { return mBusy; }

   S32 getPadding() const { return mPadding; }

private:
   /// Restacks after a child came, went or moved; during a pass, asks for one more.
   void childListChanged();
   /// The visible controls among the children, in child order, each checked: resizing one may
   /// delete another.
   std::vector<CheckedObjectPtr> visibleChildren();
   /// Stop once self (this stack) is gone.
   void stackVertically(bool bottomToTop, const CheckedObjectPtr& self);
   void stackHorizontally(bool rightToLeft, const CheckedObjectPtr& self);

   S32 mStackingType = stackingTypeVert;
   S32 mHorizStacking = horizStackLeft;
   S32 mVertStacking = vertStackTop;
   S32 mPadding = 0;
   bool mBusy = false;
   bool mLayingOut = false;   ///< a pass runs (mBusy alone may mean frozen)
   bool mRestackAsked = false; ///< the stack changed during the pass
};
