// The math library's hot routines next to Eigen's, and bit-stream packets per second.
//   bench_mathBench --benchmark_min_time=0.2

#include "core/bitStream.h"
#include "math/mMathFn.h"
#include "math/mMatrix.h"
#include "math/mQuat.h"

#include <benchmark/benchmark.h>

#if ZEMORA_BENCH_EIGEN
#include <Eigen/Dense>
#include <Eigen/Geometry>
#endif

#include <random>
#include <vector>

namespace
{
   // Must stay a power of two, because the loops over the inputs step with (i + 1) & (kCount - 1):
   // 1023 goes to 1024 & 1023 = 0, so the index wraps without a division. With another count the
   // mask would skip entries.
   constexpr int kCount = 1024;

   // One generator with a fixed seed fills the three arrays, so an engine benchmark and its Eigen
   // counterpart work on the same values. Adding or reordering draws changes the values that
   // follow.
   struct Inputs
   {
      std::vector<MatrixF> matrices;
      std::vector<Point3F> points;
      std::vector<QuatF> quats;
      Inputs()
      {
         std::mt19937 rng(3);
         std::uniform_real_distribution<F32> value(-1.0f, 1.0f);
         for (int i = 0; i < kCount; i++)
         {
            MatrixF m;
            // All sixteen elements are random, so these are not rotations and the last row is not
            // 0 0 0 1. They suit timing, not checking results.
            for (F32& e : m.m)
               e = value(rng);
            matrices.push_back(m);
            points.emplace_back(value(rng), value(rng), value(rng));
            QuatF q(value(rng), value(rng), value(rng), value(rng));
            // A quaternion must have unit length for the usual conversion to give a rotation
            // matrix, and Eigen's toRotationMatrix() expects that too.
            quats.push_back(q.normalize());
         }
      }
   };
   const Inputs& inputs()
   {
      // Built on the first call and shared afterwards. Callers fetch it before their timed loop,
      // so generating the data is not measured.
      static const Inputs data;
      return data;
   }

   void matrixProduct(benchmark::State& state, U32 flags)
   {
      // Chosen before the loop, so the plain and SSE runs differ only in the flags they pass here.
      Math::installRoutines(flags);
      const Inputs& in = inputs();
      MatrixF out;
      int i = 0;
      for (auto _ : state)
      {
         // Each matrix is multiplied by its successor, and the last (1023) by the first. The
         // result goes to a separate matrix, so no input is overwritten.
         Math::matrixMultiply(in.matrices[i].m, in.matrices[(i + 1) & (kCount - 1)].m, out.m);
         benchmark::DoNotOptimize(out);
         i = (i + 1) & (kCount - 1);
      }
      state.SetItemsProcessed(state.iterations());
   }
}

static void MatrixProduct_Plain(benchmark::State& state) { matrixProduct(state, Math::PropertyC); }
static void MatrixProduct_SSE(benchmark::State& state) { matrixProduct(state, Math::PropertyC | Math::PropertySSE); }
BENCHMARK(MatrixProduct_Plain);
BENCHMARK(MatrixProduct_SSE);

static void PointTransform(benchmark::State& state)
{
   // A matrix product benchmark may have installed a narrower set of routines earlier in the
   // process. Installing again by the processor's properties keeps this result independent of run
   // order and filters.
   Math::installRoutines(Math::processorProperties());
   const Inputs& in = inputs();
   Point3F out;
   int i = 0;
   for (auto _ : state)
   {
      in.matrices[i].mulP(in.points[i], &out);
      benchmark::DoNotOptimize(out);
      i = (i + 1) & (kCount - 1);
   }
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PointTransform);

