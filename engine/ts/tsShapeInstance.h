#pragma once
// One placement of a shared TSShape: its per-object render records, its animation threads and
// current pose, the detail to draw with its fade, and the material list it draws with (the
// shape's own, or a copy of it). It draws with OpenGL under the model-view matrix its caller set.

#include "core/resManager.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "platform/types.h"
#include "ts/tsIntegerSet.h"
#include "ts/tsShape.h"

#include <vector>

class TSMesh;
class TSDecalMesh;
class TSMaterialList;
class TSThread;

class TSShapeInstance
{
public:
   /// Dirty bits, kept per subshape.
   enum : U32
   {
      TransformDirty = 0x01,
      VisDirty = 0x02,
      FrameDirty = 0x04,
      MatFrameDirty = 0x08,
      DecalDirty = 0x10,
      IflDirty = 0x20,
      ThreadDirty = 0x40,
      AllDirtyMask = 0x7F,
   };

   struct ObjectInstance
   {
      virtual ~ObjectInstance() = default;
      /// The node whose transform the object is drawn under; -1 for the caller's matrix alone.
      S32 nodeIndex = -1;
   };

   struct MeshObjectInstance : ObjectInstance
   {
      /// Into the shape's mesh table at the object's first mesh; null without meshes.
      TSMesh* const* meshList = nullptr;
      const TSShape::Object* object = nullptr;
      S32 frame = 0;
      S32 matFrame = 0;
      F32 visible = 1.0f;

      TSMesh* getMesh(S32 objectDetail) const
      {
         return meshList && objectDetail >= 0 && objectDetail < object->numMeshes ? meshList[objectDetail] : nullptr;
      }
      virtual void render(S32 objectDetail, TSMaterialList* materials);
      virtual void renderEnvironmentMap(S32, TSMaterialList*) {}
      virtual void renderDetailMap(S32 objectDetail, TSMaterialList* materials);
      virtual void renderFog(S32, TSMaterialList*) {}
   };

   struct DecalObjectInstance : ObjectInstance
   {
      /// One decal mesh per detail of the decal; null where it has none or its target has none.
      std::vector<TSDecalMesh*> decalMeshes;
      MeshObjectInstance* targetObject = nullptr;
      const TSShape::Decal* decal = nullptr;
      S32 frame = 0;

      /// Decals are read and kept but not drawn.
      virtual void render(S32, TSMaterialList*) {}
   };

   struct IflMaterialInstance
   {
      const TSShape::IflMaterial* iflMaterial = nullptr;
      S32 frame = -1;
   };

   /// Keeps the shape loaded through the resource handle.
   TSShapeInstance(const Resource<TSShape>& shape, bool loadMaterials = true);
   /// A shape the caller keeps alive (no resource).
   explicit TSShapeInstance(TSShape* shape, bool loadMaterials = true);
   virtual ~TSShapeInstance();
   TSShapeInstance(const TSShapeInstance&) = delete;
   TSShapeInstance& operator=(const TSShapeInstance&) = delete;

   TSShape* getShape() const { return mShape; }
   TSMaterialList* getMaterialList() const { return mMaterialList; }
   bool ownsMaterialList() const { return mOwnMaterialList; }
   void setMaterialList(TSMaterialList* list);
   void cloneMaterialList();

   void setCurrentDetail(S32 detail, F32 intraDetail = 1.0f);
   S32 getCurrentDetail() const { return mCurrentDetailLevel; }
   F32 getCurrentIntraDetail() const { return mCurrentIntraDetailLevel; }
   S32 getNumDetails() const { return mShape ? mShape->details.count : 0; }
   S32 getMaxDetailMapDetail() const { return mMaxDetailMapDetail; }

   void setAlpha(F32 alpha)
   {
      mAlpha = alpha;
      mAlphaOverride = alpha < 0.99f;
   }
   F32 getAlpha() const { return mAlpha; }

   /// Draws one detail level (nothing for -1) at an intra-detail fraction.
   virtual void render(S32 detail, F32 intraDetail, const Point3F* scale = nullptr);
   /// Draws the current detail, cross-fading with the next one as the shape's fade values say.
   virtual void render(const Point3F* scale = nullptr);

