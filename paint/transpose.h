#pragma once
// Transposition of density planes (rows become columns), for passes that walk columns.
#include "core/density_plane.h"

// dst(x, y) = src(y, x) for the whole of src; dst must be src.height x src.width.
void transposePlane(const DensityPlane& src, DensityPlane& dst);
// For the rectangle (x, y, w, h) of src: dst(row x + i, column y + j) = src(x + i, y + j), that is,
// the rectangle transposed back into dst; the rectangle must lie inside src.
void transposeRect(const DensityPlane& src, DensityPlane& dst, int x, int y, int w, int h);
