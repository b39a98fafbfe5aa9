#pragma once
// A named cursor picture with a hot spot, drawn by the canvas while its software cursor is on.

#include "sim/simBase.h"
#include "dgl/gTexManager.h"
#include "math/mPoint2.h"

class GuiCursor : public SimObject
{
   typedef SimObject Parent;

public:
   GuiCursor() = default;
   DECLARE_CONOBJECT(GuiCursor);
   static void registerPersistentFields();

   bool onAdd() override;

   const Point2I& getHotSpot() const { return mHotSpot; }
   const Point2F& getRenderOffset() const { return mRenderOffset; }
   const Point2I& getExtent() const { return mExtent; }
   const char* getBitmapName() const { return mBitmapName; }

   /// Draws the picture for a point (the canvas has taken the hot spot off already). The picture
   /// loads on the first draw; without one nothing is drawn.
   void render(const Point2I& point);

   /// Where the picture's upper-left corner goes for a point (the hot spot already taken off by
   /// the caller): the render offset is a further shift given as a fraction of the picture's size.
   static Point2I renderPosition(const Point2I& point, const Point2F& renderOffset, const Point2I& bitmapSize);

protected:
   const char* mBitmapName = nullptr;
   Point2I mHotSpot{0, 0};
   Point2F mRenderOffset{0.0f, 0.0f};
   Point2I mExtent{1, 1}; ///< the picture's size once loaded
   TextureHandle mTextureHandle;
};
