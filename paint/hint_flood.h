#pragma once
// The segmentation behind colouring from hints: every pixel takes the label of the hint it reaches
// over the lowest ridge (the smallest largest cost along a path, costs being the line density and the
// closed gaps), ties going to the hint nearer in steps, with equal steps to the one that got there
// first in scan order. Crossing a dark line costs more than crossing a closed gap, and crossing either
// costs more than staying inside a region, so colours do not leak through small gaps.
//
// Regions are the 4-connected pixels of cost 0. A region that holds no hint is filled by "no colour"
// (kNoFlat) before the labels spread, so that no colour leaks into it through a gap or across a line;
// when the border does not count as no colour, a region without hints that touches the picture's
// edge is left open and takes the colour that reaches it cheapest.
#include <cstdint>
#include <functional>

#include "paint/padded_grid.h"

constexpr uint8_t kNoFlat = 255;    // the label of pixels no hint colours
constexpr uint8_t kMaxHints = 253;  // hint labels are 1..kMaxHints

// Progress in thousandths of the whole colouring; false from it cancels.
using ColorizeProgress = std::function<bool(int permille)>;

struct HintFloodSetup {
    const PaddedGrid* lines = nullptr;  // the line art's density
    const PaddedGrid* cost = nullptr;   // lines with the closed gaps (see closeInkGaps)
    int hints = 0;                      // labels 1..hints occur
    bool borderIsNone = true;
    int progressFrom = 0, progressTo = 1000;  // the share of the progress this step reports
};

enum class FloodResult { Done, Cancelled, OutOfMemory };

// labels holds, on entry, the hint label of each pixel where a hint lies (0 elsewhere) and, on
// return, every pixel's label (kNoFlat where no hint reaches). Hint pixels on the line art's ink do
// not label the ink itself: they choose the region they reach cheapest when their label has no
// pixel off the ink at all, else they are left out. scratch is made a work grid of the same size.
FloodResult floodHints(const HintFloodSetup& setup, PaddedGrid& labels, PaddedGrid& scratch,
                       const ColorizeProgress& progress);
