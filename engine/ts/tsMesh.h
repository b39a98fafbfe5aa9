#pragma once
// The geometry of one object of a shape at one detail level: frames of vertices, normals and
// texture coordinates, and primitives (triangle lists, strips or fans) that index them. Four
// kinds, by the type word before each mesh in a file: standard (0), skinned (1), decal (2) and
// sorted (3). Meshes are constructed in place in the shape's memory block while the shape is
// assembled; their arrays point into that block.

#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "math/mPoint4.h"
#include "platform/types.h"
#include "ts/tsTable.h"

#include <vector>

class TSShapeAlloc;
class TSMaterialList;

class TSMesh
{
public:
   enum : U32
   {
      StandardMeshType = 0,
      SkinMeshType = 1,
      DecalMeshType = 2,
      SortedMeshType = 3,
      TypeMask = 7,
      UseEncodedNormals = 0x10000000,
      BillboardZAxis = 0x20000000,
      HasDetailTexture = 0x40000000,
      Billboard = 0x80000000,
   };

   struct Primitive
   {
      enum : U32
      {
         Triangles = 0x00000000,
         Strip = 0x40000000,
         Fan = 0x80000000,
         TypeMask = 0xC0000000,
         NoMaterial = 0x10000000,
         MaterialMask = 0x0FFFFFFF,
      };
      /// First index into the mesh's indices; unsigned, so meshes with more than 32,767 indices
      /// keep their later primitives in place.
      U32 start;
      U32 numElements;
      U32 matIndex;
   };

   TSMesh() { meshType = StandardMeshType; }
   virtual ~TSMesh() = default;
   TSMesh(const TSMesh&) = delete;
   TSMesh& operator=(const TSMesh&) = delete;

   U32 getMeshType() const { return meshType & TypeMask; }

   // ---- drawing (the vertex-buffer path and the vertex-array path) ------------------------------
   virtual void fillVB(S32 vb, S32 frame, S32 matFrame, TSMaterialList* materials);
   virtual void morphVB(S32 vb, S32 morphCount, S32 frame, S32 matFrame, TSMaterialList* materials);
   virtual void renderVB(S32 frame, S32 matFrame, TSMaterialList* materials);
   virtual void render(S32 frame, S32 matFrame, TSMaterialList* materials);
   /// Sets the bits of a dimension x dimension mask (dimension / 32 words a row) that the mesh
   /// covers under the projection (rows 0 and 2 give x and y).
   virtual void renderShadow(S32 frame, const MatrixF& projection, S32 dimension, U32* bits, TSMaterialList* materials);
   /// Frame -1 means every vertex; center and radius may be null.
   virtual void computeBounds(const MatrixF& transform, Box3F& bounds, S32 frame, Point3F* center, F32* radius);
   virtual S32 getNumPolys() const;
   /// Reads the mesh from the shape buffers; false refuses the shape.
   virtual bool assemble(TSShapeAlloc& alloc, S32 meshIndex);

   // ---- the shared material state ------------------------------------------------------------------
   /// Starts the objects of a detail: fade factors, arrays, the texture units of the mode.
   static void initMaterials();
   /// Returns the texture units to plain modulation and turns the extra ones off.
   static void resetMaterials();
   /// Switches texture, blending, depth writes, lighting, wrap, detail map and fade to a
   /// material word, acting only on what changed.
   static void setMaterial(U32 materialWord, TSMaterialList* materials);
   /// Draws what follows faded by v (blended) until resetFade.
   static void setFade(F32 value);
   static void resetFade();
   /// The separate detail-map pass: its state before and after, and one mesh's share of it.
   static void beginDetailMapPass();
   static void endDetailMapPass();
   virtual void renderDetailMap(S32 frame, S32 matFrame, TSMaterialList* materials);

   // ---- shared work -----------------------------------------------------------------------------
   const Point3F* getNormals(S32 firstVertex) const { return norms.data + firstVertex; }
   void saveMergeNormals();
   void restoreMergeNormals();
   void saveMergeVerts();
   void restoreMergeVerts();
   /// The frame clamped to the mesh's frames (object states come from the file).
   S32 clampFrame(S32 frame) const { return frame < 0 ? 0 : (frame >= numFrames ? numFrames - 1 : frame); }
   S32 clampMatFrame(S32 matFrame) const
   {
      return matFrame < 0 ? 0 : (matFrame >= numMatFrames ? numMatFrames - 1 : matFrame);
   }

