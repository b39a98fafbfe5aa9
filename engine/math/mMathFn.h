#pragma once
// The math routine table: one process-wide record of function pointers that Math::init fills with
// the plain versions and then replaces some of them by versions that use processor features. Hot
// matrix work calls the fastest product through one pointer. The Math:: functions below call
// through the table; the table stays empty until Math::init runs.
//
// Matrix routines take the 16 floats of a row-major 4x4 matrix (translation in elements 3, 7, 11).

#include "math/mEuler.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "math/mPoint4.h"
#include "platform/types.h"

#include <cmath>

struct PlaneF;

namespace Math
{
   struct RoutineTable
   {
      S32 (*mulDivSigned)(S32 a, S32 b, S32 c);
      U32 (*mulDivUnsigned)(U32 a, U32 b, U32 c);
      F32 (*catmullRom)(F32 t, F32 p0, F32 p1, F32 p2, F32 p3);
      void (*normalizePoint2F)(Point2F* p);
      void (*normalizePoint2FTo)(Point2F* p, F32 len);
      void (*normalizePoint2F64)(Point2F64* p);
      void (*normalizePoint2F64To)(Point2F64* p, F64 len);
      void (*normalizePoint3F)(Point3F* p);
      void (*normalizePoint3FTo)(Point3F* p, F32 len);
      void (*lerpPoint3F)(const Point3F* a, const Point3F* b, F32 t, Point3F* out);
      void (*normalizePoint3F64)(Point3F64* p);
      void (*lerpPoint3F64)(const Point3F64* a, const Point3F64* b, F64 t, Point3F64* out);
      void (*dotPoint3FBulk)(const Point3F* v, const void* base, U32 count, S32 stride, F32* out);
      void (*dotPoint3FBulkIndexed)(const Point3F* v, const void* base, U32 count, S32 stride,
                                    const U32* index, F32* out);
      void (*quatToMatrix)(F32 x, F32 y, F32 z, F32 w, F32* out);
      void (*matrixFromEuler)(const EulerF& e, F32* out);
      void (*matrixFromEulerPoint)(const EulerF& e, const Point3F& p, F32* out);
      void (*matrixIdentity)(F32* m);
      void (*matrixInverse)(F32* m);
      void (*matrixAffineInverse)(F32* m);
      void (*matrixTranspose)(F32* m);
      void (*matrixScale)(F32* m, const Point3F& s);
      void (*matrixNormalize)(F32* m);
      F32 (*matrixDeterminant)(const F32* m);
      /// out = a x b; out must be neither a nor b (the products write it row by row).
      void (*matrixMultiply)(const F32* a, const F32* b, F32* out);
      void (*matrixMulPoint4F)(const F32* m, const Point4F& v, Point4F* out);
      void (*matrixMulScalePlane)(const F32* m, const Point3F& scale, const PlaneF& in, PlaneF* out);
      void (*matrixMulBox)(const F32* m, Point3F* min, Point3F* max);
   };

   /// The process-wide table; written only by Math::init.
   extern RoutineTable gRoutines;

   /// Processor property bits that choose the routines (the same bits as the processor record).
   enum ProcessorProperty : U32
   {
      PropertyC = 1u << 0, ///< always set
      PropertyFPU = 1u << 1,
      PropertyMMX = 1u << 2,
      Property3DNow = 1u << 3,
      PropertySSE = 1u << 4,
   };

   /// Fills the table. mask 0 selects every feature the processor has; otherwise the mask is ANDed
   /// with the processor's bits. Prints the installed extensions to the console.
   void init(U32 mask = 0);

   /// The table filling behind init, without printing: plain versions, the always-installed
   /// multiply-divide entries, then the products that flags allow. Returns which product was
   /// installed ('C', '3' for 3DNow or 'S' for SSE).
   char installRoutines(U32 flags);

   /// The processor property bits of this machine (bit 1 always set).
   U32 processorProperties();

