// Replayed free-hand strokes on a large layer, and fills.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/compose.h"
#include "core/document.h"
#include "paint/builtin_brushes.h"
#include "paint/fill.h"
#include "paint/segment.h"
#include "paint/brush_slots.h"
#include "paint/stroke.h"
#include "paint/symmetry.h"
#include "paint/tip_generators.h"

namespace {

constexpr int kSide = 4000;

// What the canvas does with every changed area: rebuild that part of the display composite.
struct ComposeObserver : PaintObserver {
    Document* doc = nullptr;
    DisplayParams params;
    void layerAreaChanged(const Rect& area) override { composeDisplay(*doc, area, params); }
    void layerChangeFinished(const Rect&) override {}
};

struct Setup {
    Document doc;
    BrushList list;
    BrushSlots slots;
    TipSet tips;
    bool ok = false;
    Setup()
    {
        ok = doc.create(kSide, kSide, true);
        installBuiltinBrushList(list);
        installBuiltinTipSet(tips);
        initBrushSlots(slots, list, 0, 1);
    }
    ComposeObserver observer;
    StrokeContext ctx()
    {
        observer.doc = &doc;
        StrokeContext c;
        c.observer = &observer;
        c.doc = &doc;
        c.params = paramsForStroke(entryForStroke(slots, list, false), tips, 0);
        return c;
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// A free-hand path: a slow spiral with a wobble, about 2 px per sample, 4 ms apart.
StrokePoint sample(int i)
{
    const double a = i * 0.004;
    const double r = 300 + i * 0.6;
    return StrokePoint{2000 + r * std::cos(a) + 3 * std::sin(i * 0.7), 2000 + r * std::sin(a),
                       float(0.5 + 0.4 * std::sin(i * 0.01))};
}

// 2000 samples, smoothing level 10 of each type, 8 px soft pen; includes the combine and the
// recomposite of every step.
void BM_StrokeReplay(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) {
        state.SkipWithError("document");
        return;
    }
    s.slots.working = builtinBrushEntry(0);
    s.slots.working.size = 80;
    s.slots.working.smoothing = 11;  // level 10
    s.slots.working.smoothingType = uint8_t(state.range(0));
    s.slots.working.flags = kBrushAntialias | (state.range(1) ? kBrushCurve : 0);
    StrokeSession engine;
    constexpr int kSamples = 2000;
    for (auto _ : state) {
        state.PauseTiming();
        s.doc.current->plane.clear();
        state.ResumeTiming();
        uint32_t t = 0;
        engine.beginStroke(s.ctx(), sample(0), false, t);
        for (int i = 1; i < kSamples - 1; ++i) engine.continueStroke(sample(i), t += 4);
        commitUndo(s.doc, engine.endStroke(sample(kSamples - 1), t += 4));
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    static const char* names[] = {"strong", "medium", "weak"};
    state.SetLabel(std::string("smoothing ") + names[state.range(0)] + (state.range(1) ? " curve" : ""));
}

// Steps of one long stroke with ctx, begun again outside the timing every 4000 samples.
void strokeSteps(benchmark::State& state, Setup& s, const StrokeContext& ctx)
{
    StrokeSession engine;
    uint32_t t = 0;
    int i = 0;
    engine.beginStroke(ctx, sample(0), false, t);
    for (auto _ : state) {
        ++i;
        if (i % 4000 == 0) {
            state.PauseTiming();
            commitUndo(s.doc, engine.endStroke(sample(i), t += 4));
            s.doc.current->plane.clear();
            engine.beginStroke(ctx, sample(i), false, t);
            state.ResumeTiming();
            continue;
        }
        engine.continueStroke(sample(i), t += 4);
    }
    commitUndo(s.doc, engine.endStroke(sample(i + 1), t += 4));
    state.SetItemsProcessed(state.iterations());
}

// The 8 px brush with level 10 smoothing of the given type; false when the document is missing.
bool stepBrush(benchmark::State& state, Setup& s, int smoothingType)
{
    if (!s.ok) {
        state.SkipWithError("document");
        return false;
    }
    s.slots.working = builtinBrushEntry(0);
    s.slots.working.size = 80;
    s.slots.working.smoothing = 11;
    s.slots.working.smoothingType = uint8_t(smoothingType);
    return true;
}

// One free-hand step: one sample, 8 px brush, level 10 smoothing of the type range(0).
void BM_StrokeStep(benchmark::State& state)
{
    Setup& s = setup();
    if (stepBrush(state, s, int(state.range(0)))) strokeSteps(state, s, s.ctx());
}

// The same step drawn with symmetry: off, mirrored across both axes through the page's centre
// (4 copies, each combined and recomposited on its own), and turned fourfold around it.
void BM_SymmetricStrokeStep(benchmark::State& state)
{
    Setup& s = setup();
    if (!stepBrush(state, s, 0)) return;
    StrokeContext ctx = s.ctx();
    ctx.copies = symmetryCopies({SymmetryMode(state.range(0)), kSide / 2.0, kSide / 2.0, 4});
    strokeSteps(state, s, ctx);
    static const char* names[] = {"off", "vertical", "horizontal", "both axes", "radial 4"};
    state.SetLabel(names[state.range(0)]);
}

// Pen-down, ten samples and pen-up with its undo record, on documents of three sizes: the cost of a
// short stroke must not grow with the canvas.
void BM_ShortStroke(benchmark::State& state)
{
    const int side = int(state.range(0));
    Document doc;
    BrushList list;
    BrushSlots slots;
    TipSet tips;
    if (!doc.create(side, side, true)) {
        state.SkipWithError("document");
        return;
    }
    installBuiltinBrushList(list);
    installBuiltinTipSet(tips);
    initBrushSlots(slots, list, 0, 1);
    slots.working.size = 80;
    StrokeContext ctx;
    ctx.doc = &doc;
    ctx.params = paramsForStroke(entryForStroke(slots, list, false), tips, 0);
    uint32_t t = 0;
    int n = 0;
    for (auto _ : state) {
        // Each stroke somewhere else in the middle of the document, 3 px per sample.
        const double x0 = side / 2 - 100 + (n * 17) % 200, y0 = side / 2 - 100 + (n * 29) % 200;
        ++n;
        StrokeSession session;
        session.beginStroke(ctx, StrokePoint{x0, y0, 0.8f}, false, t);
        for (int i = 1; i <= 10; ++i) session.continueStroke(StrokePoint{x0 + 3 * i, y0 + i, 0.8f}, t += 4);
        commitUndo(doc, session.endStroke(StrokePoint{x0 + 33, y0 + 11, 0.8f}, t += 4));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(side) + " x " + std::to_string(side));
}

void BM_FillEmpty(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) {
        state.SkipWithError("document");
        return;
    }
    DensityPlane& L = s.doc.current->plane;
    for (auto _ : state) {
        state.PauseTiming();
        L.clear();
        s.doc.strokePlane.copyFrom(L);
        state.ResumeTiming();
        auto r = fillInk(L, 1234, 2345, 255, s.doc.backupPlane, s.doc.strokePlane);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
    state.SetLabel("pixels");
}

// A page of closed shapes: a grid of ellipses and frames; the fill runs in the open space around
// them (most of the page).
void BM_FillPage(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) {
        state.SkipWithError("document");
        return;
    }
    DensityPlane page;
    if (!page.create(kSide, kSide)) {
        state.SkipWithError("page");
        return;
    }
    page.clear();
    BrushEntry e = builtinBrushEntry(0);
    e.size = 40;
    StrokeParams p = paramsForShape(e, s.tips);
    for (int gy = 0; gy < 20; ++gy)
        for (int gx = 0; gx < 20; ++gx) {
            const double cx = 100 + gx * 200, cy = 100 + gy * 200;
            if ((gx + gy) % 2 == 0) {
                drawEllipse(page, cx, cy, 70, 45, 1, 0, false, p);
            } else {
                double carry = 0;
                carry = drawPlainSegment(page, cx - 60, cy - 60, cx + 60, cy - 60, carry, p);
                carry = drawPlainSegment(page, cx + 60, cy - 60, cx + 60, cy + 60, carry, p);
                carry = drawPlainSegment(page, cx + 60, cy + 60, cx - 60, cy + 60, carry, p);
                drawPlainSegment(page, cx - 60, cy + 60, cx - 60, cy - 60, carry, p);
            }
        }
    DensityPlane& L = s.doc.current->plane;
    int64_t filled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        L.copyFrom(page);
        s.doc.strokePlane.copyFrom(L);
        state.ResumeTiming();
        auto r = fillInk(L, 200, 100, 255, s.doc.backupPlane, s.doc.strokePlane);
        benchmark::DoNotOptimize(r);
        filled = int64_t(kSide) * kSide;
    }
    state.SetItemsProcessed(state.iterations() * filled);
    state.SetLabel("pixels");
}

// The largest document: a 9000 x 9000 empty layer (four planes of 81 MB).
void BM_FillEmpty9000(benchmark::State& state)
{
    DensityPlane L, V, K;
    if (!L.create(9000, 9000) || !V.create(9000, 9000) || !K.create(9000, 9000)) {
        state.SkipWithError("planes");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        L.clear();
        K.copyFrom(L);
        state.ResumeTiming();
        auto r = fillInk(L, 4500, 4500, 255, V, K);
        if (!r || r->w != 9000 || r->h != 9000 || L.at(8999, 8999) != 255)
            state.SkipWithError("fill did not cover the layer");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(9000) * 9000);
    state.SetLabel("pixels");
}

}  // namespace

BENCHMARK(BM_FillEmpty9000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ShortStroke)->Arg(400)->Arg(4000)->Arg(9000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeReplay)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SymmetricStrokeStep)->Arg(0)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPage)->Unit(benchmark::kMillisecond);
