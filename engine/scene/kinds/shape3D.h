#pragma once
// z2dShape3D: a ".dts" shape shown in a 2D scene. The shape is drawn with an orthographic
// projection fitted to its bounds into the window rectangle that the object's box covers, so it
// grows and shrinks with the object. It turns in 3D by a rotation of its own that can spin; the
// object's rotation in the plane is put back to 0 every tick. It plays the shape's sequences,
// reports the shape's animation triggers to scripts ("onAnimationTrigger"), picks the detail
// level and can swap the textures for a skin.
//
// Axis order: the script methods take vectors as x, y, z and keep them as (x, z, y), the script's
// y third. The native setters, the fields and the getters use that stored order.

#include "scene/object/sceneObject.h"
#include "math/mPoint3.h"
#include "math/mQuat.h"

#include <vector>

class TSShapeInstance;
class TSThread;

class z2dShape3D : public z2dSceneObject
{
   typedef z2dSceneObject Parent;

public:
   /// Trigger states a shape can set, numbered from 1.
   static constexpr U32 TriggerStateCount = 32;
   /// A spin whose every component's square is at most this is no spin.
   static constexpr F32 SpinThreshold = 0.0001f;

   z2dShape3D();
   ~z2dShape3D() override;
   DECLARE_CONOBJECT(z2dShape3D);
   static void registerPersistentFields();

   void onRemove() override;
   static constexpr U32 StreamHeaderId = z2dStreamId("2DS3");
   /// The scene object's stream, then "2DS3": the shape file, trigger flag, detail levels, the
   /// rotation and spin in degrees, offset and scale (scene/kinds/shape3DStream.cpp). The Euler angles are
   /// not in it: loading leaves them as they were.
   bool loadStream(Stream& stream, z2dSceneGraph* graph, z2dLoadedObjects& loaded, bool isCopy) override;
   bool saveStream(Stream& stream, U32 key, U32 serial) override;
   void copyTo(SimObject* object) override;
   void integrateObject(F32 sceneTime, F32 elapsed, z2dDebugStats& stats) override;
   void renderObject(const RectF& view, const RectF& clip) override;

   // ---- the shape -------------------------------------------------------------------------------
   /// Loads the file (expanded as script file names are) and makes its instance and, for shapes
   /// with sequences, the one animation thread. A file that cannot be loaded leaves the object
   /// without a shape and answers false.
   bool setShape(const char* fileName);
   bool hasShape() const { return mShapeInstance != nullptr; }
   TSShapeInstance* getShapeInstance() const { return mShapeInstance; }
   const char* getShapeFile() const { return mShapeFile; }
   bool setSkin(const char* skinSet, const char* skinName);
   /// The texture files the materials came from, with the extension that exists, then the
   /// image-file lists of animated materials.
   void getTextureFileList(std::vector<const char*>& out);

   // ---- animation -------------------------------------------------------------------------------
   bool playAnimation(const char* name, F32 start, F32 transition);
   bool playAnimationSequence(S32 index, F32 start, F32 transition);
   bool setTimeScale(F32 scale);
   bool setTriggerActive(bool active);
   bool getTriggerActive() const { return mTriggerActive; }
   const char* getAnimationName() const { return mAnimationName; }
   TSThread* getAnimationThread() const { return mAnimationThread; }

   // ---- detail levels ---------------------------------------------------------------------------
   bool setDetailLevel(U32 level, F32 intraDetail);
   S32 getDetailLevel() const { return mDetailLevel; }
   F32 getIntraDetail() const { return mIntraDetail; }
   S32 getDetailLevelCount() const;
   S32 getCurrentDetailLevel() const;
   F32 getCurrentIntraDetailLevel() const;

   // ---- orientation, offset, scale (stored order) -----------------------------------------------
   /// Radians; the rotation is made from them.
   void setShapeRotation(const Point3F& euler);
   void setShapeAngularVelocity(const Point3F& radiansPerSecond);
   void setShapeOffset(const Point3F& offset) { mOffset = offset; }
   /// False, with a warning, when a component is 0 or below; the scale stays.
   bool setShapeScale(const Point3F& scale);
   const Point3F& getShapeRotation() const { return mEulerRotation; }
   const QuatF& getRotation() const { return mRotation; }
   void setRotationQuat(const QuatF& rotation) { mRotation = rotation; }
   const Point3F& getShapeAngularVelocity() const { return mAngularVelocity; }
   bool getSpinning() const { return mSpinning; }
   const Point3F& getShapeOffset() const { return mOffset; }
   const Point3F& getShapeScale() const { return mScale; }

private:
   void destroyShape();
   void clearTriggerStates();
   /// Checks the start position and plays the sequence; the name for messages of the by-name way.
   void startSequence(S32 sequence, F32 start, F32 transition);
   /// The sequences' start time limited as the messages say.
   F32 limitStart(S32 sequence, F32 start) const;

   z2dStreamKey mShapeStreamKey;
   const char* mShapeFile;
   TSShapeInstance* mShapeInstance = nullptr;
   TSThread* mAnimationThread = nullptr;
   const char* mAnimationName;
   S32 mDetailLevel = 0;
   F32 mIntraDetail = 0.0f;
   QuatF mRotation;
   Point3F mEulerRotation = Point3F(0, 0, 0);
   Point3F mAngularVelocity = Point3F(0, 0, 0);
   bool mSpinning = false;
   bool mTriggerActive = false;
   Point3F mOffset = Point3F(0, 0, 0);
   Point3F mScale = Point3F(1, 1, 1);

   friend struct z2dShape3DFields;
};
