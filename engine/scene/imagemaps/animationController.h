#pragma once
// z2dAnimationController: the player of one animation for one user (an animated sprite, a particle,
// an animated tile). It accumulates time, picks the frame-list position that time falls on, and
// keeps that frame's texture area ready for drawing. While an animation plays, the controller
// holds one lock on its image map, so the page textures exist.
//
// The image map may be recompiled or removed under a playing controller: every update checks that
// the map is still valid and that the frame listed still exists before the frame is shown, and a
// frame that does not exist is not drawn (hasFrame answers false).

#include "scene/imagemaps/animationDatablock.h"
#include "scene/imagemaps/imageMapDatablock.h"
#include "scene/objectStream.h"
#include "core/stringTable.h"
#include "math/mRect.h"
#include "sim/simObject.h"

struct TextureObject;

class z2dAnimationController
{
public:
   z2dAnimationController();
   virtual ~z2dAnimationController();
   z2dAnimationController(const z2dAnimationController&) = delete;
   z2dAnimationController& operator=(const z2dAnimationController&) = delete;

   /// Starts the named animation. startFrame -1 means "by the datablock's rules"; mergeTime starts
   /// at the same fraction of the pass as the animation playing now. False, with a warning, for an
   /// animation that cannot play; nothing changes then.
   bool playAnimation(const char* name, bool autoRestore, S32 startFrame, bool mergeTime);
   /// Advances time; true when the shown list position changed.
   bool updateAnimation(F32 elapsed);
   /// Jumps to a list position.
   void setAnimationFrame(S32 position);

   /// The "2DAC" stream (scene/imagemaps/animationControllerStream.cpp): whether finished, and what plays with
   /// its auto-restore; a loaded animation restarts by its datablock's rules. A failed read changes
   /// nothing.
   virtual bool loadStream(Stream& stream, const z2dStreamContext& context);
   /// A "2DAC" stream read but not yet applied, for owners (emitters) that apply their whole body
   /// only once all of it has read.
   struct StreamState
   {
      bool finished = true;
      bool autoRestore = false;
      char lastAnimationName[256] = "";
      char animationName[256] = "";
   };
   static bool readStream(Stream& stream, StreamState& state, const z2dStreamContext& context);
   /// Plays what a state names (nothing for a finished one).
   void applyStream(const StreamState& state);
   /// The stream written as part of an owner's body, which has claimed the key itself.
   bool writeStream(Stream& stream) const;
   /// Nothing (and true) when key was used already.
   virtual bool saveStream(Stream& stream, U32 key, U32 serial);
   static constexpr U32 StreamHeaderId = z2dStreamId("2DAC");

   /// Not finished, with an animation that still has its image map.
   bool isAnimationActive() const;
   /// The current frame can be drawn: an animation whose image map is valid, and the frame listed
   /// existed at the last update. A finished animation keeps showing its last frame.
   bool hasFrame() const;
   /// The page texture of the current frame (null when there is none to draw).
   TextureObject* getCurrentTexture() const;
   const z2dFrameArea& getCurrentFrameArea() const { return mCurrentFrameArea; }
   const RectI& getCurrentFramePixelArea() const { return mCurrentFramePixelArea; }
   /// The image-map frame number the current list position shows.
   S32 getCurrentImageMapFrame() const { return mCurrentImageMapFrame; }
   InternedString getAnimationName() const { return mAnimationName; }
   InternedString getLastAnimationName() const { return mLastAnimationName; }
   z2dAnimationDatablock* getAnimationDatablock() const { return mAnimation.get(); }
   z2dImageMapDatablock* getImageMap() const { return mImageMap.get(); }
   S32 getCurrentFrame() const { return mCurrentFrame; }
   F32 getAnimationTime() const { return mAnimationTime; }
   bool isAnimationFinished() const { return mFinished; }
   bool getAutoRestore() const { return mAutoRestore; }

private:
   InternedString mAnimationName;
   WatchedObjectPtr<z2dAnimationDatablock> mAnimation;
   InternedString mLastAnimationName;
   S32 mPreviousFrame = -1;
   ImageMapLockPtr mImageMap;
   S32 mCurrentFrame = 0;
   /// Whether the current position showed an existing frame at the last update.
   bool mFrameShown = false;
   S32 mCurrentImageMapFrame = 0;
   RectI mCurrentFramePixelArea;
   z2dFrameArea mCurrentFrameArea;
   S32 mLastFrame = 0;
   F32 mAnimationTime = 0.0f;
   F32 mWrappedTime = 0.0f;
   F32 mPassTime = 0.0f;
   F32 mFrameTime = 0.0f;
   bool mAutoRestore = false;
   bool mFinished = true;
   S32 mLastBadFrame = 0;
   z2dStreamKey mStreamKey;
   friend struct z2dAnimationControllerStreamAccess;
};
