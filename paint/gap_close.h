#pragma once
// Gap closing for the ink fill: gaps in the boundary up to N pixels wide count as closed, so that a
// fill inside an almost-closed shape stays inside, and the fill still meets the lines everywhere.
#include <cstdint>

#include "core/density_plane.h"

constexpr int kMaxFillGap = 20;

enum class GapBoundary {
    Ready,      // out holds the boundary to fill on
    SeedInGap,  // the click lies inside a closed gap: fill without gap closing
    Refused,    // the click is outside or on ink, the gap is out of range, or memory is short
};

// The boundary the ink fill runs on when gaps of up to `gap` pixels (1..kMaxFillGap) are closed,
// written to out (made S's size): S itself where it holds ink, and 255 (a wall) on every empty pixel
// that the fill from (x, y) must not reach.
//
// The ink of S is widened by a square of gap + 1 pixels, which bridges every gap of at most `gap`
// empty pixels counted along a row, a column or a diagonal, and no wider one. The fill's region is
// the empty pixels around (x, y) outside the widened ink, grown back over the widening by as many
// steps between 4-connected empty pixels as its corners are deep: so the fill reaches the lines again
// everywhere (corners included) and climbs every antialiased edge, while behind a closed gap it can show only
// as a stub of at most the widening, never as a flood.
GapBoundary gapClosedBoundary(const DensityPlane& S, int32_t x, int32_t y, int gap, DensityPlane& out);
