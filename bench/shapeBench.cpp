// 3D shapes: drawing 100 instances of a skinned mesh of about 2,000 vertices per frame, next to a
// bare loop that skins the same vertices with glm and draws them with glDrawElements; the
// instance's own split between skinning and the rest; animating 30 nodes with two threads and a
// transition next to glm computing the same pose; and quatInterpolate next to glm::slerp.
// Drawing needs a display (run it under xvfb-run); the shapes are written by tests/ts/dtsWriter.py.

#include "console/console.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "host/glContext.h"
#include "math/mRandom.h"
#include "gl/platformGL.h"
#include "ts/tsMesh.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#ifdef ZEMORA_BENCH_GLM
#define GLM_FORCE_CTOR_INIT
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#endif

namespace
{
   // With placement's ten columns, 100 instances fill rows 0 to 9. Row 15 would land at y = 2.0,
   // the edge of the projection set in openContext.
   constexpr int kInstances = 100;

   // The expression is pasted inside a double-quoted shell argument, so it must hold no double
   // quotes of its own. Python writes the shape to its standard output, which is read here through
   // a pipe; if the pipe cannot be opened the result is an empty string.
   std::string writeShape(const char* expression)
   {
      const std::string command = std::string("python3 -c \"import sys; sys.path.insert(0, '") +
                                  ZEMORA_SHAPE_WRITER_DIR + "'); import dtsWriter as w; sys.stdout.buffer.write(" +
                                  expression + ")\"";
      std::string bytes;
      if (FILE* pipe = popen(command.c_str(), "r"))
      {
         char buffer[65536];
         // A read may return fewer bytes than the buffer holds, so only the count received is
         // appended. Passing that count also keeps zero bytes, which are ordinary data in a binary
         // shape.
         for (size_t got; (got = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
            bytes.append(buffer, got);
         pclose(pipe);
      }
      return bytes;
   }

   // Ensures a string table exists before the reader runs, then reads the shape out of the local
   // byte string, which stays alive until the read is over. The caller owns the result, and the
   // cast relies on readShape producing a TSShape.
   std::unique_ptr<TSShape> loadShape(const char* expression)
   {
      if (!StringTable)
         _StringTable::create();
      std::string bytes = writeShape(expression);
      MemStream stream(U32(bytes.size()), bytes.data(), true, false);
      return std::unique_ptr<TSShape>(static_cast<TSShape*>(TSShape::readShape(stream)));
   }

   TSShape* skinShape()
   {
      // The static runs Python on the first call only, so the benchmarks can call this repeatedly.
      // A null result is kept as well: a failed load is not tried again.
      static std::unique_ptr<TSShape> shape = loadShape("w.write_shape(w.bench_skin_shape(2025))");
      return shape.get();
   }

   TSShape* animShape()
   {
      static std::unique_ptr<TSShape> shape = loadShape("w.write_shape(w.bench_anim_shape(30))");
      return shape.get();
   }

   // Only success is remembered. After a failure the next caller goes through the whole set-up
   // again, while after a success the same window and context serve each drawing benchmark.
   bool openContext()
   {
      static bool opened = false;
      if (opened)
         return true;
      if (!StringTable)
         _StringTable::create();
      Con::init();
      if (!OpenGL::init("opengl32", "glu32"))
         return false;
      WglDrawable window = Host::openProbeWindow(256, 256);
      if (!window)
         return false;
      WglPixelFormat request{};
      request.colorBits = 32;
      request.depthBits = 24;
      // The window needs its pixel format before a context can be created for it, so this must
      // stay ahead of wglCreateContext.
      if (!wglSetPixelFormat(window, wglChoosePixelFormat(window, &request), &request))
         return false;
      WglContext context = wglCreateContext(window);
      opened = context && wglMakeCurrent(window, context);
      if (opened)
      {
         // Extension entry points can only be looked up while a context is current, hence after
         // wglMakeCurrent.
         OpenGL::initExtensions();
         glViewport(0, 0, 256, 256);
         glMatrixMode(GL_PROJECTION);
         glLoadIdentity();
         // The view spans -2 to 2 on both axes, which leaves a margin around placement's grid of
         // origins from -1.0 to 0.8.
         glOrtho(-2, 2, -2, 2, -10, 10);
         // Leaves the model-view stack selected, because the drawing loops push, load and pop
         // without choosing a matrix mode themselves.
         glMatrixMode(GL_MODELVIEW);
      }
      return opened;
   }

   /// Node positions for instance i: they differ so the skins differ.
   MatrixF placement(int i)
   {
      MatrixF m(true);
      // Instance 37 has column 7 and row 3, giving x = 7 * 0.2 - 1 = 0.4 and y = 3 * 0.2 - 1 =
      // -0.4. The drawing loops load this as the model-view matrix, so it moves the drawn mesh and
      // takes no part in the skinning.
      m.setPosition(Point3F(F32(i % 10) * 0.2f - 1.0f, F32(i / 10) * 0.2f - 1.0f, 0.0f));
      return m;
   }

   // ---- drawing ----------------------------------------------------------------------------------

   void instancesDrawn(benchmark::State& state)
   {
      // The context is tried first, so no GL call below runs without one.
      if (!openContext() || !skinShape())
      {
         state.SkipWithError("no OpenGL context or shape (is DISPLAY set?)");
         return;
      }
      // Instances are built before the timed loop, so a pass measures rendering and not
      // construction.
      std::vector<std::unique_ptr<TSShapeInstance>> instances;
      for (int i = 0; i < kInstances; i++)
      {
         instances.push_back(std::make_unique<TSShapeInstance>(skinShape(), false));
         instances.back()->setCurrentDetail(0, 1.0f);
      }
      for (auto _ : state)
      {
         glClear(GL_COLOR_BUFFER_BIT);
         for (int i = 0; i < kInstances; i++)
         {
            glPushMatrix();
            // The load replaces the current matrix instead of multiplying it, so instances do not
            // accumulate each other's offsets; the surrounding push and pop restore what was
            // there.
            dglLoadMatrix(placement(i));
            instances[size_t(i)]->render(nullptr);
            glPopMatrix();
         }
         // GL may queue commands and return early. Waiting here charges the drawing to the pass
         // that issued it.
         glFinish();
      }
      state.counters["vertices"] = F32(skinShape()->meshes[0]->vertsPerFrame);
   }
   BENCHMARK(instancesDrawn)->Unit(benchmark::kMillisecond);

   /// The instance's skinning alone (the processor's share of a frame).
   void instancesSkinnedOnly(benchmark::State& state)
   {
      TSShape* shape = skinShape();
      if (!shape)
      {
         state.SkipWithError("no shape");
         return;
      }
      TSShapeInstance instance(shape, false);
      // The cast is unchecked: it relies on mesh 0 of the bench shape being a skin mesh, as does
      // bareGlmLoop.
      auto* skin = static_cast<TSSkinMesh*>(shape->meshes[0]);
      for (auto _ : state)
         for (int i = 0; i < kInstances; i++)
         {
            // One instance is skinned 100 times, so a pass matches the number of skins in a frame
            // of instancesDrawn and can be set against it. No GL call is made here, so no context
            // is opened.
            skin->updateSkin(instance.getNodeTransforms().data());
            benchmark::DoNotOptimize(skin->verts.data);
         }
   }
   BENCHMARK(instancesSkinnedOnly)->Unit(benchmark::kMillisecond);

#ifdef ZEMORA_BENCH_GLM
   /// The same skins by a bare glm loop, drawn with one glDrawElements each.
   void bareGlmLoop(benchmark::State& state)
   {
      if (!openContext() || !skinShape())
      {
         state.SkipWithError("no OpenGL context or shape (is DISPLAY set?)");
         return;
      }
      auto* skin = static_cast<TSSkinMesh*>(skinShape()->meshes[0]);
      TSShapeInstance instance(skinShape(), false);
      // This refers to the instance's own vector, so the instance must outlive the loop. Nothing
      // below changes the pose.
      const std::vector<MatrixF>& nodes = instance.getNodeTransforms();
      const int count = skin->initialVerts.count;
      std::vector<glm::vec3> positions(static_cast<size_t>(count)), normals(static_cast<size_t>(count));
      std::vector<glm::mat4> bones(static_cast<size_t>(skin->nodeIndex.count));
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_NORMAL_ARRAY);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      for (auto _ : state)
      {
         glClear(GL_COLOR_BUFFER_BIT);
         for (int i = 0; i < kInstances; i++)
         {
            // MatrixF stores rows first while make_mat4 reads columns first, so both matrices are
            // transposed. In the product the initial transform acts first, taking a vertex into
            // the bone's space, and the node transform then places it in the current pose.
            for (int b = 0; b < skin->nodeIndex.count; b++)
               bones[size_t(b)] = glm::transpose(glm::make_mat4(nodes[size_t(skin->nodeIndex[b])].m)) *
                                  glm::transpose(glm::make_mat4(skin->initialTransforms[b].m));
            // The weight loop adds into these arrays, so without clearing them each skin would
            // pile onto the previous one.
            std::fill(positions.begin(), positions.end(), glm::vec3(0));
            std::fill(normals.begin(), normals.end(), glm::vec3(0));
            // The vertex, bone and weight lists run in parallel, one entry per influence. A vertex
            // held by two bones at 0.75 and 0.25 appears twice, and its position becomes 0.75 of
            // the first bone's result plus 0.25 of the second's.
            for (int w = 0; w < skin->weight.count; w++)
            {
               const int v = skin->vertexIndex[w];
               const glm::mat4& bone = bones[size_t(skin->boneIndex[w])];
               const Point3F& p = skin->initialVerts[v];
               const Point3F& n = skin->initialNorms[v];
               positions[size_t(v)] += glm::vec3(bone * glm::vec4(p.x, p.y, p.z, 1)) * skin->weight[w];
               // A fourth component of 0 leaves the bone's translation out, since normals only
               // turn; positions use 1 to include it.
               normals[size_t(v)] += glm::vec3(bone * glm::vec4(n.x, n.y, n.z, 0)) * skin->weight[w];
            }
            // A weighted sum of differently turned unit normals is usually shorter than 1, so the
            // length is restored before lighting could use it.
            for (glm::vec3& n : normals)
               n = glm::normalize(n);
            glPushMatrix();
            dglLoadMatrix(placement(i));
            // These are client-memory arrays that glDrawElements reads during the call, so the
            // vectors can be refilled for the next instance once it returns. Their size is fixed
            // before the loop, which keeps the storage in place.
            glVertexPointer(3, GL_FLOAT, 0, positions.data());
            glNormalPointer(GL_FLOAT, 0, normals.data());
            glTexCoordPointer(2, GL_FLOAT, 0, skin->tverts.data);
            glDrawElements(GL_TRIANGLES, GLsizei(skin->indices.count), GL_UNSIGNED_SHORT, skin->indices.data);
            glPopMatrix();
         }
         glFinish();
      }
      // Client state belongs to the shared context, so it is switched off again for whichever
      // benchmark draws next.
      glDisableClientState(GL_VERTEX_ARRAY);
      glDisableClientState(GL_NORMAL_ARRAY);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   }
   BENCHMARK(bareGlmLoop)->Unit(benchmark::kMillisecond);
#endif

   // ---- animation --------------------------------------------------------------------------------

   void animateThirtyNodes(benchmark::State& state)
   {
      TSShape* shape = animShape();
      if (!shape)
      {
         state.SkipWithError("no shape");
         return;
      }
      TSShapeInstance instance(shape, false);
      TSThread* walk = instance.addThread();
      TSThread* blend = instance.addThread();
      instance.setSequence(walk, 0, 0.0f);
      instance.setSequence(blend, 2, 0.0f);
      // The transition's length of 1000 is huge beside steps of 0.0001: covering it would take
      // about ten million passes. The timed passes therefore measure animation with the transition
      // still in progress.
      instance.transitionToSequence(walk, 1, 0.0f, 1000.0f, true);
      for (auto _ : state)
      {
         // Both threads move a little in each pass, so animate always has new positions to work
         // from.
         instance.advanceTime(0.0001f, walk);
         instance.advanceTime(0.0001f, blend);
         instance.animate();
         benchmark::DoNotOptimize(instance.getNodeTransforms().data());
      }
   }
   BENCHMARK(animateThirtyNodes)->Unit(benchmark::kMicrosecond);

#ifdef ZEMORA_BENCH_GLM
   /// The same pose with glm: per node the two sequences' slerps, their transition blend, the
   /// blend sequence's delta on the right, and the parent product.
   void glmThirtyNodes(benchmark::State& state)
   {
      TSShape* shape = animShape();
      if (!shape)
      {
         state.SkipWithError("no shape");
         return;
      }
      const S32 nodes = shape->nodes.count;
      // Sequence 0's key count is used for all three sequences, so they must have equal counts for
      // the offsets below to hold.
      const S32 keys = shape->sequences[0].numKeyframes;
      auto quat = [&](S32 index) {
         const QuatF q = shape->nodeRotations[size_t(index)].getQuatF();
         // The glm constructor takes w first, unlike QuatF's x, y, z, w order.
         return glm::quat(q.w, q.x, q.y, q.z);
      };
      auto vec = [&](S32 index) {
         const Point3F& p = shape->nodeTranslations[size_t(index)];
         return glm::vec3(p.x, p.y, p.z);
      };
      std::vector<glm::mat4> transforms(static_cast<size_t>(nodes));
      F32 pos = 0.0f;
      for (auto _ : state)
      {
         pos = std::fmod(pos + 0.00005f, 1.0f);
         const F32 x = pos * F32(keys);
         // The last key blends back into the first. With 10 keys and pos = 0.95, x is 9.5, so k1 =
         // 9, k2 = 0 and t = 0.5.
         const S32 k1 = S32(x) % keys, k2 = (k1 + 1) % keys;
         const F32 t = x - std::floor(x);
         for (S32 n = 0; n < nodes; n++)
         {
            // Keys lie by sequence, then node, then key. With 30 nodes and 10 keys, node 2 of
            // sequence 1 starts at 1 * 300 + 20 = 320.
            const S32 a = 0 * nodes * keys + n * keys, b = 1 * nodes * keys + n * keys, c = 2 * nodes * keys + n * keys;
            const glm::quat qa = glm::slerp(quat(a + k1), quat(a + k2), t);
            const glm::quat qb = glm::slerp(quat(b + k1), quat(b + k2), t);
            // The blend between the two sequences is fixed at one half, so the work per node stays
            // constant whatever the pass.
            const glm::quat q = glm::slerp(qa, qb, 0.5f);
            const glm::vec3 p = glm::mix(glm::mix(vec(a + k1), vec(a + k2), t), glm::mix(vec(b + k1), vec(b + k2), t), 0.5f);
            glm::mat4 m = glm::mat4_cast(q);
            m[3] = glm::vec4(p, 1.0f);
            glm::mat4 delta = glm::mat4_cast(glm::slerp(quat(c + k1), quat(c + k2), t));
            delta[3] = glm::vec4(glm::mix(vec(c + k1), vec(c + k2), t), 1.0f);
            // On the right, the delta acts in the node's own space, before the node's rotation and
            // translation.
            m = m * delta;
            // The nodes are treated as a single chain: node n hangs from node n - 1, whose product
            // is already finished because n rises. Node 0 is the root and has no parent product.
            transforms[size_t(n)] = n ? transforms[size_t(n - 1)] * m : m;
         }
         benchmark::DoNotOptimize(transforms.data());
      }
   }
   BENCHMARK(glmThirtyNodes)->Unit(benchmark::kMicrosecond);
#endif

   // ---- the rotation blend ---------------------------------------------------------------------

   struct QuatPairs
   {
      // Entry i of a, b and t together form one blend. The 4096 entries are a power of two, which
      // lets the benchmarks wrap their index with a mask of 4095.
      std::vector<QuatF> a, b;
      std::vector<F32> t;
      QuatPairs()
      {
         // A fixed seed repeats the same pairs from run to run of one build. C++ leaves the order
         // of constructor arguments open, so another compiler may deal the components out
         // differently.
         MRandomLCG random(11);
         for (int i = 0; i < 4096; i++)
         {
            QuatF p(random.nextFloat() - 0.5f, random.nextFloat() - 0.5f, random.nextFloat() - 0.5f, random.nextFloat() - 0.5f);
            QuatF q(random.nextFloat() - 0.5f, random.nextFloat() - 0.5f, random.nextFloat() - 0.5f, random.nextFloat() - 0.5f);
            a.push_back(p.normalize());
            b.push_back(q.normalize());
            t.push_back(random.nextFloat());
         }
      }
   };
   const QuatPairs& pairs()
   {
      static QuatPairs p;
      return p;
   }

   void quatInterpolatePerCall(benchmark::State& state)
   {
      const QuatPairs& p = pairs();
      size_t i = 0;
      F32 worst = 0.0f;
      // This untimed sweep covers all pairs and records how far a result's length strays from 1; a
      // length of 0.998 counts as an error of 0.002.
      for (const QuatF& a : p.a)
      {
         // The index is recovered from the element's address, which works because a vector is
         // contiguous.
         const size_t k = size_t(&a - p.a.data());
         const QuatF q = quatInterpolate(a, p.b[k], p.t[k]);
         worst = std::max(worst, std::fabs(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) - 1.0f));
      }
      for (auto _ : state)
      {
         benchmark::DoNotOptimize(quatInterpolate(p.a[i], p.b[i], p.t[i]));
         i = (i + 1) & 4095;
      }
      state.counters["largestLengthError"] = worst;
   }
   BENCHMARK(quatInterpolatePerCall);

#ifdef ZEMORA_BENCH_GLM
   void glmSlerpPerCall(benchmark::State& state)
   {
      // The inputs are converted to glm's type before timing, so the loop measures slerp alone on
      // the same pairs that quatInterpolatePerCall uses.
      const QuatPairs& p = pairs();
      std::vector<glm::quat> a, b;
      for (size_t k = 0; k < p.a.size(); k++)
      {
         a.emplace_back(p.a[k].w, p.a[k].x, p.a[k].y, p.a[k].z);
         b.emplace_back(p.b[k].w, p.b[k].x, p.b[k].y, p.b[k].z);
      }
      size_t i = 0;
      for (auto _ : state)
      {
         benchmark::DoNotOptimize(glm::slerp(a[i], b[i], p.t[i]));
         i = (i + 1) & 4095;
      }
   }
   BENCHMARK(glmSlerpPerCall);
#endif
}
