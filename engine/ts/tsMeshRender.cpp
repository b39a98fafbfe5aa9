// Drawing meshes with OpenGL vertex arrays, or through the vertex-buffer extension.

#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "platform/profiler.h"
#include "gl/platformGL.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsRenderState.h"

#include <cmath>

// Kept across meshes: the material word and detail scale left by one draw are compared with what
// the next one needs, so a material already in force is not set again.
TSRenderState gTSRenderState;

bool tsMaterialStateStale();

namespace
{
   GLenum primitiveMode(U32 matIndex)
   {
      switch (matIndex & TSMesh::Primitive::TypeMask)
      {
         case TSMesh::Primitive::Strip:
            return GL_TRIANGLE_STRIP;
         case TSMesh::Primitive::Fan:
            return GL_TRIANGLE_FAN;
         default:
            return GL_TRIANGLES;
      }
   }

   // The top three bits are masked out, so words that differ only there count as the same
   // material: 0x20000005 ^ 0x40000005 is 0x60000000, which the mask turns into 0. Stale state
   // forces a new setup even when the words match.
   bool needsMaterial(U32 matIndex)
   {
      return tsMaterialStateStale() || ((matIndex ^ gTSRenderState.currentMaterial) & 0x1FFFFFFF) != 0;
   }

   bool detailUnitArrays()
   {
      const S32 mode = gTSRenderState.texturingMode;
      return mode == TSRenderState::DetailMapSameUnitAfter || mode == TSRenderState::DetailMapSameUnitBefore;
   }

   void texCoordArrays(const Point2F* tverts)
   {
      glTexCoordPointer(2, GL_FLOAT, 0, tverts);
      if (detailUnitArrays())
      {
         // Both units read the same coordinates; the texture matrix scales the detail's.
         glClientActiveTextureARB(GL_TEXTURE1_ARB);
         glTexCoordPointer(2, GL_FLOAT, 0, tverts);
         // Unit 0 is made active again because the plain glTexCoordPointer calls in these methods
         // are meant for the base texture.
         glClientActiveTextureARB(GL_TEXTURE0_ARB);
      }
   }
}

// Overwrites the current modelview matrix, so callers push it first and pop it after drawing. The
// position is kept; the rotation is rebuilt for the Z-axis kind and dropped for the other.
void TSMesh::applyBillboard()
{
   MatrixF modelView;
   dglGetModelview(modelView);
   const Point3F position = modelView.getPosition();
   if (meshType & BillboardZAxis)
   {
      // Keep the Z axis and turn about it until the mesh's X axis lies across the line of sight.
      Point3F z = modelView.getColumn(2);
      const F32 length = z.len();
      z *= length > 0.0f ? 1.0f / length : 1.0f;
      Point3F x;
      mCross(z, Point3F(0, 0, 1), &x);
      // A Z axis along the view direction gives a cross product near zero, which cannot be
      // normalised, so a fixed X axis stands in. Z = (0, 1, 0) gives (1, 0, 0) and needs no
      // fallback.
      if (x.lenSquared() < 1e-8f)
         x = Point3F(1, 0, 0);
      x *= 1.0f / x.len();
      Point3F y;
      mCross(z, x, &y);
      // All three columns take the length of the old Z column, so a uniform scale in the matrix
      // survives the rebuild.
      modelView.setColumn(0, x * length);
      modelView.setColumn(1, y * length);
      modelView.setColumn(2, z * length);
   }
   else
      modelView.setIdentity();
   // Must follow the axis setup, because setIdentity clears the position too.
   modelView.setPosition(position);
   if (gTSRenderState.billboardScale)
      modelView.scale(*gTSRenderState.billboardScale);
   dglLoadMatrix(modelView);
}

// Frames lie one after another: with 100 vertices per frame, frame 2 starts at vertex 200. Both
// frame numbers must be clamped by the caller, as nothing is checked here.
void TSMesh::setupArrays(S32 frame, S32 matFrame)
{
   glVertexPointer(3, GL_FLOAT, 0, verts.data + frame * vertsPerFrame);
   glNormalPointer(GL_FLOAT, 0, getNormals(frame * vertsPerFrame));
   texCoordArrays(tverts.data + matFrame * vertsPerFrame);
}

void TSMesh::drawPrimitives(S32 firstPrimitive, S32 endPrimitive, TSMaterialList* materials)
{
   for (S32 i = firstPrimitive; i < endPrimitive; i++)
   {
      const Primitive& primitive = primitives[i];
      if (needsMaterial(primitive.matIndex))
         setMaterial(primitive.matIndex, materials);
      // Indices count from the frame's first vertex, where the array pointers already stand, so
      // one index list serves different frames.
      glDrawElements(primitiveMode(primitive.matIndex), GLsizei(primitive.numElements), GL_UNSIGNED_SHORT,
                     indices.data + primitive.start);
   }
}

