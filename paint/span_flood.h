#pragma once
// A 4-connected scanline flood over a predicate: the building block of the fills that need more
// than the plain ink and erase fills (gap closing, fills bounded by other layers).
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

// Floods from (x, y) over the pixels for which open(x, y) holds, calling take(x0, x1, y) once for
// every run [x0, x1] of row y it claims. take must make its pixels no longer open (mark them), or
// the flood would claim them again. Nothing happens when (x, y) is outside or not open. False when
// the stack of pending seeds cannot grow (memory short); what was claimed until then stays claimed.
template <typename Open, typename Take>
bool floodSpans(int32_t width, int32_t height, int32_t x, int32_t y, Open&& open, Take&& take)
{
    if (x < 0 || y < 0 || x >= width || y >= height || !open(x, y)) return true;
    std::vector<std::pair<int32_t, int32_t>> seeds;
    try {
        seeds.emplace_back(x, y);
        while (!seeds.empty()) {
            auto [sx, sy] = seeds.back();
            seeds.pop_back();
            if (!open(sx, sy)) continue;
            int32_t x0 = sx, x1 = sx;
            while (x0 > 0 && open(x0 - 1, sy)) --x0;
            while (x1 + 1 < width && open(x1 + 1, sy)) ++x1;
            take(x0, x1, sy);
            for (int32_t ny : {sy - 1, sy + 1}) {
                if (ny < 0 || ny >= height) continue;
                bool inRun = false;
                for (int32_t nx = x0; nx <= x1; ++nx) {
                    const bool o = open(nx, ny);
                    if (o && !inRun) seeds.emplace_back(nx, ny);
                    inRun = o;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
