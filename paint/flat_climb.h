#pragma once
// Flats made the way the ink fill makes them, for every label at once: a flat covers the empty
// pixels of its label and, along rows and along columns, climbs the rising side of the soft edges
// next to them, stopping one pixel short of an edge's peak or where the density reaches the fill's
// density. Neighbouring flats meet without a seam: at the peak of the line between them, or where
// their empty pixels meet.
#include <cstdint>

#include "paint/padded_grid.h"

// Labels 1..kMaxFlatLabel make flats; any other value (0, kNoFlat) makes none.
constexpr uint8_t kMaxFlatLabel = 253;

// The flats of labels over the boundary lines (density: the fill's, 1..255): rows and columns (made
// the size of lines) hold the label whose flat the pass along rows, and the one along columns,
// gave each pixel (0: none). A flat covers the pixels where either holds its label. False when
// memory is short.
bool climbFlats(const PaddedGrid& lines, const PaddedGrid& labels, uint8_t density, PaddedGrid& rows,
                PaddedGrid& columns);