   /// Chooses how detail maps are drawn for a detail at a fraction.
   void setupTexturing(S32 detail, F32 intraDetail);

   // ---- animation -----------------------------------------------------------------------------
   TSThread* addThread();
   void destroyThread(TSThread* thread);
   U32 threadCount() const { return U32(mThreadList.size()); }
   TSThread* getThread(U32 index) const { return index < mThreadList.size() ? mThreadList[index] : nullptr; }
   void setSequence(TSThread* thread, S32 sequence, F32 pos);
   void transitionToSequence(TSThread* thread, S32 sequence, F32 pos, F32 duration, bool continuePlay);
   void setTimeScale(TSThread* thread, F32 scale);
   void advanceTime(F32 delta, TSThread* thread);
   /// Animates the current detail.
   void animate() { animate(mCurrentDetailLevel); }
   void animate(S32 detail);
   /// Node transforms of every subshape with the transform bit (force sets it everywhere first).
   void animateNodeSubtrees(bool force = false);
   /// Every detail whose subshape is dirty (force marks everything dirty first).
   void animateSubtrees(bool force = true);
   void setDirty(U32 mask);
   void clearTransition(TSThread* thread);

   void setTriggerStateBit(U32 mask, bool on);
   /// Trigger number n (1 to 32) reads bit n - 1; clear resets it.
   bool getTriggerState(U32 number, bool clear = true);
   U32 getTriggerStates() const { return mTriggerStates; }

   const std::vector<MatrixF>& getNodeTransforms() const { return mNodeTransforms; }
   std::vector<MeshObjectInstance>& getMeshObjects() { return mMeshObjects; }
   std::vector<DecalObjectInstance>& getDecalObjects() { return mDecalObjects; }
   std::vector<IflMaterialInstance>& getIflMaterials() { return mIflMaterialInstances; }
   U32 getSubShapeDirty(S32 subShape) const { return mDirtyFlags[size_t(subShape)]; }

   /// Renders the shape into a new RGBA bitmap (a billboard picture); null without a window.
   class GBitmap* snapshot(U32 width, U32 height, bool mipmaps, const MatrixF& cameraTransform, S32 detail,
                           F32 intraDetail, bool supersample);

private:
   friend class TSThread;
   void construct(bool loadMaterials);
   void checkCollisionNames();
   void setupRender(S32 detail, F32 intraDetail, const Point3F* scale);
   void cleanupRender(S32 detail);
   bool renderVB(S32 subShape, S32 objectDetail);

   // Animation work.
   void sortThreads();
   void animateNodes(S32 subShape);
   void animateVisibility(S32 subShape);
   void animateFrame(S32 subShape);
   void animateMatFrame(S32 subShape);
   void animateDecals(S32 subShape);
   void animateIfls();
   void updateTransitions();
   void updateTransitionNodeTransforms();
   void checkScaleCurrentlyAnimated();

   Resource<TSShape> mShapeResource;
   TSShape* mShape = nullptr;
   TSMaterialList* mMaterialList = nullptr;
   bool mOwnMaterialList = false;

   std::vector<MeshObjectInstance> mMeshObjects;
   std::vector<DecalObjectInstance> mDecalObjects;
   std::vector<IflMaterialInstance> mIflMaterialInstances;
   std::vector<MatrixF> mNodeTransforms;
   std::vector<Quat16> mNodeReferenceRotations;
   std::vector<Point3F> mNodeReferenceTranslations;
   std::vector<F32> mNodeReferenceUniformScales;
   std::vector<Point3F> mNodeReferenceScaleFactors;
   std::vector<Quat16> mNodeReferenceArbitraryScaleRots;

   S32 mCurrentDetailLevel = 0;
   F32 mCurrentIntraDetailLevel = 1.0f;
   S32 mMaxDetailMapDetail = -1;
   bool mAlphaOverride = false;
   F32 mAlpha = 1.0f;

   std::vector<TSThread*> mThreadList;
   std::vector<TSThread*> mTransitionThreads;
   TSIntegerSet mTransitionRotationNodes;
   TSIntegerSet mTransitionTranslationNodes;
   TSIntegerSet mTransitionScaleNodes;
   U32 mTriggerStates = 0;
   std::vector<U32> mDirtyFlags;
   bool mScaleCurrentlyAnimated = false;
};
