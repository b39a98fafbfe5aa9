#include "ts/tsShapeInstance.h"

#include "console/console.h"
#include "core/stringFunctions.h"
#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "platform/profiler.h"
#include "gl/platformGL.h"
#include "ts/tsLastDetail.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsRenderState.h"
#include "ts/tsThread.h"

#include <algorithm>
#include <string>

namespace
{
   /// The node transform pushed on the model-view stack for the object being drawn (null when
   /// the caller's matrix stands alone).
   const MatrixF* gPushedTransform = nullptr;
   bool gTransformPushed = false;

   void useTransform(const MatrixF* transform)
   {
      if (gTransformPushed && gPushedTransform == transform)
         return;
      if (gTransformPushed)
      {
         glPopMatrix();
         gTransformPushed = false;
      }
      gPushedTransform = transform;
      if (transform)
      {
         glPushMatrix();
         dglMultMatrix(*transform);
         gTransformPushed = true;
      }
   }

   void popTransform()
   {
      if (gTransformPushed)
         glPopMatrix();
      gTransformPushed = false;
      gPushedTransform = nullptr;
   }

   /// The directory of a shape's file ("" at the top or without a file).
   std::string shapeDirectory(const TSShape* shape)
   {
      if (shape && shape->mSourceResource && shape->mSourceResource->path)
         return shape->mSourceResource->path;
      return "";
   }

   /// A shape's file name without its ".dts", for messages.
   std::string shapeFileStem(const TSShape* shape)
   {
      std::string name = shape && shape->mSourceResource && shape->mSourceResource->name ? shape->mSourceResource->name : "";
      if (name.size() >= 4 && Str::compareNoCase(name.c_str() + name.size() - 4, ".dts") == 0)
         name.resize(name.size() - 4);
      return name;
   }

   /// The vertex buffer's format: position, normal and one texture coordinate per vertex.
   constexpr GLint VertexBufferFormat = 0;

   void vertexBufferTextureEvent(U32 eventCode, void* userData)
   {
      // Only before textures are released: the buffer goes with the display it was made on.
      if (eventCode != TextureManager::BeginZombification)
         return;
      TSShape* shape = static_cast<TSShape*>(userData);
      if (shape->vertexBuffer != -1 && OpenGL::gExtensionState.vertexBuffer)
         glFreeVertexBufferEXT(shape->vertexBuffer);
      shape->vertexBuffer = -1;
      std::fill(shape->objectVBKey.begin(), shape->objectVBKey.end(), -1);
   }
}

TSShapeInstance::TSShapeInstance(const Resource<TSShape>& shape, bool loadMaterials)
   : mShapeResource(shape), mShape(shape)
{
   construct(loadMaterials);
}

TSShapeInstance::TSShapeInstance(TSShape* shape, bool loadMaterials) : mShape(shape)
{
   construct(loadMaterials);
}

TSShapeInstance::~TSShapeInstance()
{
   while (!mThreadList.empty())
      destroyThread(mThreadList.back());
   if (mOwnMaterialList)
      delete mMaterialList;
   mMaterialList = nullptr;
}

