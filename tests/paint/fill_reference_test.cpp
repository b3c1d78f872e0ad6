/*
 * Runs fillInk and fillErase on random layers and demands the same pixels and the same bounding
 * box as the queue-based floods written out here. Each reference flood takes a span from the
 * queue, widens it along its line, writes it and queues matching runs on the two neighbouring
 * lines. The ink flood runs once along rows and once along columns, reading and marking a work
 * plane while the layer collects both results. The generators have fixed seeds, so a failing
 * iteration comes back on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>

#include "paint/dab.h"
#include "paint/fill.h"
#include "paint/stroke_params.h"
#include "paint/tip_generators.h"
#include "paint_test_util.h"

// Both fills against a plain, pixel-at-a-time transcription of the scanline floods, on random
// layers of soft dabs and hard lines.

namespace {

// A run from l to r, both included, waiting to be filled. parent is the line it was found from; a
// seed names its own line, so both neighbours are searched in full.
struct RefSpan {
    int l, r, line, parent;
};

// Reads and writes a plane along lines: horizontal lines are rows, vertical lines are columns.
struct Axis {
    DensityPlane* p;
    bool vertical;
    int length() const { return vertical ? p->height : p->width; }
    int lines() const { return vertical ? p->width : p->height; }
    // i runs along the line and n picks the line: at(3, 5) is column 3 of row 5 for rows, but row
    // 3 of column 5 for columns.
    uint8_t& at(int i, int n) const { return vertical ? p->row(i)[n] : p->row(n)[i]; }
};

struct RefBox {
    int l, t, r, b;
    void add(int x, int y)
    {
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x);
        b = std::max(b, y);
    }
};

// Pushes the runs of pixels of line n within [a, b] for which want(pixel) holds.
template <typename Want>
void scanRuns(const Axis& g, std::deque<RefSpan>& q, int a, int b, int n, int parent, Want want)
{
    // An empty range, a > b, pushes nothing, and neighbours relies on that. For pixels 0 0 7 0 and
    // a search for zeros, the runs are 0 to 1 and 3 to 3.
    while (a <= b) {
        while (a < b && !want(g.at(a, n))) ++a;
        // The search stops at b without testing it, so this tells a match at b from no match at
        // all.
        if (!want(g.at(a, n))) return;
        const int s = a;
        while (a <= b && want(g.at(a, n))) ++a;
        q.push_back(RefSpan{s, a - 1, n, parent});
    }
}

template <typename Push>
void neighbours(const RefSpan& s, int fl, int fr, int lines, Push push)
{
    for (int n : {s.line - 1, s.line + 1}) {
        if (n < 0 || n >= lines) continue;
        // The parent line was already searched next to the span as it was queued, so only the
        // overhang is left. A span queued as 5 to 8 and widened to 3 to 10 searches 3 to 4 and 9
        // to 10 there.
        if (n == s.parent) {
            push(fl, std::min(fr, s.l - 1), n);
            push(std::max(fl, s.r + 1), fr, n);
        } else {
            push(fl, fr, n);
        }
    }
}

void refInkPass(const Axis& L, const Axis& V, int seed, int seedLine, int v, RefBox& box)
{
    std::deque<RefSpan> q{RefSpan{seed, seed, seedLine, seedLine}};
    const int last = V.length() - 1;
    while (!q.empty()) {
        const RefSpan s = q.front();
        q.pop_front();
        const int n = s.line;
        // The same run can be queued from two sides. Once filled, its first pixel is no longer
        // zero and the second copy is skipped.
        if (V.at(s.l, n) != 0) continue;
        int end = s.r, rampR = -1, prev = 0;
        for (int x = s.r + 1; x <= last; ++x) {
            const int w = V.at(x, n);
            if (w >= v) break;
            if (w < prev) {
                // The walk climbs rising ink below v, and the peak is left to the far side. With v
                // = 200 and pixels 0 40 90 60 the fall shows at 60, so 40 is filled and 90 is not.
                // As prev starts at 0, a fall takes at least two steps and end never drops below
                // s.r.
                end = x - 2;  // give back the pixel taken before the fall
                break;
            }
            end = x;
            if (w != 0 && rampR < 0) rampR = x;
            prev = w;
        }
        int start = s.l, rampL = -1;
        prev = 0;
        for (int x = s.l - 1; x >= 0; --x) {
            const int w = V.at(x, n);
            if (w >= v) break;
            if (w < prev) {
                start = x + 2;
                break;
            }
            start = x;
            if (w != 0 && rampL < 0) rampL = x;
            prev = w;
        }
        for (int i = start; i <= end; ++i) {
            L.at(i, n) = uint8_t(v);
            V.at(i, n) = uint8_t(v);
            if (V.vertical)
                box.add(n, i);
            else
                box.add(i, n);
        }
        // Only the part that was empty before the fill leads on to other lines. The climbed ramp
        // is filled but left out of the search, so the flood does not spread sideways from inside
        // a soft edge.
        const int fl = rampL >= 0 ? rampL + 1 : start;
        const int fr = rampR >= 0 ? rampR - 1 : end;
        neighbours(s, fl, fr, V.lines(), [&](int a, int b, int line) {
            scanRuns(V, q, a, b, line, n, [](uint8_t px) { return px == 0; });
        });
    }
}

std::optional<Rect> refFillInk(DensityPlane& L, int x, int y, int v, DensityPlane& V, const DensityPlane& K)
{
    if (!L.contains(x, y) || L.at(x, y) != 0) return std::nullopt;
    RefBox box{x, y, x, y};
    V.copyFrom(K);
    refInkPass(Axis{&L, false}, Axis{&V, false}, x, y, v, box);
    // The column pass needs the layer as it was before the fill. On the marks of the row pass the
    // seed would no longer be zero and the pass would end at once.
    V.copyFrom(K);
    refInkPass(Axis{&L, true}, Axis{&V, true}, y, x, v, box);
    return Rect{box.l, box.t, box.r - box.l + 1, box.b - box.t + 1};
}

std::optional<Rect> refFillErase(DensityPlane& plane, int x, int y)
{
    if (!plane.contains(x, y) || plane.at(x, y) == 0) return std::nullopt;
    const Axis L{&plane, false};
    RefBox box{x, y, x, y};
    std::deque<RefSpan> q{RefSpan{x, x, y, y}};
    while (!q.empty()) {
        const RefSpan s = q.front();
        q.pop_front();
        const int n = s.line;
        // An erased pixel reads zero, so the plane itself records what is done and a run queued
        // twice is skipped.
        if (L.at(s.l, n) == 0) continue;
        int end = s.r, start = s.l;
        while (end < plane.width - 1 && L.at(end + 1, n) != 0) ++end;
        while (start > 0 && L.at(start - 1, n) != 0) --start;
        for (int i = start; i <= end; ++i) {
            L.at(i, n) = 0;
            box.add(i, n);
        }
        neighbours(s, start, end, plane.height, [&](int a, int b, int line) {
            scanRuns(L, q, a, b, line, n, [](uint8_t px) { return px != 0; });
        });
    }
    return Rect{box.l, box.t, box.r - box.l + 1, box.b - box.t + 1};
}

// Soft round dabs, a few hard lines and scattered specks.
void randomLayer(DensityPlane& p, std::mt19937& rng)
{
    static uint8_t soft[kTipTexels], hard[kTipTexels];
    static bool ready = false;
    if (!ready) {
        generateGradient(soft, 0, 255);
        generateHardDisc(hard);
        ready = true;
    }
    p.clear();
    const int dabs = 3 + int(rng() % 12);
    for (int k = 0; k < dabs; ++k) {
        StrokeParams sp;
        sp.tip = (rng() & 1) ? soft : hard;
        sp.antialias = true;
        sp.overpaint = rng() & 1;
        const int D = 40 + int(rng() % 300);
        dab(p, int(rng() % (p.width * 16)), int(rng() % (p.height * 16)), D, 30 + int(rng() % 226), sp);
    }
    const int lines = int(rng() % 6);
    for (int k = 0; k < lines; ++k) {
        const int x = int(rng() % p.width), y = int(rng() % p.height);
        const int len = 5 + int(rng() % 40);
        const bool vertical = rng() & 1;
        // Values below the fill's v act as ramps that can be climbed, the others as walls.
        const uint8_t value = uint8_t(1 + rng() % 255);
        for (int i = 0; i < len; ++i) {
            // A line that runs past the edge keeps writing its last pixel instead of leaving the
            // plane.
            const int px = vertical ? x : std::min(p.width - 1, x + i);
            const int py = vertical ? std::min(p.height - 1, y + i) : y;
            p.row(py)[px] = value;
        }
    }
    const int specks = int(rng() % 30);
    for (int k = 0; k < specks; ++k) p.row(int(rng() % p.height))[rng() % p.width] = uint8_t(1 + rng() % 255);
}

}  // namespace

TEST(FillReference, InkFillMatchesTheScanlineDefinition)
{
    std::mt19937 rng(2024);
    const FillVerticalMode modes[] = {FillVerticalMode::InPlace, FillVerticalMode::Transposed,
                                      FillVerticalMode::Automatic};
    for (int iter = 0; iter < 150; ++iter) {
        const int w = 8 + int(rng() % 70), h = 8 + int(rng() % 50);
        DensityPlane L, V, K, RL, RV;
        ASSERT_TRUE(L.create(w, h) && V.create(w, h) && K.create(w, h) && RL.create(w, h) && RV.create(w, h));
        randomLayer(L, rng);
        RL.copyFrom(L);
        int sx, sy;
        // The one-in-eight chance to accept ink also ends the loop on a layer with no empty pixel.
        do {
            sx = int(rng() % w);
            sy = int(rng() % h);
        } while (L.at(sx, sy) != 0 && rng() % 8 != 0);  // now and then a refused seed on ink
        const int v = (iter % 3 == 0) ? 255 : 1 + int(rng() % 255);
        K.copyFrom(L);
        setFillVerticalMode(modes[iter % 3]);
        const std::optional<Rect> got = fillInk(L, sx, sy, v, V, K);
        // The mode outlasts the call, so it is put back for whatever fills next.
        setFillVerticalMode(FillVerticalMode::Automatic);
        const std::optional<Rect> want = refFillInk(RL, sx, sy, v, RV, K);
        // Must stop the test on a mismatch, because got is dereferenced below whenever want holds
        // a value.
        ASSERT_EQ(want.has_value(), got.has_value()) << iter;
        if (want) {
            EXPECT_EQ(*want, *got) << iter;
        }
        ASSERT_TRUE(planesEqual(RL, L)) << "iter " << iter << " seed " << sx << "," << sy << " v " << v;
    }
}

TEST(FillReference, EraseFillMatchesTheScanlineDefinition)
{
    std::mt19937 rng(77);
    for (int iter = 0; iter < 150; ++iter) {
        const int w = 8 + int(rng() % 70), h = 8 + int(rng() % 50);
        DensityPlane L, R;
        ASSERT_TRUE(L.create(w, h) && R.create(w, h));
        randomLayer(L, rng);
        R.copyFrom(L);
        int sx, sy;
        do {
            sx = int(rng() % w);
            sy = int(rng() % h);
        } while (L.at(sx, sy) == 0 && rng() % 8 != 0);
        const std::optional<Rect> got = fillErase(L, sx, sy);
        const std::optional<Rect> want = refFillErase(R, sx, sy);
        ASSERT_EQ(want.has_value(), got.has_value()) << iter;
        if (want) {
            EXPECT_EQ(*want, *got) << iter;
        }
        ASSERT_TRUE(planesEqual(R, L)) << iter;
    }
}
