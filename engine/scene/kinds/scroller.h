#pragma once
// z2dScroller: fills its area with the single frame of a FULL-mode image map, repeated across and
// down, and slides that texture at a speed in world units per second: backgrounds, parallax
// layers, conveyor belts. The slide is a texture offset per axis, advanced on every tick and
// interpolated between ticks for drawing; texture wrapping is switched to repeat on the image
// map's page for the draw and back to clamping afterwards.
//
// Positions are texture offsets everywhere but in the two-axis script method setScrollPosition,
// which takes world units; so a copied or re-executed scroller keeps its offset.

#include "scene/imagemaps/imageMapDatablock.h"
#include "scene/object/sceneObject.h"

class z2dScroller : public z2dSceneObject
{
   typedef z2dSceneObject Parent;

public:
   z2dScroller();
   ~z2dScroller() override;

   DECLARE_CONOBJECT(z2dScroller);
   static void registerPersistentFields();

   bool onAdd() override;
   void copyTo(SimObject* target) override;
   void interpolateObject(F32 fraction) override;
   void integrateObject(F32 sceneTime, F32 elapsed, z2dDebugStats& stats) override;
   void renderObject(const RectF& view, const RectF& clip) override;

   /// False, with a warning, for a name that is no valid image map or one not in FULL mode; the
   /// previous map stays then.
   bool setImageMap(const char* name);
   /// Null when none is set or it is not valid.
   z2dImageMapDatablock* getValidImageMap() const;
   /// Values at or below zero warn; each axis is at least 0.0001.
   void setRepeat(F32 x, F32 y);
   /// Speeds in world units per second; the tick offsets restart from the scroll position.
   void setScroll(F32 x, F32 y);
   /// Texture offsets, wrapped into (-1, 1) (the sign kept); the tick offsets restart there.
   void setScrollPosition(F32 x, F32 y);
   /// World units along the object (x times repeat over width), as texture offsets.
   Point2F worldToScrollOffset(F32 x, F32 y) const;

   F32 getRepeatX() const { return mRepeatX; }
   F32 getRepeatY() const { return mRepeatY; }
   F32 getScrollX() const { return mScrollX; }
   F32 getScrollY() const { return mScrollY; }
   F32 getScrollPositionX() const { return mScrollPositionX; }
   F32 getScrollPositionY() const { return mScrollPositionY; }
   Point2F getPreviousTickOffset() const { return Point2F(mPreviousTickX, mPreviousTickY); }
   Point2F getCurrentTickOffset() const { return Point2F(mCurrentTickX, mCurrentTickY); }
   Point2F getRenderOffset() const { return Point2F(mRenderOffsetX, mRenderOffsetY); }
   const char* getImageMapName() const { return mImageMapName; }

   // ---- object stream (scene/kinds/scrollerStream.cpp) --------------------------------------------------------
   static constexpr U32 StreamHeaderId = z2dStreamId("2DSC");
   bool loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy) override;
   bool saveStream(Stream& stream, U32 key, U32 serial) override;

private:
   void resetTickOffsets();

   F32 mRepeatX = 1.0f, mRepeatY = 1.0f;
   F32 mScrollX = 0.0f, mScrollY = 0.0f;
   ImageMapLockPtr mImageMap;
   const char* mImageMapName;
   F32 mScrollPositionX = 0.0f, mScrollPositionY = 0.0f;
   F32 mPreviousTickX = 0.0f, mPreviousTickY = 0.0f;
   F32 mCurrentTickX = 0.0f, mCurrentTickY = 0.0f;
   F32 mRenderOffsetX = 0.0f, mRenderOffsetY = 0.0f;
   friend struct z2dScrollerFieldAccess;
   z2dStreamKey mScrollerStreamKey;
   friend struct z2dScrollerStreamAccess;
};
