// Fills for colouring line art on a 4000 x 4000 page: gap closing, and the boundary taken from 20
// visible layers, each next to the plain fill of the same click.
#include <benchmark/benchmark.h>

#include "core/document.h"
#include "paint/builtin_brushes.h"
#include "paint/fill_options.h"
#include "paint/segment.h"
#include "paint/tip_generators.h"

namespace {

constexpr int kSide = 4000;
constexpr int kLayers = 20;
constexpr int kCell = 200;  // the page is a grid of 20 x 20 frames, each with a gap of 6 pixels

void drawPage(DensityPlane& page)
{
    TipSet tips;
    installBuiltinTipSet(tips);
    BrushEntry e = builtinBrushEntry(0);
    e.size = 40;  // 4 px lines, antialiased
    const StrokeParams p = paramsForShape(e, tips);
    page.clear();
    for (int gy = 0; gy < kSide / kCell; ++gy)
        for (int gx = 0; gx < kSide / kCell; ++gx) {
            const double l = gx * kCell + 30, t = gy * kCell + 30, r = l + kCell - 60, b = t + kCell - 60;
            double carry = 0;
            carry = drawPlainSegment(page, l, t, l + 60, t, carry, p);
            carry = drawPlainSegment(page, l + 70, t, r, t, carry, p);  // the gap
            carry = drawPlainSegment(page, r, t, r, b, carry, p);
            carry = drawPlainSegment(page, r, b, l, b, carry, p);
            drawPlainSegment(page, l, b, l, t, carry, p);
        }
}

// Bottom to top: the colour layer (current, empty), 18 layers of sparse marks, the line art.
struct Page {
    Document doc;
    bool ok = false;
    DensityPlane lines;
    Page()
    {
        ok = doc.create(kSide, kSide, false) && lines.create(kSide, kSide);
        for (int i = 0; ok && i < kLayers; ++i) {
            Layer* l = doc.appendLayer(false);
            ok = l != nullptr;
            if (ok) l->plane.clear();
        }
        if (!ok) return;
        drawPage(lines);
        doc.layers.back()->plane.copyFrom(lines);
        for (int i = 1; i + 1 < kLayers; ++i)
            for (int k = 0; k < 50; ++k)
                doc.layers[size_t(i)]->plane.row((k * 79 + i * 13) % kSide)[(k * 53) % kSide] = 30;
        doc.select(kLayers - 1);
    }
};

Page& page()
{
    static Page p;
    return p;
}

// Arg 0: where (0 inside one frame, 1 the open page around the frames); arg 1: the gap setting.
// With the line art on the current layer.
void BM_GapClosingFill(benchmark::State& state)
{
    Page& p = page();
    if (!p.ok) return state.SkipWithError("document");
    Document& doc = p.doc;
    doc.select(0);  // the line art layer
    FillOptions o;
    o.gap = int(state.range(1));
    const double x = state.range(0) == 0 ? kCell / 2 : 10, y = state.range(0) == 0 ? kCell / 2 : 10;
    for (auto _ : state) {
        state.PauseTiming();
        doc.current->plane.copyFrom(p.lines);
        doc.history.clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(fillToolWith(doc, x, y, false, 255, o, nullptr));
    }
    doc.current->plane.copyFrom(p.lines);
    doc.select(kLayers - 1);
}

// Arg: 0 the plain fill of the line art layer itself, 1 the colour layer referring to 20 visible layers.
void BM_ReferenceFill(benchmark::State& state)
{
    Page& p = page();
    if (!p.ok) return state.SkipWithError("document");
    Document& doc = p.doc;
    const bool refer = state.range(0) != 0;
    doc.select(refer ? kLayers - 1 : 0);
    FillOptions o;
    o.referVisible = refer;
    for (auto _ : state) {
        state.PauseTiming();
        if (refer)
            doc.current->plane.clear();
        else
            doc.current->plane.copyFrom(p.lines);
        doc.history.clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(fillToolWith(doc, 10, 10, false, 255, o, nullptr));
    }
    doc.layers.back()->plane.copyFrom(p.lines);
    doc.select(kLayers - 1);
}

}  // namespace

BENCHMARK(BM_GapClosingFill)->ArgsProduct({{0, 1}, {0, 8}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
