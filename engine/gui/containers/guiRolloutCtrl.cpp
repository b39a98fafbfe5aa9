#include "gui/containers/guiRolloutCtrl.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiPainters.h"
#include "math/mathTypes.h"
#include "sim/checkedObjectPtr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

IMPLEMENT_CONOBJECT(GuiRolloutCtrl);

namespace
{
// Without pictures the header and the frame around the content take these heights.
constexpr S32 PlainHeaderHeight = 20;
constexpr S32 PlainFrameHeight = 20;
} // namespace

GuiRolloutCtrl::GuiRolloutCtrl()
{
   mPosition.set(0, 0);
   mExtent.set(200, 20);
   mCaption = StringTable->insert("");
   // A rollout is usually made by code (the inspector); it is not saved with a GUI unless asked.
   mCanSave = false;
   mIsContainer = true;
}

bool GuiRolloutCtrl::setCollapsedField(void* object, const char* data)
{
   GuiRolloutCtrl* rollout = static_cast<GuiRolloutCtrl*>(object);
   if (Str::toBool(data))
      rollout->instantCollapse();
   else
      rollout->instantExpand();
   return false;
}

const char* GuiRolloutCtrl::getCollapsedField(void* object, const char* data)
{
   return static_cast<GuiRolloutCtrl*>(object)->mIsExpanded ? "0" : "1";
}

void GuiRolloutCtrl::registerPersistentFields()
{
   Parent::registerPersistentFields();
   addField("Caption", TypeCaseString, Offset(mCaption, GuiRolloutCtrl));
   addField("Margin", TypePoint2I, Offset(mMargin, GuiRolloutCtrl));
   addField("DefaultHeight", TypeS32, Offset(mDefaultHeight, GuiRolloutCtrl));
   addProtectedField("Collapsed", TypeBool, Offset(mCollapsedField, GuiRolloutCtrl), &setCollapsedField,
                     &getCollapsedField);
   addField("ClickCollapse", TypeBool, Offset(mCanCollapse, GuiRolloutCtrl));
}

// ---- life and children --------------------------------------------------------------------------

void GuiRolloutCtrl::takeBitmapArray()
{
   mBitmapBounds.clear();
   mHasBitmap = false;
   if (!mProfile)
      return;
   mHasBitmap = mProfile->createBitmapArray() > 0;
   if (mHasBitmap)
      mBitmapBounds = mProfile->getBitmapArrayRects();
}

bool GuiRolloutCtrl::onAdd()
{
   if (!Parent::onAdd())
      return false;
   takeBitmapArray();
   computeHeights();
   return true;
}

bool GuiRolloutCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // A rollout given no profile finds one only now; its pictures decide the header's height.
   takeBitmapArray();
   computeHeights();
   if (!mIsAnimating && mIsExpanded)
      sizeToContents();
   return true;
}

void GuiRolloutCtrl::addObject(SimObject* object)
{
   Parent::addObject(object);
   sizeToContents();
}

void GuiRolloutCtrl::removeObject(SimObject* object)
{
   Parent::removeObject(object);
   computeHeights();
}

void GuiRolloutCtrl::childResized(GuiControl* child)
{
   computeHeights();
}

// ---- layout -------------------------------------------------------------------------------------

void GuiRolloutCtrl::computeHeights()
{
   S32 frame = PlainFrameHeight;
   if (hasFullBitmapArray())
   {
      mHeader.set(0, 0, mExtent.x, mBitmapBounds[BmpCollapsedBar + 1].extent.y);
      frame = mBitmapBounds[BmpFrameBottomLeft].extent.y + mBitmapBounds[BmpFrame].extent.y;
   }
   else
      mHeader.set(0, 0, mExtent.x, PlainHeaderHeight);

   GuiControl* content = size() ? dynamic_cast<GuiControl*>(at(0)) : nullptr;
   const S64 contentHeight = content ? S64(content->getExtent().y) + 2 * S64(mMargin.y) : S64(mDefaultHeight);
   mExpanded.set(0, 0, mExtent.x, clampToGuiCoordinate(frame + contentHeight));
}

void GuiRolloutCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   // Resizing raises script callbacks that may delete the rollout.
   const CheckedObjectPtr self(this);
   Parent::resize(newPosition, newExtent);
   if (!self)
      return;
   computeHeights();
   GuiControl* content = size() ? dynamic_cast<GuiControl*>(at(0)) : nullptr;
   if (!content)
      return;
   // The content keeps its own height: the rollout's height is made from it, not the other way.
   mChildRect.set(clampToGuiCoordinate(mMargin.x), clampToGuiCoordinate(S64(mHeader.extent.y) + mMargin.y),
                  clampToGuiCoordinate(S64(mExtent.x) - 2 * S64(mMargin.x)), content->getExtent().y);
   content->resize(mChildRect.point, mChildRect.extent);
}

void GuiRolloutCtrl::sizeToContents()
{
   computeHeights();
   if (size() > 0)
      instantExpand();
   else
      instantCollapse();
}

void GuiRolloutCtrl::instantExpand()
{
   mAnimateDestHeight = mExpanded.extent.y;
   mCollapsing = false;
   mIsExpanded = true;
   mIsAnimating = false;
   resize(mPosition + mExpanded.point, mExpanded.extent);
}

