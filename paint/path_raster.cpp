/*
 * Converts a closed polygon into a byte mask by scanning it from top to bottom. Edges sorted by
 * their upper end join an active list as the sample row reaches them and leave it once passed;
 * insideSpans turns their crossings into spans. Spans either write 255 straight into the mask or,
 * when antialiased, add up over 16 sample rows in two arrays that are resolved once per pixel row.
 * Rows must be visited in order, since the edge cursor never goes back.
 */
#include "paint/path_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int kSubRows = 16;    // samples down each pixel when antialiased
constexpr int kFraction = 256;  // coverage along a row in 1/256 of a pixel

struct Edge {
    double y0, y1;     // y0 < y1
    double x0, slope;  // x at y0, dx/dy
    int winding;
};

struct Crossing {
    double x;
    int winding;
};

// The spans of scanline y where the winding number is not 0, as (from, to) pairs in x.
void insideSpans(const std::vector<const Edge*>& active, double y, std::vector<Crossing>& crossings,
                 std::vector<std::pair<double, double>>& spans)
{
    crossings.clear();
    // The lower end is excluded, so a corner shared by two edges running on downwards is counted
    // once and not twice.
    for (const Edge* e : active)
        if (y >= e->y0 && y < e->y1) crossings.push_back({e->x0 + (y - e->y0) * e->slope, e->winding});
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) {
        return a.x < b.x || (a.x == b.x && a.winding < b.winding);
    });
    spans.clear();
    int winding = 0;
    for (size_t i = 0; i < crossings.size(); ++i) {
        const int before = winding;
        winding += crossings[i].winding;
        // A span opens when the winding leaves 0 and closes when it returns. Crossings of +1, +1,
        // -1, -1 give one span from the first to the fourth. The path is closed, so the windings
        // of a row add up to 0.
        if (before == 0 && winding != 0) spans.push_back({crossings[i].x, crossings[i].x});
        if (before != 0 && winding == 0) spans.back().second = crossings[i].x;
    }
}

// Adds the span's share of each pixel of a row (box columns from left), in kFraction units: whole
// pixels as a step in the running sum full, the partly covered ones at the ends into part.
void addCoverage(double from, double to, int32_t left, int32_t w, std::vector<int32_t>& full,
                 std::vector<int32_t>& part)
{
    from = std::max(from - left, 0.0);
    to = std::min(to - left, double(w));
    if (to <= from) return;
    // b is the last pixel touched: a span ending at exactly 4.0 stops in pixel 3.
    const int32_t a = int32_t(from), b = std::min(w - 1, int32_t(std::ceil(to)) - 1);
    if (a == b) {
        part[size_t(a)] += int32_t(std::lround((to - from) * kFraction));
        return;
    }
    // With left = 0, a span from 1.25 to 4.5 adds 192 to pixel 1 and 128 to pixel 4. The step up
    // at 2 and down at 4 gives pixels 2 and 3 the full 256. For neighbouring end pixels the two
    // steps cancel.
    part[size_t(a)] += int32_t(std::lround((a + 1 - from) * kFraction));
    part[size_t(b)] += int32_t(std::lround((to - b) * kFraction));
    full[size_t(a) + 1] += kFraction;
    full[size_t(b)] -= kFraction;
}

}  // namespace

bool rasterizePath(const std::vector<LassoPoint>& path, int32_t width, int32_t height, bool antialiased,
                   PathMask& out)
{
    // Cleared first, so each early return below leaves an empty mask; a path without an inside
    // still counts as success.
    out.box = Rect{};
    out.cover.clear();
    if (path.size() < 3 || width <= 0 || height <= 0) return true;
    double minX = path[0].x, maxX = minX, minY = path[0].y, maxY = minY;
    for (const LassoPoint& p : path) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return true;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Clamps while still a double, because converting an out-of-range double to int32_t is
    // undefined.
    auto clampTo = [](double v, int32_t limit) { return int32_t(std::clamp(v, 0.0, double(limit))); };
    const int32_t left = clampTo(std::floor(minX), width), top = clampTo(std::floor(minY), height);
    const int32_t right = clampTo(std::ceil(maxX) + 1, width), bottom = clampTo(std::ceil(maxY) + 1, height);
    if (right <= left || bottom <= top) return true;
    const Rect box{left, top, right - left, bottom - top};

    std::vector<Edge> edges;
    try {
        for (size_t i = 0; i < path.size(); ++i) {
            const LassoPoint& a = path[i];
            const LassoPoint& b = path[(i + 1) % path.size()];
            // A level edge crosses no sample row, and its slope would divide by zero.
            if (a.y == b.y) continue;
            const bool down = a.y < b.y;
            const LassoPoint& top = down ? a : b;
            const LassoPoint& low = down ? b : a;
            edges.push_back({top.y, low.y, top.x, (low.x - top.x) / (low.y - top.y), down ? 1 : -1});
        }
        std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.y0 < q.y0; });
        out.cover.assign(size_t(box.w) * size_t(box.h), 0);
    } catch (const std::bad_alloc&) {
        out.cover.clear();
        return false;
    }
    // Set only once cover is allocated, so running out of memory there leaves the box empty too.
    out.box = box;

    // Points into edges, which must not grow or be reordered from here on.
    std::vector<const Edge*> active;
    std::vector<Crossing> crossings;
    std::vector<std::pair<double, double>> spans;
    std::vector<int32_t> acc(size_t(box.w)), steps(size_t(box.w) + 1);
    size_t next = 0;
    const int samples = antialiased ? kSubRows : 1;
    for (int32_t y = box.y; y < box.bottom(); ++y) {
        uint8_t* row = out.cover.data() + size_t(y - box.y) * size_t(box.w);
        if (antialiased) {
            std::fill(acc.begin(), acc.end(), 0);
            std::fill(steps.begin(), steps.end(), 0);
        }
        for (int s = 0; s < samples; ++s) {
            // Samples sit in the middle of their strip: y + 0.5 for a single one, y + 1/32 for the
            // first of 16.
            const double sy = y + (s + 0.5) / samples;
            while (next < edges.size() && edges[next].y0 <= sy) active.push_back(&edges[next++]);
            active.erase(
                std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->y1 <= sy; }),
                active.end());
            insideSpans(active, sy, crossings, spans);
            for (const auto& [from, to] : spans) {
                if (antialiased) {
                    addCoverage(from, to, box.x, box.w, steps, acc);
                    continue;
                }
                // Pixels whose centre x + 0.5 lies in [from, to).
                const int32_t a = std::max(box.x, int32_t(std::ceil(std::max(from - 0.5, double(box.x)))));
                // b is exclusive: a span from 2.5 to 5.5 gives a = 2 and b = 5, so pixels 2 to 4
                // are set.
                const int32_t b =
                    std::min(box.right(), int32_t(std::ceil(std::min(to - 0.5, double(box.right())))));
                if (b > a) std::memset(row + (a - box.x), 255, size_t(b - a));
            }
        }
        if (!antialiased) continue;
        constexpr int32_t kFull = kFraction * kSubRows;
        for (int32_t x = 0, run = 0; x < box.w; ++x) {
            run += steps[size_t(x)];
            // run carries the whole pixels and acc the partial ends. The clamp absorbs rounding
            // excess from several spans. Full coverage is 4096, so 2048 becomes (2048 * 255 +
            // 2048) / 4096 = 128.
            row[x] = uint8_t((std::clamp(acc[size_t(x)] + run, 0, kFull) * 255 + kFull / 2) / kFull);
        }
    }
    return true;
}