void TSShapeInstance::construct(bool loadMaterials)
{
   if (!mShape)
      return;
   TSShape& shape = *mShape;
   if (loadMaterials)
      setMaterialList(shape.materialList);

   mNodeTransforms.assign(size_t(shape.nodes.count), MatrixF(true));
   mMeshObjects.resize(size_t(shape.objects.count));
   for (S32 i = 0; i < shape.objects.count; i++)
   {
      MeshObjectInstance& instance = mMeshObjects[size_t(i)];
      const TSShape::Object& object = shape.objects[i];
      instance.nodeIndex = object.nodeIndex;
      instance.object = &object;
      instance.meshList = object.numMeshes ? shape.meshes.data + object.startMeshIndex : nullptr;
      instance.frame = shape.objectStates[i].frameIndex;
      instance.matFrame = shape.objectStates[i].matFrameIndex;
      instance.visible = shape.objectStates[i].vis;
   }

   mDecalObjects.resize(size_t(shape.decals.count));
   for (S32 i = 0; i < shape.decals.count; i++)
   {
      DecalObjectInstance& instance = mDecalObjects[size_t(i)];
      const TSShape::Decal& decal = shape.decals[i];
      instance.decal = &decal;
      instance.targetObject = &mMeshObjects[size_t(decal.objectIndex)];
      instance.nodeIndex = instance.targetObject->nodeIndex;
      instance.frame = shape.decalStates[i];
      for (S32 d = 0; d < decal.numMeshes; d++)
      {
         TSMesh* mesh = shape.meshes[decal.startMeshIndex + d];
         TSDecalMesh* decalMesh = mesh && mesh->getMeshType() == TSMesh::DecalMeshType ? static_cast<TSDecalMesh*>(mesh) : nullptr;
         TSMesh* target = instance.targetObject->getMesh(d);
         // A decal without a mesh to lie on is dropped.
         if (decalMesh && target)
            decalMesh->targetMesh = target;
         else
            decalMesh = nullptr;
         instance.decalMeshes.push_back(decalMesh);
      }
   }

   if (loadMaterials && mMaterialList)
      for (const TSShape::IflMaterial& ifl : shape.iflMaterials)
         mIflMaterialInstances.push_back(IflMaterialInstance{&ifl, -1});

   mMaxDetailMapDetail = -1;
   if (loadMaterials && mMaterialList)
      for (S32 d = 0; d < shape.details.count; d++)
      {
         const TSShape::Detail& detail = shape.details[d];
         if (detail.subShapeNum < 0)
            continue;
         const S32 first = shape.subShapeFirstObject[detail.subShapeNum];
         const S32 end = first + shape.subShapeNumObjects[detail.subShapeNum];
         for (S32 o = first; o < end; o++)
         {
            TSMesh* mesh = mMeshObjects[size_t(o)].getMesh(detail.objectDetailNum);
            if (!mesh)
               continue;
            for (const TSMesh::Primitive& primitive : mesh->primitives)
               if (!(primitive.matIndex & TSMesh::Primitive::NoMaterial) &&
                   mMaterialList->getDetailMapIndex(primitive.matIndex & TSMesh::Primitive::MaterialMask) >= 0)
               {
                  mesh->meshType |= TSMesh::HasDetailTexture;
                  mMaxDetailMapDetail = d;
                  break;
               }
         }
      }

   mDirtyFlags.assign(size_t(shape.subShapeFirstNode.count), 0);
   animateSubtrees(true);

   if (loadMaterials)
      shape.createBillboards(this);
   checkCollisionNames();
}

void TSShapeInstance::checkCollisionNames()
{
   const TSShape& shape = *mShape;
   for (S32 n = 1; n <= 16; n++)
   {
      const std::string detailName = "Collision-" + std::to_string(n);
      const S32 d = shape.findDetail(detailName.c_str());
      if (d < 0)
         continue;
      const TSShape::Detail& detail = shape.details[d];
      if (detail.subShapeNum < 0)
         continue;
      const S32 first = shape.subShapeFirstObject[detail.subShapeNum];
      const S32 end = first + shape.subShapeNumObjects[detail.subShapeNum];
      for (S32 o = first; o < end; o++)
      {
         if (!mMeshObjects[size_t(o)].getMesh(detail.objectDetailNum))
            continue;
         const char* name = shape.getName(shape.objects[o].nameIndex);
         if (Str::compareNNoCase(name, "Col", 3) != 0 && Str::compareNNoCase(name, "LOS", 3) != 0)
            Con::error("%s.dts - Collision mesh names should start with Col or LOSCol, encountered '%s' in detail level %d",
                       shapeFileStem(mShape).c_str(), name, d);
      }
   }
}

