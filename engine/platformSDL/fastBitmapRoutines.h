#pragma once
// The platform's own mip-level routines, which Platform::installBitmapRoutines puts into the
// bitmap layer's table. Each writes exactly the bytes of its plain counterpart.

#include "platform/types.h"

void bitmapExtrude5551_platform(const void* source, void* destination, U32 height, U32 width);
void bitmapExtrudeRGB_platform(const void* source, void* destination, U32 height, U32 width);
void bitmapConvertRGB_to_5551_platform(U8* pixels, U32 pixelCount);
