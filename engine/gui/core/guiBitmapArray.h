#pragma once
// Cutting a profile bitmap into its bitmap array: rectangles separated by rows and columns of the
// colour of pixel (0, 0), numbered row by row, left to right. Rows are recognised as separator rows
// by their pixel in column 0, so every piece begins at column 0 of its band.

#include "math/mRect.h"

#include <vector>

class GBitmap;

/// Fills rects with the pieces of bitmap's first mip level; false (and rects empty) when pixel
/// (0, 0) cannot be read.
bool cutBitmapArray(const GBitmap& bitmap, std::vector<RectI>& rects);
