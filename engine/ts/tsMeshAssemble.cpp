// Reading meshes from the shape buffers. Every count is bounded by what is left of the buffer that
// holds its data, every index by the array it indexes, so a damaged mesh refuses the shape instead
// of pointing outside the block.

#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include "ts/tsShapeAlloc.h"

#include <algorithm>
#include <new>

/// What a later mesh that names this one as its parent takes over (per mesh index, for the
/// duration of one assembly pass).
struct TSMeshSharedData
{
   // Tells a mesh that was read from an empty slot that exists only because the vector grew past
   // it. Decals never set it, so they cannot be parents.
   bool present = false;
   // Set at the end of TSSkinMesh::assemble, so a skin cannot take skinning arrays from a mesh
   // that has none.
   bool isSkin = false;
   TSArray<Point3F> verts, norms;
   TSArray<Point2F> tverts;
   TSArray<Point3F> initialVerts, initialNorms;
   TSArray<MatrixF> initialTransforms;
   TSArray<S32> vertexIndex, boneIndex, nodeIndex;
   TSArray<F32> weight;
};

namespace
{
   std::vector<TSMeshSharedData> gSharedData;

   // Growing the vector may move every record, so pointers from earlier calls must not be used
   // after a call with a new, higher index. Callers use the result without a null test and must
   // pass an index of zero or more.
   TSMeshSharedData* sharedDataFor(S32 meshIndex)
   {
      if (meshIndex < 0)
         return nullptr;
      if (size_t(meshIndex) >= gSharedData.size())
         gSharedData.resize(size_t(meshIndex) + 1);
      return &gSharedData[size_t(meshIndex)];
   }

   /// The parent a mesh names, when it was read before it; null otherwise.
   const TSMeshSharedData* parentData(S32 parent, S32 meshIndex)
   {
      // A mesh can name only an earlier mesh, which also rules out itself and circles of parents.
      if (parent < 0 || parent >= meshIndex || size_t(parent) >= gSharedData.size())
         return nullptr;
      const TSMeshSharedData& data = gSharedData[size_t(parent)];
      return data.present ? &data : nullptr;
   }

   // Keeps the count even when there is no memory behind it, so checks that compare counts give
   // the same answer in both passes. Test data before reading elements of such an array.
   template <typename T>
   void setArray(TSArray<T>& array, void* memory, S32 count)
   {
      array.set(memory, memory ? count : 0);
      if (!memory)
         array.count = count;
   }

   S32 readVersion() { return TSShape::smReadVersion; }
}

// Belongs before each assembly pass; otherwise a mesh could find a parent record that describes
// the arrays of the pass before.
void resetMeshSharedData()
{
   gSharedData.clear();
}

// Returns null on failure. In the fill pass the result lives in the shape's block, so its owner
// must run the destructor and not delete it. In the size pass the result is a static scratch mesh
// that the next mesh of the same type overwrites.
TSMesh* TSMesh::assembleMesh(TSShapeAlloc& alloc, U32 type, S32 meshIndex)
{
   // The size pass reads into a scratch mesh and only counts the room; the fill pass builds the
   // mesh in that room.
   auto build = [&](auto* scratch, size_t bytes, size_t alignment) -> TSMesh* {
      using Mesh = std::remove_pointer_t<decltype(scratch)>;
      // The record is reserved before assemble reserves the arrays. Both passes must ask for room
      // in the same order and amounts, or the counted size would not match what is filled.
      void* room = alloc.reserveRecord(bytes, alignment);
      if (alloc.failed())
         return nullptr;
      Mesh* mesh = room ? ::new (room) Mesh : scratch;
      if (!mesh->assemble(alloc, meshIndex))
      {
         // Marks the whole allocation as failed, so the caller's later checks see it too. A mesh
         // built in the block is destroyed by hand because its memory is not its own.
         alloc.fail();
         if (room)
            mesh->~Mesh();
         return nullptr;
      }
      return mesh;
   };
   switch (type)
   {
      case StandardMeshType:
      {
         static TSMesh scratch;
         // Rebuilt for every mesh because assembleStandard only adds bits to meshType and some
         // paths leave arrays untouched, so the previous mesh's values would carry over. The other
         // types do the same.
         scratch.~TSMesh();
         ::new (&scratch) TSMesh;
         return build(&scratch, sizeof(TSMesh), alignof(TSMesh));
      }
      case SkinMeshType:
      {
         static TSSkinMesh scratch;
         scratch.~TSSkinMesh();
         ::new (&scratch) TSSkinMesh;
         return build(&scratch, sizeof(TSSkinMesh), alignof(TSSkinMesh));
      }
      case DecalMeshType:
      {
         static TSDecalMesh scratch;
         scratch.~TSDecalMesh();
         ::new (&scratch) TSDecalMesh;
         return build(&scratch, sizeof(TSDecalMesh), alignof(TSDecalMesh));
      }
      case SortedMeshType:
      {
         static TSSortedMesh scratch;
         scratch.~TSSortedMesh();
         ::new (&scratch) TSSortedMesh;
         return build(&scratch, sizeof(TSSortedMesh), alignof(TSSortedMesh));
      }
      default:
         // The length of an unknown type's data cannot be known, so nothing after it could be read
         // either.
         alloc.fail();
         return nullptr;
   }
}

