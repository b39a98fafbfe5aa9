#pragma once
// z2dAnimationDatablock: an animation names an image map, lists which of its frames to show in
// which order, and says how long one pass over that list takes, whether the pass repeats and where
// playing starts. The list is rebuilt from the fields by calculateAnimation (at registration and on
// request); the players (z2dAnimationController) read it while they play.

#include "scene/baseDatablock.h"
#include "sim/simObject.h"

#include <vector>

class z2dImageMapDatablock;

class z2dAnimationDatablock : public z2dBaseDatablock
{
   typedef z2dBaseDatablock Parent;

public:
   z2dAnimationDatablock();
   ~z2dAnimationDatablock() override;

   DECLARE_CONOBJECT(z2dAnimationDatablock);
   static void registerPersistentFields();

   bool onAdd() override;

   /// Rebuilds the frame list from `animationFrames` against the image map; the datablock is valid
   /// afterwards only when at least one frame survived and the pass time is above zero.
   void calculateAnimation();

   /// Null when the image map named was not found at registration or has been deleted since.
   z2dImageMapDatablock* getImageMap() const;
   const char* getImageMapName() const { return mImageMapName; }
   /// Image-map frame numbers, in playing order.
   const std::vector<S32>& getFrameList() const { return mFrameList; }
   F32 getAnimationTime() const { return mAnimationTime; }
   F32 getFrameTime() const { return mFrameTime; }
   bool getAnimationCycle() const { return mAnimationCycle; }
   bool getRandomStart() const { return mRandomStart; }
   S32 getStartFrame() const { return mStartFrame; }
   void setStartFrame(S32 frame) { mStartFrame = frame; }

private:
   /// A pass of zero or negative length would give every frame no time at all.
   bool checkAnimationTime(const char* where) const;

   // Fields.
   const char* mImageMapName;
   const char* mAnimationFrames;
   F32 mAnimationTime = 1.0f;
   bool mAnimationCycle = true;
   bool mRandomStart = false;
   S32 mStartFrame = 0;

   // Run-time state.
   WatchedObjectPtr<SimObject> mImageMap;
   std::vector<S32> mFrameList;
   F32 mFrameTime = 0.0f;
};
