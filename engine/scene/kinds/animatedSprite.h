#pragma once
// z2dAnimatedSprite: a scene object showing the current frame of an animation its own controller
// plays, and telling scripts when animations start ("onAnimationStart"), end ("onAnimationEnd",
// on the tick after the one that finished) and change frame ("onFrameChange", when switched on).

#include "scene/imagemaps/animationController.h"
#include "scene/object/sceneObject.h"

class z2dAnimatedSprite : public z2dSceneObject
{
   typedef z2dSceneObject Parent;

public:
   z2dAnimatedSprite();
   ~z2dAnimatedSprite() override;

   DECLARE_CONOBJECT(z2dAnimatedSprite);
   static void registerPersistentFields();

   /// The controller's play; on success "onAnimationStart" is raised when the sprite defines it.
   bool playAnimation(const char* name, bool autoRestore, S32 startFrame, bool mergeTime);
   void setFrameChangeCallback(bool enabled) { mFrameChangeCallback = enabled; }
   bool getFrameChangeCallback() const { return mFrameChangeCallback; }
   z2dAnimationController& getAnimationController() { return mController; }
   const z2dAnimationController& getAnimationController() const { return mController; }

   void copyTo(SimObject* target) override;
   void integrateObject(F32 sceneTime, F32 elapsed, z2dDebugStats& stats) override;
   void renderObject(const RectF& view, const RectF& clip) override;

   // ---- object stream (scene/kinds/animatedSpriteStream.cpp) --------------------------------------------------------
   static constexpr U32 StreamHeaderId = z2dStreamId("2DAS");
   bool loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy) override;
   bool saveStream(Stream& stream, U32 key, U32 serial) override;

private:
   z2dAnimationController mController;
   /// True while no "onAnimationEnd" is owed.
   bool mEndReported = true;
   bool mFrameChangeCallback = false;
   /// Where the animationName field's generic read looks; its getter answers the controller's name.
   [[maybe_unused]] const char* mAnimationNameFieldText = "";
   z2dStreamKey mAnimatedSpriteStreamKey;
   friend struct z2dAnimatedSpriteStreamAccess;
};