void TSMesh::render(S32 frame, S32 matFrame, TSMaterialList* materials)
{
   if (vertsPerFrame <= 0)
      return;
   // A skin mesh is drawn from frame 0 whatever frame is asked for; TSSkinMesh::render updates the
   // skin just before calling this.
   frame = getMeshType() == SkinMeshType ? 0 : clampFrame(frame);
   matFrame = clampMatFrame(matFrame);
   const bool billboard = (meshType & Billboard) != 0;
   if (billboard)
   {
      glPushMatrix();
      applyBillboard();
   }
   // Paired with restoreMergeNormals below, as are the array lock and the matrix push with their
   // opposites, so no return may be added in between.
   saveMergeNormals();
   setupArrays(frame, matFrame);
   const bool lock = glCapCompiledVertexArrays();
   if (lock)
      glLockArraysEXT(0, vertsPerFrame);
   drawPrimitives(0, primitives.count, materials);
   if (lock)
      glUnlockArraysEXT();
   restoreMergeNormals();
   if (billboard)
      glPopMatrix();
}

void TSSkinMesh::render(S32 frame, S32 matFrame, TSMaterialList* materials)
{
   updateSkin(gTSRenderState.nodeTransforms);
   TSMesh::render(frame, matFrame, materials);
}

void TSSortedMesh::render(S32 frame, S32 matFrame, TSMaterialList* materials)
{
   if (firstVerts.count == 0 || startCluster.count == 0 || clusters.count == 0)
      return;
   const bool billboard = (meshType & Billboard) != 0;
   if (billboard)
   {
      glPushMatrix();
      applyBillboard();
   }
   MatrixF modelView;
   dglGetModelview(modelView);
   // The translation of the inverse is the camera position in mesh space, where the cluster planes
   // are defined. It is taken after applyBillboard so that it fits the turned mesh.
   modelView.inverse();
   const Point3F camera = modelView.getPosition();

   const S32 f = frame < 0 ? 0 : (frame >= firstVerts.count ? firstVerts.count - 1 : frame);
   // A matFrame of 0 falls back to the geometry frame: matFrame 0 with frame 3 picks texture frame
   // 3, while matFrame 2 picks 2, both subject to the clamp below.
   S32 tf = matFrame ? matFrame : frame;
   tf = tf < 0 ? 0 : (tf >= firstTVerts.count ? firstTVerts.count - 1 : tf);
   glVertexPointer(3, GL_FLOAT, 0, verts.data + firstVerts[f]);
   glNormalPointer(GL_FLOAT, 0, norms.data + firstVerts[f]);
   texCoordArrays(tverts.data + (firstTVerts.count ? firstTVerts[tf] : 0));
   const bool lock = glCapCompiledVertexArrays();
   if (lock)
      glLockArraysEXT(0, numVerts[f]);
   if (alwaysWriteDepth)
      glDepthMask(GL_TRUE);

   // Front links, or back links where the camera is behind a cluster's plane; a damaged chain
   // stops after visiting as many clusters as there are.
   S32 cluster = startCluster[f < startCluster.count ? f : startCluster.count - 1];
   for (S32 steps = 0; cluster >= 0 && steps < clusters.count; steps++)
   {
      const Cluster& c = clusters[cluster];
      for (S32 p = c.startPrimitive; p < c.endPrimitive; p++)
      {
         const Primitive& primitive = primitives[p];
         if (needsMaterial(primitive.matIndex))
         {
            // A material change may alter the depth mask, so the mask is forced on again after
            // each one and not just once before the loop.
            setMaterial(primitive.matIndex, materials);
            if (alwaysWriteDepth)
               glDepthMask(GL_TRUE);
         }
         glDrawElements(primitiveMode(primitive.matIndex), GLsizei(primitive.numElements), GL_UNSIGNED_SHORT,
                        indices.data + primitive.start);
      }
      // Equal links leave nothing to choose, so the plane test is skipped. Otherwise, with k = 2,
      // a dot product of 2 follows the back link and 3 the front one. A negative link ends the
      // walk.
      if (c.frontCluster != c.backCluster && Point3F::dot(c.normal, camera) <= c.k)
         cluster = c.backCluster;
      else
         cluster = c.frontCluster;
   }
   if (lock)
      glUnlockArraysEXT();
   // Depth writes go off again when the recorded material is translucent. A later primitive with
   // the same material word would skip setMaterial and so would not correct the mask itself.
   if (alwaysWriteDepth && (gTSRenderState.currentFlags & TSMaterialList::Translucent) &&
       !(gTSRenderState.currentMaterial & Primitive::NoMaterial))
      glDepthMask(GL_FALSE);
   if (billboard)
      glPopMatrix();
}

