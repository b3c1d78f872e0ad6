#pragma once
// The inside of a closed path (a lasso: the last point joins the first; non-zero winding, so a loop
// drawn twice stays inside) as a mask over the pixels of its bounding box.
#include <cstdint>
#include <vector>

#include "core/rect.h"

struct LassoPoint {
    double x = 0.0;
    double y = 0.0;
};

struct PathMask {
    Rect box;                    // the path's pixels clipped to the picture; empty when none
    std::vector<uint8_t> cover;  // box.w * box.h, rows top-down: 0..255
    uint8_t at(int32_t x, int32_t y) const
    {
        return cover[size_t(y - box.y) * size_t(box.w) + size_t(x - box.x)];
    }
};

// Antialiased: each pixel's share of the inside (exact along rows, 16 samples down each pixel).
// Otherwise: 255 for the pixels whose centre lies inside, 0 for the others. Paths of fewer than three
// points, or with a point that is not finite, have no inside. False when memory is short.
bool rasterizePath(const std::vector<LassoPoint>& path, int32_t width, int32_t height, bool antialiased,
                   PathMask& out);