   /// Assembles a mesh of a type word (null for an unknown type; the reader then fails).
   static TSMesh* assembleMesh(TSShapeAlloc& alloc, U32 meshType, S32 meshIndex);

   U32 meshType;
   Box3F bounds;
   Point3F center;
   F32 radius = 0.0f;
   S32 parentMesh = -1;
   S32 numFrames = 0;
   S32 numMatFrames = 0;
   S32 vertsPerFrame = 0;
   TSArray<Point3F> verts;
   TSArray<Point3F> norms;
   TSArray<Point2F> tverts;
   TSArray<Primitive> primitives;
   TSArray<U8> encodedNorms;
   TSArray<U16> indices;
   TSArray<U16> mergeIndices;
   S32 vbOffset = 0;
   S32 mergeBufferStart = 0;

protected:
   /// The arrays a mesh that names this one as its parent takes over.
   friend struct TSMeshSharedData;
   bool assembleStandard(TSShapeAlloc& alloc, S32 meshIndex);
   void setupArrays(S32 frame, S32 matFrame);
   void drawPrimitives(S32 firstPrimitive, S32 endPrimitive, TSMaterialList* materials);
   void applyBillboard();
};

class TSSkinMesh : public TSMesh
{
public:
   TSSkinMesh() { meshType = SkinMeshType; }

   void render(S32 frame, S32 matFrame, TSMaterialList* materials) override;
   void renderShadow(S32 frame, const MatrixF& projection, S32 dimension, U32* bits, TSMaterialList* materials) override;
   void computeBounds(const MatrixF& transform, Box3F& bounds, S32 frame, Point3F* center, F32* radius) override;
   bool assemble(TSShapeAlloc& alloc, S32 meshIndex) override;

   /// Poses the vertices and normals from the bones' current node transforms.
   void updateSkin(const MatrixF* nodeTransforms);

   TSArray<F32> weight;
   TSArray<S32> boneIndex;
   TSArray<S32> vertexIndex;
   TSArray<S32> nodeIndex;
   TSArray<MatrixF> initialTransforms;
   TSArray<Point3F> initialVerts;
   TSArray<Point3F> initialNorms;
};

class TSSortedMesh : public TSMesh
{
public:
   struct Cluster
   {
      S32 startPrimitive;
      S32 endPrimitive;
      Point3F normal;
      F32 k;
      S32 frontCluster;
      S32 backCluster;
   };
   static_assert(sizeof(Cluster) == 32, "stored as eight 32-bit words");

   TSSortedMesh() { meshType = SortedMeshType; }

   void render(S32 frame, S32 matFrame, TSMaterialList* materials) override;
   S32 getNumPolys() const override;
   bool assemble(TSShapeAlloc& alloc, S32 meshIndex) override;

   TSArray<Cluster> clusters;
   TSArray<S32> startCluster;
   TSArray<S32> firstVerts;
   TSArray<S32> numVerts;
   TSArray<S32> firstTVerts;
   bool alwaysWriteDepth = false;
};

/// A decal for another mesh: read and kept, never drawn.
class TSDecalMesh : public TSMesh
{
public:
   TSDecalMesh() { meshType = DecalMeshType; }

   void render(S32, S32, TSMaterialList*) override {}
   void renderShadow(S32, const MatrixF&, S32, U32*, TSMaterialList*) override {}
   void computeBounds(const MatrixF&, Box3F& box, S32, Point3F* c, F32* r) override;
   S32 getNumPolys() const override { return 0; }
   bool assemble(TSShapeAlloc& alloc, S32 meshIndex) override;

   TSMesh* targetMesh = nullptr;
   TSArray<Primitive> decalPrimitives;
   TSArray<U16> decalIndices;
   TSArray<S32> startPrimitive;
   TSArray<Point4F> texGenS;
   TSArray<Point4F> texGenT;
   S32 materialIndex = 0;
};

/// The normal-renormalising reciprocal square root: the float whose bits are 0x5F375A84 minus
/// half the bits of x, refined by one Newton step.
F32 mFastInvSqrt(F32 x);

/// Draws the triangles of a strip or a list into a shadow mask (dimension / 32 words a row).
void bitRenderStrips(const U16* indices, S32 count, const Point2I* points, S32 dimension, U32* bits);
void bitRenderTriangles(const U16* indices, S32 count, const Point2I* points, S32 dimension, U32* bits);
