// What meshes compute on the processor: polygon counts, bounds, skinning, the detail morph of
// merge vertices, and the shadow mask.

#include "ts/tsMesh.h"

#include "math/mPoint2.h"
#include "ts/tsMaterialList.h"
#include "ts/tsRenderState.h"
#include "ts/tsShape.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{
   // Scratch storage shared by all skins: updateSkin points a mesh's verts and norms straight at
   // these two, so a pose lasts only until the next skin is posed.
   std::vector<Point3F> gSkinVerts, gSkinNorms;
   std::vector<MatrixF> gBoneTransforms;
   // Holds the normals of one mesh at a time, so saveMergeNormals and restoreMergeNormals must run
   // as a pair before another mesh saves its own.
   std::vector<Point3F> gSavedMergeNorms;
   // Unlike the normals, positions and texture coordinates of several meshes can be saved at once,
   // each in its own range from mergeBufferStart.
   std::vector<Point3F> gSavedMergeVerts;
   std::vector<Point2F> gSavedMergeTVerts;
   std::vector<Point2I> gShadowPoints;
}


// Needs x above zero. Shifting the bits right halves the exponent and the subtraction negates it,
// which gives a first guess. For x = 1 the guess is about 0.966 and the Newton step brings it to
// about 0.998.
F32 mFastInvSqrt(F32 x)
{
   const F32 half = 0.5f * x;
   const U32 bits = 0x5F375A84u - (std::bit_cast<U32>(x) >> 1);
   F32 y = std::bit_cast<F32>(bits);
   y = y * (1.5f - half * y * y);
   return y;
}

// ---- polygon counts and bounds ------------------------------------------------------------------

S32 TSMesh::getNumPolys() const
{
   S32 count = 0;
   for (const Primitive& primitive : primitives)
   {
      // A list yields a triangle per three indices, a strip or fan one per index after the first
      // two: 6 indices are 2 triangles in a list but 4 in a strip. Strip triangles with a repeated
      // index are counted too, although the shadow mask skips them.
      if ((primitive.matIndex & Primitive::TypeMask) == Primitive::Triangles)
         count += S32(primitive.numElements / 3);
      else
         count += S32(primitive.numElements) - 2;
   }
   return count;
}

S32 TSSortedMesh::getNumPolys() const
{
   S32 count = 0;
   // A front-link walk from cluster 0; a damaged chain may loop, so it stops after every cluster.
   S32 cluster = clusters.count ? 0 : -1;
   for (S32 steps = 0; cluster >= 0 && steps < clusters.count; steps++)
   {
      // A negative link ends the walk. Links need no upper check here, because
      // TSSortedMesh::assemble refuses a mesh with a link past its last cluster.
      const Cluster& c = clusters[cluster];
      for (S32 p = c.startPrimitive; p < c.endPrimitive; p++)
         count += S32(primitives[p].numElements) - 2;
      cluster = c.frontCluster;
   }
   return count;
}

namespace
{
   // Takes two passes, since the radius is measured from the box's middle, known only once every
   // point is in the box. The radius reaches the farthest point, not the box corner: points at 2
   // and -2 on the x and y axes give radius 2, where half the diagonal would be about 2.83.
   void boundsOf(const MatrixF& transform, const Point3F* points, S32 count, Box3F& box, Point3F* center, F32* radius)
   {
      if (count <= 0)
      {
         box = Box3F();
         if (center)
            *center = Point3F();
         if (radius)
            *radius = 0.0f;
         return;
      }
      Point3F first;
      transform.mulP(points[0], &first);
      // Starting from the first point rather than from zero keeps the origin out of the box of a
      // mesh that lies away from it.
      box.min = box.max = first;
      for (S32 i = 1; i < count; i++)
      {
         Point3F p;
         transform.mulP(points[i], &p);
         box.min.x = std::min(box.min.x, p.x);
         box.min.y = std::min(box.min.y, p.y);
         box.min.z = std::min(box.min.z, p.z);
         box.max.x = std::max(box.max.x, p.x);
         box.max.y = std::max(box.max.y, p.y);
         box.max.z = std::max(box.max.z, p.z);
      }
      Point3F middle;
      box.getCenter(&middle);
      if (center)
         *center = middle;
      if (radius)
      {
         F32 largest = 0.0f;
         for (S32 i = 0; i < count; i++)
         {
            Point3F p;
            transform.mulP(points[i], &p);
            largest = std::max(largest, (p - middle).lenSquared());
         }
         *radius = std::sqrt(largest);
      }
   }
}

