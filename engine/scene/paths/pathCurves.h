#pragma once
// The curves a z2dPath moves its objects on: one cubic Bezier or Catmull-Rom segment between two
// nodes, and the sampled length the path divides travelled distance by to find where on the
// segment an object is.

#include "math/mPoint2.h"
#include "platform/types.h"

struct z2dBezierSegment
{
   Point2F start, control1, control2, end;
   Point2F pointAt(F32 t) const;
};

struct z2dCatmullSegment
{
   /// The segment runs from p1 to p2; p0 and p3 shape its tangents.
   Point2F p0, p1, p2, p3;
   Point2F pointAt(F32 t) const;
};

/// The sum of the distances between samples at t = 0, 0.001, 0.002, ... while t < 1.001 (t kept
/// in single precision, as the movement uses it), starting from the segment's first point.
F32 z2dSampledLength(const z2dBezierSegment& segment);
F32 z2dSampledLength(const z2dCatmullSegment& segment);

/// How far along a segment of that length a distance lies, at most 1. A segment shorter than
/// 0.0001 (two nodes on one spot) counts as passed, never as 0 / 0.
F32 z2dSegmentFraction(F32 distance, F32 length);