// Reads the part that standard, skinned and sorted meshes share and leaves the buffers where the
// type's own data begins. The reads must keep the stored order, since each one moves its buffer
// on.
bool TSMesh::assembleStandard(TSShapeAlloc& alloc, S32 meshIndex)
{
   alloc.checkGuard();
   numFrames = alloc.get32();
   numMatFrames = alloc.get32();
   parentMesh = alloc.get32();
   bounds.min.x = alloc.getFloat();
   bounds.min.y = alloc.getFloat();
   bounds.min.z = alloc.getFloat();
   bounds.max.x = alloc.getFloat();
   bounds.max.y = alloc.getFloat();
   bounds.max.z = alloc.getFloat();
   center.x = alloc.getFloat();
   center.y = alloc.getFloat();
   center.z = alloc.getFloat();
   radius = F32(alloc.get32());
   if (alloc.failed() || numFrames < 0 || numMatFrames < 0)
      return false;

   // A copy: making room for this mesh's record may move the parent's.
   TSMeshSharedData parentCopy;
   const TSMeshSharedData* parent = nullptr;
   if (parentMesh >= 0)
   {
      // A named parent that was not read refuses the mesh; its own vertex data is absent, so there
      // is nothing to fall back on.
      const TSMeshSharedData* found = parentData(parentMesh, meshIndex);
      if (!found)
         return false;
      parentCopy = *found;
      parent = &parentCopy;
   }

   TSMeshSharedData* shared = sharedDataFor(meshIndex);
   *shared = TSMeshSharedData{};
   shared->present = true;

   // Vertices, texture coordinates and normals: the counts are always stored, the data only when
   // the mesh has no parent.
   if (parent)
   {
      // Just two counts are passed over, because normals have none of their own: there is one for
      // each vertex.
      alloc.get32();
      alloc.get32();
      verts = parent->verts;
      tverts = parent->tverts;
      norms = parent->norms;
   }
   else
   {
      // A vertex takes three words, so with 30 words left at most 10 can be claimed. The limit
      // also keeps numVerts * 3 from overflowing.
      const S32 numVerts = alloc.getCount(alloc.left32() / 3);
      setArray(verts, alloc.copyToShape32(numVerts * 3, true), numVerts);
      const S32 numTVerts = alloc.getCount(alloc.left32() / 2);
      setArray(tverts, alloc.copyToShape32(numTVerts * 2, true), numTVerts);
      // The normals reuse the vertex count, which was bounded before the vertices and texture
      // coordinates were taken out of the buffer, so it needs a new check against what is left.
      if (numVerts > alloc.left32() / 3)
         return false;
      setArray(norms, alloc.copyToShape32(numVerts * 3, true), numVerts);
      // From version 22 on a byte per vertex follows; it is passed over because the float normals
      // are the ones kept.
      if (readVersion() >= 22)
         alloc.skip8(numVerts);
   }
   if (alloc.failed())
      return false;
   shared->verts = verts;
   shared->tverts = tverts;
   shared->norms = norms;

   // Primitives: (first, count) pairs in the 16-bit part, material words in the 32-bit part, then
   // the indices. They are re-packed: strips and fans without a triangle are dropped, lists keep
   // their whole triangles, and every kept primitive's indices are copied to the end of the new
   // index array.
   const S32 numPrimitives = alloc.getCount(std::min(alloc.left16() / 2, alloc.left32()));
   const U16* pairs = alloc.skip16(numPrimitives * 2);
   const U32* materials = alloc.skip32(numPrimitives);
   const S32 numIndices = alloc.getCount(alloc.left16());
   const U16* sourceIndices = alloc.skip16(numIndices);
   if (alloc.failed())
      return false;
   // This first loop only counts, so that the exact room can be reserved before anything is
   // copied. The copying loop below repeats the same rule for kept, and the two must change
   // together.
   S32 keptPrimitives = 0, keptIndices = 0;
   for (S32 i = 0; i < numPrimitives; i++)
   {
      const U32 start = pairs[2 * i], count = pairs[2 * i + 1];
      const U32 type = materials[i] & Primitive::TypeMask;
      // Both type bits set name no kind of primitive. The sum cannot overflow, as start and count
      // come from 16-bit values.
      if (type == Primitive::TypeMask || start + count > U32(numIndices))
         return false;
      // A list of 8 indices keeps 6, a strip of 2 keeps none and a strip of 5 keeps all 5.
      const U32 kept = type == Primitive::Triangles ? count - count % 3 : (count < 1 + 2 ? 0 : count);
      if (kept == 0)
         continue;
      keptPrimitives++;
      keptIndices += S32(kept);
   }
   void* primitiveRoom = alloc.reserveRecord(sizeof(Primitive) * size_t(keptPrimitives), alignof(Primitive));
   void* indexRoom = alloc.reserve16(keptIndices);
   if (alloc.failed())
      return false;
   primitives.set(primitiveRoom, keptPrimitives);
   indices.set(indexRoom, keptIndices);
   // The size pass has no room to write to, so it only records the counts in the other branch.
   if (primitiveRoom)
   {
      S32 outPrimitive = 0;
      U32 outIndex = 0;
      for (S32 i = 0; i < numPrimitives; i++)
      {
         const U32 start = pairs[2 * i], count = pairs[2 * i + 1];
         const U32 type = materials[i] & Primitive::TypeMask;
         const U32 kept = type == Primitive::Triangles ? count - count % 3 : (count < 1 + 2 ? 0 : count);
         if (kept == 0)
            continue;
         Primitive& primitive = primitives[outPrimitive++];
         // The start is renumbered for the packed array: a list of 8 indices followed by a strip
         // of 5 become starts 0 and 6.
         primitive.start = outIndex;
         primitive.numElements = kept;
         primitive.matIndex = materials[i];
         std::copy(sourceIndices + start, sourceIndices + start + kept, indices.data + outIndex);
         outIndex += kept;
      }
   }
   else
      primitives.count = keptPrimitives, indices.count = keptIndices;
   // An odd number of 16-bit values would leave the 32-bit data that follows misaligned.
   alloc.align32();

   const S32 numMerge = alloc.getCount(alloc.left16());
   const U16* merge = static_cast<const U16*>(alloc.copyToShape16(numMerge, true));
   setArray(mergeIndices, const_cast<U16*>(merge), numMerge);
   alloc.align32();
   vertsPerFrame = alloc.get32();
   // Type bits belong to the reader, and this reader keeps float normals only.
   meshType |= U32(alloc.get32()) & ~(TypeMask | UseEncodedNormals);
   alloc.checkGuard();
   if (alloc.failed() || vertsPerFrame < 0)
      return false;

   // Merge vertices are the last of a frame and collapse into earlier vertices of that frame.
   if (numMerge > vertsPerFrame)
      return false;
   // Together with the count check above, this keeps the first merge vertex and every merge target
   // inside the frame, which the morph in saveMergeNormals and saveMergeVerts relies on without
   // testing.
   for (S32 i = 0; i < numMerge; i++)
      if (merge[i] >= vertsPerFrame)
         return false;
   // Every kept index (the source indices in their original places) must name a vertex of a frame.
   if (getMeshType() != SortedMeshType)
      for (S32 i = 0; i < numPrimitives; i++)
      {
         // The source indices are tested rather than the packed ones, which have no memory in the
         // size pass. Sorted meshes are left out because their limit is the vertex count of each
         // frame, tested in TSSortedMesh::assemble.
         const U32 start = pairs[2 * i], count = pairs[2 * i + 1];
         for (U32 k = 0; k < count; k++)
            if (sourceIndices[start + k] >= U32(vertsPerFrame))
               return false;
      }
   return true;
}