// A frame past the end uses the last one. Frames lie one after another in verts, so with 100
// vertices a frame, frame 2 covers vertices 200 to 299.
void TSMesh::computeBounds(const MatrixF& transform, Box3F& box, S32 frame, Point3F* outCenter, F32* outRadius)
{
   if (frame < 0 || vertsPerFrame <= 0)
      boundsOf(transform, verts.data, frame < 0 ? verts.count : 0, box, outCenter, outRadius);
   else
   {
      const S32 f = clampFrame(frame);
      boundsOf(transform, verts.data + f * vertsPerFrame, vertsPerFrame, box, outCenter, outRadius);
   }
}

// Measures the unposed vertices, because verts holds a pose only after updateSkin. The box
// therefore does not follow the animation, and the frame has no effect.
void TSSkinMesh::computeBounds(const MatrixF& transform, Box3F& box, S32 frame, Point3F* outCenter, F32* outRadius)
{
   (void)frame;
   boundsOf(transform, initialVerts.data, initialVerts.count, box, outCenter, outRadius);
}

void TSDecalMesh::computeBounds(const MatrixF&, Box3F& box, S32, Point3F* c, F32* r)
{
   box = Box3F();
   if (c)
      *c = Point3F();
   if (r)
      *r = 0.0f;
}

// ---- skinning -----------------------------------------------------------------------------------

void TSSkinMesh::updateSkin(const MatrixF* nodeTransforms)
{
   // A bone needs both a transform and a node, so the shorter array decides. TSSkinMesh::assemble
   // checks boneIndex against this same minimum, which is why the loop below can index without a
   // test.
   const S32 bones = std::min(initialTransforms.count, nodeIndex.count);
   gBoneTransforms.resize(size_t(bones));
   for (S32 b = 0; b < bones; b++)
   {
      // The caller's array must reach every node named in nodeIndex. Without node transforms the
      // initial transforms alone pose the skin.
      if (nodeTransforms)
         gBoneTransforms[size_t(b)].mul(nodeTransforms[nodeIndex[b]], initialTransforms[b]);
      else
         gBoneTransforms[size_t(b)] = initialTransforms[b];
   }

   gSkinVerts.assign(size_t(initialVerts.count), Point3F());
   gSkinNorms.assign(size_t(initialVerts.count), Point3F());
   // Has to follow the two assigns, which may move the vectors' storage when they grow.
   verts.set(gSkinVerts.data(), initialVerts.count);
   norms.set(gSkinNorms.data(), initialVerts.count);

   S32 previous = -1;
   for (S32 i = 0; i < weight.count; i++)
   {
      const S32 v = vertexIndex[i];
      if (v != previous)
      {
         // A vertex's weights are consecutive: a new run starts it afresh.
         gSkinVerts[size_t(v)] = Point3F();
         gSkinNorms[size_t(v)] = Point3F();
         previous = v;
      }
      // boneIndex counts within this mesh's own bone list; nodeIndex has already turned those
      // bones into shape nodes above.
      const MatrixF& bone = gBoneTransforms[size_t(boneIndex[i])];
      Point3F p, n;
      bone.mulP(initialVerts[v], &p);
      bone.mulVector(initialNorms[v], &n);
      // Each weight adds its share of the vertex as that bone would place it: x = 4 at weight 0.75
      // and x = 8 at weight 0.25 add up to 5.
      gSkinVerts[size_t(v)] += p * weight[i];
      gSkinNorms[size_t(v)] += n * weight[i];
   }
   for (Point3F& n : gSkinNorms)
   {
      // Blending normals that point different ways shortens them: two at right angles, half each,
      // give a squared length of 0.5 and are scaled by about 1.41. Normals no longer than 0.1 stay
      // as they are, which also keeps zero out of mFastInvSqrt.
      const F32 length2 = n.lenSquared();
      if (length2 > 0.01f)
         n *= mFastInvSqrt(length2);
   }
}