void GuiRolloutCtrl::instantCollapse()
{
   mAnimateDestHeight = mHeader.extent.y;
   mCollapsing = false;
   mIsExpanded = false;
   mIsAnimating = false;
   resize(mPosition + mHeader.point, mHeader.extent);
}

// ---- animation ----------------------------------------------------------------------------------

void GuiRolloutCtrl::animateTo(S32 height)
{
   if (mIsAnimating)
      return;
   if (mExtent.y == height)
   {
      // Already there: the state follows the height, so a collapsed rollout asked to collapse
      // stays collapsed and the next header click opens it.
      mIsExpanded = height != mHeader.extent.y;
      return;
   }
   mAnimateDestHeight = height;
   mCollapsing = mExtent.y > height;
   mAnimateStep = S32(std::floor(std::abs(S64(mExtent.y) - S64(height)) * 0.5));
   mIsAnimating = true;
}

void GuiRolloutCtrl::onProcessTick()
{
   if (!mIsAnimating)
      return;
   if (mAnimateStep == 0)
      mAnimateStep = 1;

   S32 height = mExtent.y;
   if (mCollapsing)
   {
      if (height < mAnimateDestHeight || height - mAnimateStep < mAnimateDestHeight)
         height = mAnimateDestHeight;
      if (height == mAnimateDestHeight)
         mIsAnimating = false;
      else
         height -= mAnimateStep;
   }
   else
   {
      if (height > mAnimateDestHeight || height + mAnimateStep > mAnimateDestHeight)
         height = mAnimateDestHeight;
      if (height == mAnimateDestHeight)
         mIsAnimating = false;
      else
         height += mAnimateStep;
   }
   // Written straight into the extent: the content is not laid out while the height moves.
   mExtent.y = height;

   const bool stopped = !mIsAnimating;
   if (stopped)
   {
      mIsExpanded = !mCollapsing;
      computeHeights();
   }

   if (GuiControl* parent = getParent())
   {
      // The parent may lay its children out again, and a resize callback there may delete the
      // rollout or the parent.
      const CheckedObjectPtr self(this);
      const CheckedObjectPtr heldParent(parent);
      parent->childResized(this);
      if (!self)
         return;
      if (heldParent)
         if (GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(parent->getParent()))
            scroll->scrollRectVisible(mPosition.x, mPosition.y, mExtent.x, mExtent.y);
   }

   // Last, since the script may delete the rollout.
   if (stopped)
      callbackIfDefined(mCollapsing ? "onCollapsed" : "onExpanded");
}

// ---- input and drawing --------------------------------------------------------------------------

void GuiRolloutCtrl::onMouseDown(const GuiEvent& event)
{
   mouseLock();
}

void GuiRolloutCtrl::onMouseUp(const GuiEvent& event)
{
   const Point2I p = globalToLocalCoord(event.mousePoint);
   const bool locked = isMouseLocked();
   if (mCanCollapse && rectContainsPoint(mHeader, p) && !mIsAnimating && locked)
      animateTo(mIsExpanded ? mHeader.extent.y : mExpanded.extent.y);
   if (locked)
      mouseUnlock();
}

void GuiRolloutCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   if (!mProfile || mProfile->mFont.isNull() || !hasFullBitmapArray())
      return;

   dglClearBitmapTint();
   if (mIsExpanded)
      renderBitmapArrayBorderAt(RectI(offset, mExtent), BmpFrame, mProfile);
   else
      renderBitmapArrayBar(RectI(offset, mExtent), 1, mProfile);

   ColorI previous;
   dglGetBitmapTint(previous);
   dglSetBitmapTint(mProfile->mFontColors[GuiControlProfile::FontColor].toColorF());
   renderJustifiedText(offset + mHeader.point + mProfile->mTextOffset, mHeader.extent, mCaption);
   dglSetBitmapTint(previous.toColorF());

   // The content shows while expanded (and while collapsing, clipped by the shrinking rollout),
   // not while an expansion is still growing.
   if (GuiControl* content = size() ? dynamic_cast<GuiControl*>(at(0)) : nullptr)
      if (content->isVisible() != mIsExpanded)
         content->setVisible(mIsExpanded);

   renderChildren(offset, updateRect);
}

CONSOLE_METHOD(GuiRolloutCtrl, isExpanded, bool, 2, 2, "() Whether the rollout shows its content.")
{
   return object->isExpanded();
}

CONSOLE_METHOD(GuiRolloutCtrl, collapse, void, 2, 2, "() Shrinks to the header, animated.")
{
   object->animateTo(object->getHeader().extent.y);
}

CONSOLE_METHOD(GuiRolloutCtrl, expand, void, 2, 2, "() Grows to show the content, animated.")
{
   object->animateTo(object->getExpanded().extent.y);
}

CONSOLE_METHOD(GuiRolloutCtrl, instantCollapse, void, 2, 2, "() Shrinks to the header at once.")
{
   object->instantCollapse();
}

CONSOLE_METHOD(GuiRolloutCtrl, instantExpand, void, 2, 2, "() Grows to show the content at once.")
{
   object->instantExpand();
}

CONSOLE_METHOD(GuiRolloutCtrl, sizeToContents, void, 2, 2, "() Expanded with content, collapsed without, at once.")
{
   object->sizeToContents();
}
