#include "paint/gap_close.h"

#include <algorithm>
#include <new>
#include <vector>

#include "paint/span_flood.h"

namespace {

constexpr uint8_t kWall = 255;

// Masks hold 0 or 1. out is set where any mask pixel in the window [lo, hi] around it along one axis
// is set (outside the plane counts as clear).
void rowWindow(const DensityPlane& in, DensityPlane& out, int lo, int hi, std::vector<int32_t>& prefix)
{
    const int32_t w = in.width;
    prefix.resize(size_t(w) + 1);
    for (int32_t y = 0; y < in.height; ++y) {
        const uint8_t* s = in.row(y);
        prefix[0] = 0;
        for (int32_t x = 0; x < w; ++x) prefix[size_t(x) + 1] = prefix[size_t(x)] + s[x];
        uint8_t* d = out.row(y);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t a = std::max(0, x + lo), b = std::min(w - 1, x + hi);
            d[x] = prefix[size_t(b) + 1] > prefix[size_t(a)];
        }
    }
}

void columnWindow(const DensityPlane& in, DensityPlane& out, int lo, int hi, std::vector<int32_t>& count)
{
    const int32_t w = in.width, h = in.height;
    count.assign(size_t(w), 0);
    auto addRow = [&](int32_t r, int32_t sign) {
        if (r < 0 || r >= h) return;
        const uint8_t* s = in.row(r);
        for (int32_t x = 0; x < w; ++x) count[size_t(x)] += sign * s[x];
    };
    for (int32_t r = std::max(0, lo); r <= std::min(h - 1, hi); ++r) addRow(r, 1);
    for (int32_t y = 0; y < h; ++y) {
        if (y > 0) {
            addRow(y + hi, 1);
            addRow(y + lo - 1, -1);
        }
        uint8_t* d = out.row(y);
        for (int32_t x = 0; x < w; ++x) d[x] = count[size_t(x)] > 0;
    }
}

// widened = the ink of S widened by the box [-before, after] on both axes (before + after = gap).
void widenInk(const DensityPlane& S, int before, int after, DensityPlane& widened, DensityPlane& scratch)
{
    for (int32_t y = 0; y < S.height; ++y) {
        const uint8_t* s = S.row(y);
        uint8_t* m = scratch.row(y);
        for (int32_t x = 0; x < S.width; ++x) m[x] = s[x] != 0;
    }
    std::vector<int32_t> work;
    rowWindow(scratch, widened, -after, before, work);
    columnWindow(widened, scratch, -after, before, work);
    widened.swap(scratch);
}

using Pixel = std::pair<int32_t, int32_t>;

// Marks in region the empty pixels around (x, y) outside the widened ink; frontier receives the
// widening's empty pixels next to them.
bool floodCore(const DensityPlane& S, const DensityPlane& widened, int32_t x, int32_t y, DensityPlane& region,
               std::vector<Pixel>& frontier)
{
    auto band = [&](int32_t px, int32_t py) {
        return S.contains(px, py) && widened.at(px, py) && S.at(px, py) == 0 && !region.at(px, py);
    };
    auto note = [&](int32_t px, int32_t py) {
        if (band(px, py)) frontier.emplace_back(px, py);
    };
    return floodSpans(
        S.width, S.height, x, y,
        [&](int32_t px, int32_t py) { return !widened.at(px, py) && !region.at(px, py); },
        [&](int32_t x0, int32_t x1, int32_t py) {
            std::fill(region.row(py) + x0, region.row(py) + x1 + 1, uint8_t(1));
            note(x0 - 1, py);
            note(x1 + 1, py);
            for (int32_t px = x0; px <= x1; ++px) {
                note(px, py - 1);
                note(px, py + 1);
            }
        });
}

// Grows region over the widening's empty pixels, `steps` 4-connected steps from the frontier.
void growBack(const DensityPlane& S, const DensityPlane& widened, int steps, DensityPlane& region,
              std::vector<Pixel>& frontier)
{
    std::vector<Pixel> next;
    auto open = [&](int32_t px, int32_t py) {
        return S.contains(px, py) && widened.at(px, py) && S.at(px, py) == 0 && !region.at(px, py);
    };
    for (int step = 0; step < steps && !frontier.empty(); ++step) {
        next.clear();
        for (const Pixel& p : frontier) {
            if (region.at(p.first, p.second)) continue;
            region.row(p.second)[p.first] = 1;
            const Pixel around[4] = {{p.first - 1, p.second},
                                     {p.first + 1, p.second},
                                     {p.first, p.second - 1},
                                     {p.first, p.second + 1}};
            for (const Pixel& q : around)
                if (open(q.first, q.second)) next.push_back(q);
        }
        frontier.swap(next);
    }
}

}  // namespace

GapBoundary gapClosedBoundary(const DensityPlane& S, int32_t x, int32_t y, int gap, DensityPlane& out)
{
    if (gap < 1 || gap > kMaxFillGap || S.isEmpty() || !S.contains(x, y) || S.at(x, y) != 0)
        return GapBoundary::Refused;
    DensityPlane widened, region;
    if (!widened.create(S.width, S.height) || !region.create(S.width, S.height)) return GapBoundary::Refused;
    widenInk(S, gap / 2, gap - gap / 2, widened, region);
    if (widened.at(x, y)) return GapBoundary::SeedInGap;

    region.clear();
    try {
        std::vector<Pixel> frontier;
        if (!floodCore(S, widened, x, y, region, frontier)) return GapBoundary::Refused;
        // The widening reaches gap - gap / 2 pixels along each axis, so a concave corner of it is
        // twice that many 4-connected steps deep.
        growBack(S, widened, 2 * (gap - gap / 2), region, frontier);
    } catch (const std::bad_alloc&) {
        return GapBoundary::Refused;
    }

    // The boundary: ink as it is, the region open, every other empty pixel a wall. It is written
    // over the widening, which is no longer needed.
    for (int32_t py = 0; py < S.height; ++py) {
        const uint8_t* s = S.row(py);
        const uint8_t* r = region.row(py);
        uint8_t* d = widened.row(py);
        for (int32_t px = 0; px < S.width; ++px) d[px] = s[px] ? s[px] : (r[px] ? 0 : kWall);
    }
    out.swap(widened);
    return GapBoundary::Ready;
}
