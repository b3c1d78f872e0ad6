#include "paint/ink_closing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/thread_pool.h"

namespace {

constexpr int32_t kStripColumns = 256;  // columns of one task of the column windows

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

// out(x, y) from in over rows [y + lo, y + hi] of each column, in strips of columns.
void columnWindow(const PaddedGrid& in, PaddedGrid& out, int lo, int hi, Window mode)
{
    const int32_t w = in.width, h = in.height;
    const int strips = (w + kStripColumns - 1) / kStripColumns;
    machinePool().run(strips, [&](int strip) {
        const int32_t x0 = strip * kStripColumns, n = std::min(kStripColumns, w - x0);
        std::vector<int32_t> count(size_t(n), 0);
        auto add = [&](int32_t r, int32_t sign) {
            if (r < 0 || r >= h) return;
            const uint8_t* s = in.row(r) + x0;
            for (int32_t i = 0; i < n; ++i) count[size_t(i)] += sign * hits(s[i], mode);
        };
        for (int32_t r = std::max(0, lo); r <= std::min(h - 1, hi); ++r) add(r, 1);
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* d = out.row(y) + x0;
            for (int32_t i = 0; i < n; ++i) d[i] = result(count[size_t(i)], mode);
            add(y + 1 + hi, 1);
            add(y + lo, -1);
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
    PaddedGrid scratch;
    if (!scratch.create(w, h)) return false;
    forEachBand(Rect{0, 0, w, h}, 1, [&](const Rect& band) {
        for (int32_t y = band.y; y < band.bottom(); ++y) {
            const uint8_t* s = lines.row(y);
            uint8_t* m = cost.row(y);
            for (int32_t x = 0; x < w; ++x) m[x] = s[x] != 0;
        }
    });
    // Dilation by the box [-after, before] and erosion by its mirror image: together a closing.
    const int before = gap / 2, after = gap - gap / 2;
    rowWindow(cost, scratch, -after, before, Window::Dilate);
    columnWindow(scratch, cost, -after, before, Window::Dilate);
    rowWindow(cost, scratch, -before, after, Window::Erode);
    columnWindow(scratch, cost, -before, after, Window::Erode);
    forEachBand(Rect{0, 0, w, h}, 1, [&](const Rect& band) {
        for (int32_t y = band.y; y < band.bottom(); ++y) {
            const uint8_t* s = lines.row(y);
            uint8_t* c = cost.row(y);
            for (int32_t x = 0; x < w; ++x) c[x] = s[x] ? s[x] : (c[x] ? gapCost : 0);
        }
    });
    return true;
}