// ---- the detail morph -----------------------------------------------------------------------------

void TSMesh::saveMergeNormals()
{
   const S32 count = mergeIndices.count;
   if (count == 0 || (meshType & UseEncodedNormals) || norms.count < vertsPerFrame)
      return;
   // Merge vertices close the frame: with 100 vertices and 10 merge indices they are vertices 90
   // to 99. Only the first frame's normals are morphed.
   const S32 firstMerge = vertsPerFrame - count;
   gSavedMergeNorms.assign(norms.data + firstMerge, norms.data + vertsPerFrame);
   const F32 f = gTSRenderState.intraDetail;
   for (S32 i = 0; i < count; i++)
   {
      const S32 target = mergeIndices[i];
      // A target may itself be a merge vertex that this loop has already moved, so its normal
      // comes from the saved copy. Otherwise the result would depend on the order of the merge
      // indices.
      const Point3F& to = target < firstMerge ? norms[target] : gSavedMergeNorms[size_t(target - firstMerge)];
      norms[firstMerge + i] = gSavedMergeNorms[size_t(i)] * f + to * (1.0f - f);
   }
}

// Undoes saveMergeNormals after drawing; the size test skips a mesh whose merge count differs from
// what was saved.
void TSMesh::restoreMergeNormals()
{
   const S32 count = mergeIndices.count;
   if (count == 0 || (meshType & UseEncodedNormals) || gSavedMergeNorms.size() != size_t(count))
      return;
   std::copy(gSavedMergeNorms.begin(), gSavedMergeNorms.end(), norms.data + vertsPerFrame - count);
}

void TSMesh::saveMergeVerts()
{
   const S32 count = mergeIndices.count;
   if (count == 0 || verts.count < vertsPerFrame || tverts.count < vertsPerFrame)
      return;
   const size_t start = size_t(mergeBufferStart);
   // The buffers only grow, and resize keeps their contents, so ranges saved by other meshes
   // survive.
   if (gSavedMergeVerts.size() < start + size_t(count))
   {
      gSavedMergeVerts.resize(start + size_t(count));
      gSavedMergeTVerts.resize(start + size_t(count));
   }
   const S32 firstMerge = vertsPerFrame - count;
   std::copy(verts.data + firstMerge, verts.data + vertsPerFrame, gSavedMergeVerts.begin() + std::ptrdiff_t(start));
   std::copy(tverts.data + firstMerge, tverts.data + vertsPerFrame, gSavedMergeTVerts.begin() + std::ptrdiff_t(start));
   // At 1 a merge vertex keeps its own place, at 0 it sits on its target. At 0.25, an x of 8 with
   // a target at 4 becomes 8 * 0.25 + 4 * 0.75 = 5.
   const F32 f = gTSRenderState.intraDetail;
   for (S32 i = 0; i < count; i++)
   {
      const S32 target = mergeIndices[i];
      // With the first merge vertex at 90, target 93 is read from saved slot start + 3, its place
      // before the morph.
      const Point3F& toV = target < firstMerge ? verts[target] : gSavedMergeVerts[start + size_t(target - firstMerge)];
      const Point2F& toT = target < firstMerge ? tverts[target] : gSavedMergeTVerts[start + size_t(target - firstMerge)];
      const Point3F& fromV = gSavedMergeVerts[start + size_t(i)];
      const Point2F& fromT = gSavedMergeTVerts[start + size_t(i)];
      verts[firstMerge + i] = fromV * f + toV * (1.0f - f);
      tverts[firstMerge + i] = Point2F(fromT.x * f + toT.x * (1.0f - f), fromT.y * f + toT.y * (1.0f - f));
   }
}