// The products are taken in 64 bits, as frame counts from a file could overflow 32. Three frames
// of 100 vertices need 300 positions, and a mesh with no vertices per frame passes without frames.
bool TSMesh::assemble(TSShapeAlloc& alloc, S32 meshIndex)
{
   if (!assembleStandard(alloc, meshIndex))
      return false;
   // Every frame's vertices and every texture frame's coordinates must be there to draw.
   if (vertsPerFrame > 0 &&
       (S64(numFrames) * vertsPerFrame > verts.count || S64(numMatFrames) * vertsPerFrame > tverts.count ||
        norms.count < verts.count || numFrames == 0 || numMatFrames == 0))
      return false;
   // Old files leave the bounds to the reader.
   if (readVersion() < 19 && !alloc.sizePass())
      computeBounds(MatrixF(true), bounds, -1, &center, &radius);
   return true;
}

bool TSSkinMesh::assemble(TSShapeAlloc& alloc, S32 meshIndex)
{
   if (!assembleStandard(alloc, meshIndex))
      return false;
   // assembleStandard has already made this slot, so nothing grows here and both pointers stay
   // valid to the end.
   TSMeshSharedData* shared = sharedDataFor(meshIndex);
   const TSMeshSharedData* parent = parentMesh >= 0 ? parentData(parentMesh, meshIndex) : nullptr;
   if (parentMesh >= 0)
   {
      // Shared skinning data must come from a skin.
      if (!parent || !parent->isSkin)
         return false;
      // These are the four counts that the other branch reads: initial vertices, transforms,
      // weights and nodes. They are stored even when the data is not.
      alloc.get32();
      alloc.get32();
      alloc.get32();
      alloc.get32();
      alloc.checkGuard();
      // The vertex and bone indices were checked when the parent was read, so they are not checked
      // again.
      initialVerts = parent->initialVerts;
      initialNorms = parent->initialNorms;
      initialTransforms = parent->initialTransforms;
      vertexIndex = parent->vertexIndex;
      boneIndex = parent->boneIndex;
      weight = parent->weight;
      nodeIndex = parent->nodeIndex;
   }
   else
   {
      // Six words each, three for the position and three for the normal, so 60 words left allow at
      // most 10.
      const S32 numInitial = alloc.getCount(alloc.left32() / 6);
      setArray(initialVerts, alloc.copyToShape32(numInitial * 3, true), numInitial);
      setArray(initialNorms, alloc.copyToShape32(numInitial * 3, true), numInitial);
      if (readVersion() >= 22)
         alloc.skip8(numInitial);
      const S32 numTransforms = alloc.getCount(alloc.left32() / 16);
      setArray(initialTransforms, alloc.copyToShape32(numTransforms * 16, true), numTransforms);
      // One count serves three parallel arrays: entry i of each together says which vertex, which
      // bone and how much.
      const S32 numWeights = alloc.getCount(alloc.left32() / 3);
      setArray(vertexIndex, alloc.copyToShape32(numWeights, true), numWeights);
      setArray(boneIndex, alloc.copyToShape32(numWeights, true), numWeights);
      setArray(weight, alloc.copyToShape32(numWeights, true), numWeights);
      const S32 numNodes = alloc.getCount(alloc.left32());
      setArray(nodeIndex, alloc.copyToShape32(numNodes, true), numNodes);
      alloc.checkGuard();
      if (alloc.failed())
         return false;
      // The same minimum sizes the bone list in updateSkin, which indexes it and the vertices
      // without any test of its own.
      const S32 bones = std::min(initialTransforms.count, nodeIndex.count);
      for (S32 i = 0; i < numWeights; i++)
         if (vertexIndex[i] < 0 || vertexIndex[i] >= numInitial || boneIndex[i] < 0 || boneIndex[i] >= bones)
            return false;
   }
   if (alloc.failed())
      return false;
   // Recorded for a parent's arrays as well, so a later skin can name this one even if it borrowed
   // its data.
   shared->isSkin = true;
   shared->initialVerts = initialVerts;
   shared->initialNorms = initialNorms;
   shared->initialTransforms = initialTransforms;
   shared->vertexIndex = vertexIndex;
   shared->boneIndex = boneIndex;
   shared->weight = weight;
   shared->nodeIndex = nodeIndex;
   // A skin draws its posed vertices: one frame of them, with its texture coordinates.
   if (vertsPerFrame > initialVerts.count || S64(std::max(numMatFrames, 1)) * vertsPerFrame > tverts.count)
      return false;
   // This calls the skin's own computeBounds, which measures the initial vertices.
   if (readVersion() < 19 && !alloc.sizePass())
      computeBounds(MatrixF(true), bounds, -1, &center, &radius);
   return true;
}

