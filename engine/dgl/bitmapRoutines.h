#pragma once
// The routines that build one mip level from the level above, and the RGB-to-5551 conversion.
// The bitmap layer owns the table through which every caller reaches them; the processor set-up
// at start may swap entries for faster versions, which must write exactly the same bytes as the
// plain routines here (tests compare them).
//
// Sizes passed to the box filters:
// - extrudeRGB, extrudeRGBA, extrudePaletted: the source level's height and width. The
//   destination is max(1, w/2) x max(1, h/2); a source one row high averages each 2 x 1 pair
//   (counted twice), a source one column wide averages vertical pairs with (a + b + 1) >> 1.
// - extrude5551: the destination level's height and width, over a source of exactly twice that
//   size (rows of 2 x width pixels). The bitmap layer filters the other 5551 levels (a side of 1,
//   odd sides) itself, averaging the pixels each destination pixel covers.

#include "platform/types.h"

typedef void (*BitmapExtrudeRoutine)(const void* source, void* destination, U32 height, U32 width);
typedef void (*BitmapConvertRoutine)(U8* pixels, U32 pixelCount);

struct BitmapRoutineTable
{
   BitmapExtrudeRoutine extrude5551;
   BitmapExtrudeRoutine extrudeRGB;
   BitmapExtrudeRoutine extrudeRGBA;
   BitmapExtrudeRoutine extrudePaletted;
   /// Converts RGB pixels in place into 16-bit RGB5551 words with the alpha bit set (the first
   /// 2 x pixelCount bytes of the buffer receive the result). Nothing in the bitmap layer calls
   /// it; it is kept for platform code that packs 16-bit textures.
   BitmapConvertRoutine convertRGBto5551;
};

/// The table in use; starts with the plain routines below.
extern BitmapRoutineTable bitmapRoutineTable;

void bitmapExtrude5551_c(const void* source, void* destination, U32 height, U32 width);
void bitmapExtrudeRGB_c(const void* source, void* destination, U32 height, U32 width);
void bitmapExtrudeRGBA_c(const void* source, void* destination, U32 height, U32 width);
void bitmapExtrudePaletted_c(const void* source, void* destination, U32 height, U32 width);
void bitmapConvertRGB_to_5551_c(U8* pixels, U32 pixelCount);

/// Puts the plain routines back into the table.
void resetBitmapRoutines();
