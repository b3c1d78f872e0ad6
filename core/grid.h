#pragma once
// The grid overlay, drawn into the display composite so that it zooms and turns with the picture.
#include <cstdint>

#include "core/rect.h"

class Image32;

// Plain values filled by the caller from the settings GridW, GridH, GridCol and the view flag.
struct GridParams {
    bool shown = false;
    int32_t cellWidth = 100;        // GridW
    int32_t cellHeight = 100;       // GridH
    uint32_t colour = 0x400040ffu;  // GridCol: colour laid out like a pixel, density in the top byte
};

// Lines on rows cellHeight, 2 cellHeight, ... and columns cellWidth, 2 cellWidth, ... (none on row or
// column 0), only where they fall inside rect. Every byte p of a covered pixel becomes
// p + floor((c - p) * a / 256), c the matching byte of colour (all four) and a its top byte; crossings
// are blended twice. Nothing when the grid is not shown or a cell size is not positive.
void drawGrid(Image32& image, const Rect& rect, const GridParams& grid);
