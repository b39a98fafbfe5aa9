#pragma once
// Converting a double outside the S32 range (or NaN) to S32 is undefined in C++; values that come
// from scripts or files can be anything, so such conversions saturate instead.

#include "platform/types.h"

#include <cmath>

/// value truncated toward zero, held to [S32_MIN, S32_MAX]; NaN gives 0.
inline S32 mSaturateToS32(F64 value)
{
   if (std::isnan(value))
      return 0;
   if (value >= 2147483647.0)
      return S32_MAX;
   if (value <= -2147483648.0)
      return S32_MIN;
   return static_cast<S32>(value);
}