bool TSSortedMesh::assemble(TSShapeAlloc& alloc, S32 meshIndex)
{
   if (!assembleStandard(alloc, meshIndex))
      return false;
   // A cluster is stored as eight words, the size that the assertion in its declaration holds it
   // to.
   const S32 numClusters = alloc.getCount(alloc.left32() / 8);
   setArray(clusters, alloc.copyToShape32(numClusters * 8, true), numClusters);
   auto readFrameArray = [&](TSArray<S32>& array) {
      const S32 n = alloc.getCount(alloc.left32());
      setArray(array, alloc.copyToShape32(n, true), n);
   };
   // The four arrays are read in stored order, each behind its own count, so these calls cannot be
   // reordered.
   readFrameArray(startCluster);
   readFrameArray(firstVerts);
   readFrameArray(numVerts);
   readFrameArray(firstTVerts);
   alwaysWriteDepth = alloc.get32() != 0;
   alloc.checkGuard();
   if (alloc.failed())
      return false;

   // An empty primitive range is allowed. Links are checked only against the upper end, because a
   // negative link ends a chain.
   for (const Cluster& cluster : clusters)
      if (cluster.startPrimitive < 0 || cluster.startPrimitive > cluster.endPrimitive ||
          cluster.endPrimitive > primitives.count || cluster.frontCluster >= numClusters ||
          cluster.backCluster >= numClusters)
         return false;
   for (S32 start : startCluster)
      if (start >= numClusters)
         return false;
   // The two arrays describe the same frames, entry by entry, so the loop below can use one index
   // for both.
   if (numVerts.count != firstVerts.count)
      return false;
   // The fewest vertices limit the indices and the most limit the texture coordinates, because the
   // same indices serve every frame. With frames of 40 and 60 vertices, index 45 is refused, and
   // each texture start needs 60 coordinates after it.
   S32 fewest = S32(0x7FFFFFFF), most = 0;
   for (S32 f = 0; f < numVerts.count; f++)
   {
      if (firstVerts[f] < 0 || numVerts[f] < 0 || S64(firstVerts[f]) + numVerts[f] > verts.count)
         return false;
      fewest = std::min(fewest, numVerts[f]);
      most = std::max(most, numVerts[f]);
   }
   for (S32 t : firstTVerts)
      if (t < 0 || S64(t) + most > tverts.count)
         return false;
   if (norms.count < verts.count)
      return false;
   // Indices count from each frame's first vertex.
   if (indices.data)
      for (U16 index : indices)
         if (index >= fewest)
            return false;
   return true;
}