void TSShapeInstance::setMaterialList(TSMaterialList* list)
{
   if (mOwnMaterialList)
      delete mMaterialList;
   mOwnMaterialList = false;
   mMaterialList = list;
   if (!list || !StringTable)
      return;
   if (list == mShape->materialList)
   {
      const std::string directory = shapeDirectory(mShape);
      mShape->readIflMaterials(directory.c_str());
      list->setTextureKind(HeldMipTexture);
      list->setClamp(true);
      list->load(directory.empty() ? nullptr : directory.c_str());
   }
}

void TSShapeInstance::cloneMaterialList()
{
   if (mOwnMaterialList || !mMaterialList)
      return;
   mMaterialList = new TSMaterialList(*mMaterialList);
   mOwnMaterialList = true;
}

void TSShapeInstance::setCurrentDetail(S32 detail, F32 intraDetail)
{
   mCurrentDetailLevel = detail;
   if (!(intraDetail >= 0.0f))
      intraDetail = 0.0f;
   mCurrentIntraDetailLevel = intraDetail > 1.0f ? 1.0f : intraDetail;
}

// ---- drawing -------------------------------------------------------------------------------------

void TSShapeInstance::render(const Point3F* scale)
{
   if (!mShape || mCurrentDetailLevel < 0 || mCurrentDetailLevel >= mShape->details.count)
      return;
   PROFILE_SCOPE(TSShapeInstanceRender);
   const S32 d = mCurrentDetailLevel;
   const F32 f = mCurrentIntraDetailLevel;
   const F32 fadeIn = mShape->alphaIn[d];
   const F32 fadeOut = mShape->alphaOut[d];
   const F32 a = mAlphaOverride ? mAlpha : 1.0f;
   const bool nextExists = d + 1 < mShape->details.count && mShape->details[d + 1].size > 0.0f;

   if (f > fadeIn + fadeOut)
      render(d, f, scale);
   else if (fadeOut < f)
   {
      if (nextExists)
      {
         setAlpha(a * (fadeIn + fadeOut - f) / fadeIn);
         render(d + 1, 0.0f, scale);
      }
      setAlpha(a);
      render(d, f, scale);
   }
   else if (fadeOut > 0.0f)
   {
      if (nextExists)
         render(d + 1, 0.0f, scale);
      setAlpha(a * f / fadeOut);
      render(d, f, scale);
      setAlpha(a);
   }
   else
      // A detail with nothing to fade out over (alphaOut 0) is drawn alone at the instance alpha.
      render(d, f, scale);
}

void TSShapeInstance::setupRender(S32 detail, F32 intraDetail, const Point3F* scale)
{
   TSRenderState& s = gTSRenderState;
   s.intraDetail = intraDetail;
   s.nodeTransforms = mNodeTransforms.data();
   s.billboardScale = scale;
   s.detail = detail;
   s.alphaOverride = mAlphaOverride;
   s.alpha = mAlphaOverride ? mAlpha : 1.0f;
   const TSShape::Detail& d = mShape->details[detail];
   if (d.subShapeNum < 0)
      return;
   const S32 first = mShape->subShapeFirstObject[d.subShapeNum];
   const S32 end = first + mShape->subShapeNumObjects[d.subShapeNum];
   for (S32 o = first; o < end; o++)
      if (TSMesh* mesh = mMeshObjects[size_t(o)].getMesh(d.objectDetailNum))
         mesh->saveMergeVerts();
}

void TSShapeInstance::cleanupRender(S32 detail)
{
   const TSShape::Detail& d = mShape->details[detail];
   if (d.subShapeNum >= 0)
   {
      const S32 first = mShape->subShapeFirstObject[d.subShapeNum];
      const S32 end = first + mShape->subShapeNumObjects[d.subShapeNum];
      for (S32 o = first; o < end; o++)
         if (TSMesh* mesh = mMeshObjects[size_t(o)].getMesh(d.objectDetailNum))
            mesh->restoreMergeVerts();
   }
   gTSRenderState = TSRenderState();
}

