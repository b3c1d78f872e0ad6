/*
 * Blends evenly spaced horizontal and then vertical lines into the part of the image inside the
 * clipped rectangle, finding the first line by rounding the rectangle's edge to a multiple of the
 * cell size.
 */
#include "core/grid.h"

#include "core/blend.h"
#include "core/image32.h"

void drawGrid(Image32& image, const Rect& rect, const GridParams& grid)
{
    if (!grid.shown || grid.cellWidth <= 0 || grid.cellHeight <= 0 || image.isEmpty()) return;
    const Rect r = rectClip(rect, image.width, image.height);
    if (r.isEmpty()) return;
    const uint32_t c = grid.colour;
    const int a = int(c >> 24);
    if (a == 0) return;

    // Horizontal lines: the first multiple of cellHeight at or below r.y, but never row 0.
    int32_t y = (r.y / grid.cellHeight) * grid.cellHeight;
    if (y < r.y || y == 0) y += grid.cellHeight;
    for (; y < r.bottom(); y += grid.cellHeight) {
        uint32_t* row = image.row(y);
        for (int32_t x = r.x; x < r.right(); ++x) row[x] = blendPixelConst(row[x], c, a);
    }

    // Columns start as the rows do: r.x 250 with cells of 100 gives 200, left of the rectangle, so
    // 300; r.x 0 gives 100.
    int32_t x0 = (r.x / grid.cellWidth) * grid.cellWidth;
    if (x0 < r.x || x0 == 0) x0 += grid.cellWidth;
    if (x0 >= r.right()) return;
    for (int32_t yy = r.y; yy < r.bottom(); ++yy) {
        uint32_t* row = image.row(yy);
        for (int32_t x = x0; x < r.right(); x += grid.cellWidth) row[x] = blendPixelConst(row[x], c, a);
    }
}
