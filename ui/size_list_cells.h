#pragma once
// The size list grid: 39 x 25 cells, numbers in built-in 6 x 8 digit glyphs.
#include <cstdint>

#include "platform/win_types.h"

class SizeList;

constexpr int kSizeCellWidth = 39;
constexpr int kSizeCellHeight = 25;
constexpr uint32_t kSizeListBackground = 0x808080;

struct SizeGrid {
    int columns = 1;
    int firstRow = 0;
    // Columns for a client width: (width − 1) / 39, at least 1.
    static int columnsFor(int clientWidth);
    // The cell index under a client point, −1 for none.
    int hitTest(int x, int y, int count) const;
    int rowCount(int count) const { return (count + columns - 1) / columns; }
};

// Draws the visible cells into the 32-bit pixels (0xAARRGGBB, rows top-down) of a w x h buffer;
// `pressed` (−1 none) gets the pressed look.
void paintSizeGrid(uint32_t* pixels, int stride, int w, int h, const SizeList& list, const SizeGrid& grid,
                   int pressed);
