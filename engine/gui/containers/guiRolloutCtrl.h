#pragma once
// A captioned container that shows either only its header bar (collapsed) or the header and its
// one content child inside a frame (expanded). A click on the header toggles it with a short
// animation on the fixed 32 ms step; scripts collapse and expand it with or without animation.
// While its height changes it tells its parent every step, so a stack of rollouts restacks as it
// goes, and a scroll control around that stack keeps the rollout in view. The inspector's groups
// are rollouts and drive the step themselves.

#include "gui/core/guiTickCtrl.h"

#include <vector>

class GuiRolloutCtrl : public GuiTickCtrl
{
   // Scripts see a rollout as a plain control: the stepping is its own affair, so the tick
   // control's script methods are not offered.
   typedef GuiControl Parent;

public:
   /// Fewer pictures than this in the profile's bitmap array and nothing is drawn.
   static constexpr S32 BmpCount = 12;
   enum BitmapIndex : S32
   {
      BmpCollapsedBar = 0, ///< left end, middle, right end
      BmpFrame = 3,        ///< nine pieces, top-left first
      BmpFrameBottomLeft = 9,
   };

   GuiRolloutCtrl();
   DECLARE_CONOBJECT(GuiRolloutCtrl);
   static void registerPersistentFields();

   bool onAdd() override;
   void addObject(SimObject* object) override;
   void removeObject(SimObject* object) override;
   using Parent::addObject;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void childResized(GuiControl* child) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   bool onWake() override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseDown(const GuiEvent& event) override;

   /// The header and expanded rectangles, from the pictures and the content.
   virtual void computeHeights();
   /// Expanded when there is content, collapsed when there is none, at once.
   virtual void sizeToContents();

   void instantExpand();
   void instantCollapse();
   /// Starts an animation towards the height; nothing while one runs.
   void animateTo(S32 height);
   /// One animation step; the inspector's groups call it from their own step.
   void onProcessTick();
   void processTick() override { onProcessTick(); }

   bool isExpanded() const { return mIsExpanded; }
   bool isAnimating() const { return mIsAnimating; }
   const RectI& getHeader() const { return mHeader; }
   const RectI& getExpanded() const { return mExpanded; }
   const char* getCaption() const { return mCaption; }

protected:
   /// The inspector's groups declare the caption once more as a field of their own.
   const char* mCaption = nullptr;

private:
   /// Has bitmap and the pictures, from the profile.
   void takeBitmapArray();
   bool hasFullBitmapArray() const { return mHasBitmap && mBitmapBounds.size() >= size_t(BmpCount); }
   static bool setCollapsedField(void* object, const char* data);
   static const char* getCollapsedField(void* object, const char* data);

   Point2I mMargin{2, 2};
   S32 mDefaultHeight = 40;
   [[maybe_unused]] bool mCollapsedField = false; ///< only a place for the protected field; the state is mIsExpanded
   bool mCanCollapse = true;

   RectI mHeader{0, 0, 200, 20};
   RectI mExpanded{0, 0, 200, 60};
   RectI mChildRect;
   bool mIsExpanded = true;
   bool mIsAnimating = false;
   bool mCollapsing = false;
   S32 mAnimateDestHeight = 40;
   S32 mAnimateStep = 1;
   bool mHasBitmap = false;
   std::vector<RectI> mBitmapBounds;
};