// Does not go through assembleStandard, so a decal has no vertices of its own and leaves no shared
// data. All its data must still be consumed, or the next mesh would start in the wrong place.
bool TSDecalMesh::assemble(TSShapeAlloc& alloc, S32 meshIndex)
{
   (void)meshIndex;
   const S32 version = readVersion();
   // Files before version 20 carry extra words here and again after the indices; both are passed
   // over to stay in step with the buffers.
   if (version < 20)
   {
      alloc.checkGuard();
      alloc.skip32(15);
   }
   // Each primitive takes two 16-bit values and one 32-bit word, so the buffer that runs out first
   // sets the limit.
   const S32 numPrims = alloc.getCount(std::min(alloc.left16() / 2, alloc.left32()));
   const U16* pairs = alloc.skip16(numPrims * 2);
   const U32* materials = alloc.skip32(numPrims);
   void* room = alloc.reserveRecord(sizeof(Primitive) * size_t(numPrims), alignof(Primitive));
   if (alloc.failed())
      return false;
   decalPrimitives.set(room, numPrims);
   if (!room)
      decalPrimitives.count = numPrims;
   alloc.align32();
   const S32 numIndices = alloc.getCount(alloc.left16());
   setArray(decalIndices, alloc.copyToShape16(numIndices, true), numIndices);
   alloc.align32();
   if (alloc.failed())
      return false;
   // The range check runs in both passes, but the primitives are written only when there is room.
   // Unlike in assembleStandard, they are kept as stored, with no trimming or packing.
   for (S32 i = 0; i < numPrims; i++)
   {
      if (U32(pairs[2 * i]) + pairs[2 * i + 1] > U32(numIndices))
         return false;
      if (room)
         decalPrimitives[i] = Primitive{pairs[2 * i], pairs[2 * i + 1], materials[i]};
   }
   if (version < 20)
   {
      alloc.skip32(3);
      alloc.checkGuard();
   }
   const S32 frames = alloc.getCount(alloc.left32());
   setArray(startPrimitive, alloc.copyToShape32(frames, true), frames);
   if (version >= 19)
   {
      // Each frame has four words in texGenS and four in texGenT, so 10 frames need 80. Checking
      // both together also keeps frames * 4 within range.
      if (frames > alloc.left32() / 8)
         return false;
      setArray(texGenS, alloc.copyToShape32(frames * 4, true), frames);
      setArray(texGenT, alloc.copyToShape32(frames * 4, true), frames);
   }
   materialIndex = alloc.get32();
   alloc.checkGuard();
   // Covers every read since the last test, so a buffer that ran short in the arrays above still
   // refuses the mesh.
   return !alloc.failed();
}
