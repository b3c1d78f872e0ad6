/*
 * Drives a StrokeSession and the reference RefStroke with the same random samples, times and brush
 * parameters, then compares stroke plane, layer, reported areas and undo count. The two work on
 * separate planes that start from the same ink. In the reference a sample goes through add into
 * the ring, target averages the ring, drawToward walks dabs to that point and combine rebuilds the
 * touched part of the layer. Dab drawing, parameter derivation and the plane operations are shared
 * with the engine, so an error in those would not show here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/union_table.h"
#include "paint/builtin_brushes.h"
#include "paint/dab.h"
#include "paint/brush_slots.h"
#include "paint/stroke.h"
#include "paint/tip_generators.h"
#include "paint_test_util.h"

// Whole free-hand strokes against a plain transcription of the stroke rules: smoothing window,
// curve mode, walker, pressure table and the combine of every changed area. Dabs themselves are
// checked against their own definition in dab_test.cpp.

namespace {

struct Pt {
    double x, y;
    float p;
};
struct RSample {
    double x, y;
    float p, speed;
};

// The planes are borrowed and must outlive the object. Planes, params, n and the table have to be
// set before begin; after that come calls of move and one end.
struct RefStroke {
    DensityPlane* layer = nullptr;
    DensityPlane* stroke = nullptr;
    DensityPlane* backup = nullptr;
    StrokeParams params;  // tip, diameters, densities, flags as derived from the entry
    float table[256];
    int n = 0;
    std::vector<RSample> ring;
    Pt last{}, h[4]{};
    double carry = 0;
    uint32_t lastTime = 0;
    bool eraser = false;
    Rect all{};
    std::vector<Rect> changed;

    // Maps pressure 0..255 to a factor 0..1 by a power curve. p = 50 gives exponent 1 / (0.97 +
    // 0.03) = 1, a straight line; p = 0 gives about 33, so light pressure yields almost nothing; p
    // = 100 gives 1/3, so half pressure already yields about 0.79.
    void buildTable(int p)
    {
        const double e = p <= 50 ? 1 / (p * 0.0194 + 0.03) : 1 / ((p - 50) * 0.04 + 1);
        for (int i = 0; i < 256; ++i) table[i] = float(std::pow(i / 255.0, e));
    }

    // Sets dabs from c pixels into the segment onward and returns how far the next dab lies beyond
    // its end, to be passed as c for the following segment. This keeps the spacing even across
    // joints: with length 10, spacing 2 and c = 1 the dabs lie at 1, 3, 5, 7 and 9, and the result
    // is 1. A segment without length draws nothing and keeps c, which also avoids dividing by
    // zero.
    double walk(double x0, double y0, double x1, double y1, double c, float pFrom, float pTo)
    {
        if (x0 == x1 && y0 == y1) return c;
        const double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
        const double k = params.interval / len;
        double t = c / len;
        int px = INT32_MIN, py = INT32_MIN;
        while (t < 1) {
            // Positions and diameters are in sixteenths of a pixel.
            const int X = int((x0 + t * dx) * 16 + 0.5), Y = int((y0 + t * dy) * 16 + 0.5);
            const double p = pFrom + t * (pTo - pFrom);
            // Pressure must stay within 0..1, or the index leaves the table.
            const float f = table[int(p * 255)];
            const double diameter = f * (params.maxDiameter - params.minDiameter) + params.minDiameter;
            const int D = int(diameter * 16 + 0.5);
            // Steps that land on the same sixteenth are drawn once, since an overpainting brush
            // would otherwise darken the spot again. The memory lasts for one segment; the next
            // call starts afresh.
            if (X != px || Y != py)
                dab(*stroke, X, Y, D, int(f * (params.density - params.minDensity) + 0.5) + params.minDensity,
                    params);
            // The lower limit keeps the loop advancing when the diameter is close to zero.
            t += std::max(diameter * k, 0.0001);
            px = X;
            py = Y;
        }
        return (t - 1) * len;
    }

    // Box around the truncated points, widened by the dab margin and clipped to the layer; r and b
    // are inclusive until the final + 1. With maximum diameter 10 the margin is 6, so a point at x
    // = 3 covers -3..9, clipped to 0..9, width 10. The margin uses the maximum diameter whatever
    // the pressure was.
    Rect bounds(const std::vector<Pt>& pts) const
    {
        int l = int(pts[0].x), r = l, t = int(pts[0].y), b = t;
        for (const Pt& p : pts) {
            l = std::min(l, int(p.x));
            r = std::max(r, int(p.x));
            t = std::min(t, int(p.y));
            b = std::max(b, int(p.y));
        }
        const int m = int(params.maxDiameter * 0.5 + 1.5);
        l = std::max(l - m, 0);
        t = std::max(t - m, 0);
        r = std::min(r + m, layer->width - 1);
        b = std::min(b + m, layer->height - 1);
        if (l > r || t > b) return Rect{};
        return Rect{l, t, r - l + 1, b - t + 1};
    }

    // Weighted mean of the newest n + 1 samples, k = 0 being the newest. The Gaussian types
    // measure distance as the running sum of speeds, so fast movement pushes older samples out of
    // the window. The weight sum must not underflow to 0: the test moves at most 10 pixels per
    // axis, which keeps a speed below 227 and the newest weight at about exp(-41) or more.
    Pt target() const
    {
        const RSample& newest = ring.back();
        if (n == 0) return Pt{newest.x, newest.y, newest.p};
        double sx = 0, sy = 0, sp = 0, sw = 0, d = 0;
        for (int k = 0; k <= n; ++k) {
            const RSample& s = ring[ring.size() - 1 - k];
            double w;
            if (params.smoothingType == 0) {
                w = n + 1 - k;
            } else {
                const double sigma = params.smoothingType == 1 ? 50 : 25;
                d += s.speed;
                w = std::exp(-d * d / (2 * sigma * sigma));
            }
            sx += w * s.x;
            sy += w * s.y;
            sp += w * s.p;
            sw += w;
        }
        return Pt{sx / sw, sy / sw, float(sp / sw)};
    }

    // Draws from the previous end to the target and returns the touched box. In curve mode the
    // target becomes the fourth control point of a uniform cubic B-spline, drawn as 20 chords with
    // carry running through them. The curve ends at (h[1] + 4 h[2] + h[3]) / 6, short of the
    // target, and the shift of h makes the next segment start there.
    Rect drawToward(const Pt& tg)
    {
        if (!params.curve) {
            carry = walk(last.x, last.y, tg.x, tg.y, carry, last.p, tg.p);
            const Rect r = bounds({last, tg});
            last = tg;
            return r;
        }
        h[3] = tg;
        std::vector<Pt> pts{last};
        Pt prev = last;
        for (int i = 1; i <= 20; ++i) {
            const double s = i / 20.0;
            const double b0 = (1 - s) * (1 - s) * (1 - s) / 6, b1 = (3 * s * s * s - 6 * s * s + 4) / 6;
            const double b2 = (-3 * s * s * s + 3 * s * s + 3 * s + 1) / 6, b3 = s * s * s / 6;
            const Pt p{b0 * h[0].x + b1 * h[1].x + b2 * h[2].x + b3 * h[3].x,
                       b0 * h[0].y + b1 * h[1].y + b2 * h[2].y + b3 * h[3].y,
                       float(b0 * h[0].p + b1 * h[1].p + b2 * h[2].p + b3 * h[3].p)};
            carry = walk(prev.x, prev.y, p.x, p.y, carry, prev.p, p.p);
            prev = p;
            pts.push_back(p);
        }
        last = prev;
        h[0] = h[1];
        h[1] = h[2];
        h[2] = h[3];
        return bounds(pts);
    }

    // Restores the area from the backup before applying the whole stroke plane to it. Applying the
    // stroke to the current layer instead would count it twice wherever areas of successive moves
    // overlap.
    void combine(const Rect& r)
    {
        if (r.isEmpty()) return;
        layer->copyRectAligned(*backup, r.x, r.y, r.w, r.h);
        if (eraser)
            layer->subtractRectAligned(*stroke, r.x, r.y, r.w, r.h);
        else
            layer->unionRectAligned(*stroke, r.x, r.y, r.w, r.h);
        changed.push_back(r);
        all = rectUnion(all, r);
    }

    // A repeated position only updates the pressure in place, so a resting pen does not fill the
    // window with copies. The clock still advances, so the next speed covers the time since this
    // call. The unsigned difference stays right when the 32-bit time wraps.
    void add(const Pt& s, uint32_t now)
    {
        RSample& prev = ring.back();
        if (s.x == prev.x && s.y == prev.y) {
            prev.p = s.p;
        } else {
            const uint32_t elapsed = now - lastTime;
            const double dist = std::sqrt((s.x - prev.x) * (s.x - prev.x) + (s.y - prev.y) * (s.y - prev.y));
            ring.push_back(RSample{s.x, s.y, s.p, elapsed ? float(16 * dist / elapsed) : 0.0f});
        }
        lastTime = now;
    }

    void begin(const Pt& s, uint32_t now)
    {
        // Filling the window with n + 1 copies lets target look back n samples from the first move
        // on.
        ring.assign(size_t(n) + 1, RSample{s.x, s.y, s.p, 0.0f});
        stroke->clear();
        backup->copyFrom(*layer);
        carry = 0;
        last = h[0] = h[1] = h[2] = h[3] = s;
        lastTime = now;
    }
    void move(const Pt& s, uint32_t now)
    {
        add(s, now);
        combine(drawToward(target()));
    }
    void end(const Pt& s, uint32_t now)
    {
        add(s, now);
        Rect area{};
        // Each round appends another copy of the final sample, so by the last one the n + 1 window
        // entries all hold it and the target is exactly the final position. Speed 0 keeps the
        // copies from adding distance. The rounds are combined once, giving one reported area.
        for (int i = 0; i <= n; ++i) {
            area = rectUnion(area, drawToward(target()));
            RSample copy = ring.back();
            copy.speed = 0;
            ring.push_back(copy);
        }
        combine(area);
    }
};

}  // namespace

TEST(StrokeReference, RandomStrokesMatchTheRules)
{
    std::mt19937 rng(31337);
    TipSet tips;
    installBuiltinTipSet(tips);
    for (int iter = 0; iter < 90; ++iter) {
        Document doc;
        ASSERT_TRUE(doc.create(72, 56, true));
        BrushList list;
        installBuiltinBrushList(list);
        BrushSlots slots;
        initBrushSlots(slots, list, 0, 1);
        const bool eraser = iter % 4 == 1;
        // The eraser case edits the list entry and the pen case the working copy; entryForStroke
        // must pick the same one for the engine.
        BrushEntry& e = eraser ? list.entries[1] : slots.working;
        e.size = uint16_t(5 + rng() % (iter % 3 == 0 ? 60 : 400));
        e.density = uint8_t(1 + rng() % 255);
        e.minSize = uint8_t(rng() % 101);
        e.minDensity = uint8_t(rng() % 101);
        e.interval = uint8_t(1 + rng() % 100);
        e.pressure = uint8_t(rng() % 101);
        e.smoothing = uint8_t(rng() % 27);
        e.tip = uint8_t(rng() % 3);
        e.flags = uint8_t(rng() % 8);
        e.smoothingType = uint8_t(rng() % 3);
        const int defHosei = int(rng() % 26);

        DensityPlane& layer = doc.current->plane;
        // About a third of the 9 x 7 blocks get random ink, so strokes cross both inked and empty
        // areas.
        for (int y = 0; y < layer.height; ++y)
            for (int x = 0; x < layer.width; ++x)
                layer.row(y)[x] = (x / 9 + y / 7) % 3 == 0 ? uint8_t(rng() % 256) : 0;

        DensityPlane refLayer, refStroke, refBackup;
        ASSERT_TRUE(refLayer.create(72, 56) && refStroke.create(72, 56) && refBackup.create(72, 56));
        refLayer.copyFrom(layer);
        RefStroke ref;
        ref.layer = &refLayer;
        ref.stroke = &refStroke;
        ref.backup = &refBackup;
        ref.eraser = eraser;
        ref.params = paramsForStroke(e, tips, defHosei);
        // A smoothing of 0 takes the default level, other values mean level smoothing - 1, and the
        // window reaches back twice the level: 5 gives n = 8, 1 gives no smoothing.
        ref.n = e.smoothing ? 2 * (e.smoothing - 1) : 2 * defHosei;
        ref.buildTable(e.pressure);

        StrokeSession engine;
        RecordingObserver observer;
        StrokeContext ctx;
        ctx.doc = &doc;
        ctx.params = paramsForStroke(entryForStroke(slots, list, eraser), tips, defHosei);
        ctx.observer = &observer;

        // A random walk, partly outside the layer, with repeated positions and stalled clocks.
        Pt p{double(rng() % 9000) / 100 - 10, double(rng() % 7000) / 100 - 7, float(rng() % 1001) / 1000};
        // A random start time lets the clock wrap during a stroke.
        uint32_t now = rng();
        ASSERT_TRUE(engine.beginStroke(ctx, StrokePoint{p.x, p.y, p.p}, eraser, now));
        ref.begin(p, now);
        const int samples = 2 + int(rng() % 30);
        for (int i = 0; i < samples; ++i) {
            if (rng() % 6 != 0) {
                p.x += (double(rng() % 2001) - 1000) / 100;
                p.y += (double(rng() % 2001) - 1000) / 100;
            }
            p.p = float(rng() % 1001) / 1000;
            now += rng() % 7;
            // The final sample goes to the end call alone, because end adds it itself.
            if (i + 1 == samples) {
                commitUndo(doc, engine.endStroke(StrokePoint{p.x, p.y, p.p}, now));
                ref.end(p, now);
            } else {
                engine.continueStroke(StrokePoint{p.x, p.y, p.p}, now);
                ref.move(p, now);
            }
        }
        // The session makes the stroke plane ready only in the tiles the stroke reaches: inside the
        // union it holds exactly the reference, and the reference has no ink outside it.
        const Rect all = engine.unionRect();
        for (int y = 0; y < refStroke.height; ++y)
            for (int x = 0; x < refStroke.width; ++x) {
                const bool inside = x >= all.x && y >= all.y && x < all.x + all.w && y < all.y + all.h;
                if (inside)
                    ASSERT_EQ(refStroke.at(x, y), doc.strokePlane.at(x, y))
                        << "iter " << iter << " " << x << "," << y;
                else
                    ASSERT_EQ(refStroke.at(x, y), 0) << "iter " << iter << " " << x << "," << y;
            }
        ASSERT_TRUE(planesEqual(refLayer, layer)) << "iter " << iter;
        EXPECT_EQ(ref.changed, observer.changed) << "iter " << iter;
        EXPECT_EQ(ref.all, engine.unionRect()) << "iter " << iter;
        // A stroke whose area touches the layer counts as one undo step even if no pixel changed.
        EXPECT_EQ(ref.all.isEmpty() ? 0 : 1, doc.history.undoCount()) << "iter " << iter;
    }
}