static void QuatToMatrix(benchmark::State& state)
{
   Math::installRoutines(Math::processorProperties());
   const Inputs& in = inputs();
   MatrixF out;
   int i = 0;
   for (auto _ : state)
   {
      in.quats[i].toMatrix(&out);
      benchmark::DoNotOptimize(out);
      i = (i + 1) & (kCount - 1);
   }
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(QuatToMatrix);

#if ZEMORA_BENCH_EIGEN
namespace
{
   using RowMatrix = Eigen::Matrix<float, 4, 4, Eigen::RowMajor>;
   const std::vector<RowMatrix>& eigenMatrices()
   {
      static const std::vector<RowMatrix> matrices = [] {
         std::vector<RowMatrix> out;
         // Map reads the sixteen floats in place as row-major, and push_back copies them into
         // Eigen's own storage.
         for (const MatrixF& m : inputs().matrices)
            out.push_back(Eigen::Map<const RowMatrix>(m.m));
         return out;
      }();
      return matrices;
   }
}

static void MatrixProduct_Eigen(benchmark::State& state)
{
   const std::vector<RowMatrix>& m = eigenMatrices();
   RowMatrix out;
   int i = 0;
   for (auto _ : state)
   {
      // noalias() lets Eigen write directly into out without a temporary, which is valid because
      // out is neither operand.
      out.noalias() = m[i] * m[(i + 1) & (kCount - 1)];
      benchmark::DoNotOptimize(out);
      i = (i + 1) & (kCount - 1);
   }
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MatrixProduct_Eigen);

static void PointTransform_Eigen(benchmark::State& state)
{
   std::vector<Eigen::Affine3f> transforms;
   for (const RowMatrix& m : eigenMatrices())
   {
      Eigen::Affine3f t;
      // Affine3f stores its matrix by columns by default. The assignment converts element by
      // element, so rows stay rows, and this happens before timing starts.
      t.matrix() = m;
      transforms.push_back(t);
   }
   std::vector<Eigen::Vector3f> points;
   for (const Point3F& p : inputs().points)
      points.emplace_back(p.x, p.y, p.z);
   Eigen::Vector3f out;
   int i = 0;
   for (auto _ : state)
   {
      // In affine mode Eigen applies the 3x3 part and adds the translation. The random last row is
      // not used and there is no divide by w.
      out.noalias() = transforms[i] * points[i];
      benchmark::DoNotOptimize(out);
      i = (i + 1) & (kCount - 1);
   }
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PointTransform_Eigen);

static void QuatToMatrix_Eigen(benchmark::State& state)
{
   std::vector<Eigen::Quaternionf> quats;
   // Eigen's constructor takes w first, so the engine's components are passed by name and not in
   // x, y, z, w order.
   for (const QuatF& q : inputs().quats)
      quats.emplace_back(q.w, q.x, q.y, q.z);
   Eigen::Matrix3f out;
   int i = 0;
   for (auto _ : state)
   {
      out = quats[i].toRotationMatrix();
      benchmark::DoNotOptimize(out);
      i = (i + 1) & (kCount - 1);
   }
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(QuatToMatrix_Eigen);
#endif

// A 1,500-byte packet of mixed fields, written and read back: the per-datagram work of the
// network layer's packing.
static void BitStreamPacket(benchmark::State& state)
{
   static U8 buffer[BitStream::MaxPacketDataSize];
   static const char* names[] = {"PlayerOne", "PlayerTwo", "ServerName", "ServerPing", "scores", "chat"};
   char writeHistory[256], readHistory[256], text[256];
   const Point3F direction(0.48f, 0.6f, 0.64f);
   for (auto _ : state)
   {
      BitStream out(buffer, sizeof(buffer));
      // Both history buffers are reset to an empty string for each packet, so no iteration starts
      // with text left by the one before.
      writeHistory[0] = 0;
      out.setStringBuffer(writeHistory);
      U32 fields = 0;
      // Space is tested only before a round, so the margin of 200 has to cover one complete round
      // of fields, including the longest name.
      while (out.getCurPos() + 200 < out.getWriteLimit())
      {
         out.writeFlag(fields & 1);
         out.writeInt(S32(fields), 10);
         // The remainder keeps the value inside the declared range of 0 to 99: round 137 writes
         // 37.
         out.writeIntInRange(S32(fields % 100), 0, 99);
         out.writeFloat(0.25f, 8);
         out.writeSignedFloat(-0.5f, 12);
         out.writeUnitVector(direction, 10);
         out.writeString(names[fields % 6]);
         fields++;
      }
      // The reader gets only the length that was written, not the whole buffer, so it cannot run
      // on into stale bytes unnoticed.
      BitStream in(buffer, out.getPosition());
      readHistory[0] = 0;
      in.setStringBuffer(readHistory);
      Point3F v;
      // The reads must repeat the writes in the same order and with the same bit widths, since one
      // different width would shift every later field. The round count comes from the local
      // variable and is not in the packet.
      for (U32 f = 0; f < fields; f++)
      {
         in.readFlag();
         in.readInt(10);
         in.readIntInRange(0, 99);
         in.readFloat(8);
         in.readSignedFloat(12);
         in.readUnitVector(&v, 10);
         in.readString(text);
      }
      benchmark::DoNotOptimize(text);
      if (in.getError())
         state.SkipWithError("packet did not read back");
   }
   state.SetItemsProcessed(state.iterations());
   // Counts the full buffer once per packet, although the writer stops short of the end and the
   // same bytes are also read.
   state.SetBytesProcessed(state.iterations() * S64(sizeof(buffer)));
}
BENCHMARK(BitStreamPacket);
