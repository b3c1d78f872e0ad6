#pragma once

#include <cstdint>
#include <cstdlib>

// The digital line: the major axis is stepped by 1 from the start towards the end (end excluded) with
// the minor coordinate in 18-bit fixed point starting at the centre of the start pixel; the end point
// is always plotted last.
template <typename Plot>
void digitalLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Plot&& plot)
{
    int64_t dx = static_cast<int64_t>(x2) - x1;
    int64_t dy = static_cast<int64_t>(y2) - y1;
    if (std::llabs(dy) < std::llabs(dx)) {
        int64_t inc = (dy * (int64_t{1} << 18)) / dx;
        int step = 1;
        if (dx < 0) {
            inc = -inc;
            step = -1;
        }
        int64_t fixed = static_cast<int64_t>(y1) * (int64_t{1} << 18) + (int64_t{1} << 17);
        for (int64_t x = x1; x != x2; x += step, fixed += inc)
            plot(static_cast<int32_t>(x), static_cast<int32_t>(fixed >> 18));
    } else if (dy != 0) {
        int64_t inc = (dx * (int64_t{1} << 18)) / dy;
        int step = 1;
        if (dy < 0) {
            inc = -inc;
            step = -1;
        }
        int64_t fixed = static_cast<int64_t>(x1) * (int64_t{1} << 18) + (int64_t{1} << 17);
        for (int64_t y = y1; y != y2; y += step, fixed += inc)
            plot(static_cast<int32_t>(fixed >> 18), static_cast<int32_t>(y));
    }
    plot(x2, y2);
}

// Bresenham's line, end point included.
template <typename Plot>
void bresenhamLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Plot&& plot)
{
    if (x1 != x2 || y1 != y2) {
        int64_t ex = std::llabs(static_cast<int64_t>(x2) - x1);
        int64_t ey = std::llabs(static_cast<int64_t>(y2) - y1);
        int32_t sx = x2 > x1 ? 1 : -1;
        int32_t sy = y2 > y1 ? 1 : -1;
        int32_t x = x1, y = y1;
        if (ex < ey) {
            int64_t e = 2 * ex - ey;
            while (y != y2) {
                plot(x, y);
                if (e >= 0) {
                    x += sx;
                    e -= 2 * ey;
                }
                e += 2 * ex;
                y += sy;
            }
        } else {
            int64_t e = 2 * ey - ex;
            while (x != x2) {
                plot(x, y);
                if (e >= 0) {
                    y += sy;
                    e -= 2 * ex;
                }
                e += 2 * ey;
                x += sx;
            }
        }
    }
    plot(x2, y2);
}
