#pragma once
// Gap closing over the whole picture, for colouring from hints: every empty pixel that a closing of
// the ink (any non-zero pixel) by a line of gap + 1 pixels along a row, a column or a diagonal covers
// is a gap pixel. That bridges every gap of at most `gap` empty pixels counted along a row, a column
// or a diagonal, and no wider one; it also covers the tips of sharp inner corners of the lines.
#include <cstdint>

#include "paint/padded_grid.h"

// cost = lines where they hold ink, gapCost on the gap pixels, 0 elsewhere (made lines' size; the
// border bytes of cost are left as they are). gap 0 closes nothing. False when memory is short.
bool closeInkGaps(const PaddedGrid& lines, int gap, uint8_t gapCost, PaddedGrid& cost);