// Reads back the range that saveMergeVerts wrote, so mergeBufferStart must not change between the
// two calls.
void TSMesh::restoreMergeVerts()
{
   const S32 count = mergeIndices.count;
   const size_t start = size_t(mergeBufferStart);
   if (count == 0 || gSavedMergeVerts.size() < start + size_t(count) || verts.count < vertsPerFrame ||
       tverts.count < vertsPerFrame)
      return;
   const S32 firstMerge = vertsPerFrame - count;
   std::copy_n(gSavedMergeVerts.begin() + std::ptrdiff_t(start), count, verts.data + firstMerge);
   std::copy_n(gSavedMergeTVerts.begin() + std::ptrdiff_t(start), count, tverts.data + firstMerge);
}

// ---- the shadow mask -------------------------------------------------------------------------------

namespace
{
   // Both ends are included, and the lowest bit of a word is its leftmost pixel. The caller must
   // keep left <= right and both inside the row.
   void setSpan(U32* row, S32 left, S32 right)
   {
      const S32 firstWord = left >> 5, lastWord = right >> 5;
      const U32 firstBits = ~0u << (left & 31);
      // Bit 31 has its own case because shifting a 32-bit value by 32 is undefined.
      const U32 lastBits = (right & 31) == 31 ? ~0u : ((1u << ((right & 31) + 1)) - 1);
      if (firstWord == lastWord)
      {
         // Within one word the masks must overlap: pixels 3 to 6 give 0xFFFFFFF8 & 0x7F = 0x78.
         row[firstWord] |= firstBits & lastBits;
         return;
      }
      row[firstWord] |= firstBits;
      for (S32 w = firstWord + 1; w < lastWord; w++)
         row[w] = ~0u;
      row[lastWord] |= lastBits;
   }

   /// Integer edge walker: x advances by a whole step plus a remainder accumulated against the
   /// edge's height.
   struct Edge
   {
      S32 x, step, remainder, accumulated, height, direction;
      Edge(const Point2I& from, const Point2I& to)
      {
         // At least 1, so that a horizontal edge does not divide by zero.
         height = std::max(to.y - from.y, 1);
         const S32 dx = to.x - from.x;
         direction = dx < 0 ? -1 : 1;
         // Division truncates toward zero, so the leftover is kept as a positive remainder with a
         // separate direction. From (0, 0) to (7, 3) the step is 2 and the remainder 1, and x runs
         // 0, 2, 4, 7.
         step = dx / height;
         remainder = std::abs(dx) % height;
         accumulated = 0;
         x = from.x;
      }
      void advance()
      {
         x += step;
         accumulated += remainder;
         if (accumulated >= height)
         {
            accumulated -= height;
            x += direction;
         }
      }
   };

   // Walks the rows from the top corner to the bottom one, between the long edge a-c and the short
   // edges a-b and b-c. Only x is clamped here, so every y must already lie within the mask.
   void fillTriangle(Point2I a, Point2I b, Point2I c, S32 dimension, U32* bits)
   {
      // Back-facing triangles draw nothing.
      if (S64(a.x - b.x) * (c.y - b.y) > S64(c.x - b.x) * (a.y - b.y))
         return;
      // Sorting by y can reverse the winding, so it has to come after the facing test.
      if (b.y < a.y)
         std::swap(a, b);
      if (c.y < a.y)
         std::swap(a, c);
      if (c.y < b.y)
         std::swap(b, c);
      const S32 wordsPerRow = dimension / 32;
      Edge longEdge(a, c);
      Edge shortEdge(a, b);
      for (S32 y = a.y; y <= c.y; y++)
      {
         // With a flat top this already happens on the first row, so the span starts at b.
         if (y == b.y)
            shortEdge = Edge(b, c);
         S32 left = longEdge.x, right = shortEdge.x;
         // When all corners share a row, the walkers know only where their edges start, so the
         // span is taken from the corners themselves.
         if (a.y == c.y)
         {
            left = std::min({a.x, b.x, c.x});
            right = std::max({a.x, b.x, c.x});
         }
         if (left > right)
            std::swap(left, right);
         left = std::clamp(left, 0, dimension - 1);
         right = std::clamp(right, 0, dimension - 1);
         setSpan(bits + y * wordsPerRow, left, right);
         longEdge.advance();
         shortEdge.advance();
      }
   }
}