void TSShapeInstance::render(S32 detail, F32 intraDetail, const Point3F* scale)
{
   if (!mShape || detail < 0 || detail >= mShape->details.count)
      return;
   OpenGL::gExtensionState.metricsClass = 3;
   setupRender(detail, intraDetail, scale);
   const TSShape::Detail& d = mShape->details[detail];
   if (d.subShapeNum < 0)
   {
      PROFILE_SCOPE(TSShapeInstanceRenderBillboards);
      if (size_t(detail) < mShape->billboardDetails.size() && mShape->billboardDetails[size_t(detail)])
         mShape->billboardDetails[size_t(detail)]->render(mAlphaOverride ? mAlpha : 1.0f, false);
      cleanupRender(detail);
      OpenGL::gExtensionState.metricsClass = 0;
      return;
   }

   {
      PROFILE_SCOPE(TSShapeInstanceMaterials);
      if (mMaterialList)
         for (const IflMaterialInstance& ifl : mIflMaterialInstances)
            mMaterialList->remap(U32(ifl.iflMaterial->materialSlot),
                                 U32(ifl.iflMaterial->firstFrame + std::max(ifl.frame, 0)));
      setupTexturing(detail, intraDetail);
      TSMesh::initMaterials();
   }

   const S32 first = mShape->subShapeFirstObject[d.subShapeNum];
   const S32 end = first + mShape->subShapeNumObjects[d.subShapeNum];
   if (!(OpenGL::gExtensionState.vertexBuffer && renderVB(d.subShapeNum, d.objectDetailNum)))
   {
      for (S32 o = first; o < end; o++)
         mMeshObjects[size_t(o)].render(d.objectDetailNum, mMaterialList);
      popTransform();
   }
   TSMesh::resetMaterials();

   if (gTSRenderState.texturingMode == TSRenderState::DetailMapSeparatePass)
   {
      TSMesh::beginDetailMapPass();
      for (S32 o = first; o < end; o++)
         mMeshObjects[size_t(o)].renderDetailMap(d.objectDetailNum, mMaterialList);
      popTransform();
      TSMesh::endDetailMapPass();
   }
   TSMesh::resetMaterials();
   cleanupRender(detail);
   OpenGL::gExtensionState.metricsClass = 0;
}

void TSShapeInstance::MeshObjectInstance::render(S32 objectDetail, TSMaterialList* materials)
{
   TSMesh* mesh = getMesh(objectDetail);
   if (!(visible > 0.01f) || !mesh)
      return;
   useTransform(nodeIndex >= 0 ? &gTSRenderState.nodeTransforms[nodeIndex] : nullptr);
   if (visible > 0.99f)
      mesh->render(frame, matFrame, materials);
   else
   {
      TSMesh::setFade(visible);
      mesh->render(frame, matFrame, materials);
      TSMesh::resetFade();
   }
}

void TSShapeInstance::MeshObjectInstance::renderDetailMap(S32 objectDetail, TSMaterialList* materials)
{
   TSMesh* mesh = getMesh(objectDetail);
   if (!(visible > 0.01f) || !mesh || !(mesh->meshType & TSMesh::HasDetailTexture))
      return;
   useTransform(nodeIndex >= 0 ? &gTSRenderState.nodeTransforms[nodeIndex] : nullptr);
   mesh->renderDetailMap(frame, matFrame, materials);
}

