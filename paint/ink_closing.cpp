#include "paint/ink_closing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/thread_pool.h"

namespace {

// How one window pass reads and writes its 0/1 masks. For a dilation a pixel becomes 1 when any
// pixel of its window is 1; for an erosion it stays 1 only when every pixel of its window is 1, the
// outside of the picture counting as 1 (so that the closing does not eat the picture's edge).
enum class Window { Dilate, Erode };

inline int32_t hits(uint8_t v, Window w)
{
    return w == Window::Dilate ? v : 1 - v;
}
inline uint8_t result(int32_t count, Window w)
{
    return w == Window::Dilate ? uint8_t(count > 0) : uint8_t(count == 0);
}

// out(x) from in over [x + lo, x + hi] along each row.
void rowWindow(const PaddedGrid& in, PaddedGrid& out, int lo, int hi, Window mode)
{
    const int32_t w = in.width;
    forEachBand(Rect{0, 0, w, in.height}, 1, [&](const Rect& band) {
        for (int32_t y = band.y; y < band.bottom(); ++y) {
            const uint8_t* s = in.row(y);
            uint8_t* d = out.row(y);
            int32_t count = 0;
            for (int32_t x = std::max(0, lo); x <= std::min(w - 1, hi); ++x) count += hits(s[x], mode);
            for (int32_t x = 0; x < w; ++x) {
                d[x] = result(count, mode);
                const int32_t enter = x + 1 + hi, leave = x + lo;
                if (enter >= 0 && enter < w) count += hits(s[enter], mode);
                if (leave >= 0 && leave < w) count -= hits(s[leave], mode);
            }
        }
    });
}

// out(x, y) from in over the pixels (x + step * t, y + t), t in [lo, hi]: step 0 down the columns,
// 1 down the diagonals, -1 down the anti-diagonals. Each band of rows keeps a running count per
// line of pixels, started from the window around its first row.
void lineWindow(const PaddedGrid& in, PaddedGrid& out, int lo, int hi, Window mode, int step)
{
    const int32_t w = in.width, h = in.height;
    const ptrdiff_t shift = step == 1 ? h : 0;
    forEachBand(Rect{0, 0, w, h}, 2, [&](const Rect& band) {
        std::vector<int32_t> count(size_t(w) + size_t(h), 0);
        // The counts of row r's pixels, in x order: pixel (x, r) lies on line x - step * r.
        auto countsOf = [&](int32_t r) { return count.data() + shift - ptrdiff_t(step) * r; };
        auto add = [&](int32_t r, int32_t sign) {
            if (r < 0 || r >= h) return;
            const uint8_t* s = in.row(r);
            int32_t* c = countsOf(r);
            for (int32_t x = 0; x < w; ++x) c[x] += sign * hits(s[x], mode);
        };
        for (int32_t r = band.y + lo; r <= band.y + hi; ++r) add(r, 1);
        for (int32_t y = band.y; y < band.bottom(); ++y) {
            uint8_t* d = out.row(y);
            const int32_t* c = countsOf(y);
            for (int32_t x = 0; x < w; ++x) d[x] = result(c[x], mode);
            add(y + 1 + hi, 1);
            add(y + lo, -1);
        }
    });
}

// The closing along one direction, OR-ed into closed.
void closeAlong(const PaddedGrid& mask, int before, int after, int step, bool rows, PaddedGrid& dilated,
                PaddedGrid& eroded, PaddedGrid& closed)
{
    if (rows) {
        rowWindow(mask, dilated, -after, before, Window::Dilate);
        rowWindow(dilated, eroded, -before, after, Window::Erode);
    } else {
        lineWindow(mask, dilated, -after, before, Window::Dilate, step);
        lineWindow(dilated, eroded, -before, after, Window::Erode, step);
    }
    forEachBand(Rect{0, 0, mask.width, mask.height}, 1, [&](const Rect& band) {
        for (int32_t y = band.y; y < band.bottom(); ++y) {
            const uint8_t* e = eroded.row(y);
            uint8_t* c = closed.row(y);
            for (int32_t x = 0; x < mask.width; ++x) c[x] |= e[x];
        }
    });
}

}  // namespace

bool closeInkGaps(const PaddedGrid& lines, int gap, uint8_t gapCost, PaddedGrid& cost)
{
    const int32_t w = lines.width, h = lines.height;
    if (cost.width != w || cost.height != h) {
        if (!cost.create(w, h)) return false;
    }
    if (gap <= 0) {
        for (int32_t y = 0; y < h; ++y) std::memcpy(cost.row(y), lines.row(y), size_t(w));
        return true;
    }
    PaddedGrid mask, dilated, eroded;
    if (!mask.create(w, h) || !dilated.create(w, h) || !eroded.create(w, h)) return false;
    forEachBand(Rect{0, 0, w, h}, 1, [&](const Rect& band) {
        for (int32_t y = band.y; y < band.bottom(); ++y) {
            const uint8_t* s = lines.row(y);
            uint8_t* m = mask.row(y);
            uint8_t* c = cost.row(y);
            for (int32_t x = 0; x < w; ++x) {
                m[x] = s[x] != 0;
                c[x] = 0;
            }
        }
    });
    // A dilation by [-after, before] and an erosion by its mirror image along each of the four
    // directions: four closings by lines of gap + 1 pixels, whose union bridges the gaps.
    const int before = gap / 2, after = gap - gap / 2;
    closeAlong(mask, before, after, 0, true, dilated, eroded, cost);
    for (int step : {0, 1, -1}) closeAlong(mask, before, after, step, false, dilated, eroded, cost);
    forEachBand(Rect{0, 0, w, h}, 1, [&](const Rect& band) {
        for (int32_t y = band.y; y < band.bottom(); ++y) {
            const uint8_t* s = lines.row(y);
            uint8_t* c = cost.row(y);
            for (int32_t x = 0; x < w; ++x) c[x] = s[x] ? s[x] : (c[x] ? gapCost : 0);
        }
    });
    return true;
}