// Sets just the detail texture and its matrix for each primitive, so blending and other state must
// be in place before the call.
void TSMesh::renderDetailMap(S32 frame, S32 matFrame, TSMaterialList* materials)
{
   if (vertsPerFrame <= 0 || !materials || getMeshType() == SortedMeshType || getMeshType() == DecalMeshType)
      return;
   frame = getMeshType() == SkinMeshType ? 0 : clampFrame(frame);
   matFrame = clampMatFrame(matFrame);
   glVertexPointer(3, GL_FLOAT, 0, verts.data + frame * vertsPerFrame);
   glNormalPointer(GL_FLOAT, 0, norms.data + frame * vertsPerFrame);
   glTexCoordPointer(2, GL_FLOAT, 0, tverts.data + matFrame * vertsPerFrame);
   const bool lock = glCapCompiledVertexArrays();
   if (lock)
      glLockArraysEXT(0, vertsPerFrame);
   for (const Primitive& primitive : primitives)
   {
      if (primitive.matIndex & Primitive::NoMaterial)
         continue;
      const U32 index = primitive.matIndex & Primitive::MaterialMask;
      TextureHandle* detail = materials->getDetailMap(index);
      if (!detail)
         continue;
      glBindTexture(GL_TEXTURE_2D, detail->getGLName());
      const F32 scale = materials->getDetailScale(index);
      // The texture matrix is reloaded only for a change above 0.001: going from 4.0 to 4.0005
      // keeps it, going to 4.01 loads a new one.
      if (std::fabs(scale - gTSRenderState.currentDetailScale) > 0.001f)
      {
         glMatrixMode(GL_TEXTURE);
         glLoadIdentity();
         glScalef(scale, scale, scale);
         glMatrixMode(GL_MODELVIEW);
         gTSRenderState.currentDetailScale = scale;
      }
      glDrawElements(primitiveMode(primitive.matIndex), GLsizei(primitive.numElements), GL_UNSIGNED_SHORT,
                     indices.data + primitive.start);
   }
   if (lock)
      glUnlockArraysEXT();
}

// ---- the vertex-buffer path ------------------------------------------------------------------------

void TSMesh::fillVB(S32 vb, S32 frame, S32 matFrame, TSMaterialList* materials)
{
   if (vertsPerFrame <= 0 || primitives.count == 0)
      return;
   setupArrays(clampFrame(frame), clampMatFrame(matFrame));
   // The buffer is filled with the first primitive's material in force; renderVB sets the
   // materials of later primitives as it draws.
   if (needsMaterial(primitives[0].matIndex))
      setMaterial(primitives[0].matIndex, materials);
   glFillVertexBufferEXT(vb, 0, vertsPerFrame);
}

void TSMesh::morphVB(S32 vb, S32 morphCount, S32 frame, S32 matFrame, TSMaterialList* materials)
{
   if (vertsPerFrame <= 0 || primitives.count == 0 || morphCount <= 0 || morphCount > vertsPerFrame)
      return;
   frame = clampFrame(frame);
   matFrame = clampMatFrame(matFrame);
   // The morphing vertices are the last ones of a frame: with 100 per frame and morphCount 30,
   // first is 70, and the fill covers 70 to 99 and leaves 0 to 69 alone.
   const S32 first = vertsPerFrame - morphCount;
   glVertexPointer(3, GL_FLOAT, 0, verts.data + frame * vertsPerFrame + first);
   glNormalPointer(GL_FLOAT, 0, norms.data + frame * vertsPerFrame + first);
   texCoordArrays(tverts.data + matFrame * vertsPerFrame + first);
   saveMergeNormals();
   if (needsMaterial(primitives[0].matIndex))
      setMaterial(primitives[0].matIndex, materials);
   glFillVertexBufferEXT(vb, first, morphCount);
   restoreMergeNormals();
}

// Sets no array pointers and ignores both frame numbers, so the caller must have the filled vertex
// buffer selected already.
void TSMesh::renderVB(S32 frame, S32 matFrame, TSMaterialList* materials)
{
   (void)frame, (void)matFrame;
   const bool billboard = (meshType & Billboard) != 0;
   if (billboard)
   {
      glPushMatrix();
      applyBillboard();
   }
   const bool lock = glCapCompiledVertexArrays();
   if (lock)
      glLockArraysEXT(0, vertsPerFrame);
   for (const Primitive& primitive : primitives)
   {
      if (needsMaterial(primitive.matIndex))
      {
         PROFILE_SCOPE(TSShapeInstanceVBMat);
         setMaterial(primitive.matIndex, materials);
      }
      PROFILE_SCOPE(TSShapeInstanceDE);
      glDrawElements(primitiveMode(primitive.matIndex), GLsizei(primitive.numElements), GL_UNSIGNED_SHORT,
                     indices.data + primitive.start);
   }
   if (lock)
      glUnlockArraysEXT();
   if (billboard)
      glPopMatrix();
}