   // Calls through the table.
   inline S32 mulDivSigned(S32 a, S32 b, S32 c) { return gRoutines.mulDivSigned(a, b, c); }
   inline U32 mulDivUnsigned(U32 a, U32 b, U32 c) { return gRoutines.mulDivUnsigned(a, b, c); }
   inline F32 catmullRom(F32 t, F32 p0, F32 p1, F32 p2, F32 p3) { return gRoutines.catmullRom(t, p0, p1, p2, p3); }
   inline void normalizePoint2F(Point2F* p) { gRoutines.normalizePoint2F(p); }
   inline void normalizePoint2FTo(Point2F* p, F32 len) { gRoutines.normalizePoint2FTo(p, len); }
   inline void normalizePoint2F64(Point2F64* p) { gRoutines.normalizePoint2F64(p); }
   inline void normalizePoint2F64To(Point2F64* p, F64 len) { gRoutines.normalizePoint2F64To(p, len); }
   inline void normalizePoint3F(Point3F* p) { gRoutines.normalizePoint3F(p); }
   inline void normalizePoint3FTo(Point3F* p, F32 len) { gRoutines.normalizePoint3FTo(p, len); }
   inline void lerpPoint3F(const Point3F* a, const Point3F* b, F32 t, Point3F* out) { gRoutines.lerpPoint3F(a, b, t, out); }
   inline void normalizePoint3F64(Point3F64* p) { gRoutines.normalizePoint3F64(p); }
   inline void lerpPoint3F64(const Point3F64* a, const Point3F64* b, F64 t, Point3F64* out) { gRoutines.lerpPoint3F64(a, b, t, out); }
   inline void dotPoint3FBulk(const Point3F* v, const void* base, U32 count, S32 stride, F32* out)
   {
      gRoutines.dotPoint3FBulk(v, base, count, stride, out);
   }
   inline void dotPoint3FBulkIndexed(const Point3F* v, const void* base, U32 count, S32 stride, const U32* index, F32* out)
   {
      gRoutines.dotPoint3FBulkIndexed(v, base, count, stride, index, out);
   }
   inline void quatToMatrix(F32 x, F32 y, F32 z, F32 w, F32* out) { gRoutines.quatToMatrix(x, y, z, w, out); }
   inline void matrixFromEuler(const EulerF& e, F32* out) { gRoutines.matrixFromEuler(e, out); }
   inline void matrixFromEulerPoint(const EulerF& e, const Point3F& p, F32* out) { gRoutines.matrixFromEulerPoint(e, p, out); }
   inline void matrixIdentity(F32* m) { gRoutines.matrixIdentity(m); }
   inline void matrixInverse(F32* m) { gRoutines.matrixInverse(m); }
   inline void matrixAffineInverse(F32* m) { gRoutines.matrixAffineInverse(m); }
   inline void matrixTranspose(F32* m) { gRoutines.matrixTranspose(m); }
   inline void matrixScale(F32* m, const Point3F& s) { gRoutines.matrixScale(m, s); }
   inline void matrixNormalize(F32* m) { gRoutines.matrixNormalize(m); }
   inline F32 matrixDeterminant(const F32* m) { return gRoutines.matrixDeterminant(m); }
   inline void matrixMultiply(const F32* a, const F32* b, F32* out) { gRoutines.matrixMultiply(a, b, out); }
   inline void matrixMulPoint4F(const F32* m, const Point4F& v, Point4F* out) { gRoutines.matrixMulPoint4F(m, v, out); }
   inline void matrixMulScalePlane(const F32* m, const Point3F& scale, const PlaneF& in, PlaneF* out)
   {
      gRoutines.matrixMulScalePlane(m, scale, in, out);
   }
   inline void matrixMulBox(const F32* m, Point3F* min, Point3F* max) { gRoutines.matrixMulBox(m, min, max); }

   /// Scales a double-precision vector to the given length (kept beside the table, not in it).
   void normalizePoint3F64To(Point3F64* p, F64 len);

   /// Both from the single-precision sine and cosine.
   inline void sinCos(F32 angle, F32& s, F32& c)
   {
      s = std::sin(angle);
      c = std::cos(angle);
   }

   /// The plain versions every table entry starts from. Kept visible so that the processor-specific
   /// products can be checked against them.
   namespace Plain
   {
      void installAll(RoutineTable& table);
      void matrixMultiply(const F32* a, const F32* b, F32* out);
   }

   /// The multiply-divide entries that are always installed over the plain ones.
   namespace Assembly
   {
      S32 mulDivSigned(S32 a, S32 b, S32 c);
      U32 mulDivUnsigned(U32 a, U32 b, U32 c);
   }

   /// Processor-specific matrix products; null when this build has none.
   namespace SSE
   {
      extern void (*const matrixMultiply)(const F32* a, const F32* b, F32* out);
   }
   namespace ThreeDNow
   {
      extern void (*const matrixMultiply)(const F32* a, const F32* b, F32* out);
   }
}

// Scalar helpers of the 2D scene. "Zero" there means an absolute value below 0.0001: physics
// values pass through many float steps, so an exact comparison with 0 would keep creeping motion.
inline constexpr F32 ZeroTolerance = 0.0001f;

/// Floating remainder of a / b with the sign of a (keeps angles in (-360, 360)).
inline F32 mFmod(F32 a, F32 b) { return std::fmod(a, b); }
/// |a| below 0.0001.
inline bool mIsZero(F32 a) { return std::fabs(a) < ZeroTolerance; }
/// |a - b| below 0.0001.
inline bool mIsEqual(F32 a, F32 b) { return std::fabs(a - b) < ZeroTolerance; }
/// a <= b by plain comparison: callers that want the tolerance use mIsEqual.
inline bool lessThanOrEqual(F32 a, F32 b) { return a <= b; }
/// The smaller of two floats; the first when they are equal.
inline F32 getMin(F32 a, F32 b) { return b < a ? b : a; }
/// The larger of two floats; the second when they are equal.
inline F32 getMax(F32 a, F32 b) { return a > b ? a : b; }
/// value limited to [min, max] (min wins when the bounds are crossed).
inline F32 mClampF(F32 value, F32 min, F32 max) { return getMax(getMin(value, max), min); }