// Indices 0 1 2 3 give the triangles (0, 1, 2) and (2, 1, 3), which keeps the facing the same
// along the strip. Triangles with a repeated index are skipped but still count for the turning.
void bitRenderStrips(const U16* indices, S32 count, const Point2I* points, S32 dimension, U32* bits)
{
   for (S32 i = 2; i < count; i++)
   {
      U16 a = indices[i - 2], b = indices[i - 1];
      const U16 c = indices[i];
      // Every second triangle of a strip turns the other way.
      if (i & 1)
         std::swap(a, b);
      if (a == b || b == c || a == c)
         continue;
      fillTriangle(points[a], points[b], points[c], dimension, bits);
   }
}

void bitRenderTriangles(const U16* indices, S32 count, const Point2I* points, S32 dimension, U32* bits)
{
   for (S32 i = 0; i + 2 < count; i += 3)
      fillTriangle(points[indices[i]], points[indices[i + 1]], points[indices[i + 2]], dimension, bits);
}

void TSMesh::renderShadow(S32 frame, const MatrixF& projection, S32 dimension, U32* bits, TSMaterialList* materials)
{
   // A row must be a whole number of words, because fillTriangle finds it by dimension / 32.
   if (vertsPerFrame <= 0 || primitives.count == 0 || dimension <= 0 || dimension % 32 != 0)
      return;
   const U32 firstMaterial = primitives[0].matIndex;
   if (!(firstMaterial & Primitive::NoMaterial) && materials &&
       (materials->getFlags(firstMaterial & Primitive::MaterialMask) & TSMaterialList::Translucent))
      return;
   // updateSkin leaves a single posed frame in verts, so a skin has no other frame to read.
   const S32 f = getMeshType() == SkinMeshType ? 0 : clampFrame(frame);
   gShadowPoints.resize(size_t(vertsPerFrame));
   for (S32 i = 0; i < vertsPerFrame; i++)
   {
      const Point3F& v = verts[f * vertsPerFrame + i];
      const F32 x = projection(0, 0) * v.x + projection(0, 1) * v.y + projection(0, 2) * v.z + projection(0, 3);
      const F32 y = projection(2, 0) * v.x + projection(2, 1) * v.y + projection(2, 2) * v.z + projection(2, 3);
      // Limits the value before the cast, and the negated test also sends NaN to 0. In a mask of
      // 64, -3.5 becomes 0, 12.9 becomes 12 and 80 becomes 63. This is what keeps fillTriangle's
      // rows inside the mask.
      auto toPixel = [&](F32 value) {
         if (!(value > 0.0f))
            return 0;
         if (value >= F32(dimension - 1))
            return dimension - 1;
         return S32(value);
      };
      gShadowPoints[size_t(i)] = Point2I(toPixel(x), toPixel(y));
   }
   const U32 type = firstMaterial & Primitive::TypeMask;
   for (const Primitive& primitive : primitives)
   {
      const U16* first = indices.data + primitive.start;
      if (type == Primitive::Strip)
         bitRenderStrips(first, S32(primitive.numElements), gShadowPoints.data(), dimension, bits);
      else if (type == Primitive::Triangles)
         bitRenderTriangles(first, S32(primitive.numElements), gShadowPoints.data(), dimension, bits);
   }
}

// Poses first, because the base method reads verts, which may still hold another skin's pose.
void TSSkinMesh::renderShadow(S32 frame, const MatrixF& projection, S32 dimension, U32* bits, TSMaterialList* materials)
{
   updateSkin(gTSRenderState.nodeTransforms);
   TSMesh::renderShadow(frame, projection, dimension, bits, materials);
}