bool TSShapeInstance::renderVB(S32 subShape, S32 objectDetail)
{
   const TSRenderState& s = gTSRenderState;
   // The buffer holds the standard meshes of subshape 0 at detail 0, drawn unfaded.
   if (s.fade[0] * s.fade[1] * s.fade[2] * s.fade[3] < 1.0f || subShape != 0 || objectDetail != 0)
      return false;
   PROFILE_SCOPE(TSShapeInstanceMeshes);
   TSShape& shape = *mShape;
   const S32 first = shape.subShapeFirstObject[0];
   const S32 end = first + shape.subShapeNumObjects[0];
   auto bufferedMesh = [&](S32 object) -> TSMesh* {
      TSMesh* mesh = shape.getMesh(shape.objects[object], 0);
      return mesh && mesh->getMeshType() == TSMesh::StandardMeshType && mesh->vertsPerFrame > 0 ? mesh : nullptr;
   };
   auto frameOffset = [](const TSMesh* mesh, S32 frame, S32 matFrame) {
      return mesh->vbOffset + (mesh->clampFrame(frame) * mesh->numMatFrames + mesh->clampMatFrame(matFrame)) *
                                 mesh->vertsPerFrame;
   };

   if (shape.vertexBuffer == -1)
   {
      if (!glAvailableVertexBufferEXT())
         return false;
      S32 total = 0;
      bool morphs = false;
      for (S32 o = first; o < end; o++)
         if (TSMesh* mesh = bufferedMesh(o))
         {
            mesh->vbOffset = total;
            total += mesh->vertsPerFrame * mesh->numFrames * mesh->numMatFrames;
            morphs |= mesh->mergeIndices.count > 0;
         }
      shape.vertexBufferMorphs = morphs;
      const GLint buffer = glAllocateVertexBufferEXT(total, VertexBufferFormat, GL_FALSE);
      if (buffer < 0)
         return false;
      shape.vertexBuffer = buffer;
      if (shape.textureCallbackKey == -1)
         shape.textureCallbackKey = S32(TextureManager::registerEventCallback(vertexBufferTextureEvent, &shape));
      glLockVertexBufferEXT(buffer, total);
      for (S32 o = first; o < end; o++)
         if (TSMesh* mesh = bufferedMesh(o))
         {
            for (S32 f = 0; f < mesh->numFrames; f++)
               for (S32 m = 0; m < mesh->numMatFrames; m++)
               {
                  glOffsetVertexBufferEXT(buffer, GLuint(frameOffset(mesh, f, m)));
                  mesh->fillVB(buffer, f, m, mMaterialList);
               }
            shape.objectVBKey[size_t(o)] = frameOffset(mesh, mMeshObjects[size_t(o)].frame, mMeshObjects[size_t(o)].matFrame);
         }
      glUnlockVertexBufferEXT(buffer);
   }

   if (shape.vertexBufferMorphs)
   {
      PROFILE_SCOPE(TSShapeInstanceMorphVB);
      glLockVertexBufferEXT(shape.vertexBuffer, 0);
      for (S32 o = first; o < end; o++)
         if (TSMesh* mesh = bufferedMesh(o); mesh && mesh->mergeIndices.count)
         {
            const MeshObjectInstance& instance = mMeshObjects[size_t(o)];
            const S32 offset = frameOffset(mesh, instance.frame, instance.matFrame);
            glOffsetVertexBufferEXT(shape.vertexBuffer, GLuint(offset));
            mesh->morphVB(shape.vertexBuffer, mesh->mergeIndices.count, instance.frame, instance.matFrame, mMaterialList);
            shape.objectVBKey[size_t(o)] = offset;
         }
      glUnlockVertexBufferEXT(shape.vertexBuffer);
   }

   {
      PROFILE_SCOPE(TSShapeInstanceRenderVB);
      for (S32 o = first; o < end; o++)
      {
         MeshObjectInstance& instance = mMeshObjects[size_t(o)];
         TSMesh* mesh = instance.getMesh(0);
         if (!(instance.visible > 0.01f) || !mesh)
            continue;
         if (mesh != bufferedMesh(o))
         {
            // Skins and sorted meshes are not in the buffer: they draw from their arrays.
            instance.render(0, mMaterialList);
            continue;
         }
         useTransform(instance.nodeIndex >= 0 ? &mNodeTransforms[size_t(instance.nodeIndex)] : nullptr);
         glSetVertexBufferEXT(shape.vertexBuffer);
         glOffsetVertexBufferEXT(shape.vertexBuffer, GLuint(frameOffset(mesh, instance.frame, instance.matFrame)));
         if (instance.visible > 0.99f)
            mesh->renderVB(instance.frame, instance.matFrame, mMaterialList);
         else
         {
            TSMesh::setFade(instance.visible);
            mesh->renderVB(instance.frame, instance.matFrame, mMaterialList);
            TSMesh::resetFade();
         }
      }
      popTransform();
   }
   return true;
}
